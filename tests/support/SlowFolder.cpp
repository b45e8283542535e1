/*
 * Mounts a slowed view of a folder through slow_open_fs.py and tells a mount from a failure by
 * reading /proc/self/mountinfo. The constructor waits up to ten seconds; the destructor detaches
 * the mount before it waits for the script.
 */
#include "SlowFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sys/mount.h>

namespace {
bool isMountPoint(const QString& path) {
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    // The path has a blank on both sides, so a mount at /tmp/ab does not count for /tmp/a.
    const QByteArray field = ' ' + QFile::encodeName(path) + ' ';
    return mounts.readAll().contains(field);
}
} // namespace

SlowFolder::SlowFolder(const QString& source, const QString& mountPoint, double seconds)
    : m_mountPoint(QFileInfo(mountPoint).absoluteFilePath()) {
    const QString script = QStringLiteral(BRINDLEWICK_TESTS_SOURCE_DIR "/support/slow_open_fs.py");
    if (!QFileInfo(QStringLiteral("/dev/fuse")).exists()) {
        m_problem = QStringLiteral("no /dev/fuse here");
        return;
    }
    QDir().mkpath(m_mountPoint);
    m_fileSystem.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_fileSystem.start(QStringLiteral("/usr/bin/python3"),
                       {script, source, m_mountPoint, QString::number(seconds)});
    // The wait stops early when the script exits. The mount is checked again because the wait can
    // end either way.
    if (!QTest::qWaitFor(
            [&] {
                return isMountPoint(m_mountPoint) || m_fileSystem.state() == QProcess::NotRunning;
            },
            10000) ||
        !isMountPoint(m_mountPoint))
        m_problem = QStringLiteral("the slow file system did not mount (is python3-fusepy "
                                   "installed?)");
}

SlowFolder::~SlowFolder() {
    if (isMountPoint(m_mountPoint))
        ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
    if (m_fileSystem.state() != QProcess::NotRunning && !m_fileSystem.waitForFinished(5000)) {
        m_fileSystem.kill();
        m_fileSystem.waitForFinished(5000);
    }
}
