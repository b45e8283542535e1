#include "AnyLengthPath.h"

#include <QList>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

int openAnyLength(const QByteArray& path, int flags, mode_t mode) {
    const int whole = ::open(path.constData(), flags, mode);
    if (whole >= 0 || errno != ENAMETOOLONG)
        return whole;
    // Each step holds only the folder reached so far; an O_PATH descriptor is enough to go on.
    int folder = ::open(path.startsWith('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const QList<QByteArray> parts = path.split('/');
    for (qsizetype k = 0; folder >= 0 && k < parts.size(); ++k) {
        const bool last = k == parts.size() - 1;
        if (parts[k].isEmpty() && !last)
            continue; // the root, or a doubled separator
        // A path that ends with "/" names the folder reached.
        const char* name = parts[k].isEmpty() ? "." : parts[k].constData();
        const int next = last ? ::openat(folder, name, flags, mode)
                              : ::openat(folder, name, O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int saved = errno;
        ::close(folder);
        errno = saved;
        if (last)
            return next;
        folder = next;
    }
    return -1;
}
