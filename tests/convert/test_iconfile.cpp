/*
 * Tests the icon-file helpers. isReadableIcon judges raw bytes. openSourcePicture sorts a source
 * path into a picture or a stated problem and hands back an open descriptor. replaceWithIcon puts
 * an icon where a file, a link or nothing stood. IconNames hands out distinct names within one
 * run, and reportText builds the closing message. Data-driven slots fill rows in their _data twin
 * and read them back with QFETCH, and each row works in a fresh temporary directory made by
 * init().
 */
#include "TestSupport.h"

#include "app/RunReportText.h"
#include "convert/ConversionEngine.h"
#include "convert/IconFile.h"
#include "convert/IconNames.h"
#include "platform/PathBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// The icon checks, the safe replacement of an icon, the icons' names and the
// final message, without a converter.

namespace {
const QByteArray kIcon("\0\0\1\0\1\0\1\1\0\0\1\0\x20\0\4\0\0\0\x16\0\0\0icon", 26);
const QByteArray kJpeg("\xFF\xD8\xFF\xE0 rest of a picture");

// Takes the descriptor over with AutoCloseHandle, so it is closed when f goes out of scope. A
// descriptor that cannot be opened gives a marker text, so a comparison shows it instead of an
// empty array.
QByteArray readAll(int fd) {
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return "<unreadable>";
    return f.readAll();
}

} // namespace

// Registers RunReport with the meta-type system so finalMessage_data can use it as a column type.
Q_DECLARE_METATYPE(RunReport)

class TestIconFile : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Valid only after init() has made m_dir, so it may be called only from inside a test
    // function.
    QString path(const QString& name) const { return m_dir->filePath(name); }

