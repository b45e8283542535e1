#pragma once

#include "TestSupport.h"

// Root reads every folder whatever its permissions, so a permission check run as root proves
// nothing. A test that needs the denial calls runAsNobodyIfRoot() first: as root it runs the
// same test function again in this program as the user nobody and reports that run's result.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// Returns true when the check ran as nobody (the caller returns at once); QtTest records a
// failure when that run failed.
inline bool runAsNobodyIfRoot(const char* testFunction) {
    if (::geteuid() != 0)
        return false;
    QTemporaryDir home;
    QFile::setPermissions(
        home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther |
                         QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                 QStringLiteral("--clear-groups"), programCopyForOtherUsers(),
                 QString::fromLatin1(testFunction)});
    child.waitForFinished(-1);
    const QByteArray output = child.readAll();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        QTest::qFail(qPrintable(QStringLiteral("the run as nobody failed:\n") +
                                QString::fromLocal8Bit(output)),
                     __FILE__, __LINE__);
    return true;
}
