#include "TestSupport.h"

#include "app/Form1.h"
#include "convert/ProcessRunner.h"
#include "filelist/FileListModel.h"
#include "FakeDialogs.h"
#include "platform/ProgressBar.h"
#include "platform/Environment.h"
#include "platform/ShellFolders.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <unistd.h>

// Converts generated pictures with the real ImageMagick through the "Start Converting" button
// and reads the icons back with icotool.

namespace {
const char* const kAsNobody = "BRINDLEWICK_TEST_AS_NOBODY";
const char* const kCloseDuringRun = "BRINDLEWICK_TEST_CLOSE_DURING_RUN";
const QString kDone = QStringLiteral("Done.");

void makePicture(const QString& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QVERIFY2(image.save(path, "JPG"), qPrintable(path));
}

// The size icotool reads from an icon's directory; an invalid size when there is no icon.
QSize iconSize(const QString& icon) {
    if (!QFile::exists(icon))
        return {};
    QProcess icotool;
    icotool.start(QStringLiteral("icotool"), {QStringLiteral("-l"), icon});
    if (!icotool.waitForFinished(30000) || icotool.exitCode() != 0)
        return {};
    const QString listing = QString::fromLocal8Bit(icotool.readAllStandardOutput());
    const auto width = QRegularExpression(QStringLiteral("--width=(\\d+)")).match(listing);
    const auto height = QRegularExpression(QStringLiteral("--height=(\\d+)")).match(listing);
    if (!width.hasMatch() || !height.hasMatch())
        return {};
    return {width.captured(1).toInt(), height.captured(1).toInt()};
}

QString privateConverter() {
    return QDir::tempPath() + QStringLiteral("/brindlewick-%1/convert").arg(::geteuid());
}

// True while some process has the text in its command line.
bool processRunningWith(const QString& text) {
    const QByteArray wanted = QFile::encodeName(text);
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        QFile cmdline(it.next() + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(wanted))
            return true;
    }
    return false;
}

void writeScript(const QString& path, const QString& body) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    f.close();
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                             QFile::ReadOther | QFile::ExeOther));
}
} // namespace

class TestConversion : public QObject {
    Q_OBJECT

    QTemporaryDir m_base;
    QByteArray m_savedTmpDir;
    std::unique_ptr<QTemporaryDir> m_work;
    FakeDialogs m_dialogs;
    std::unique_ptr<Form1> m_form;

    QString work(const QString& relative) const { return m_work->filePath(relative); }
    QString source(const QString& name) const { return work(QStringLiteral("src/") + name); }
    QString output(const QString& name) const { return work(QStringLiteral("out/") + name); }

    QRadioButton* option(int n) {
        return m_form->findChild<QRadioButton*>(QStringLiteral("Option%1").arg(n));
    }
    ProgressBar* bar() { return m_form->findChild<ProgressBar*>(QStringLiteral("ProgressBar1")); }
    void setText(int n, const QString& text) {
        m_form->findChild<QLineEdit*>(QStringLiteral("Text%1").arg(n))->setText(text);
    }
    void chooseSize(int n) {
        if (n == 0) {
            for (int k = 1; k <= 7; ++k)
                m_form->setOptionValue(option(k), false);
            return;
        }
        m_form->setOptionValue(option(n), true);
    }
    void saveBesideSource() { m_form->setOptionValue(option(9), true); }
    void startConverting() {
        m_form->findChild<QPushButton*>(QStringLiteral("PushButton2"))->click();
    }

    // The usual run: pictures listed, output folder chosen, icons 32 wide.
    void prepare(const QStringList& paths, int size = 3) {
        m_form->fileList().appendPaths(paths);
        setText(1, work(QStringLiteral("out")));
        chooseSize(size);
    }

