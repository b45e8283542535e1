/*
 * Keeps guarded pointers to alive jobs and signals only on the edges between none and some.
 * follow() connects both finished and destroyed to forget(), so a job deleted without finishing
 * still leaves.
 */
#include "LiveJobs.h"

#include "Job.h"

#include <algorithm>

void LiveJobs::follow(Job* job) {
    if (!job || job->isFinished())
        return;
    const bool wasEmpty = isEmpty();
    m_jobs.emplace_back(job);
    connect(job, &Job::finished, this, [this](Job* ended) { forget(ended); });
    connect(job, &QObject::destroyed, this, [this](QObject* gone) { forget(gone); });
    if (wasEmpty)
        emit anyAliveChanged(true);
}

void LiveJobs::cancelAll() {
    // A job may finish, and so leave the list, while it is cancelled.
    const std::vector<QPointer<Job>> alive = m_jobs;
    for (const QPointer<Job>& job : alive)
        if (job)
            job->cancel();
}

void LiveJobs::forget(const QObject* job) {
    const auto gone = std::remove_if(m_jobs.begin(), m_jobs.end(), [job](const QPointer<Job>& j) {
        // Entries already nulled by a deleted job go too, so isEmpty() counts no dead jobs.
        return j.isNull() || j.data() == job;
    });
    if (gone == m_jobs.end())
        return;
    m_jobs.erase(gone, m_jobs.end());
    if (isEmpty())
        emit anyAliveChanged(false);
}
