#pragma once

#include <QObject>

// A long piece of work that goes on from the event loop: a conversion run, a folder walk, the
// search of "Add All", a drop being added, a preview's icon. Every kind has this one shape, so
// that whoever starts one follows it the same way, whatever it does:
//
// - start() begins the work and returns; a job with nothing to do may finish before it returns.
// - cancel() asks it to end early. What it did stays done; finished() follows, at once or from
//   the event loop. What a second cancel means is the job's own (a run abandons the pictures in
//   hand); once finished, a cancel does nothing.
// - progress() tells how far it has come.
// - finished() comes exactly once, at the end, however it ended; from then on the job's own
//   accessors hold its result.
//
// A job is alive from start() until finished(), and only then: the window's "working" state is
// the set of its jobs alive (LiveJobs), not a count kept by hand.
class Job : public QObject {
    Q_OBJECT
public:
    explicit Job(QObject* parent = nullptr) : QObject(parent) {}

    void start();
    void cancel();

    // A job that deletes itself once it has finished, when its starter keeps no hold of it.
    void setAutoDelete(bool on) { m_autoDelete = on; }

    bool isAlive() const { return m_started && !m_finished; }
    bool isFinished() const { return m_finished; }
    // True once cancel() was asked before the job finished.
    bool wasCancelled() const { return m_cancelled; }

signals:
    // done of total; total is 0 when nobody knows how much is left (a walk's folders).
    void progress(int done, int total);
    void finished(Job* job);

protected:
    // The job's work is over, cancelled or not: emits finished(). Only the first call counts.
    void finish();

private:
    virtual void doStart() = 0;
    virtual void doCancel() = 0;

    bool m_autoDelete = false;
    bool m_started = false;
    bool m_cancelled = false;
    bool m_finished = false;
};