    void checkUnwritableOutputFolder(const QString& folder);

private slots:
    void initTestCase() {
        QVERIFY(m_base.isValid());
        m_savedTmpDir = qgetenv("TMPDIR");
        // No converter beside the test program: the installed ImageMagick is found on PATH.
        testEnv().programFolder = m_base.filePath(QStringLiteral("no-program-folder"));
    }
    void init() {
        clearSettings();
        m_dialogs = FakeDialogs();
        m_work = std::make_unique<QTemporaryDir>(m_base.filePath(QStringLiteral("t-XXXXXX")));
        QVERIFY(m_work->isValid());
        for (const char* folder : {"src", "out", "tmp"})
            QVERIFY(QDir(m_work->path()).mkdir(QString::fromLatin1(folder)));
        // A temporary folder of each test's own holds the private converter folder.
        qputenv("TMPDIR", QFile::encodeName(work(QStringLiteral("tmp"))));
        m_form = std::make_unique<Form1>(m_dialogs, testEnv());
    }
    void cleanup() {
        m_form.reset();
        m_work.reset();
        if (m_savedTmpDir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_savedTmpDir);
    }

    void sizeOptionGivesIconsOfThatSize_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QSize>("icon");
        // The pictures are 128 x 96: the size is the width, the height keeps the proportions.
        QTest::newRow("16") << 1 << "" << QSize(16, 12);
        QTest::newRow("24") << 2 << "" << QSize(24, 18);
        QTest::newRow("32") << 3 << "" << QSize(32, 24);
        QTest::newRow("48") << 4 << "" << QSize(48, 36);
        QTest::newRow("64") << 5 << "" << QSize(64, 48);
        QTest::newRow("72") << 6 << "" << QSize(72, 54);
        QTest::newRow("User-Defined: 64x48") << 7 << "64x48" << QSize(64, 48);
        QTest::newRow("User-Defined: 40") << 7 << "40" << QSize(40, 30);
        QTest::newRow("no size option") << 0 << "" << QSize(128, 96);
    }
    void sizeOptionGivesIconsOfThatSize() {
        QFETCH(int, size);
        QFETCH(QString, typed);
        QFETCH(QSize, icon);
        makePicture(source(QStringLiteral("cat.jpg")), 128, 96);
        makePicture(source(QStringLiteral("dog.jpg")), 128, 96);
        setText(2, typed);
        prepare({source(QStringLiteral("cat.jpg")), source(QStringLiteral("dog.jpg"))}, size);

        startConverting();

        QCOMPARE(m_dialogs.messages(), QStringList{kDone});
        QCOMPARE(iconSize(output(QStringLiteral("cat.ico"))), icon);
        QCOMPARE(iconSize(output(QStringLiteral("dog.ico"))), icon);
        // Back to idle before the box, and the converter copy is gone.
        QCOMPARE(m_form->mousePointer(), 0);
        QCOMPARE(bar()->realValue(), 0.0);
        QCOMPARE(bar()->text(), QStringLiteral("Progress Bar"));
        QVERIFY(!QFile::exists(privateConverter()));
    }

    void userDefinedSizeIsPassedAsTyped() {
        // Whatever is typed is one argument: the converter itself says what it makes of it.
        makePicture(source(QStringLiteral("cat.jpg")), 128, 96);
        setText(2, QStringLiteral("32 -flip"));
        prepare({source(QStringLiteral("cat.jpg"))}, 7);

        startConverting();

        QCOMPARE(m_dialogs.messages().size(), 1);
        QVERIFY2(m_dialogs.messages().first().startsWith(
                     QStringLiteral("1 of 1 file could not be converted.")),
                 qPrintable(m_dialogs.messages().first()));
        QVERIFY(m_dialogs.messages().first().contains(QStringLiteral("invalid argument")));
    }

    void destinationFolder_data() {
        QTest::addColumn<bool>("besideSource");
        QTest::addColumn<QString>("text1");
        QTest::addColumn<QString>("icon");
        QTest::newRow("Option8") << false << "out"
                                 << "out/cat.ico";
        QTest::newRow("Option8, trailing /") << false << "out/"
                                             << "out/cat.ico";
        QTest::newRow("Option9 beside the source") << true << "no-such-folder"
                                                   << "src/cat.ico";
    }
    void destinationFolder() {
        QFETCH(bool, besideSource);
        QFETCH(QString, text1);
        QFETCH(QString, icon);
        makePicture(source(QStringLiteral("cat.jpg")), 128, 96);
        prepare({source(QStringLiteral("cat.jpg"))});
        setText(1, work(text1));
        if (besideSource)
            saveBesideSource();

        startConverting();

        QCOMPARE(m_dialogs.messages(), QStringList{kDone});
        QCOMPARE(iconSize(work(icon)), QSize(32, 24));
        const QStringList written = QDir(work(QStringLiteral("out"))).entryList(QDir::Files) +
                                    QDir(work(QStringLiteral("src"))).entryList({"*.ico"});
        QCOMPARE(written, QStringList{QFileInfo(icon).fileName()});
    }

    void awkwardNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("relative");
        QTest::newRow("spaces") << "my cat picture.jpg"
                                << "my cat picture.ico" << false;
        QTest::newRow("double quote") << "say \"cheese\".jpg"
                                      << "say \"cheese\".ico" << false;
        QTest::newRow("non-ASCII") << "Ärger café ñandú 猫.jpg"
                                   << "Ärger café ñandú 猫.ico" << false;
        QTest::newRow("several dots") << "my.cat.photo.jpg"
                                      << "my.cat.photo.ico" << false;
        QTest::newRow("no dot") << "photo"
                                << "photo.ico" << false;
        QTest::newRow("leading dash") << "-resize.jpg"
                                      << "-resize.ico" << false;
        QTest::newRow("leading dash, relative path") << "-flop.jpg"
                                                     << "-flop.ico" << true;
    }
    void awkwardNames() {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QFETCH(bool, relative);
        makePicture(source(name), 128, 96);
        const QString saved = QDir::currentPath();
        if (relative)
            QDir::setCurrent(work(QStringLiteral("src")));
        prepare({relative ? name : source(name)});

        startConverting();

        QDir::setCurrent(saved);
        QCOMPARE(m_dialogs.messages(), QStringList{kDone});
        QCOMPARE(iconSize(output(icon)), QSize(32, 24));
        QCOMPARE(QDir(work(QStringLiteral("out"))).entryList(QDir::Files), QStringList{icon});
    }

    void twoSourcesWithTheSameName() {
        QVERIFY(QDir().mkpath(source(QStringLiteral("a"))));
        QVERIFY(QDir().mkpath(source(QStringLiteral("b"))));
        makePicture(source(QStringLiteral("a/cat.jpg")), 128, 96);
        makePicture(source(QStringLiteral("b/cat.jpg")), 96, 128);
        prepare({source(QStringLiteral("a/cat.jpg")), source(QStringLiteral("b/cat.jpg"))}, 6);

        startConverting();

        QCOMPARE(m_dialogs.messages(), QStringList{kDone});
        // Both went to the same icon; the later picture (the tall one) is what remains.
        QCOMPARE(iconSize(output(QStringLiteral("cat.ico"))), QSize(72, 96));
    }

    void emptyList() {
        setText(1, work(QStringLiteral("out")));
        m_form->setMousePointer(99);

        startConverting();

        QCOMPARE(m_dialogs.messages(), QStringList{QStringLiteral("No files added.")});
        QCOMPARE(m_dialogs.shown.first().title, Dialogs::applicationTitle());
        QCOMPARE(m_dialogs.shown.first().icon, Dialogs::Icon::None);
        QCOMPARE(m_form->mousePointer(), 99);
        QVERIFY(!QFileInfo::exists(QFileInfo(privateConverter()).path()));
    }

    void missingOutputFolder_data() {
        QTest::addColumn<QString>("text1");
        QTest::newRow("empty") << "";
        QTest::newRow("missing folder") << "no-such-folder";
        QTest::newRow("a file") << "src/cat.jpg";
    }
    void missingOutputFolder() {
        QFETCH(QString, text1);
        makePicture(source(QStringLiteral("cat.jpg")), 128, 96);
        prepare({source(QStringLiteral("cat.jpg"))});
        setText(1, text1.isEmpty() ? QString() : work(text1));
        bar()->setText(QStringLiteral("as before"));

        startConverting();

        QCOMPARE(
            m_dialogs.messages(),
            QStringList{QStringLiteral("Folder does not exist. Please select another folder.")});
        QCOMPARE(m_dialogs.shown.first().icon, Dialogs::Icon::None);
        QCOMPARE(m_form->mousePointer(), 0);
        QCOMPARE(bar()->text(), QStringLiteral("as before"));
        QCOMPARE(QDir(work(QStringLiteral("out"))).entryList(QDir::Files), QStringList());
        // The guard is down again: the next click runs.
        setText(1, work(QStringLiteral("out")));
        startConverting();
        QCOMPARE(m_dialogs.messages().last(), kDone);
    }

    void corruptPictureAmongGoodOnes() {
        makePicture(source(QStringLiteral("first.jpg")), 128, 96);
        makePicture(source(QStringLiteral("last.jpg")), 128, 96);
        QFile bad(source(QStringLiteral("broken.jpg")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("\xff\xd8\xff\xe0 this is not a picture");
        bad.close();
        prepare({source(QStringLiteral("first.jpg")), source(QStringLiteral("broken.jpg")),
                 source(QStringLiteral("last.jpg"))});

        startConverting();

        QCOMPARE(iconSize(output(QStringLiteral("first.ico"))), QSize(32, 24));
        QCOMPARE(iconSize(output(QStringLiteral("last.ico"))), QSize(32, 24));
        QCOMPARE(m_dialogs.shown.size(), 1);
        const QString box = m_dialogs.shown.first().text;
        QVERIFY2(box.startsWith(QStringLiteral("1 of 3 files could not be converted.\r\r") +
                                source(QStringLiteral("broken.jpg")) + QStringLiteral(":\r")),
                 qPrintable(box));
        // The converter's own words follow, naming the picture it could not read.
        QVERIFY2(box.count(QStringLiteral("broken.jpg")) >= 2, qPrintable(box));
        QVERIFY(!box.contains(QStringLiteral("first.jpg")));
        QCOMPARE(m_dialogs.shown.first().title, Dialogs::applicationTitle());
    }

    void manyFailuresAreCountedAfterAFew() {
        QStringList broken;
        for (int k = 1; k <= 5; ++k) {
            broken << source(QStringLiteral("broken%1.jpg").arg(k));
            QFile f(broken.last());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }
        prepare(broken);

        startConverting();

        QCOMPARE(m_dialogs.shown.size(), 1);
        const QString box = m_dialogs.shown.first().text;
        QVERIFY2(box.startsWith(QStringLiteral("5 of 5 files could not be converted.")),
                 qPrintable(box));
        for (int k = 1; k <= 3; ++k)
            QVERIFY(box.contains(broken.at(k - 1) + QStringLiteral(":\r")));
        QVERIFY(!box.contains(broken.at(3) + QStringLiteral(":\r")));
        QVERIFY2(box.endsWith(QStringLiteral("\r\rand 2 more files.")), qPrintable(box));
    }

    void outputFolderWithoutWritePermission() {
        if (qEnvironmentVariableIsSet(kAsNobody)) {
            // The second half, run by the unprivileged user on the data the first half made.
            checkUnwritableOutputFolder(qEnvironmentVariable(kAsNobody));
            return;
        }
        makePicture(source(QStringLiteral("cat.jpg")), 128, 96);
        if (::geteuid() != 0) {
            QVERIFY(QFile::setPermissions(work(QStringLiteral("out")),
                                          QFile::ReadOwner | QFile::ExeOwner));
            checkUnwritableOutputFolder(m_work->path());
            return;
        }
        // Root writes anywhere, so the check runs again as nobody: the pictures readable, the
        // output folder root's own, and a temporary folder and settings folder nobody may use.
        const auto readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                              QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                              QFile::ExeOther;
        const auto everyone = readable | QFile::WriteGroup | QFile::WriteOther;
        for (const QString& path : {m_base.path(), m_work->path(), work(QStringLiteral("src")),
                                    work(QStringLiteral("out")), source(QStringLiteral("cat.jpg"))})
            QVERIFY(QFile::setPermissions(path, readable));
        QVERIFY(QDir().mkpath(work(QStringLiteral("nobody/tmp"))));
        QVERIFY(QDir().mkpath(work(QStringLiteral("nobody/config"))));
        for (const QString& path :
             {work(QStringLiteral("nobody")), work(QStringLiteral("nobody/tmp")),
              work(QStringLiteral("nobody/config"))})
            QVERIFY(QFile::setPermissions(path, everyone));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kAsNobody), m_work->path());
        env.insert(QStringLiteral("TMPDIR"), work(QStringLiteral("nobody/tmp")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), work(QStringLiteral("nobody/config")));
        env.insert(QStringLiteral("HOME"), work(QStringLiteral("nobody")));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("setpriv"),
                    {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                     programCopyForOtherUsers(),
                     QStringLiteral("outputFolderWithoutWritePermission")});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray said = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 said.constData());
        QVERIFY2(said.contains("PASS   : TestConversion::outputFolderWithoutWritePermission()"),
                 said.constData());
    }

    void noConverterAvailable() {
        makePicture(source(QStringLiteral("cat.jpg")), 128, 96);
        makePicture(source(QStringLiteral("dog.jpg")), 128, 96);
        prepare({source(QStringLiteral("cat.jpg")), source(QStringLiteral("dog.jpg"))});
        const QByteArray savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(work(QStringLiteral("src"))));

        startConverting();

        qputenv("PATH", savedPath);
        // One box for the whole run, saying what is missing; no box per file.
        QCOMPARE(m_dialogs.shown.size(), 1);
        const QString box = m_dialogs.shown.first().text;
        QVERIFY2(box.startsWith(QStringLiteral("2 of 2 files could not be converted.\r\r"
                                               "ImageMagick was not found")),
                 qPrintable(box));
        QVERIFY(!box.contains(QStringLiteral("cat.jpg")));
        QCOMPARE(m_form->mousePointer(), 0);
        QCOMPARE(bar()->text(), QStringLiteral("Progress Bar"));
        QCOMPARE(QDir(work(QStringLiteral("out"))).entryList(QDir::Files), QStringList());
    }

    void plantedConverterIsNeverRun_data() {
        QTest::addColumn<QString>("plant");
        QTest::addColumn<QString>("why");
        QTest::newRow("private folder is a link") << "link"
                                                  << "it is a symbolic link";
        QTest::newRow("private folder of another user") << "owner"
                                                        << "it belongs to another user";
        QTest::newRow("private folder others may write to") << "open"
                                                            << "other users may write to it";
        QTest::newRow("private folder is a file") << "file"
                                                  << "it is not a folder";
        QTest::newRow("convert in the shared temporary folder") << "shared"
                                                                << "";
    }
    void plantedConverterIsNeverRun() {
        QFETCH(QString, plant);
        QFETCH(QString, why);
        if (plant == QLatin1String("owner") && ::geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        makePicture(source(QStringLiteral("cat.jpg")), 128, 96);
        prepare({source(QStringLiteral("cat.jpg"))});
        const QString marker = work(QStringLiteral("planted-converter-ran"));
        const QString body = QStringLiteral("touch '%1'").arg(marker);
        const QString privateFolder = QFileInfo(privateConverter()).path();
        const QString elsewhere = work(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        writeScript(elsewhere + QStringLiteral("/convert"), body);
        if (plant == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere, privateFolder));
        } else if (plant == QLatin1String("owner") || plant == QLatin1String("open")) {
            QVERIFY(QDir().mkpath(privateFolder));
            writeScript(privateConverter(), body);
            if (plant == QLatin1String("owner"))
                QCOMPARE(::chown(QFile::encodeName(privateFolder).constData(), 65534, 65534), 0);
            else
                QVERIFY(QFile::setPermissions(privateFolder, QFileDevice::Permissions(0x7777)));
        } else if (plant == QLatin1String("file")) {
            writeScript(privateFolder, body);
        } else {
            writeScript(QDir::tempPath() + QStringLiteral("/convert"), body);
            writeScript(QDir::tempPath() + QStringLiteral("/convert.exe"), body);
        }

        startConverting();

        QVERIFY(!QFile::exists(marker));
        QCOMPARE(m_dialogs.shown.size(), 1);
        if (why.isEmpty()) {
            QCOMPARE(m_dialogs.messages(), QStringList{kDone});
            QCOMPARE(iconSize(output(QStringLiteral("cat.ico"))), QSize(32, 24));
            return;
        }
        const QString box = m_dialogs.shown.first().text;
        QVERIFY2(box.startsWith(QStringLiteral("1 of 1 file could not be converted.\r\r"
                                               "The folder ") +
                                privateFolder + QStringLiteral(" is not used for the converter: ") +
                                why),
                 qPrintable(box));
        QVERIFY(!QFile::exists(output(QStringLiteral("cat.ico"))));
    }

    void closingTheWindowLeavesTheConverterToFinish() {
        // A picture large enough that its conversion is still running when the window closes.
        const QString big = source(QStringLiteral("big.jpg"));
        QProcess draw;
        draw.start(QStringLiteral("convert"), {"-size", "8000x6000", "gradient:navy-gold", big});
        QVERIFY(draw.waitForFinished(120000) && draw.exitCode() == 0);

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kCloseDuringRun), m_work->path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray said = child.readAll();
        // The program ended at once, through the window's close, in the middle of the run.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 said.constData());
        QFile closing(work(QStringLiteral("closing")));
        QVERIFY2(closing.open(QIODevice::ReadOnly), said.constData());
        QCOMPARE(closing.readAll(), QByteArray("no icon yet"));

        // The converter it had started finishes the icon on its own.
        const QString icon = output(QStringLiteral("big.ico"));
        QTRY_VERIFY_WITH_TIMEOUT(!processRunningWith(icon), 120000);
        QCOMPARE(iconSize(icon), QSize(32, 24));
    }
};

