#include "IconWriters.h"

#include "IconFile.h"

#include <QMetaObject>
#include <QThreadPool>

#include <algorithm>
#include <csignal>
#include <initializer_list>

#include <pthread.h>

namespace {
// Writes mostly wait (for fsync on a slow disk or share): more threads than converters, so that
// a slow destination does not leave the converters' answers queued behind it.
constexpr int kLeastWriters = 4;

// A signal that ends the program is handled where the writes cannot be in the middle of naming
// a file: on the other threads.
void keepEndingSignalsAway() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&ending, signal);
    ::pthread_sigmask(SIG_BLOCK, &ending, nullptr);
}
} // namespace

IconWriters::IconWriters(int converters, QObject* parent)
    : QObject(parent), m_threads(std::make_unique<QThreadPool>()) {
    m_threads->setMaxThreadCount(std::max(kLeastWriters, 2 * converters));
    // A writer starts now, while the first picture converts, rather than on the first icon's way.
    m_threads->start([] {});
}

IconWriters::~IconWriters() {
    // Each icon is put in place whole, and no writer is left to report to one that has gone.
    m_threads->waitForDone();
}

void IconWriters::write(const PictureResult& picture, const QByteArray& icon) {
    ++m_inHand;
    m_threads->start([this, picture, icon] {
        keepEndingSignalsAway();
        PictureResult written = picture;
        written.reason = replaceWithIcon(written.icon, icon);
        written.converted = written.reason.isEmpty();
        QMetaObject::invokeMethod(
            this,
            [this, written] {
                --m_inHand;
                emit this->written(written);
            },
            Qt::QueuedConnection);
    });
}
