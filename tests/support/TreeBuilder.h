#pragma once

// Builds small real file trees for the folder tests: files with a given mode, folders, links.

#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

class TreeBuilder {
public:
    explicit TreeBuilder(QString root) : m_root(std::move(root)) {}

    QString root() const { return m_root; }
    QString path(const QString& relative) const {
        return relative.isEmpty() ? m_root : m_root + QLatin1Char('/') + relative;
    }

    // Creates the file (and its folders) with the given permission bits; returns its path.
    QString file(const QString& relative, mode_t mode = 0644) const {
        const QString full = path(relative);
        QDir().mkpath(full.left(full.lastIndexOf(QLatin1Char('/'))));
        const QByteArray encoded = QFile::encodeName(full);
        const int fd = ::open(encoded.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        if (fd >= 0)
            ::close(fd);
        ::chmod(encoded.constData(), mode);
        return full;
    }

    QString folder(const QString& relative, mode_t mode = 0755) const {
        const QString full = path(relative);
        QDir().mkpath(full);
        ::chmod(QFile::encodeName(full).constData(), mode);
        return full;
    }

    QString link(const QString& relative, const QString& target) const {
        const QString full = path(relative);
        ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(full).constData());
        return full;
    }

    QString fifo(const QString& relative) const {
        const QString full = path(relative);
        ::mkfifo(QFile::encodeName(full).constData(), 0644);
        return full;
    }

    static void setMode(const QString& full, mode_t mode) {
        ::chmod(QFile::encodeName(full).constData(), mode);
    }

    // The sub-folders of a folder in the order the folder lists them.
    QStringList listedFolders(const QString& relative) const {
        return QDir(path(relative))
            .entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    }

private:
    QString m_root;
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
