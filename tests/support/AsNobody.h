#pragma once

#include "TestSupport.h"

// Root reads and writes everything whatever the permissions, so a permission check run as root
// proves nothing. A test that needs the denial calls runAsNobodyIfRoot() first: as root it runs
// the same test function (and data row) again in a copy of this program as the user nobody and
// passes only when that run reported a pass for exactly that test in time.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace AsNobody {
// The run as nobody must end within this time; a hanging child is a failure, not a hang.
constexpr int kTimeLimitMs = 120000;

inline void fail(const QString& why, const QByteArray& output) {
    QTest::qFail(
        qPrintable(
            QStringLiteral("the run as nobody %1:\n%2").arg(why, QString::fromLocal8Bit(output))),
        __FILE__, __LINE__);
}

// True when the output holds the PASS line of testFunction(dataTag) and no failure.
inline bool reportsPass(const QByteArray& output, const QByteArray& testFunction,
                        const QByteArray& dataTag) {
    const QByteArray passLineEnd = "::" + testFunction + '(' + dataTag + ')';
    bool passed = false;
    for (const QByteArray& line : output.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith("FAIL!"))
            return false;
        if (trimmed.startsWith("PASS   : ") && trimmed.endsWith(passLineEnd))
            passed = true;
    }
    return passed;
}
} // namespace AsNobody

// Returns true when the check ran as nobody (the caller returns at once); QtTest records a
// failure unless that run passed. extra adds to the child's environment (HOME and
// XDG_CONFIG_HOME point into a fresh folder nobody may write).
inline bool runAsNobodyIfRoot(const QProcessEnvironment& extra = {}) {
    if (::geteuid() != 0)
        return false;
    const QByteArray testFunction = QTest::currentTestFunction();
    const QByteArray dataTag = QTest::currentDataTag() ? QTest::currentDataTag() : "";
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
    environment.insert(extra);
    const QString selection =
        QString::fromLatin1(dataTag.isEmpty() ? testFunction : testFunction + ':' + dataTag);

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                 QStringLiteral("--clear-groups"), programCopyForOtherUsers(), selection});
    if (!child.waitForFinished(AsNobody::kTimeLimitMs)) {
        child.kill();
        child.waitForFinished();
        AsNobody::fail(QStringLiteral("did not end within %1 s").arg(AsNobody::kTimeLimitMs / 1000),
                       child.readAll());
        return true;
    }
    const QByteArray output = child.readAll();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        AsNobody::fail(QStringLiteral("failed"), output);
    else if (!AsNobody::reportsPass(output, testFunction, dataTag))
        AsNobody::fail(QStringLiteral("did not report a pass for %1").arg(selection), output);
    return true;
}
