#include "PictureOpener.h"

#include <QMetaObject>

#include <mutex>
#include <thread>

#include <unistd.h>

namespace {
// A picture opened on the way to its caller: closed unless the caller took it.
struct OpenedPicture {
    SourcePicture picture;
    OpenedPicture() = default;
    OpenedPicture(const OpenedPicture&) = delete;
    OpenedPicture& operator=(const OpenedPicture&) = delete;
    ~OpenedPicture() {
        if (picture.picture.fd >= 0)
            ::close(picture.picture.fd);
    }
};
} // namespace

// What the opening threads and the opener share: the opener, for as long as it lives.
struct PictureOpener::Shared {
    std::mutex guard;
    PictureOpener* opener = nullptr;
};

PictureOpener::PictureOpener(QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>()) {
    m_shared->opener = this;
}

PictureOpener::~PictureOpener() {
    const std::lock_guard<std::mutex> lock(m_shared->guard);
    m_shared->opener = nullptr;
}

int PictureOpener::open(const QString& path) {
    const int ticket = m_nextTicket++;
    std::thread([shared = m_shared, path, ticket] {
        auto opened = std::make_shared<OpenedPicture>();
        opened->picture = openSourcePicture(path);
        const std::lock_guard<std::mutex> lock(shared->guard);
        PictureOpener* opener = shared->opener;
        if (!opener)
            return;
        // Queued to the opener's thread; should the opener go first, the answer goes with it
        // and the picture is closed.
        QMetaObject::invokeMethod(
            opener,
            [opener, ticket, opened] {
                if (ticket < opener->m_forgottenBelow)
                    return;
                SourcePicture picture = opened->picture;
                opened->picture.picture.fd = -1;
                emit opener->opened(ticket, picture);
            },
            Qt::QueuedConnection);
    }).detach();
    return ticket;
}

void PictureOpener::forget() {
    m_forgottenBelow = m_nextTicket;
}
