#include "ProgramProcess.h"
#include "TestSupport.h"

#include "FakeDialogs.h"
#include "filelist/FileListModel.h"
#include "filelist/Samples.h"
#include "platform/DataFiles.h"
#include "platform/Environment.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kAppId = QStringLiteral("org.brindlewick.Brindlewick");

struct Finished {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Finished
runToEnd(const QString& program, const QStringList& arguments,
         const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Finished result;
    if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QStringList filesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.sort();
    return names;
}
} // namespace

// Installs the test build into a scratch prefix, as a user or a distribution would, and looks at
// what landed there with the tools desktops and distributions judge it by.
class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir m_prefix;
    QString m_buildSamples;

    QString installed(const QString& relative) const { return m_prefix.filePath(relative); }
    QString installedSamples() const {
        return installed(QStringLiteral("share/brindlewick/Samples"));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_prefix.isValid());
        const QString program = programPath();
        QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
        m_buildSamples = QFileInfo(program).dir().filePath(QStringLiteral("Samples"));
        const QString buildDir = QFileInfo(program).dir().absoluteFilePath(QStringLiteral(".."));
        const Finished install =
            runToEnd(QStringLiteral("cmake"), {QStringLiteral("--install"), buildDir,
                                               QStringLiteral("--prefix"), m_prefix.path()});
        QVERIFY2(install.exitCode == 0, install.err.constData());
        QVERIFY(QFileInfo(installed(QStringLiteral("bin/brindlewick"))).isExecutable());
        QVERIFY(filesIn(m_buildSamples).size() >= 5);
    }

    void cleanupTestCase() { clearSettings(); }

    // The program itself in bin/ (no link to another folder), its converter worker in
    // libexec/brindlewick with its program and window modules, its data in share/brindlewick.
    void programAndDataLandWhereDistributionsExpectThem() {
        const QFileInfo program(installed(QStringLiteral("bin/brindlewick")));
        QVERIFY(!program.isSymLink());
        QVERIFY(program.isFile());
        QVERIFY(QFileInfo(installed(QStringLiteral("libexec/brindlewick/brindlewick-convert")))
                    .isExecutable());
        QVERIFY(!QFileInfo::exists(installed(QStringLiteral("bin/brindlewick-convert"))));
        for (const QString& module :
             {QStringLiteral("brindlewick-program.so"), QStringLiteral("brindlewick-window.so")}) {
            QVERIFY2(QFileInfo(installed(QStringLiteral("libexec/brindlewick/") + module)).isFile(),
                     qPrintable(module));
            QVERIFY2(!QFileInfo::exists(installed(QStringLiteral("bin/") + module)),
                     qPrintable(module));
        }
        QCOMPARE(filesIn(installedSamples()), filesIn(m_buildSamples));
        for (const char* name : {"HAND-M.CUR", "drag.ico"})
            QVERIFY2(QFileInfo(installed(QStringLiteral("share/brindlewick/")) + name).isFile(),
                     name);
        QVERIFY(QFileInfo(installed(QStringLiteral("share/doc/brindlewick/LICENSE"))).isFile());
    }

    void validatorsAcceptTheInstalledFiles_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("file");
        QTest::newRow("desktop entry")
            << "desktop-file-validate" << QStringList{}
            << QStringLiteral("share/applications/%1.desktop").arg(kAppId);
        QTest::newRow("AppStream metainfo")
            << "appstreamcli" << QStringList{"validate", "--no-net"}
            << QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId);
    }
    void validatorsAcceptTheInstalledFiles() {
        QFETCH(QString, tool);
        QFETCH(QStringList, options);
        QFETCH(QString, file);
        const QString validator = QStandardPaths::findExecutable(tool);
        if (validator.isEmpty())
            QSKIP(
                qPrintable(tool + QStringLiteral(" is not installed (scripts/setup installs it)")));
        QVERIFY(QFileInfo(installed(file)).isFile());
        const Finished check = runToEnd(validator, options << installed(file));
        QVERIFY2(check.exitCode == 0, (check.out + check.err).constData());
        // desktop-file-validate exits 0 on hints too (such as two main categories); none wanted.
        if (tool == QStringLiteral("desktop-file-validate"))
            QVERIFY2(check.out.trimmed().isEmpty(), check.out.constData());
    }

    // What the validators cannot know: that the entry starts this program with the files it is
    // given, offers it for pictures, and that the metainfo names this entry and program.
    void desktopEntryAndMetainfoDescribeThisProgram() {
        QFile desktop(installed(QStringLiteral("share/applications/%1.desktop").arg(kAppId)));
        QVERIFY(desktop.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromUtf8(desktop.readAll()).split(QLatin1Char('\n'));
        for (const char* line :
             {"Exec=brindlewick %F", "TryExec=brindlewick", "Icon=brindlewick", "Terminal=false"})
            QVERIFY2(lines.contains(QLatin1String(line)), line);
        const auto valueOf = [&](const QString& key) {
            for (const QString& line : lines)
                if (line.startsWith(key + QLatin1Char('=')))
                    return line.mid(key.size() + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            return QStringList();
        };
        QVERIFY(valueOf(QStringLiteral("MimeType")).contains(QStringLiteral("image/jpeg")));
        QCOMPARE(valueOf(QStringLiteral("Categories")).first(), QStringLiteral("Graphics"));

        QFile metainfo(installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId)));
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        const QByteArray xml = metainfo.readAll();
        QVERIFY(xml.contains("<id>" + kAppId.toUtf8() + "</id>"));
        QVERIFY(xml.contains("<launchable type=\"desktop-id\">" + kAppId.toUtf8() +
                             ".desktop</launchable>"));
        QVERIFY(xml.contains("<binary>brindlewick</binary>"));
        QVERIFY(xml.contains("<release version=\"1.0.0\""));
    }

    void iconIsInstalledAtEverySize_data() {
        QTest::addColumn<int>("size");
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%dx%d", size, size) << size;
    }
    void iconIsInstalledAtEverySize() {
        QFETCH(int, size);
        QImageReader reader(
            installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/brindlewick.png").arg(size)));
        QCOMPARE(reader.format(), QByteArray("png"));
        QCOMPARE(reader.size(), QSize(size, size));
    }

    void scalableIconIsAnSvg() {
        QFile svg(installed(QStringLiteral("share/icons/hicolor/scalable/apps/brindlewick.svg")));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        const QByteArray text = svg.readAll();
        QVERIFY(text.contains("<svg") && text.contains("viewBox=\"0 0 256 256\""));
    }

    // Each shell's completion where that shell looks for it under the prefix.
    void completionsLandWhereTheShellsLook_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("bash") << "share/bash-completion/completions/brindlewick"
                              << "# bash completion for brindlewick";
        QTest::newRow("zsh") << "share/zsh/site-functions/_brindlewick"
                             << "#compdef brindlewick";
        QTest::newRow("fish") << "share/fish/vendor_completions.d/brindlewick.fish"
                              << "# fish completion for brindlewick";
    }
    void completionsLandWhereTheShellsLook() {
        QFETCH(QString, file);
        QFETCH(QString, firstLine);
        QFile completion(installed(file));
        QVERIFY2(completion.open(QIODevice::ReadOnly), qPrintable(file));
        QVERIFY(QString::fromUtf8(completion.readLine()).startsWith(firstLine));
    }

    // groff with every warning switched on, then man itself, as a user would read the page.
    void manPageRendersWithoutWarnings() {
        const QString page = installed(QStringLiteral("share/man/man1/brindlewick.1"));
        QVERIFY(QFileInfo(page).isFile());
        const QString groff = QStandardPaths::findExecutable(QStringLiteral("groff"));
        const QString man = QStandardPaths::findExecutable(QStringLiteral("man"));
        if (groff.isEmpty() || man.isEmpty())
            QSKIP("groff or man is not installed (scripts/setup installs them)");
        const Finished lint = runToEnd(groff, {QStringLiteral("-man"), QStringLiteral("-Tutf8"),
                                               QStringLiteral("-ww"), QStringLiteral("-z"), page});
        QCOMPARE(lint.exitCode, 0);
        QVERIFY2(lint.err.isEmpty(), lint.err.constData());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        environment.insert(QStringLiteral("MAN_KEEP_FORMATTING"), QString());
        const Finished shown = runToEnd(man, {QStringLiteral("-l"), page}, environment);
        QCOMPARE(shown.exitCode, 0);
        QVERIFY2(shown.err.isEmpty(), shown.err.constData());
        const QString text = QString::fromUtf8(shown.out);
        for (const char* expected :
             {"NAME", "SYNOPSIS", "OPTIONS", "EXIT STATUS", "FILES", "ENVIRONMENT",
              "brindlewick [PATH...]", "--convert", "--several-sizes", "Marrowfen.conf",
              "XDG_CONFIG_HOME", "converted SOURCE -> ICON", "failed SOURCE: REASON"})
            QVERIFY2(text.contains(QLatin1String(expected)), expected);
    }

    // The real program, started from an unrelated folder with nothing on the data path but its
    // own installation, records the installed samples at its first start.
    void installedProgramRecordsItsInstalledSamples() {
        QTemporaryDir home;
        QProcessEnvironment environment =
            programEnvironment(home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), home.filePath(QStringLiteral("none")));
        QProcess run;
        run.setProcessEnvironment(environment);
        run.setWorkingDirectory(home.path());
        run.start(installed(QStringLiteral("bin/brindlewick")), {});
        QVERIFY(run.waitForStarted());

        // Start-up records the samples before the window shows.
        const QString conf = home.filePath(QStringLiteral("config/Marrowfen.conf"));
        QString record;
        QTRY_VERIFY_WITH_TIMEOUT((record = QSettings(conf, QSettings::IniFormat)
                                               .value(QStringLiteral("Brindlewick/Snapshot"))
                                               .toString(),
                                  !record.isEmpty()),
                                 20000);
        run.kill();
        run.waitForFinished();

        QStringList paths = unscrambleText(record, kSampleKey).split(QLatin1Char('|'));
        paths.sort();
        QStringList expected;
        for (const QString& name : filesIn(installedSamples()))
            expected << installedSamples() + QLatin1Char('/') + name;
        QCOMPARE(paths, expected);
    }

    // Started from another folder, with no ImageMagick program on the PATH, the installed
    // program converts with its own worker and names the library it uses.
    void installedProgramConvertsWithItsOwnWorker() {
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString picture = elsewhere.filePath(QStringLiteral("cat.jpg"));
        makeTestPicture(picture, 120, 90);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), elsewhere.path());
        const QString program = installed(QStringLiteral("bin/brindlewick"));

        QProcess run;
        run.setProcessEnvironment(environment);
        run.setWorkingDirectory(elsewhere.path());
        run.start(program,
                  {QStringLiteral("--convert"), QStringLiteral("--size"), QStringLiteral("32"),
                   QStringLiteral("--output"), elsewhere.path(), QStringLiteral("cat.jpg")});
        QVERIFY(run.waitForFinished(120000));
        QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());
        QImageReader icon(elsewhere.filePath(QStringLiteral("cat.ico")));
        QCOMPARE(icon.size(), QSize(32, 24));

        const Finished version = runToEnd(program, {QStringLiteral("--version")}, environment);
        QCOMPARE(version.exitCode, 0);
        QVERIFY2(version.out.contains("ImageMagick "), version.out.constData());
    }

    // A first run from a build folder recorded its samples there; the build folder is gone and
    // the installed program, which keeps its samples in share/, loads those instead.
    void installedProgramLoadsItsSamplesAfterARunFromAGoneBuildFolder() {
        clearSettings();
        {
            QTemporaryDir oldBuild;
            const QString oldSamples = oldBuild.filePath(QStringLiteral("Samples"));
            QVERIFY(QDir().mkpath(oldSamples));
            for (const QString& name : filesIn(m_buildSamples))
                QVERIFY(QFile::copy(m_buildSamples + QLatin1Char('/') + name,
                                    oldSamples + QLatin1Char('/') + name));
            buildSampleList(oldSamples);
        }
        QVERIFY(!Settings::read(Settings::Keys::Snapshot).isEmpty());

        Environment environment = testEnvironment();
        environment.programFolder = installed(QStringLiteral("bin"));
        environment.dataFolders = installedDataFolders(environment.programFolder);
        FakeDialogs dialogs;
        dialogs.messageAnswers << Dialogs::Answer::Yes;
        FileListModel list;
        loadSampleFiles(list, dialogs, sampleFolder(environment));

        QStringList listed = list.entries();
        listed.sort();
        QStringList expected;
        for (const QString& name : filesIn(installedSamples()))
            expected << installedSamples() + QLatin1Char('/') + name;
        QCOMPARE(listed, expected);
        QCOMPARE(dialogs.shown.last().kind, QStringLiteral("openFolder"));
        QCOMPARE(dialogs.shown.last().text, installedSamples() + QLatin1Char('/'));
    }
};

QTEST_MAIN(TestInstall)
#include "test_install.moc"
