#pragma once

#include <QString>

#include <functional>

struct PictureResult;
struct RunReport;

// What a run without a window tells besides its own lines, to whoever started it where no one
// reads them (brindlewick --convert --notify). It lives in a module of its own (NotifyModule.h),
// so that a run that tells nothing loads nothing for it.
class RunTelling {
public:
    virtual ~RunTelling() = default;

    // The run's progress, as the engine tells it.
    virtual void runStarted() = 0;
    virtual void pictureStarted(int position, const QString& source, int count) = 0;
    virtual void pictureFinished(const PictureResult& result) = 0;
    // The run ended as the report tells.
    virtual void runEnded(const RunReport& report) = 0;
    // Nothing was converted, for this reason.
    virtual void runRefused(const QString& why) = 0;

    // True once nothing more is awaited.
    virtual bool isFinished() const = 0;
    // Calls done from the event loop once nothing more is awaited.
    virtual void whenFinished(std::function<void()> done) = 0;
};
