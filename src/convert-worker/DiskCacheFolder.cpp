#include "DiskCacheFolder.h"

#include "Magick.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// The most disk one picture's pixels may take; the system's policy may lower it (Debian's says
// 1 GiB), never raise it.
constexpr MagickSizeType kDisk = 4ull << 30;
constexpr char kPrefix[] = "brindlewick-convert-";

// The folder's path, kept where a signal handler can read it.
char g_folder[4096] = {};

// Removes every entry of an open folder, then the folder: only with calls a signal handler may
// make (getdents64 in place of readdir, which allocates).
void emptyAndRemove(const char* path) {
    const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0) {
        alignas(8) char entries[4096];
        for (;;) {
            const long got = ::syscall(SYS_getdents64, folder, entries, sizeof entries);
            if (got <= 0)
                break;
            for (long at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
                const char* name = entry->d_name;
                const bool dots =
                    name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
                if (!dots)
                    ::unlinkat(folder, name, 0);
                at += entry->d_reclen;
            }
        }
        ::close(folder);
    }
    ::rmdir(path);
}

std::string temporaryRoot() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && tmp[0] == '/' ? std::string(tmp) : std::string("/tmp");
}

// True for a folder name of our shape whose process is gone.
bool abandoned(const char* name) {
    if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0)
        return false;
    const char* digits = name + sizeof kPrefix - 1;
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(digits, &end, 10);
    if (errno != 0 || end == digits || *end != '-' || std::strlen(end + 1) != 6 || pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Removes the folders of workers that were killed before they could remove their own: a
// folder of our shape, ours, a folder and not a link, whose process is gone.
void removeAbandoned(const std::string& root) {
    DIR* listing = ::opendir(root.c_str());
    if (!listing)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        if (!abandoned(entry->d_name))
            continue;
        const std::string path = root + "/" + entry->d_name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid())
            emptyAndRemove(path.c_str());
    }
    ::closedir(listing);
}
} // namespace

DiskCacheFolder::DiskCacheFolder() {
    const std::string root = temporaryRoot();
    removeAbandoned(root);
    std::string path = root + "/" + kPrefix + std::to_string(::getpid()) + "-XXXXXX";
    if (path.size() >= sizeof g_folder || !::mkdtemp(path.data()))
        return; // no disk for ImageMagick: a picture too large for its memory fails
    std::memcpy(g_folder, path.c_str(), path.size() + 1);
    ::setenv("MAGICK_TEMPORARY_PATH", g_folder, 1);
    MagickSetResourceLimit(DiskResource, kDisk);
}

DiskCacheFolder::~DiskCacheFolder() {
    MagickSetResourceLimit(DiskResource, 0);
    removeFromHandler();
    g_folder[0] = '\0';
}

void DiskCacheFolder::removeFromHandler() {
    if (g_folder[0] != '\0')
        emptyAndRemove(g_folder);
}
