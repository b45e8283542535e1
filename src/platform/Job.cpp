/*
 * Flags make start, cancel and finish act at most once each; finish emits finished() and, if set,
 * schedules deletion.
 */
#include "Job.h"

void Job::start() {
    if (m_started)
        return;
    m_started = true;
    doStart();
}

void Job::cancel() {
    if (!m_started || m_finished)
        return;
    m_cancelled = true;
    doCancel();
}

void Job::finish() {
    if (m_finished)
        return;
    m_finished = true;
    emit finished(this);
    if (m_autoDelete)
        deleteLater();
}
