#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class Job;

// The jobs of one owner that are alive, which is all its "working" state and its Stop need: the
// owner is working while one is alive, and Stop cancels those alive at that moment (a job
// started after it is not touched). A job is followed until it finishes or is destroyed.
class LiveJobs : public QObject {
    Q_OBJECT
public:
    explicit LiveJobs(QObject* parent = nullptr) : QObject(parent) {}

    // Follows job from now on; one already finished is not followed.
    void follow(Job* job);
    bool isEmpty() const { return m_jobs.empty(); }
    void cancelAll();

signals:
    // The first job came alive, or the last one alive has ended.
    void anyAliveChanged(bool any);

private:
    void forget(const QObject* job);

    std::vector<QPointer<Job>> m_jobs;
};