private slots:
    // Qt Test calls init() before each test function and before each of its data rows. Every row
    // therefore starts in a new, empty directory, and the file count checked in replacingAnIcon
    // holds.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void readableIcon_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        QTest::newRow("a well-formed icon") << kIcon << true;
        QTest::newRow("nothing") << QByteArray() << false;
        QTest::newRow("a JPEG") << kJpeg << false;
        // Keeps 24 of the icon's 26 bytes.
        QTest::newRow("cut short") << kIcon.left(24) << false;
        QTest::newRow("no pictures") << QByteArray("\0\0\1\0\0\0", 6) << false;
    }
    void readableIcon() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        QCOMPARE(isReadableIcon(bytes), readable);
    }

    void sourcePicture_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("picture") << "file"
                                 << "";
        QTest::newRow("link to a picture") << "link"
                                           << "";
        QTest::newRow("pipe") << "fifo"
                              << "this is a pipe (FIFO), not a picture file";
        QTest::newRow("folder") << "folder"
                                << "this is a folder, not a picture";
        QTest::newRow("device") << "device"
                                << "this is a device, not a picture file";
        QTest::newRow("gone") << "gone"
                              << "the file is not there (any more)";
        QTest::newRow("empty") << "empty"
                               << "the file is empty";
        QTest::newRow("larger than any picture")
            << "huge"
            << "too large: the file holds 2100 MB, and a picture may hold at most "
               "2048 MB";
    }
    void sourcePicture() {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        // The path under test is always picture.jpg. real.jpg is written on every row so that the
        // link row has a target; the other rows leave it unused.
        QString name = path(QStringLiteral("picture.jpg"));
        writeFile(path(QStringLiteral("real.jpg")), kJpeg);
        if (kind == QLatin1String("file"))
            writeFile(name, kJpeg);
        else if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(path(QStringLiteral("real.jpg")), name));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0644), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(name));
        else if (kind == QLatin1String("device"))
            name = QStringLiteral("/dev/null");
        else if (kind == QLatin1String("empty"))
            writeFile(name, {});
        else if (kind == QLatin1String("huge")) {
            writeFile(name, kJpeg);
            // 2100 << 20 is 2100 MiB, that is 2,202,009,600 bytes, past the 2048 MB the expected
            // message names as the limit.
            QVERIFY(QFile::resize(name, qint64(2100) << 20)); // sparse: no disk is used
        }

        const SourcePicture source = openSourcePicture(name);

        QCOMPARE(source.problem, problem);
        // A descriptor is returned exactly when there is no problem. For the link row, the bytes
        // read back are the target's, so the link was followed.
        QCOMPARE(source.picture.fd >= 0, problem.isEmpty());
        if (source.picture.fd >= 0) {
            QCOMPARE(source.picture.size, kJpeg.size());
            // readAll takes the descriptor over and closes it.
            QCOMPARE(readAll(source.picture.fd), kJpeg);
        }
    }

    void replacingAnIcon_data() {
        QTest::addColumn<QString>("before"); // what the destination is before
        QTest::newRow("nothing") << "";
        QTest::newRow("an old icon") << "old";
        QTest::newRow("a link to another file") << "link";
        QTest::newRow("a dangling link") << "dangling";
    }
    void replacingAnIcon() {
        QFETCH(QString, before);
        const QString icon = path(QStringLiteral("cat.ico"));
        const QString other = path(QStringLiteral("precious.txt"));
        writeFile(other, "keep me");
        if (before == QLatin1String("old"))
            writeFile(icon, "old icon");
        else if (before == QLatin1String("link"))
            QVERIFY(QFile::link(other, icon));
        else if (before == QLatin1String("dangling"))
            QVERIFY(QFile::link(path(QStringLiteral("nowhere")), icon));

        // An empty string means the icon was put in place.
        QCOMPARE(replaceWithIcon(icon, kIcon), QString());

        // The link row must end with a real file where the link was, and the linked file must keep
        // its bytes: the icon replaced the link rather than being written through it.
        QVERIFY(!QFileInfo(icon).isSymLink());
        QCOMPARE(fileBytes(icon), kIcon);
        QCOMPARE(fileBytes(other), QByteArray("keep me"));
        // For the dangling link, the target must still not exist, so the write did not follow the
        // link.
        QVERIFY(!QFile::exists(path(QStringLiteral("nowhere"))));
        // The icon and the other file, nothing more: no temporary file is left.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
                 2);
    }

    void anIconThatCannotBePutInPlaceChangesNothing() {
        // The destination is a folder: the rename fails and the temporary file goes
        // again.
        const QString icon = path(QStringLiteral("cat.ico"));
        QVERIFY(QDir().mkdir(icon));
        const QString why = replaceWithIcon(icon, kIcon);
        QVERIFY2(why.startsWith(QStringLiteral("the icon could not be put in place: ")),
                 qPrintable(why));
        // The folder must still be there after the failed rename.
        QVERIFY(QFileInfo(icon).isDir());
        // The folder itself is not listed under QDir::Files, so an empty list shows that the
        // temporary file was removed.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void anIconNameOfAnyBytes() {
        // The name is built from raw bytes. stat on the directory's encoded path plus those same
        // bytes then shows that the icon was created under exactly that byte name.
        const QString icon = m_dir->path() + QLatin1Char('/') + pathFromBytes("caf\xE9.ico");
        QCOMPARE(replaceWithIcon(icon, kIcon), QString());
        struct stat info {};
        QCOMPARE(::stat((QFile::encodeName(m_dir->path()) + "/caf\xE9.ico").constData(), &info), 0);
    }

    // Names in the order they are claimed; an icon on disk is replaced, anything
    // else that is no icon is passed over.
    void iconNamesInOneRun() {
        // cat (2).ico holds a real icon, so it may be claimed and replaced. cat (3).ico is not an
        // icon, so it is skipped. The three claims of cat.ico therefore give cat.ico, cat (2).ico
        // and then cat (4).ico.
        writeFile(path(QStringLiteral("cat (2).ico")), kIcon);
        writeFile(path(QStringLiteral("cat (3).ico")), "a picture someone named .ico");
        IconNames names;
        const QStringList claimed{names.claim(path(QStringLiteral("cat.ico"))).icon,
                                  names.claim(path(QStringLiteral("cat.ico"))).icon,
                                  names.claim(path(QStringLiteral("cat.ico"))).icon};
        QCOMPARE(claimed,
                 (QStringList{path(QStringLiteral("cat.ico")), path(QStringLiteral("cat (2).ico")),
                              path(QStringLiteral("cat (4).ico"))}));
        // A name with its own "%2" stays as it is.
        QCOMPARE(names.claim(path(QStringLiteral("50%2.ico"))).icon,
                 path(QStringLiteral("50%2.ico")));
        // Claiming the same name a second time puts " (2)" before the extension and sets renamed.
        // The "%2" already in the name stays as it is.
        const IconNames::Decision again = names.claim(path(QStringLiteral("50%2.ico")));
        QCOMPARE(again.icon, path(QStringLiteral("50%2 (2).ico")));
        QVERIFY(again.renamed);
    }

    void finalMessage_data() {
        QTest::addColumn<RunReport>("report");
        QTest::addColumn<QString>("text");
        RunReport done;
        // Two files, both pictures, both converted: the plain "Done." case.
        done.total = done.pictures = done.converted = 2;
        QTest::newRow("all converted") << done << "Done.";
        RunReport stopped = done;
        stopped.total = 6;
        stopped.pictures = 3;
        stopped.converted = 3;
        stopped.stopped = true;
        // Stopped runs state converted against total, here 3 of 6.
        QTest::newRow("stopped") << stopped << "Stopped: 3 of 6 files were converted.";
        RunReport failed = done;
        failed.converted = 1;
        failed.failures << PictureResult{2, "/p/b.jpg", "/o/b.ico", false, "broken"};
        // Paragraphs are separated by "\r\r" and lines by "\r". Each failure gives its source path
        // with a colon, then its reason.
        QTest::newRow("one failed")
            << failed << "1 of 2 files could not be converted.\r\r/p/b.jpg:\rbroken";
        RunReport warned = done;
        PictureResult damaged{1, "/p/a.jpg", "/o/a.ico", true};
        damaged.warning = "the picture is damaged (Premature end of JPEG file)";
        warned.warnings << damaged;
        // Warnings still begin with "Done.", followed by the list of warned pictures in the same
        // path-then-text form.
        QTest::newRow("converted with a warning")
            << warned
            << "Done.\r\rThese pictures were converted with a "
               "warning:\r/p/a.jpg:\rthe picture "
               "is damaged (Premature end of JPEG file)";
    }
    void finalMessage() {
        QFETCH(RunReport, report);
        QFETCH(QString, text);
        QCOMPARE(reportText(report), text);
    }
};

QTEST_MAIN(TestIconFile)
#include "test_iconfile.moc"
