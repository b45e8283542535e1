#pragma once

#include "CommandLine.h"
#include "ConsoleAdapters.h"

#include "convert/ConversionEngine.h"
#include "convert/WorkerSpawn.h"
#include "platform/Environment.h"

#include <memory>
#include <optional>
#include <vector>

class RunTelling;
class WorkerPool;

// brindlewick --convert: converts without a window through the same engine, as one batch job.
// One line per picture on standard output; a progress line on standard error when that is a
// terminal, and a summary there after the last picture.
class HeadlessRun {
public:
    // The pool takes over the worker the program started as it loaded, if any (pid -1 when
    // none), and marks it taken.
    HeadlessRun(CommandLine commandLine, SpawnedWorker& prestarted);
    ~HeadlessRun();
    // Runs the job to its end, and with --notify tells the desktop how it went. Returns 0 when
    // every picture converted, 1 when some did not, there was none or the output folder is
    // missing, 2 for a usage error.
    int exec();

private:
    int convertAll();
    // Says why nothing is converted, on standard error and to the desktop; returns the status.
    int refuse(int status, const QString& why);
    // Settles the size and the save rule, and refuses what cannot run before a folder is walked
    // or made: the exit status then, nothing when the run can go on.
    std::optional<int> refusal();
    // The stored choices, with those given on the command line over them.
    RunOptions runOptions() const;
    // The named files as they are, and the pictures of every named folder tree (the paths of
    // m_commandLine that are folders, by position). A long search shows its count on the progress
    // line, as the window's bar does.
    QStringList picturesToConvert(const std::vector<bool>& isFolder);
    // Makes the output folder when asked to; the exit status when that fails.
    std::optional<int> outputFolderMade();
    int convert(const QStringList& pictures, WorkerPool& workers, const RunOptions& options);
    bool savesToFolder() const { return m_rule.mode == SaveRule::Mode::OutputFolder; }

    const CommandLine m_commandLine;
    SpawnedWorker& m_prestarted;
    ConsoleDialogs m_dialogs;
    const Environment m_environment;
    IconSize m_size;
    SaveRule m_rule;
    std::unique_ptr<RunTelling> m_notification; // with --notify
};
