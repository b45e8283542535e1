/*
 * Makes a Unix socket pair and sends a message with an open file descriptor attached through
 * SCM_RIGHTS.
 */
#include "FilePassing.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>

bool makeSocketPair(int (&ends)[2]) {
    return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0;
}

bool sendWithFile(int socket, const std::string& bytes, int file) {
    std::size_t done = 0;
    bool fileSent = false;
    // sendmsg may send only part, so it loops over the rest. The descriptor rides only on the
    // first call that sends anything.
    while (done < bytes.size()) {
        iovec rest{const_cast<char*>(bytes.data() + done), bytes.size() - done};
        msghdr message{};
        message.msg_iov = &rest;
        message.msg_iovlen = 1;
        // The control buffer must be aligned for cmsghdr, or CMSG_FIRSTHDR could point at a
        // misaligned header.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        if (!fileSent) {
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            cmsghdr* part = CMSG_FIRSTHDR(&message);
            part->cmsg_level = SOL_SOCKET;
            part->cmsg_type = SCM_RIGHTS;
            part->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(part), &file, sizeof file);
        }
        const ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
        // An interrupted call sent nothing, so it is retried with the descriptor still attached.
        if (sent < 0 && errno == EINTR)
            continue;
        // A return of 0 counts as failure, so the loop cannot spin forever. With empty bytes the
        // loop never runs, nothing is sent, the file included, and true is returned.
        if (sent <= 0)
            return false;
        fileSent = true;
        done += std::size_t(sent);
    }
    return true;
}
