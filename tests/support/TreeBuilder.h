#pragma once

// Builds small real file trees for the folder tests: files with a given mode, folders, links,
// FIFOs. Names may hold escaped bytes (see PathBytes.h): every path goes to the system as its
// bytes. A step that fails records a test failure at once, so a test never trusts a tree that
// was not built; built() tells whether every step so far succeeded. The builder removes what is
// below its root when it goes (Qt's own removal skips names that are not UTF-8).

#include "platform/PathBytes.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

class TreeBuilder {
public:
    explicit TreeBuilder(QString root) : m_root(std::move(root)) {}
    ~TreeBuilder() { removeBelow(pathToBytes(m_root)); }
    TreeBuilder(const TreeBuilder&) = delete;
    TreeBuilder& operator=(const TreeBuilder&) = delete;

    QString root() const { return m_root; }
    QString path(const QString& relative) const {
        return relative.isEmpty() ? m_root : m_root + QLatin1Char('/') + relative;
    }
    bool built() const { return m_built; }

    // Creates the file (and its folders) with the given permission bits; returns its path.
    QString file(const QString& relative, mode_t mode = 0644) {
        const QString full = path(relative);
        makeFolders(full.left(full.lastIndexOf(QLatin1Char('/'))));
        const QByteArray bytes = pathToBytes(full);
        const int fd = ::open(bytes.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        check(fd >= 0, "create", full);
        if (fd >= 0)
            ::close(fd);
        setMode(full, mode);
        return full;
    }

    QString folder(const QString& relative, mode_t mode = 0755) {
        const QString full = path(relative);
        makeFolders(full);
        setMode(full, mode);
        return full;
    }

    QString link(const QString& relative, const QString& target) {
        const QString full = path(relative);
        check(::symlink(pathToBytes(target).constData(), pathToBytes(full).constData()) == 0,
              "link", full);
        return full;
    }

    QString fifo(const QString& relative) {
        const QString full = path(relative);
        check(::mkfifo(pathToBytes(full).constData(), 0644) == 0, "make a FIFO", full);
        return full;
    }

    void setMode(const QString& full, mode_t mode) {
        check(::chmod(pathToBytes(full).constData(), mode) == 0, "chmod", full);
    }

    // The sub-folders of a folder in the order the folder lists them.
    QStringList listedFolders(const QString& relative) const {
        QStringList names;
        const QByteArray folder = pathToBytes(path(relative));
        DIR* dir = ::opendir(folder.constData());
        if (!dir)
            return names;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            struct stat status {};
            if (name == "." || name == ".." ||
                ::lstat((folder + '/' + name).constData(), &status) != 0 ||
                !S_ISDIR(status.st_mode))
                continue;
            names << pathFromBytes(name);
        }
        ::closedir(dir);
        return names;
    }

private:
    void makeFolders(const QString& full) {
        const QByteArray bytes = pathToBytes(full);
        qsizetype slash = 0;
        while (slash != -1) {
            slash = bytes.indexOf('/', slash + 1);
            const QByteArray part = slash == -1 ? bytes : bytes.left(slash);
            struct stat status {};
            if (::stat(part.constData(), &status) != 0)
                check(::mkdir(part.constData(), 0755) == 0, "make the folder", pathFromBytes(part));
        }
    }

    // Everything below folder, whatever its permissions, by the bytes of each name.
    static void removeBelow(const QByteArray& folder) {
        ::chmod(folder.constData(), 0700);
        DIR* dir = ::opendir(folder.constData());
        if (!dir)
            return;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            const QByteArray path = folder + '/' + name;
            struct stat status {};
            if (::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode)) {
                removeBelow(path);
                ::rmdir(path.constData());
            } else {
                ::unlink(path.constData());
            }
        }
        ::closedir(dir);
    }

    void check(bool succeeded, const char* what, const QString& full) {
        if (succeeded)
            return;
        m_built = false;
        QTest::qFail(qPrintable(QStringLiteral("the test tree could not be built: %1 %2 (%3)")
                                    .arg(QString::fromLatin1(what), displayPath(full),
                                         QString::fromLocal8Bit(std::strerror(errno)))),
                     __FILE__, __LINE__);
    }

    QString m_root;
    bool m_built = true;
};

namespace tree_detail {
struct TemporaryRoot {
    QTemporaryDir dir;
};
} // namespace tree_detail

// A tree in a fresh temporary folder of its own, readable by everyone so that a check re-run as
// nobody can build its tree there. The folder goes with the tree.
class ScratchTree : private tree_detail::TemporaryRoot, public TreeBuilder {
public:
    ScratchTree() : TreeBuilder(dir.path()) { setMode(dir.path(), 0755); }
};

// While it lives, the process may open no further file: every open fails with EMFILE, a real
// failure that is neither "cannot read" nor "not there".
class NoFileDescriptorsLeft {
public:
    NoFileDescriptorsLeft() {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        rlimit tight = m_saved;
        tight.rlim_cur = rlim_t(lowestFree);
        ::setrlimit(RLIMIT_NOFILE, &tight);
    }
    ~NoFileDescriptorsLeft() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    NoFileDescriptorsLeft(const NoFileDescriptorsLeft&) = delete;
    NoFileDescriptorsLeft& operator=(const NoFileDescriptorsLeft&) = delete;

private:
    rlimit m_saved{};
};

// Order-free comparison of listings whose order the file system chooses.
inline QSet<QString> asSet(const QStringList& list) {
    return QSet<QString>(list.begin(), list.end());
}
