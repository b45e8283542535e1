#pragma once

#include "convert/IconSize.h"

#include <QList>
#include <QString>
#include <QStringList>

// The words a run is described in: where the icons go, what it reads, what it is given, what
// became of each picture and of the whole run, and the steps it may fail at.

// Where the icons go.
struct SaveRule {
    enum class Mode { None, OutputFolder, BesideSource };
    Mode mode = Mode::None;
    QString folder; // the output folder; tested before the run even when icons go beside

    // The rule the two save options give: the folder when "to this folder" is on, else beside
    // the pictures when that is on, else none. The folder is kept either way.
    static SaveRule fromOptions(bool toFolder, bool besideSource, const QString& folder) {
        const Mode mode =
            toFolder ? Mode::OutputFolder : (besideSource ? Mode::BesideSource : Mode::None);
        return {mode, folder};
    }
};

// What a run reads afresh for each picture: the list (which may grow during the run) and
// where icons go (which the user may change during the run).
class RunInput {
public:
    virtual ~RunInput() = default;
    virtual int entryCount() const = 0;
    // The entry at a 1-based position; raises when there is none.
    virtual QString entry(int position) const = 0;
    virtual SaveRule saveRule() const = 0;
};

// A run over a list fixed beforehand, with one save rule: what the command line converts.
class ListRunInput : public RunInput {
public:
    ListRunInput(QStringList entries, SaveRule rule)
        : m_entries(std::move(entries)), m_rule(std::move(rule)) {}
    int entryCount() const override { return int(m_entries.size()); }
    QString entry(int position) const override;
    SaveRule saveRule() const override { return m_rule; }

private:
    QStringList m_entries;
    SaveRule m_rule;
};

struct RunOptions {
    IconSize size;
    IconShape shape;
    int converters = 1; // how many pictures convert at once
    int pollIntervalMs = 100;
    // How long a Stop waits for the pictures in hand before it abandons them.
    int stopGraceMs = 5000;
};

// Every core, or one converter when the user asked for one picture at a time.
int convertersAtOnce(bool oneAtATime);
// The most pictures that convert at once, whatever is asked: twice the cores, and never more
// than 16. Beyond it workers only take memory and the processors from each other.
int mostConvertersAtOnce();

// What became of one picture.
struct PictureResult {
    int position = 0; // in the list, 1-based
    QString source;
    QString icon; // where the icon went, or was meant to go
    bool converted = false;
    QString reason;       // why not
    QString warning;      // converted, but the picture had something wrong with it
    bool renamed = false; // its name was taken by another picture of the run, or by a file
                          // that is no icon
};

struct RunReport {
    enum class End { NoFiles, BadSize, FolderMissing, Ran };
    End end = End::Ran;
    QString badSize;  // the size text refused before the run
    int total = 0;    // the entries the run set out to convert
    int pictures = 0; // the pictures the run went through
    int converted = 0;
    bool stopped = false;
    QString converterProblem; // why no converter could run, told once
    QList<PictureResult> failures;
    QList<PictureResult> warnings; // converted with a warning
    QList<PictureResult> renamed;

    bool allConverted() const { return converted == pictures && !stopped; }
};

// The steps of a run that may raise without ending it: the run tells which one failed and goes
// on with the next step.
enum class RunStep {
    CheckEmptyList,    // is the list empty?
    CheckOutputFolder, // is the output folder there (or are icons going beside)?
    AskConverter,      // can the converter run at all?
    CountEntries,      // how many entries the run goes through
    ReadEntry,         // the entry at the next position
    DecideIconPath,    // where the entry's icon goes
    CollapseSlashes,   // the icon's path with its doubled slashes made single
    OpenPicture,       // opening the picture to hand it over
    HandOver,          // giving the picture to the converter
};
