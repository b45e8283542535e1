#pragma once

#include "convert/RunVocabulary.h"
#include "platform/Job.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class BusyState;
class ConversionEngine;
class Converter;
class Dialogs;
class ErrorTrap;
class FileListModel;
class ProgressDisplay;

// One run of "Start Converting" as a job: a pass of the engine over the list, shown on the bar
// and the busy state, each entry marked with its outcome, and the end shown: the final box, or
// the offer to create a missing output folder and a second pass once it is there. cancel()
// starts no more pictures; a second cancel abandons those in hand. progress() tells the picture
// that started, of how many; report() is the last pass's report once it has finished.
class ConversionRun : public Job {
    Q_OBJECT
public:
    // What a run works with, all of it the window's and outliving the run.
    struct Window {
        Dialogs& dialogs;
        FileListModel& list;
        RunInput& input;
        ProgressDisplay& progress;
        BusyState& busy;
        // What a pass started now is given, and the converter for those choices.
        std::function<RunOptions()> options;
        std::function<Converter&(const RunOptions&)> converter;
    };

    explicit ConversionRun(Window window, QObject* parent = nullptr);
    ~ConversionRun() override;

    const RunReport& report() const { return m_report; }

signals:
    // A pass of the engine over the list begins / has ended: the start button reads "Stop"
    // meanwhile. A run is one pass, or two when the missing folder was created.
    void passStarted();
    void passEnded();
    // A converter was started for the entry at position (1-based).
    void pictureStarted(int position, const QString& source);

private:
    void doStart() override;
    void doCancel() override;
    void startPass();
    void endPass(const RunReport& report);
    // The output folder is missing: offers to create it. True when it was created, so the run
    // can begin again.
    bool offerToCreateFolder(const QString& folder);
    void showOutcome(const RunReport& report);
    void markEntry(const PictureResult& result);
    // The one folder every icon of the run went to, or "" when they went to several.
    QString iconFolder() const;

    Window m_window;
    std::unique_ptr<ErrorTrap> m_trap;    // the start button's, for the statements of its run
    ConversionEngine* m_engine = nullptr; // the running pass, while there is one
    bool m_folderOffered = false;         // the run's missing folder was offered once
    QSet<QString> m_iconFolders;          // where the pass put its icons
    RunReport m_report;
};
