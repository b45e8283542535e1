#include "filelist/Samples.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Installs the built program into a scratch prefix and starts it through the link in bin/, as a
// desktop menu would: it must find the Samples folder beside its real location.
class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void installedProgramFindsItsSamplesThroughTheLink() {
        const QString program = qEnvironmentVariable("BRINDLEWICK_PROGRAM");
        QVERIFY(QFileInfo(program).isExecutable());
        const QString buildDir = QFileInfo(program).dir().absoluteFilePath(QStringLiteral(".."));
        QTemporaryDir prefix;
        QProcess install;
        install.start(QStringLiteral("cmake"),
                      {QStringLiteral("--install"), buildDir, QStringLiteral("--prefix"),
                       prefix.path()});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());

        const QString link = prefix.filePath(QStringLiteral("bin/brindlewick"));
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo::exists(
            prefix.filePath(QStringLiteral("share/applications/brindlewick.desktop"))));
        QVERIFY(QFileInfo::exists(
            prefix.filePath(QStringLiteral("share/icons/hicolor/256x256/apps/brindlewick.png"))));

        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        QProcess run;
        run.setProcessEnvironment(env);
        run.start(link, {});
        QVERIFY(run.waitForStarted());

        // Start-up records the samples before the window shows.
        const QString conf = home.filePath(QStringLiteral("config/Marrowfen.conf"));
        QString record;
        QTRY_VERIFY_WITH_TIMEOUT(
            (record = QSettings(conf, QSettings::IniFormat)
                          .value(QStringLiteral("Brindlewick/Snapshot"))
                          .toString(),
             !record.isEmpty()),
            20000);
        run.kill();
        run.waitForFinished();

        const QString samples = QFileInfo(prefix.filePath(QStringLiteral("libexec/brindlewick/Samples")))
                                    .canonicalFilePath();
        const QStringList paths = UnscrambleText(record, kSampleKey).split(QLatin1Char('|'));
        QCOMPARE(paths.size(), QDir(samples).entryList(QDir::Files).size());
        for (const QString& path : paths) {
            QCOMPARE(QFileInfo(path).canonicalPath(), samples);
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        }
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