void TestConversion::checkUnwritableOutputFolder(const QString& folder) {
    const QString cat = folder + QStringLiteral("/src/cat.jpg");
    m_form->fileList().AppendPath(cat);
    setText(1, folder + QStringLiteral("/out"));
    chooseSize(3);

    startConverting();

    QCOMPARE(m_dialogs.shown.size(), 1);
    const QString box = m_dialogs.shown.first().text;
    QVERIFY2(box.startsWith(QStringLiteral("1 of 1 file could not be converted.\r\r") + cat +
                            QStringLiteral(":\r")),
             qPrintable(box));
    // The converter's own words name the icon it could not write.
    QVERIFY2(box.contains(folder + QStringLiteral("/out/cat.ico")), qPrintable(box));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/out/cat.ico")));
}

// Run as a child by closingTheWindowLeavesTheConverterToFinish: starts converting the big
// picture and closes the window while the converter works on it. Closing ends the program, so
// returning from here is a failure.
static int closeDuringRun(const QString& folder) {
    FakeDialogs dialogs;
    testEnv().exitProgram = Environment::real().exitProgram;
    Form1 form(dialogs, testEnv());
    form.fileList().AppendPath(folder + QStringLiteral("/src/big.jpg"));
    form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(folder + QStringLiteral("/out"));
    form.setOptionValue(form.findChild<QRadioButton*>(QStringLiteral("Option3")), true);
    form.show();
    const QString icon = folder + QStringLiteral("/out/big.ico");
    setPollObserverForTesting([&](int poll) {
        if (poll != 3)
            return;
        QFile closing(folder + QStringLiteral("/closing"));
        if (closing.open(QIODevice::WriteOnly))
            closing.write(QFile::exists(icon) ? "icon already there" : "no icon yet");
        closing.close();
        form.close();
    });
    QTimer::singleShot(
        0, &form, [&] { form.findChild<QPushButton*>(QStringLiteral("PushButton2"))->click(); });
    QApplication::exec();
    return 3;
}

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kCloseDuringRun))
        return closeDuringRun(qEnvironmentVariable(kCloseDuringRun));
    TestConversion test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_conversion.moc"
