#include "IconListing.h"
#include "ProgramProcess.h"
#include "TestSupport.h"

#include "app/StoredRunOptions.h"
#include "platform/Environment.h"
#include "settings/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <linux/magic.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

// The program itself, started from the command line: help, version, usage errors and
// conversions without a window.

namespace {
struct Run {
    int status = -1;
    QString out;
    QString err;
    QByteArray outBytes; // standard output as written, for names that are not UTF-8
};

// Runs the built program with no display at all.
Run runProgram(const QStringList& arguments, const QString& configFolder) {
    QProcessEnvironment env = programEnvironment(configFolder);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    QProcess program;
    startProgram(program, arguments, env);
    if (!program.waitForFinished(120000))
        return {};
    const QByteArray out = program.readAllStandardOutput();
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromUtf8(out), QString::fromUtf8(program.readAllStandardError()), out};
}
} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
    Run run(const QStringList& arguments) { return runProgram(arguments, path("config")); }
    // Stores a choice where the program started by run() reads it.
    void store(const QString& key, const QString& value) {
        QSettings settings(path("config/Marrowfen.conf"), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Brindlewick"));
        settings.setValue(key, value);
        settings.endGroup();
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }

private slots:
    void initTestCase() { QVERIFY(QFile::exists(programPath())); }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        for (const char* folder : {"config", "pics", "pics/sub", "out", "out2"})
            QVERIFY(QDir(m_dir->path()).mkpath(QString::fromLatin1(folder)));
    }

    void helpAndVersionNeedNoDisplay_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("says");
        QTest::newRow("--help") << "--help"
                                << "Usage: ";
        QTest::newRow("-h") << "-h"
                            << "--convert";
        QTest::newRow("--version") << "--version"
                                   << "brindlewick 1.0.0";
        QTest::newRow("--version names the library") << "--version"
                                                     << "\nImageMagick ";
    }
    void helpAndVersionNeedNoDisplay() {
        QFETCH(QString, option);
        QFETCH(QString, says);
        const Run r = run({option});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains(says), qPrintable(r.out));
        QCOMPARE(r.err, QString());
    }

    // The program itself links no Qt, and its Qt part, a module, Qt Core alone, so that the
    // command line never waits for the window's libraries; the window, with Qt Widgets and Gui,
    // is a module of its own that the program loads when the window opens, and so are the
    // notifications, with Qt D-Bus. Each missing module is named, instead of the program failing
    // to start at all.
    void eachPartLoadsWhatItNeedsAlone() {
        QVERIFY(QDir().mkpath(path("alone")));
        const QString alone = path("alone/brindlewick");
        QVERIFY(QFile::copy(programPath(), alone));
        QProcessEnvironment environment = programEnvironment(path("config"));
        const auto run = [&](const QStringList& arguments) {
            auto process = std::make_unique<QProcess>();
            process->setProcessEnvironment(environment);
            process->start(alone, arguments);
            process->waitForFinished(60000);
            return process;
        };
        const auto saysMissing = [](QProcess& process, const char* what, const char* module) {
            const QString said = QString::fromUtf8(process.readAllStandardError());
            return process.exitCode() == 1 &&
                   said.startsWith(QStringLiteral("brindlewick: ") + QLatin1String(what)) &&
                   said.contains(QLatin1String(module));
        };

        const auto withoutProgram = run({QStringLiteral("--help")});
        QVERIFY(
            saysMissing(*withoutProgram, "the program cannot start: ", "brindlewick-program.so"));

        const QString programModule = QStringLiteral("brindlewick-program.so");
        QVERIFY(QFile::copy(QFileInfo(programPath()).dir().filePath(programModule),
                            path("alone/") + programModule));
        environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
        const auto help = run({QStringLiteral("--help")});
        QCOMPARE(help->exitCode(), 0);
        QVERIFY(help->readAllStandardOutput().contains("Usage: "));
        const QByteArray loaded = help->readAllStandardError(); // what the loader did
        QVERIFY2(loaded.contains("libQt6Core.so"), loaded.constData());
        for (const char* library : {"libQt6Gui.so", "libQt6Widgets.so", "libQt6DBus.so"})
            QVERIFY2(!loaded.contains(library), library);

        // Notifications are a module of their own too: without it a run converts all the same.
        environment.remove(QStringLiteral("LD_DEBUG"));
        QVERIFY(QFile::copy(QFileInfo(programPath()).dir().filePath("brindlewick-convert"),
                            path("alone/brindlewick-convert")));
        makeTestPicture(path("alone/a.jpg"), 64, 48);
        const auto notified = run({QStringLiteral("--convert"), QStringLiteral("--notify"),
                                   QStringLiteral("--beside"), path("alone/a.jpg")});
        QCOMPARE(notified->exitCode(), 0);
        QVERIFY(QFile::exists(path("alone/a.ico")));
        const QString said = QString::fromUtf8(notified->readAllStandardError());
        QVERIFY2(said.startsWith("brindlewick: no notifications can be shown: ") &&
                     said.contains("brindlewick-notify.so") && said.endsWith("\n1 converted\n"),
                 qPrintable(said));

        const auto window = run({});
        QVERIFY(saysMissing(*window, "the window cannot be opened: ", "brindlewick-window.so"));
    }

    // --version tells what a worker told before, without starting one, for as long as the
    // worker and the ImageMagick libraries it loaded are the files they were; once any has
    // changed (an update), it asks a worker again.
    void versionIsRemembered_data() {
        QTest::addColumn<int>("changedLine"); // of the cache file; -1: only the version
        QTest::addColumn<bool>("remembered");
        QTest::newRow("all as they were") << -1 << true;
        QTest::newRow("the worker changed") << 0 << false;
        QTest::newRow("a library changed") << 1 << false;
    }
    void versionIsRemembered() {
        QFETCH(int, changedLine);
        QFETCH(bool, remembered);
        const Run first = run({"--version"});
        QCOMPARE(first.status, 0);
        QFile cache(path("config-cache/brindlewick/library-version"));
        QVERIFY(cache.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(cache.readAll()).split(QLatin1Char('\n'));
        cache.close();
        QVERIFY2(lines.size() >= 4 && first.out.contains(lines.last()),
                 qPrintable(lines.join('|')));
        QVERIFY2(lines[1].contains(QStringLiteral("libMagick")), qPrintable(lines[1]));
        lines.last() = QStringLiteral("ImageMagick 0.0.0-test");
        if (changedLine >= 0)
            lines[changedLine].prepend(QLatin1Char('1')); // another size
        QVERIFY(cache.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cache.write(lines.join(QLatin1Char('\n')).toUtf8());
        cache.close();

        const Run again = run({"--version"});
        QCOMPARE(again.status, 0);
        QCOMPARE(again.out.contains(QStringLiteral("ImageMagick 0.0.0-test")), remembered);
        QVERIFY2(again.out.contains(QStringLiteral("\nImageMagick ")), qPrintable(again.out));
    }

    // Whatever stands at the cache's name that the program did not write there is neither
    // trusted, waited on, read without end nor written through: --version answers at once
    // with the worker's own words, and a good cache takes the name (a link's own place, what
    // it points to left as it was).
    void anUntrustedVersionCacheIsReplaced_data() {
        QTest::addColumn<QString>("cache");
        QTest::newRow("a pipe") << "pipe";
        QTest::newRow("a link to /dev/zero") << "zero";
        QTest::newRow("a link to another file") << "link";
        QTest::newRow("a 1 MB file") << "large";
        QTest::newRow("an escape sequence in the version") << "escape";
    }
    void anUntrustedVersionCacheIsReplaced() {
        QFETCH(QString, cache);
        const Run first = run({"--version"});
        QCOMPARE(first.status, 0);
        const QString cachePath = path("config-cache/brindlewick/library-version");
        const QByteArray good = fileBytes(cachePath);
        QVERIFY2(good.contains("\n\nImageMagick "), good.constData());
        const QByteArray name = QFile::encodeName(cachePath);
        const QString other = path("other");
        const QByteArray otherBytes = "not the cache\n";
        QVERIFY(QFile::remove(cachePath));
        if (cache == "pipe") {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (cache == "zero") {
            QCOMPARE(::symlink("/dev/zero", name.constData()), 0);
        } else if (cache == "link") {
            writeFile(other, otherBytes);
            QVERIFY(QFile::link(other, cachePath));
        } else if (cache == "large") {
            writeFile(cachePath, good + QByteArray(1 << 20, 'x'));
        } else {
            writeFile(cachePath,
                      good.left(good.lastIndexOf('\n') + 1) + "ImageMagick \x1b[2J 0.0.0-test");
        }

        QProcess program;
        startProgram(program, {"--version"}, programEnvironment(path("config")));
        QVERIFY2(program.waitForFinished(30000), "--version is still waiting");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()), first.out);
        struct stat info {};
        QCOMPARE(::lstat(name.constData(), &info), 0);
        QVERIFY(S_ISREG(info.st_mode));
        QCOMPARE(fileBytes(cachePath), good);
        if (cache == "link")
            QCOMPARE(fileBytes(other), otherBytes);
    }

    // The usage line names the program as it is installed, whatever path started it.
    void theUsageNamesTheProgram() {
        const Run r = run({"--help"});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.startsWith("Usage: brindlewick [PATH...]\n"), qPrintable(r.out));
        QVERIFY2(!r.out.contains(programPath()), qPrintable(r.out));
    }

    // A usage error is the cause and where to read more, on two lines, and nothing is done;
    // a stored choice that cannot run is refused the same way.
    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("stored"); // "key=value"
        QTest::addColumn<QString>("says");
        const QString out = path("out");
        QTest::newRow("unknown option")
            << QStringList{"--convert", "--bogus", "a.jpg"} << QStringList() << "'bogus'";
        QTest::newRow("nothing to convert") << QStringList{"--convert"} << QStringList()
                                            << "--convert needs at least one picture or folder.";
        QTest::newRow("--output and --beside")
            << QStringList{"--convert", "--output", "x", "--beside", "a.jpg"} << QStringList()
            << "--output and --beside cannot go together.";
        QTest::newRow("--several-sizes and --one-size")
            << QStringList{"--convert", "--several-sizes", "--one-size", "a.jpg"} << QStringList()
            << "--several-sizes and --one-size cannot go together.";
        QTest::newRow("--square and --keep-shape")
            << QStringList{"--convert", "--keep-shape", "--square", "a.jpg"} << QStringList()
            << "--square and --keep-shape cannot go together.";
        QTest::newRow("--create-output and --beside")
            << QStringList{"--convert", "--create-output", "--beside", "a.jpg"} << QStringList()
            << "--create-output and --beside cannot go together.";
        QTest::newRow("--size without --convert")
            << QStringList{"--size", "32", "a.jpg"} << QStringList()
            << "--size, --output, --beside, --create-output, --ext, --jobs, --several-sizes, "
               "--one-size, --square, --keep-shape and --notify go with --convert.";
        QTest::newRow("--jobs 0") << QStringList{"--convert", "--jobs", "0", "a.jpg"}
                                  << QStringList() << "--jobs \"0\" is not a number of at least 1.";
        for (const char* size : {"abc", "0", "257", "50%", "40x0", "64x48!"})
            QTest::addRow("--size %s", size)
                << QStringList{"--convert", "--size", size, "--output", out, "a.jpg"}
                << QStringList()
                << QStringLiteral("--size \"%1\" is not a size. A size is a whole number from 1 "
                                  "to 256, or a width and a height such as 64x48, each from 1 to "
                                  "256.")
                       .arg(QLatin1String(size));
        for (const char* extension :
             {".jpg", "*.jpg", "j?g", "", "a/b", "jpg,", "png,*", "jpg,.png"})
            QTest::addRow("--ext %s", extension)
                << QStringList{"--convert", "--ext", extension, "a.jpg"} << QStringList()
                << QStringLiteral("--ext \"%1\" is not an extension: give one without a dot or "
                                  "wildcard, such as jpg or png, several separated by commas "
                                  "(jpg,png), or * for every file.")
                       .arg(QLatin1String(extension));
        QTest::newRow("stored typed size that is no size")
            << QStringList{"--convert", "--output", out, "a.jpg"}
            << QStringList{"Icon Size=7", "Text2=50%"} << "stored size \"50%\"";
        QTest::newRow("both stored save options off")
            << QStringList{"--convert", "--size", "32", "a.jpg"}
            << QStringList{"Option8=False", "Option9=False"} << "no destination";
    }
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, stored);
        QFETCH(QString, says);
        for (const QString& pair : stored)
            store(pair.section('=', 0, 0), pair.section('=', 1));

        const Run r = run(arguments);

        QCOMPARE(r.status, 2);
        const QStringList lines = r.err.split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].startsWith("brindlewick: ") && lines[0].contains(says),
                 qPrintable(r.err));
        QCOMPARE(lines[1], QStringLiteral("Try 'brindlewick --help'."));
        QCOMPARE(lines[2], QString());
        QCOMPARE(r.out, QString());
    }

    // A German session reads the usage errors in German, each naming its option as typed.
    void usageErrorsInGerman_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("says");
        QTest::newRow("choices without --convert")
            << QStringList{"--square", "a.jpg"}
            << "--size, --output, --beside, --create-output, --ext, --jobs, --several-sizes, "
               "--one-size, --square, --keep-shape und --notify gehören zu --convert.";
        QTest::newRow("--size") << QStringList{"--convert", "--size", "0", "a.jpg"}
                                << "--size „0“ ist keine Größe. Eine Größe ist eine ganze Zahl "
                                   "von 1 bis 256 oder eine Breite und eine Höhe wie 64x48, jede "
                                   "von 1 bis 256.";
        QTest::newRow("--output and --beside")
            << QStringList{"--convert", "--output", "x", "--beside", "a.jpg"}
            << "--output und --beside schließen einander aus.";
    }
    void usageErrorsInGerman() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, says);
        QProcessEnvironment env = programEnvironment(path("config"));
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_MESSAGES"));
        QProcess program;
        startProgram(program, arguments, env);
        QVERIFY(program.waitForFinished(60000));

        QCOMPARE(program.exitCode(), 2);
        QCOMPARE(QString::fromUtf8(program.readAllStandardError()).section('\n', 0, 0),
                 QStringLiteral("brindlewick: ") + says);
    }

    // A typed size is a box the picture fits in keeping its shape, exactly as a preset is.
    void typedSizesFitTheirBox_data() {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("icon");
        QTest::newRow("40") << "40"
                            << "--width=30 --height=40";
        QTest::newRow("40x40") << "40x40"
                               << "--width=30 --height=40";
        QTest::newRow("blanks around") << " 48 "
                                       << "--width=36 --height=48";
        QTest::newRow("narrow box") << "24x100"
                                    << "--width=24 --height=32";
    }
    void typedSizesFitTheirBox() {
        QFETCH(QString, size);
        QFETCH(QString, icon);
        makeTestPicture(path("pics/tall.jpg"), 300, 400);

        const Run r = run({"--convert", "--size", size, "--output", path("out"), path("pics")});

        QCOMPARE(r.status, 0);
        const QString listing = iconListing(path("out/tall.ico"));
        QCOMPARE(listing.count(QStringLiteral("--icon")), 1);
        QVERIFY2(listing.contains(icon), qPrintable(listing));
    }

    // Each stored choice of the menu applies unless a flag says otherwise, either way.
    void flagsOverStoredChoices_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("largest");
        QTest::newRow("stored several sizes") << "Several Sizes"
                                              << "" << 6 << "--width=36 --height=48";
        QTest::newRow("--one-size over stored several sizes")
            << "Several Sizes"
            << "--one-size" << 1 << "--width=36 --height=48";
        QTest::newRow("--several-sizes over nothing stored")
            << ""
            << "--several-sizes" << 6 << "--width=36 --height=48";
        QTest::newRow("stored square") << "Square Icons"
                                       << "" << 1 << "--width=48 --height=48";
        QTest::newRow("--keep-shape over stored square")
            << "Square Icons"
            << "--keep-shape" << 1 << "--width=36 --height=48";
        QTest::newRow("--square over nothing stored")
            << ""
            << "--square" << 1 << "--width=48 --height=48";
    }
    void flagsOverStoredChoices() {
        QFETCH(QString, stored);
        QFETCH(QString, flag);
        QFETCH(int, entries);
        QFETCH(QString, largest);
        if (!stored.isEmpty())
            store(stored, "True");
        makeTestPicture(path("pics/tall.jpg"), 300, 400);
        QStringList arguments{"--convert", "--size", "48", "--output", path("out")};
        if (!flag.isEmpty())
            arguments << flag;

        const Run r = run(arguments << path("pics/tall.jpg"));

        QCOMPARE(r.status, 0);
        const QStringList listing = iconListing(path("out/tall.ico")).split('\n');
        QCOMPARE(listing.size(), entries);
        QVERIFY2(listing.last().contains(largest), qPrintable(listing.last()));
    }

    // A picture named without a folder is in the working folder, and with --beside so is its
    // icon (it once went to the root folder).
    void besideABareNameIsTheWorkingFolder() {
        makeTestPicture(path(QStringLiteral("pics/bare.jpg")), 64, 48);
        QProcess program;
        program.setWorkingDirectory(path(QStringLiteral("pics")));
        startProgram(program,
                     {QStringLiteral("--convert"), QStringLiteral("--size"), QStringLiteral("16"),
                      QStringLiteral("--beside"), QStringLiteral("bare.jpg")},
                     programEnvironment(path(QStringLiteral("config"))));
        QVERIFY(program.waitForFinished(120000));
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(out, QStringLiteral("converted bare.jpg -> bare.ico\n"));
        QVERIFY(QFile::exists(path(QStringLiteral("pics/bare.ico"))));
        QVERIFY(!QFile::exists(QStringLiteral("/bare.ico")));
    }

    // A missing output folder stops the run before any picture, naming it; asked to, the
    // program makes it with its parents and converts.
    void aMissingOutputFolderIsMadeOnlyWhenAsked() {
        makeTestPicture(path("pics/a.jpg"), 64, 48);
        const QString missing = path("out/new/deeper");

        Run r = run({"--convert", "--output", missing, path("pics")});

        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.startsWith("brindlewick: ") && r.err.contains('"' + missing + '"'),
                 qPrintable(r.err));
        QCOMPARE(r.out, QString());
        QVERIFY(!QFileInfo::exists(path("out/new")));

        r = run(
            {"--convert", "--create-output", "--size", "32", "--output", missing, path("pics")});

        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, "converted " + path("pics/a.jpg") + " -> " + missing + "/a.ico\n");
        QVERIFY(iconListing(missing + "/a.ico").contains("--width=32 --height=24"));
    }

    void nothingToConvertIsAFailure() {
        const Run r = run({"--convert", "--output", path("out"), path("pics")});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, QStringLiteral("brindlewick: no pictures found.\n"));
        QCOMPARE(r.out, QString());
    }

    void convertsAFolderTree() {
        makeTestPicture(path("pics/a.jpg"), 640, 480);
        makeTestPicture(path("pics/sub/b.JPG"), 300, 400);
        makeTestPicture(path("pics/other.png"), 10, 10); // not a .jpg: left alone

        const Run r = run({"--convert", "--size", "32", "--output", path("out"), path("pics")});

        QCOMPARE(r.status, 0);
        QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        lines.sort();
        QCOMPARE(lines,
                 (QStringList{"converted " + path("pics/a.jpg") + " -> " + path("out/a.ico"),
                              "converted " + path("pics/sub/b.JPG") + " -> " + path("out/b.ico")}));
        QVERIFY(iconListing(path("out/a.ico")).contains("--width=32 --height=24"));
        QVERIFY(iconListing(path("out/b.ico")).contains("--width=24 --height=32"));
        QCOMPARE(r.err, QStringLiteral("2 converted\n"));
        // Nothing was stored: the settings folder is as empty as it was.
        QCOMPARE(QDir(path("config")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
    }

    // With several extensions, a folder gives the files of each, in any letter case, and no other.
    void severalExtensionsInFolders() {
        makeTestPicture(path("pics/a.jpg"), 64, 48);
        makeTestPicture(path("pics/sub/b.PNG"), 64, 48);
        makeTestPicture(path("pics/c.gif"), 64, 48); // not asked for
        QFile notes(path("pics/notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();

        const Run r = run({"--convert", "--size", "32", "--ext", "png,jpg", "--output", path("out"),
                           path("pics")});

        QCOMPARE(r.status, 0);
        QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        lines.sort();
        QCOMPARE(lines,
                 (QStringList{"converted " + path("pics/a.jpg") + " -> " + path("out/a.ico"),
                              "converted " + path("pics/sub/b.PNG") + " -> " + path("out/b.ico")}));
        QCOMPARE(r.err, QStringLiteral("2 converted\n"));
    }

    // Links to the kernel's own file systems beside a picture lead nowhere: just the picture is
    // converted, and quickly.
    void linksToTheSystemAreNotFollowed() {
        makeTestPicture(path("pics/a.jpg"), 64, 48);
        QVERIFY(QFile::link(QStringLiteral("/proc"), path("pics/proc")));
        QVERIFY(QFile::link(QStringLiteral("/sys"), path("pics/sys")));
        QElapsedTimer timer;
        timer.start();
        const Run r = run({"--convert", "--size", "32", "--output", path("out"), path("pics")});
        const qint64 elapsedMs = timer.elapsed();
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, "converted " + path("pics/a.jpg") + " -> " + path("out/a.ico") + '\n');
        QCOMPARE(QDir(path("out")).entryList(QDir::Files), QStringList{QStringLiteral("a.ico")});
        QVERIFY2(elapsedMs < 2000, qPrintable(QString::number(elapsedMs)));
    }

    void aDamagedPictureIsNamedAndTheOthersConverted() {
        makeTestPicture(path("pics/good1.jpg"), 128, 96);
        makeTestPicture(path("pics/good2.jpg"), 128, 96);
        QFile broken(path("pics/broken.jpg"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("\xff\xd8\xff\xe0 not a picture");
        broken.close();

        const Run r =
            run({"--convert", "--beside", "--several-sizes", "--size", "24", path("pics")});

        QCOMPARE(r.status, 1);
        QVERIFY2(
            r.out.contains(QRegularExpression(
                "(^|\\n)failed " + QRegularExpression::escape(path("pics/broken.jpg")) + ": \\S")),
            qPrintable(r.out));
        QCOMPARE(r.out.count(QStringLiteral("converted ")), 2);
        QCOMPARE(iconListing(path("pics/good1.ico")),
                 QStringLiteral("--icon --index=1 --width=16 --height=12 --bit-depth=32 "
                                "--palette-size=0\n--icon --index=2 --width=20 --height=15 "
                                "--bit-depth=32 --palette-size=0\n--icon --index=3 --width=24 "
                                "--height=18 --bit-depth=32 --palette-size=0"));
        QVERIFY(!QFile::exists(path("pics/broken.ico")));
        QCOMPARE(r.err, QStringLiteral("2 converted, 1 failed\n"));
    }

    // Streams and limits a script may leave the program: each picture is still converted or
    // fails with a reason, no line lands in an icon, and the status and standard error say
    // what was lost. The program is started through bash, as "$0", which sets the scene.
    void hostileStreamsAndLimits_data() {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said"); // on standard error ("" for nothing checked there)
        QTest::addColumn<int>("icons");
        const QString run = QStringLiteral("\"$0\" --convert --output \"$1\" \"$2\"");
        QTest::newRow("standard output closed")
            << run + " >&-" << 1 << "cannot write to standard output: Bad file descriptor" << 6;
        QTest::newRow("standard output and error closed") << run + " >&- 2>&-" << 1 << "" << 6;
        QTest::newRow("standard input closed") << run + " <&-" << 0 << "6 converted" << 6;
        QTest::newRow("a reader that goes away")
            << run + " | head -c 1 >/dev/null; exit ${PIPESTATUS[0]}" << 1
            << "cannot write to standard output: Broken pipe" << 6;
        QTest::newRow("too few descriptors")
            << "ulimit -n 14; " + run << 1 << "it may open only 14 files at once" << 0;
        QTest::newRow("no file may grow")
            << "ulimit -f 0; " + run + " | grep -c 'File too large'; exit ${PIPESTATUS[0]}" << 1
            << "0 converted, 6 failed" << 0;
    }
    void hostileStreamsAndLimits() {
        QFETCH(QString, scene);
        QFETCH(int, status);
        QFETCH(QString, said);
        QFETCH(int, icons);
        QVERIFY(QDir(m_dir->path()).mkpath("few"));
        QVERIFY(QDir(m_dir->path()).mkpath("out"));
        for (int k = 1; k <= 6; ++k)
            makeTestPicture(path(QStringLiteral("few/p%1.jpg").arg(k)), 64, 48);
        QProcess shell;
        shell.setProcessEnvironment(programEnvironment(path("config")));
        shell.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"), scene, programPath(), path("out"), path("few")});
        QVERIFY(shell.waitForFinished(60000));
        QCOMPARE(shell.exitStatus(), QProcess::NormalExit);
        QCOMPARE(shell.exitCode(), status);
        const QString err = QString::fromUtf8(shell.readAllStandardError());
        QVERIFY2(err.contains(said), qPrintable(err));
        if (scene.contains(QLatin1String("File too large")))
            QCOMPARE(shell.readAllStandardOutput().trimmed(), QByteArray("6"));
        const QStringList made = QDir(path("out")).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(made.size(), icons);
        for (const QString& name : made) {
            QFile icon(path("out/" + name));
            QVERIFY(icon.open(QIODevice::ReadOnly));
            QVERIFY2(!icon.readAll().contains("converted"), qPrintable(name));
        }
    }

    // A --jobs beyond what the machine can use is taken down to twice its cores (at most 16),
    // said on standard error, and the run goes on.
    void aLargeJobsCountIsTakenDown() {
        QVERIFY(QDir(m_dir->path()).mkdir("many"));
        for (int k = 1; k <= 40; ++k)
            makeTestPicture(path(QStringLiteral("many/p%1.jpg").arg(k)), 64, 48);
        const int most = std::clamp(2 * QThread::idealThreadCount(), 1, 16);
        QProcess program;
        startProgram(program,
                     {"--convert", "--jobs", "100000", "--output", path("out"), path("many")},
                     programEnvironment(path("config")));
        QVERIFY(program.waitForStarted());
        qsizetype mostSeen = 0;
        while (!program.waitForFinished(20))
            mostSeen = std::max(mostSeen, childProcesses(program.processId()).size());
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(mostSeen <= most, qPrintable(QString::number(mostSeen)));
        QCOMPARE(QString::fromUtf8(program.readAllStandardError()),
                 QStringLiteral("brindlewick: --jobs 100000 is more than this computer can use: "
                                "converting %1 at once.\n40 converted\n")
                     .arg(most));
    }

    void twoRunsAtOnceInTwoProcesses() {
        QStringList pictures;
        for (int k = 1; k <= 6; ++k) {
            pictures << path(QStringLiteral("pics/p%1.jpg").arg(k));
            makeTestPicture(pictures.last(), 800, 600);
        }
        QProcess first;
        QProcess second;
        const QProcessEnvironment env = programEnvironment(path("config"));
        startProgram(first, QStringList{"--convert", "--output", path("out")} + pictures, env);
        startProgram(second, QStringList{"--convert", "--output", path("out2")} + pictures, env);
        QVERIFY(first.waitForFinished(120000));
        QVERIFY(second.waitForFinished(120000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);
        for (const char* folder : {"out", "out2"})
            QCOMPARE(QDir(path(QString::fromLatin1(folder))).entryList(QDir::Files).size(), 6);
    }

    // Names come from the run's own pictures: two runs of the same list at once into one folder
    // write exactly the names one run alone writes, every icon whole.
    void twoRunsAtOnceIntoOneFolderAgreeOnTheNames() {
        QStringList pictures;
        for (const char* folder : {"pics", "pics/sub"})
            for (int k = 1; k <= 30; ++k) {
                pictures << path(QStringLiteral("%1/p%2.jpg").arg(QLatin1String(folder)).arg(k));
                makeTestPicture(pictures.last(), 160, 120);
            }
        const QStringList arguments = QStringList{"--convert", "--size", "32", "--output"};
        QCOMPARE(run(arguments + QStringList{path("out2")} + pictures).status, 0);
        const QStringList alone = QDir(path("out2")).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(alone.size(), 60);

        QProcess first;
        QProcess second;
        for (QProcess* p : {&first, &second})
            startProgram(*p, arguments + QStringList{path("out")} + pictures,
                         programEnvironment(path("config")));
        for (QProcess* p : {&first, &second}) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
        }
        const QStringList together = QDir(path("out")).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(together, alone);
        for (const QString& name : together)
            QVERIFY2(iconListing(path("out/" + name)).contains("--width=32 --height=24"),
                     qPrintable(name));
    }

    // Ended by a signal in the middle of a run, the program takes its workers with it and
    // leaves nothing in the temporary folder.
    void aSignalEndsTheWorkersToo_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void aSignalEndsTheWorkersToo() {
        QFETCH(int, signal);
        QStringList pictures;
        for (int k = 1; k <= 12; ++k) {
            pictures << path(QStringLiteral("pics/p%1.png").arg(k));
            QImage big(3000, 2000, QImage::Format_RGB32);
            big.fill(Qt::darkCyan);
            QVERIFY(big.save(pictures.last()));
        }
        QVERIFY(QDir(m_dir->path()).mkdir("tmp"));
        QProcessEnvironment env = programEnvironment(path("config"));
        env.insert(QStringLiteral("TMPDIR"), path("tmp"));
        QProcess program;
        startProgram(program,
                     QStringList{"--convert", "--jobs", "2", "--output", path("out")} + pictures,
                     env);
        QVERIFY(program.waitForStarted());
        QList<qint64> workers;
        QTRY_VERIFY_WITH_TIMEOUT((workers = childProcesses(program.processId())).size() == 2,
                                 60000);

        ::kill(pid_t(program.processId()), signal);

        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        // Gone before the program itself: none is left to finish its picture.
        for (qint64 pid : workers)
            QVERIFY2(!processIsAlive(pid), qPrintable(QString::number(pid)));
        QCOMPARE(
            QDir(path("tmp")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
            QStringList());
        // No icon half put in place: no temporary name either.
        for (const QString& name : QDir(path("out")).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));
    }
    // Each picture gives one line however its name is made: control bytes and the backslash
    // come escaped, every other byte as it is. The file is named with the system's own calls,
    // since Qt's file names lose bytes that are not UTF-8, and reached through its folder.
    void namesAreWrittenOnOneLine_data() {
        QTest::addColumn<QByteArray>("stem");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("newline") << QByteArray("new\nline") << QByteArray("new\\nline");
        QTest::newRow("ESC and BEL")
            << QByteArray("\x1b[31mred\x07") << QByteArray("\\x1b[31mred\\x07");
        QTest::newRow("tab, return and DEL")
            << QByteArray("a\tb\rc\x7f") << QByteArray("a\\tb\\rc\\x7f");
        QTest::newRow("backslash") << QByteArray("back\\slash") << QByteArray("back\\\\slash");
        QTest::newRow("not UTF-8") << QByteArray("caf\xe9") << QByteArray("caf\xe9");
    }
    void namesAreWrittenOnOneLine() {
        QFETCH(QByteArray, stem);
        QFETCH(QByteArray, written);
        makeTestPicture(path("pics/picture.jpg"), 64, 48);
        const QByteArray pics = QFile::encodeName(path("pics"));
        const QByteArray out = QFile::encodeName(path("out"));
        // Qt cannot remove what it cannot name, so the test folder could not go either.
        const auto removeNamed = qScopeGuard([&] {
            ::unlink((pics + '/' + stem + ".jpg").constData());
            ::unlink((out + '/' + stem + ".ico").constData());
        });
        QCOMPARE(std::rename((pics + "/picture.jpg").constData(),
                             (pics + '/' + stem + ".jpg").constData()),
                 0);

        const Run r = run({"--convert", "--output", path("out"), path("pics")});

        QCOMPARE(r.status, 0);
        QCOMPARE(r.outBytes,
                 "converted " + pics + '/' + written + ".jpg -> " + out + '/' + written + ".ico\n");
        struct stat icon {};
        QCOMPARE(::stat((out + '/' + stem + ".ico").constData(), &icon), 0);
        QVERIFY(icon.st_size > 0);
    }

    // Killed outright at any moment of a run (as near to a power cut as a test gets), the
    // program leaves whole icons and nothing else in the output folder: no half-written icon and
    // no temporary file, on the disk and on a tmpfs alike. Killed the moment an icon is
    // announced, while the next are being written, or at a moment of the run chosen at random
    // (named in the row).
    void aKilledRunLeavesOnlyWholeIcons_data() {
        QTest::addColumn<bool>("onTmpfs");
        QTest::addColumn<int>("linesBeforeKill"); // 0: killed after killAfterMs instead
        QTest::addColumn<int>("killAfterMs");
        QRandomGenerator moments(quint32(QDateTime::currentMSecsSinceEpoch()));
        for (const bool onTmpfs : {false, true}) {
            const char* where = onTmpfs ? "tmpfs" : "disk";
            for (int lines : {1, 2, 4, 7, 11})
                QTest::addRow("%s, after %d converted", where, lines) << onTmpfs << lines << 0;
            for (int k = 0; k < 4; ++k) {
                const int ms = moments.bounded(20, 1500);
                QTest::addRow("%s, after %d ms", where, ms) << onTmpfs << 0 << ms;
            }
        }
    }
    void aKilledRunLeavesOnlyWholeIcons() {
        QFETCH(bool, onTmpfs);
        QFETCH(int, linesBeforeKill);
        QFETCH(int, killAfterMs);
        struct statfs shared {};
        if (onTmpfs && (::statfs("/dev/shm", &shared) != 0 || shared.f_type != TMPFS_MAGIC))
            QSKIP("no tmpfs at /dev/shm");
        QTemporaryDir tmpfsFolder(QStringLiteral("/dev/shm/brindlewick-test-XXXXXX"));
        const QString outFolder = onTmpfs ? tmpfsFolder.path() : path("out");
        QVERIFY(QFileInfo(outFolder).isDir());
        QStringList pictures;
        for (int k = 1; k <= 30; ++k) {
            pictures << path(QStringLiteral("pics/p%1.jpg").arg(k));
            makeTestPicture(pictures.last(), 1600, 1200);
        }
        QProcess program;
        QByteArray out;
        connect(&program, &QProcess::readyReadStandardOutput, this, [&] {
            out += program.readAllStandardOutput();
            if (linesBeforeKill > 0 && out.count(" -> ") >= linesBeforeKill &&
                program.state() == QProcess::Running)
                ::kill(pid_t(program.processId()), SIGKILL);
        });
        startProgram(
            program,
            QStringList{"--convert", "--several-sizes", "--size", "256", "--output", outFolder} +
                pictures,
            programEnvironment(path("config")));
        QVERIFY(program.waitForStarted());
        if (killAfterMs > 0)
            QTimer::singleShot(killAfterMs, &program, [&] {
                if (program.state() == QProcess::Running)
                    ::kill(pid_t(program.processId()), SIGKILL);
            });
        QTRY_VERIFY_WITH_TIMEOUT(program.state() == QProcess::NotRunning, 120000);
        // A random moment may come after the run's end; what it left is checked all the same.
        if (linesBeforeKill > 0)
            QCOMPARE(program.exitStatus(), QProcess::CrashExit);

        const QStringList left = QDir(outFolder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries |
                                                           QDir::Hidden | QDir::System);
        if (linesBeforeKill > 0)
            QVERIFY(!left.isEmpty());
        for (const QString& name : left) {
            QVERIFY2(name.endsWith(QStringLiteral(".ico")) && !name.startsWith(QLatin1Char('.')),
                     qPrintable(name));
            QVERIFY2(iconListing(outFolder + '/' + name).contains(QStringLiteral("--width=256")),
                     qPrintable(name));
        }
        // Every icon a line announced is there.
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith("converted "))
                QVERIFY2(left.contains(QFileInfo(QString::fromUtf8(line)).fileName()),
                         line.constData());
    }

    // A line that cannot be written (a full disk, a closed pipe's reader gone) is not lost
    // without a word: the status says so and standard error tells why, once.
    void aWriteErrorOnStandardOutputIsAFailure_data() {
        QTest::addColumn<QStringList>("arguments");
        // OUT and PICTURE stand for the test's own folder and picture.
        QTest::newRow("--convert") << QStringList{"--convert", "--output", "OUT", "PICTURE"};
        QTest::newRow("--help") << QStringList{"--help"};
    }
    void aWriteErrorOnStandardOutputIsAFailure() {
        QFETCH(QStringList, arguments);
        makeTestPicture(path("pics/a.jpg"), 64, 48);
        arguments.replaceInStrings(QStringLiteral("OUT"), path("out"));
        arguments.replaceInStrings(QStringLiteral("PICTURE"), path("pics/a.jpg"));
        QProcess program;
        program.setStandardOutputFile(QStringLiteral("/dev/full"));
        startProgram(program, arguments, programEnvironment(path("config")));
        QVERIFY(program.waitForFinished(120000));

        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QStringList told = QString::fromUtf8(program.readAllStandardError())
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                     .filter(QStringLiteral("standard output"));
        QCOMPARE(told, QStringList{QStringLiteral("brindlewick: cannot write to standard output: "
                                                  "No space left on device")});
    }

    // Where icons go when the command line does not say is read as the window sets its save
    // options when it opens (""-valued columns are not stored).
    void theStoredSaveRuleIsTheWindows_data() {
        QTest::addColumn<QString>("option8");
        QTest::addColumn<QString>("option9");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expectedFolder");
        const QString desktop = QStringLiteral("/home/tester/Desktop");
        const int toFolder = int(SaveRule::Mode::OutputFolder);
        const int beside = int(SaveRule::Mode::BesideSource);
        const int none = int(SaveRule::Mode::None);
        QTest::newRow("nothing stored: the desktop, as the window shows it")
            << ""
            << ""
            << "" << desktop << toFolder << desktop + "/";
        QTest::newRow("the stored folder") << "True"
                                           << "False"
                                           << "/srv/icons" << desktop << toFolder << "/srv/icons";
        QTest::newRow("beside") << "False"
                                << "True"
                                << "" << desktop << beside << desktop + "/";
        QTest::newRow("both on: the later wins")
            << "True"
            << "True"
            << "/srv/icons" << desktop << beside << "/srv/icons";
        QTest::newRow("both off: neither") << "False"
                                           << "False"
                                           << "" << desktop << none << desktop + "/";
        QTest::newRow("unreadable: the designed options")
            << "maybe"
            << "maybe"
            << "" << desktop << toFolder << desktop + "/";
        QTest::newRow("a stored folder needs no desktop") << ""
                                                          << ""
                                                          << "/srv/icons"
                                                          << "" << toFolder << "/srv/icons";
        QTest::newRow("no folder at all") << ""
                                          << ""
                                          << ""
                                          << "" << toFolder << "";
    }
    void theStoredSaveRuleIsTheWindows() {
        QFETCH(QString, option8);
        QFETCH(QString, option9);
        QFETCH(QString, folder);
        QFETCH(QString, desktop);
        QFETCH(int, mode);
        QFETCH(QString, expectedFolder);
        clearSettings();
        if (!option8.isEmpty())
            Settings::write(Settings::Keys::SaveToFolder, option8);
        if (!option9.isEmpty())
            Settings::write(Settings::Keys::SaveBeside, option9);
        if (!folder.isEmpty())
            Settings::write(Settings::Keys::OutputFolder, folder);
        Environment environment = testEnvironment();
        environment.desktopFolder = [desktop] { return desktop; };

        const SaveRule rule = storedSaveRule(environment);

        QCOMPARE(int(rule.mode), mode);
        QCOMPARE(rule.folder, expectedFolder);
    }

    // A stored output folder no file system could hold (a NUL byte in it, from a settings file
    // edited by hand) ends the run with the missing folder's message instead of a run for ever.
    void aNulByteInTheStoredFolderEndsTheRun() {
        makeTestPicture(path("pics/a.jpg"), 64, 48);
        store(QStringLiteral("Text1"), path("out") + QChar(0) + QStringLiteral("/x"));
        store(QStringLiteral("Option8"), QStringLiteral("1"));
        QProcess program;
        startProgram(program, {QStringLiteral("--convert"), path("pics/a.jpg")},
                     programEnvironment(path("config")));
        const bool ended = program.waitForFinished(60000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY(ended);

        QCOMPARE(program.exitCode(), 1);
        QVERIFY2(QString::fromUtf8(program.readAllStandardError()).contains("does not exist"),
                 "the folder is named as missing");
        QCOMPARE(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Temporary icons a killed run of this program left in a folder go the next time a run
    // writes there, once they are proven abandoned: of this program's naming (however long the
    // icon's name), the user's own, holding an icon, their program gone and unchanged for a
    // while. Everything else stays: a user's file of a like name, another user's, a running
    // program's, a fresh one, one that holds no icon.
    void abandonedTemporaryIconsAreSweptByTheNextRun() {
        makeTestPicture(path("pics/a.jpg"), 64, 48);
        const pid_t gone = ::fork();
        if (gone == 0)
            ::_exit(0);
        QVERIFY(gone > 0);
        QCOMPARE(::waitpid(gone, nullptr, 0), gone);
        const QString ours = QString::number(QCoreApplication::applicationPid());
        const QString dead = QString::number(gone);
        const QString mark = QStringLiteral(".brindlewick-");
        const QString random = QStringLiteral("-0123456789abcdef.part");
        const QByteArray icon("\0\0\1\0\1\0", 6);
        struct Planted {
            QString name;
            QByteArray bytes;
            bool old;
            bool othersOwn;
            bool swept;
        };
        const QList<Planted> planted{
            {".old.ico" + mark + dead + random, icon, true, false, true},
            // A long icon name, cut short: ".ico" and all.
            {"." + QString(200, 'n') + mark + dead + random, icon, true, false, true},
            {".fresh.ico" + mark + dead + random, icon, false, false, false},
            {".busy.ico" + mark + ours + random, icon, true, false, false},
            {".text.ico" + mark + dead + random, "notes", true, false, false},
            {".others.ico" + mark + dead + random, icon, true, true, false},
            {".notes.ico.2024-12.part", icon, true, false, false},
            {".old.ico." + dead + "-k3j9.part", icon, true, false, false},
        };
        QStringList kept{"a.ico"};
        for (const Planted& file : planted) {
            const QByteArray where = QFile::encodeName(path("out/" + file.name));
            writeFile(path("out/" + file.name), file.bytes);
            if (file.old) {
                const struct timespec longAgo[2] = {{std::time(nullptr) - 3600, 0},
                                                    {std::time(nullptr) - 3600, 0}};
                QCOMPARE(::utimensat(AT_FDCWD, where.constData(), longAgo, 0), 0);
            }
            if (file.othersOwn)
                QCOMPARE(::chown(where.constData(), 65534, 65534), 0);
            if (!file.swept)
                kept << file.name;
        }
        kept.sort();

        QCOMPARE(run({"--convert", "--output", path("out"), path("pics/a.jpg")}).status, 0);

        QStringList left = QDir(path("out")).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QCOMPARE(left, kept);
    }

    // A picture far down a tree, its path longer than the system takes whole, is found and
    // converted like any other.
    void aPictureFarBelowThePathLimitConverts() {
        makeTestPicture(path("pics/far.jpg"), 64, 48);
        const int pics =
            ::open(QFile::encodeName(path("pics")).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(pics >= 0);
        const int deep = makeDeepFolders(pics, QByteArray(46, 'd'), 100);
        QVERIFY(deep >= 0);
        const auto removeAll = qScopeGuard([&] { removeEverythingBelow(pics); });
        QCOMPARE(::renameat(pics, "far.jpg", deep, "far.jpg"), 0);
        ::close(deep);

        const Run r = run({"--convert", "--output", path("out"), path("pics")});

        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        QVERIFY(r.out.startsWith(QStringLiteral("converted ")));
        QVERIFY(QFile::exists(path("out/far.ico")));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
