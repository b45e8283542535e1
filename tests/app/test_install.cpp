#include "NautilusMenu.h"
#include "ProgramProcess.h"
#include "TestSupport.h"

#include "FakeDialogs.h"
#include "filelist/FileListModel.h"
#include "filelist/Samples.h"
#include "platform/DataFiles.h"
#include "platform/Environment.h"
#include "platform/PathBytes.h"
#include "settings/Settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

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

// The right-click items of the file managers, where they are installed.
const QString kServiceMenu =
    QStringLiteral("share/kio/servicemenus/%1.makeicons.desktop").arg(kAppId);
const QString kSendToHere =
    QStringLiteral("share/Thunar/sendto/%1.makeiconshere.desktop").arg(kAppId);
const QString kSendToWindow =
    QStringLiteral("share/Thunar/sendto/%1.makeicons.desktop").arg(kAppId);
const QString kNautilusExtension =
    QStringLiteral("share/nautilus-python/extensions/brindlewick-make-icons.py");
const QString kMakeIconsHere = QStringLiteral("Make Icons Here");
const QString kMakeIconsInWindow = QStringLiteral("Make Icons...");

// A key's value in a group of a desktop file, as written; empty when it is not there.
QString desktopEntryValue(const QString& file, const QString& group, const QString& key) {
    QFile desktop(file);
    if (!desktop.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString current;
    for (const QString& line : QString::fromUtf8(desktop.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            current = line.mid(1, line.size() - 2);
        else if (current == group && line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return {};
}

// Makes each entry below the folder by its name: a name ending in "/" is a folder, ".png" a PNG
// picture, ".jpg" and ".jpeg" a JPEG one, anything else a few lines of text.
void makeEntries(const QString& root, const QStringList& names) {
    for (const QString& name : names) {
        const QString path = root + QLatin1Char('/') + name;
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        if (name.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(path));
        } else if (name.endsWith(QLatin1String(".png"))) {
            QImage picture(48, 32, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            QVERIFY2(picture.save(path, "PNG"), qPrintable(path));
        } else if (name.endsWith(QLatin1String(".jpg")) || name.endsWith(QLatin1String(".jpeg"))) {
            makeTestPicture(path, 40, 30);
        } else {
            writeFile(path, "a few words, no picture\n");
        }
    }
}

// What a user right-clicks: two pictures with spaces in their names and a folder that holds a
// PNG, a JPEG and a text file.
const QStringList kSelectionTree{QStringLiteral("a photo.png"),
                                 QStringLiteral("holiday snap.jpg"),
                                 QStringLiteral("more pictures/"),
                                 QStringLiteral("more pictures/inside.png"),
                                 QStringLiteral("more pictures/second one.jpeg"),
                                 QStringLiteral("more pictures/notes.txt")};
// The files below it once each picture has its icon beside it, and the text file none.
const QStringList kSelectionTreeWithIcons{QStringLiteral("a photo.ico"),
                                          QStringLiteral("a photo.png"),
                                          QStringLiteral("holiday snap.ico"),
                                          QStringLiteral("holiday snap.jpg"),
                                          QStringLiteral("more pictures/inside.ico"),
                                          QStringLiteral("more pictures/inside.png"),
                                          QStringLiteral("more pictures/notes.txt"),
                                          QStringLiteral("more pictures/second one.ico"),
                                          QStringLiteral("more pictures/second one.jpeg")};

// Every file below the folder, by its path from there, sorted.
QStringList filesBelow(const QString& root) {
    QStringList files;
    QDirIterator walk(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext())
        files << QDir(root).relativeFilePath(walk.next());
    files.sort();
    return files;
}

// The entries of the folder, as a file manager hands a selection of all of them to a program.
QStringList entriesOf(const QString& root) {
    QStringList paths;
    for (const QString& name :
         QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name))
        paths << root + QLatin1Char('/') + name;
    return paths;
}
} // namespace

// Installs the test build into a scratch prefix, as a user or a distribution would, and looks at
// what landed there with the tools desktops and distributions judge it by.
class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir m_prefix;
    QString m_buildSamples;

    QString installed(const QString& relative) const { return m_prefix.filePath(relative); }
    // A right-click in Nautilus on everything in the folder, with the installed extension.
    NautilusClick nautilusClickIn(const QString& folder) const {
        NautilusClick click;
        click.extension = installed(kNautilusExtension);
        click.folder = folder;
        return click;
    }
    QString installedSamples() const {
        return installed(QStringLiteral("share/brindlewick/Samples"));
    }

    // The environment a file manager starts the program in: the installed program first on the
    // PATH, and, in a test, settings of its own and no desktop session to notify (without a
    // display libdbus cannot start a bus of its own either).
    QProcessEnvironment fileManagerEnvironment(const QString& configFolder) const {
        QProcessEnvironment environment = programEnvironment(configFolder);
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("PATH"), installed(QStringLiteral("bin")) +
                                                       QLatin1Char(':') +
                                                       environment.value(QStringLiteral("PATH")));
        return environment;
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
             {QStringLiteral("brindlewick-program.so"), QStringLiteral("brindlewick-window.so"),
              QStringLiteral("brindlewick-notify.so")}) {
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
        QTest::newRow("Dolphin service menu")
            << "desktop-file-validate" << QStringList{} << kServiceMenu;
        QTest::newRow("Thunar Send To, Make Icons Here")
            << "desktop-file-validate" << QStringList{} << kSendToHere;
        QTest::newRow("Thunar Send To, Make Icons...")
            << "desktop-file-validate" << QStringList{} << kSendToWindow;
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
            QVERIFY2((check.out + check.err).trimmed().isEmpty(),
                     (check.out + check.err).constData());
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

    // The right-click items where each file manager looks for them: Dolphin's service menu
    // executable, as KIO wants a service menu that root does not own, the others plain data.
    void fileManagerItemsLandWhereTheFileManagersLook_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("executable");
        QTest::newRow("Dolphin service menu") << kServiceMenu << true;
        QTest::newRow("Thunar Send To, Make Icons Here") << kSendToHere << false;
        QTest::newRow("Thunar Send To, Make Icons...") << kSendToWindow << false;
        QTest::newRow("Nautilus extension") << kNautilusExtension << false;
    }
    void fileManagerItemsLandWhereTheFileManagersLook() {
        QFETCH(QString, file);
        QFETCH(bool, executable);
        const QFileInfo info(installed(file));
        QVERIFY2(info.isFile(), qPrintable(file));
        const QFile::Permissions everyone =
            QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ReadOther;
        QCOMPARE(info.permissions() & everyone,
                 executable ? everyone : QFile::Permissions(QFile::ReadOther));
    }

    // Each desktop file's item: its name in the menu, the icon, the command, and the same
    // pictures and folders as the desktop entry offers the program for.
    void fileManagerItemsNameTheirCommands_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("exec");
        const QString here = QStringLiteral("brindlewick --convert --beside --notify --ext "
                                            "jpg,jpeg,png,gif,bmp,tif,tiff,webp,heic,heif,avif %F");
        const QString window = QStringLiteral("brindlewick %F");
        QTest::newRow("Dolphin, Make Icons Here")
            << kServiceMenu << "Desktop Action iconsHere" << kMakeIconsHere << here;
        QTest::newRow("Dolphin, Make Icons...")
            << kServiceMenu << "Desktop Action iconsInWindow" << kMakeIconsInWindow << window;
        QTest::newRow("Thunar, Make Icons Here")
            << kSendToHere << "Desktop Entry" << kMakeIconsHere << here;
        QTest::newRow("Thunar, Make Icons...")
            << kSendToWindow << "Desktop Entry" << kMakeIconsInWindow << window;
    }
    void fileManagerItemsNameTheirCommands() {
        QFETCH(QString, file);
        QFETCH(QString, group);
        QFETCH(QString, name);
        QFETCH(QString, exec);
        const QString path = installed(file);
        QCOMPARE(desktopEntryValue(path, group, QStringLiteral("Name")), name);
        QCOMPARE(desktopEntryValue(path, group, QStringLiteral("Icon")),
                 QStringLiteral("brindlewick"));
        QCOMPARE(desktopEntryValue(path, group, QStringLiteral("Exec")), exec);
        const QString entry =
            installed(QStringLiteral("share/applications/%1.desktop").arg(kAppId));
        const QString types =
            desktopEntryValue(entry, QStringLiteral("Desktop Entry"), QStringLiteral("MimeType"));
        QVERIFY(types.contains(QLatin1String("image/heif;")));
        // The items are for folders too. The program's own entry is not: listed for folders,
        // it would be the first folder handler xdg-open finds where no desktop names one, and
        // every folder opened from another program would open in Brindlewick.
        QVERIFY(!types.contains(QLatin1String("inode/directory")));
        QCOMPARE(
            desktopEntryValue(path, QStringLiteral("Desktop Entry"), QStringLiteral("MimeType")),
            types + QStringLiteral("inode/directory;"));
    }

    // "Make Icons Here" run as Dolphin and Thunar run it: the command read from the installed
    // file, %F the selected paths, the program found on the PATH. Each picture gets its icon
    // beside it, in the folder too, and the text file none.
    void makeIconsHereMakesIconsBesideThePictures_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("group");
        QTest::newRow("Dolphin") << kServiceMenu << "Desktop Action iconsHere";
        QTest::newRow("Thunar") << kSendToHere << "Desktop Entry";
    }
    void makeIconsHereMakesIconsBesideThePictures() {
        QFETCH(QString, file);
        QFETCH(QString, group);
        QTemporaryDir scratch;
        const QString root = scratch.filePath(QStringLiteral("selected"));
        makeEntries(root, kSelectionTree);

        QStringList command = QProcess::splitCommand(
            desktopEntryValue(installed(file), group, QStringLiteral("Exec")));
        const qsizetype files = command.indexOf(QStringLiteral("%F"));
        QVERIFY(!command.isEmpty() && files > 0);
        command = command.mid(0, files) + entriesOf(root) + command.mid(files + 1);
        const QProcessEnvironment environment =
            fileManagerEnvironment(scratch.filePath(QStringLiteral("config")));
        const QString program = QStandardPaths::findExecutable(
            command.takeFirst(), environment.value(QStringLiteral("PATH")).split(':'));
        QCOMPARE(program, installed(QStringLiteral("bin/brindlewick")));

        const Finished run = runToEnd(program, command, environment);
        QVERIFY2(run.exitCode == 0, (run.out + run.err).constData());
        QCOMPARE(filesBelow(root), kSelectionTreeWithIcons);
        QCOMPARE(QImageReader(root + QStringLiteral("/more pictures/inside.ico")).format(),
                 QByteArray("ico"));
    }

    // The extension GNOME Files loads, with the real Nautilus bindings: both items for
    // pictures and folders, whichever way Nautilus calls it, and none when a selected file is
    // no picture.
    void nautilusOffersItsItemsForPicturesAndFolders_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("windowArgument");
        QTest::addColumn<QStringList>("offered");
        const QStringList both{kMakeIconsHere, kMakeIconsInWindow};
        QTest::newRow("two pictures and a folder") << kSelectionTree << false << both;
        QTest::newRow("as Nautilus 42 and before call it") << kSelectionTree << true << both;
        QTest::newRow("a folder alone")
            << QStringList{"pictures/", "pictures/inside.png"} << false << both;
        QTest::newRow("a picture and a text file")
            << QStringList{"a photo.png", "notes.txt"} << false << QStringList{};
    }
    void nautilusOffersItsItemsForPicturesAndFolders() {
        QFETCH(QStringList, entries);
        QFETCH(bool, windowArgument);
        QFETCH(QStringList, offered);
        QTemporaryDir scratch;
        const QString root = scratch.filePath(QStringLiteral("selected"));
        makeEntries(root, entries);
        NautilusClick click = nautilusClickIn(root);
        click.windowArgument = windowArgument;
        const NautilusMenu menu = rightClickInNautilus(click);
        if (menu.skipped)
            QSKIP(qPrintable(menu.problem));
        QVERIFY2(menu.problem.isEmpty(), qPrintable(menu.problem));
        QCOMPARE(menu.offered, offered);
        QVERIFY(menu.started.isEmpty());
    }

    // "Make Icons Here" activated in Nautilus starts the program from the PATH with the
    // selected paths as their own bytes (one of them is not UTF-8), and the icons come beside
    // the pictures.
    void nautilusMakeIconsHereMakesIconsBesideThePictures() {
        QTemporaryDir scratch;
        const QString root = scratch.filePath(QStringLiteral("selected"));
        makeEntries(root, kSelectionTree);
        QStringList selected = entriesOf(root);
        // Qt names files in UTF-8 only, so this one is renamed with the system's own call, and
        // removed with it too: Qt could not remove what it cannot name, nor the folder with it.
        const QByteArray rootBytes = QFile::encodeName(root);
        const QByteArray latin1Picture = rootBytes + "/caf\xe9.jpg";
        const QByteArray latin1Icon = rootBytes + "/caf\xe9.ico";
        makeEntries(root, {QStringLiteral("cafe.jpg")});
        QCOMPARE(std::rename((rootBytes + "/cafe.jpg").constData(), latin1Picture.constData()), 0);
        const auto removeLatin1Names = qScopeGuard([&] {
            ::unlink(latin1Picture.constData());
            ::unlink(latin1Icon.constData());
        });

        NautilusClick click = nautilusClickIn(root);
        click.activate = kMakeIconsHere;
        click.run = true;
        click.environment = fileManagerEnvironment(scratch.filePath(QStringLiteral("config")));
        const NautilusMenu menu = rightClickInNautilus(click);
        if (menu.skipped)
            QSKIP(qPrintable(menu.problem));
        QVERIFY2(menu.problem.isEmpty(), qPrintable(menu.problem));

        QCOMPARE(menu.started.size(), 1);
        const QStringList& command = menu.started.first();
        QCOMPARE(command.mid(0, 6),
                 (QStringList{"brindlewick", "--convert", "--beside", "--notify", "--ext",
                              "jpg,jpeg,png,gif,bmp,tif,tiff,webp,heic,heif,avif"}));
        QStringList paths = command.mid(6);
        paths.sort();
        selected << pathFromBytes(latin1Picture);
        selected.sort();
        QCOMPARE(paths, selected);
        QCOMPARE(menu.exitCodes, QList<int>{0});
        struct stat icon {};
        QCOMPARE(::stat(latin1Icon.constData(), &icon), 0);
        QVERIFY(icon.st_size > 0);
        QCOMPARE(::unlink(latin1Picture.constData()), 0);
        QCOMPARE(::unlink(latin1Icon.constData()), 0);
        QCOMPARE(filesBelow(root), kSelectionTreeWithIcons);
    }

    // "Make Icons..." in Nautilus: the window's command with the selected paths (recorded, not
    // run: the window itself with named paths is tested elsewhere).
    void nautilusMakeIconsOpensTheWindowWithTheSelection() {
        QTemporaryDir scratch;
        const QString root = scratch.filePath(QStringLiteral("selected"));
        makeEntries(root, kSelectionTree);
        NautilusClick click = nautilusClickIn(root);
        click.activate = kMakeIconsInWindow;
        const NautilusMenu menu = rightClickInNautilus(click);
        if (menu.skipped)
            QSKIP(qPrintable(menu.problem));
        QVERIFY2(menu.problem.isEmpty(), qPrintable(menu.problem));
        QCOMPARE(menu.started,
                 QList<QStringList>{QStringList{QStringLiteral("brindlewick")} + entriesOf(root)});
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
