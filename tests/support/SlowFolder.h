#pragma once

#include <QProcess>
#include <QString>

// The files of a folder seen through a file system of the test's own (FUSE, run by
// slow_open_fs.py) on which every open takes the given seconds, as on a slow network folder.
// Unmounted when it goes. Needs /dev/fuse and Debian's python3-fusepy; problem() says what is
// missing, for the test to skip.
class SlowFolder {
public:
    SlowFolder(const QString& source, const QString& mountPoint, double seconds);
    ~SlowFolder();
    SlowFolder(const SlowFolder&) = delete;
    SlowFolder& operator=(const SlowFolder&) = delete;

    // Empty once the folder is mounted.
    QString problem() const { return m_problem; }
    QString path(const QString& name) const { return m_mountPoint + QLatin1Char('/') + name; }

private:
    QString m_mountPoint;
    QProcess m_fileSystem;
    QString m_problem;
};
