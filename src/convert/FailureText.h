#pragma once

#include "convert/WorkerMessages.h"

#include <QCoreApplication>
#include <QString>

// The words a picture that was not converted is told with, in the user's
// language: what went wrong on the program's side, and what a worker's reason
// means. They are translated in the context "WorkerPool", which the
// translations know them by.
class FailureText {
    Q_DECLARE_TR_FUNCTIONS(WorkerPool)

public:
    // The worker program is not there to be started ("" names the usual one).
    static QString workerMissing(const QString& program);
    static QString noFreeWorker();
    static QString emptyFile();
    static QString unreadableFile(const QString& why);
    static QString notAPicture();
    static QString unreadableAnswer();
    static QString workerNotStarted(const QString& error);
    static QString workerCrashed();
    static QString workerEnded(int status);
    static QString timedOut();
    static QString abandoned();
    // What a worker's Failure means, from its reason and the library's words
    // (trimmed).
    static QString forReason(worker::Reason reason, const QString& words);
    // A picture refused for its size: its size and the limit it is beyond, where the worker
    // named them.
    static QString tooLarge(const QString& words);
    // The warning that goes with an icon made of a picture the decoder read with
    // trouble.
    static QString damagedWarning(const QString& words);
};
