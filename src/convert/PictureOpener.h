#pragma once

#include "convert/IconFile.h"

#include <QObject>
#include <QString>

#include <memory>

// Opens pictures off the caller's thread: an open on a slow or stalled file system (a network
// folder, a disk waking up) may take seconds, and the window must answer meanwhile. Each open
// runs on a thread of its own that nothing waits for, so that the program can end, or the
// caller forget the open, while one is still stuck in the system. A picture opened for an
// opener that has gone or forgotten it is closed again.
class PictureOpener : public QObject {
    Q_OBJECT
public:
    explicit PictureOpener(QObject* parent = nullptr);
    ~PictureOpener() override;

    // Starts opening the picture (see openSourcePicture); opened() follows with the ticket
    // returned, unless forget() comes first.
    int open(const QString& path);
    // The answers to every open started so far are let go: their pictures closed, unseen.
    void forget();

signals:
    // The caller owns the descriptor, when there is one.
    void opened(int ticket, const SourcePicture& picture);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    int m_nextTicket = 0;
    int m_forgottenBelow = 0; // answers with a smaller ticket are closed unseen
};
