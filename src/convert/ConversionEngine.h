#pragma once

#include "convert/Converter.h"
#include "convert/ConverterCommand.h"
#include "convert/IconNames.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>

class ErrorTrap;
class MousePointerOwner;
class ProgressDisplay;
class QEventLoop;
class QTimer;

// Where the icons go.
struct SaveRule {
    enum class Mode { None, OutputFolder, BesideSource };
    Mode mode = Mode::None;
    QString folder; // the output folder; tested before the run even when icons go beside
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
    QString badSize; // the size text refused before the run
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

// True when the run ends with the plain "Done." box.
bool isPlainlyDone(const RunReport& report);
// The final message: "Done." when every picture converted; otherwise how many of how many
// failed (or were converted before a stop), the converter's problem, the first failures with
// their reasons, and the icons that got a new name.
QString reportText(const RunReport& report);
// Every failed picture with its reason and every renamed icon, for the box's details.
QString reportDetails(const RunReport& report);
// The conversion engine: hands the pictures to the converter in list order, as many at once as
// the converter takes, and puts each icon in place whole. It knows no window: it takes the
// run's input, a progress display and the pointer, numbers its statements through the caller's
// trap, and tells what happened through its signals. It yields to the event loop while it waits.
class ConversionEngine : public QObject {
    Q_OBJECT
public:
    ConversionEngine(ErrorTrap& trap, RunInput& input, ProgressDisplay& progress,
                     MousePointerOwner& pointer, Converter& converter, RunOptions options,
                     QObject* parent = nullptr);
    ~ConversionEngine() override;

    // From the empty-list test to the idle bar.
    RunReport execute();
    // Starts no more pictures: those in hand are finished, then the run ends. A second Stop,
    // or the pictures in hand still converting after the grace time, abandons them.
    void stop();

signals:
    void pictureStarted(int position, const QString& source);
    void pictureFinished(const PictureResult& result);

private:
    struct Job;

    bool checkBeforeRun();
    void convertItem(int i);
    QString destinationFor(const QString& source);
    void submit(PictureResult picture, OpenPicture opened);
    void answered(int ticket, const ConverterAnswer& answer);
    void abandonPicturesInHand();
    void protectTheRunsPictures(int count);
    // True when the picture is a file listed before: it then takes that entry's outcome.
    bool isRepeatedFile(const PictureResult& picture);
    void putInPlace(const PictureResult& picture, const QByteArray& icon);
    void record(const PictureResult& result);
    void pollRunning();
    void waitUntil(const std::function<bool()>& done);
    double valueFor(int position) const;
    void finish();

    ErrorTrap& m_trap;
    RunInput& m_input;
    ProgressDisplay& m_progress;
    MousePointerOwner& m_pointer;
    Converter& m_converter;
    RunOptions m_options;
    worker::Request m_request;

    QString m_converterProblem;
    QString m_destination; // kept from one picture to the next, as the save rule may say
    QString m_latestCaption;
    IconNames m_names;
    // The first position of each file of the run, and the entries that list it again, waiting
    // for its outcome.
    QHash<FileIdentity, int> m_firstOfFile;
    QHash<int, QList<PictureResult>> m_repeats;
    QHash<int, PictureResult> m_outcomes; // of the first entries of files listed again
    std::deque<std::unique_ptr<Job>> m_running; // in the order they started
    std::unique_ptr<QTimer> m_poll;
    std::unique_ptr<QTimer> m_stopGrace;
    int m_nextTicket = 1;
    QEventLoop* m_wait = nullptr;
    int m_writesInHand = 0; // icons being put in place by a worker
    bool m_stopping = false;
    RunReport m_report;
};
