/*
 * Exercises the conversion helpers without running a converter: the argument list built from an
 * icon size and shape, the trimming of converter error output, the checks on icon bytes and on a
 * source file, the replacement of a destination icon, the choice of the next free icon name, and
 * the final report text. init gives each test function and each data row a fresh temporary folder,
 * so the files, links, pipes and folders one row makes never meet the next. The kIcon bytes stand
 * for converter output that the checks must accept.
 */
#include "convert/ConversionEngine.h"
#include "convert/ConverterCommand.h"
#include "convert/IconFile.h"
#include "platform/PathBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// The converter's command, the icon checks and the safe replacement of an icon, without a
// converter.

namespace {
// The length is given because the literal holds zero bytes, which would otherwise end it early;
// the fake converter helper writes these same 26 bytes.
const QByteArray kIcon("\0\0\1\0\1\0\1\1\0\0\1\0\x20\0\4\0\0\0\x16\0\0\0icon", 26);
// Used as the contents of a source picture, and below as bytes that are not an icon.
const QByteArray kJpeg("\xFF\xD8\xFF\xE0 rest of a picture");

QByteArray contents(const QString& path) {
    QFile f(path);
    // An absent or unreadable file yields the text <missing>, so a comparison fails showing that
    // word rather than matching empty expected bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

// Registered so IconSize and RunReport values can travel through QTest data columns.
Q_DECLARE_METATYPE(IconSize)
Q_DECLARE_METATYPE(RunReport)

class TestCommand : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }

private slots:
    void init() {
        // init runs before every data row as well, so each row starts in an empty folder.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void arguments_data() {
        QTest::addColumn<IconSize>("size");
        QTest::addColumn<bool>("several");
        QTest::addColumn<bool>("square");
        QTest::addColumn<bool>("jpeg");
        QTest::addColumn<QString>("arguments"); // joined with blanks
        // For a JPEG source and a plain size the hint asks for twice the target in each direction:
        // preset 32 gives jpeg:size=64x64, typed 64x48 gives 128x96; percentages, sizes with !,
        // and PNG sources get no hint.
        QTest::newRow("preset fits N x N, JPEG hint twice that")
            << IconSize::preset(32) << false << false << true
            << "-define jpeg:size=64x64 - -resize 32x32 ico:-";
        QTest::newRow("no hint for a PNG source")
            << IconSize::preset(32) << false << false << false << "- -resize 32x32 ico:-";
        QTest::newRow("typed plain number as typed, with a hint")
            << IconSize::typed("40") << false << false << true
            << "-define jpeg:size=80x80 - -resize 40 ico:-";
        QTest::newRow("typed WxH, hint in each direction")
            << IconSize::typed("64x48") << false << false << true
            << "-define jpeg:size=128x96 - -resize 64x48 ico:-";
        QTest::newRow("typed 50%: no hint") << IconSize::typed("50%") << false << false << true
                                            << "- -resize 50% ico:-";
        QTest::newRow("typed with !: no hint") << IconSize::typed("40x30!") << false << false
                                               << true << "- -resize 40x30! ico:-";
        // Without a size only the input "-" and the output "ico:-" remain, even with several and
        // square set.
        QTest::newRow("no size") << IconSize::none() << true << true << true << "- ico:-";
        QTest::newRow("square")
            << IconSize::preset(24) << false << true << false
            << "- -background none -resize 24x24 -gravity center -extent 24x24 ico:-";
        // Several sizes clone the source once per standard size up to the largest, then delete the
        // source so only the clones reach the icon; a typed 40 adds a 40x40 clone after 32.
        QTest::newRow("several sizes up to 32")
            << IconSize::preset(32) << true << false << false
            << "- ( -clone 0 -resize 16x16 ) ( -clone 0 -resize 24x24 ) "
               "( -clone 0 -resize 32x32 ) -delete 0 ico:-";
        QTest::newRow("several sizes, typed 40 counts as the largest")
            << IconSize::typed("40") << true << false << false
            << "- ( -clone 0 -resize 16x16 ) ( -clone 0 -resize 24x24 ) "
               "( -clone 0 -resize 32x32 ) ( -clone 0 -resize 40x40 ) -delete 0 ico:-";
        QTest::newRow("several sizes, typed 50% gives one picture")
            << IconSize::typed("50%") << true << true << false << "- -resize 50% ico:-";
    }
    void arguments() {
        QFETCH(IconSize, size);
        QFETCH(bool, several);
        QFETCH(bool, square);
        QFETCH(bool, jpeg);
        QFETCH(QString, arguments);
        // The list is joined with blanks only for comparing; each entry is a separate argument.
        QCOMPARE(converterArguments(size, IconShape{several, square}, jpeg).join(' '), arguments);
    }

    void aTypedSizeIsOneArgument() {
        // A typed size with blanks must stay a single argument, the value of -resize, and not
        // become extra options; the output ico:- stays last.
        const QStringList arguments =
            converterArguments(IconSize::typed("32 -write /tmp/x.png"), {}, true);
        QVERIFY(arguments.contains(QStringLiteral("32 -write /tmp/x.png")));
        QCOMPARE(arguments.last(), QStringLiteral("ico:-"));
    }

    void converterWords_data() {
        QTest::addColumn<QString>("errors");
        QTest::addColumn<QString>("words");
        QTest::newRow("program name and location")
            << "convert-im6.q16: Not a JPEG file: starts with 0x6e 0x6f `-' @ "
               "error/jpeg.c/ReadJPEGImage/1105.\n"
            << "Not a JPEG file: starts with 0x6e 0x6f `-'";
        QTest::newRow("magick") << "magick: improper image header `-' @ error/bmp.c/ReadBMPImage/1.\n"
                                << "improper image header `-'";
        QTest::newRow("several lines")
            << "convert: one @ warning/a.c/B/1.\nconvert: two @ error/c.c/D/2.\n"
            << "one\ntwo";
        QTest::newRow("plain words stay") << "no location here" << "no location here";
    }
    void converterWords() {
        QFETCH(QString, errors);
        QFETCH(QString, words);
        QCOMPARE(::converterWords(errors), words);
    }

    void readableIcon_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        QTest::newRow("a well-formed icon") << kIcon << true;
        QTest::newRow("nothing") << QByteArray() << false;
        QTest::newRow("a JPEG") << kJpeg << false;
        // The first 24 of the 26 icon bytes must be refused, just as empty input and JPEG bytes
        // are.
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
        QTest::newRow("picture") << "file" << "";
        QTest::newRow("link to a picture") << "link" << "";
        QTest::newRow("pipe") << "fifo" << "this is a pipe (FIFO), not a picture file";
        QTest::newRow("folder") << "folder" << "this is a folder, not a picture";
        QTest::newRow("device") << "device" << "this is a device, not a picture file";
        QTest::newRow("gone") << "gone" << "the file is not there (any more)";
        QTest::newRow("empty") << "empty" << "the file is empty";
    }
    void sourcePicture() {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QString name = path(QStringLiteral("picture.jpg"));
        write(path(QStringLiteral("real.jpg")), kJpeg);
        // Each kind builds picture.jpg differently; "gone" builds nothing, and "device" uses
        // /dev/null instead.
        if (kind == QLatin1String("file"))
            write(name, kJpeg);
        else if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(path(QStringLiteral("real.jpg")), name));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0644), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(name));
        else if (kind == QLatin1String("device"))
            name = QStringLiteral("/dev/null");
        else if (kind == QLatin1String("empty"))
            write(name, {});

        const SourcePicture picture = readSourcePicture(name);

        // Only a usable source carries bytes: for a plain file or a link to one the problem is
        // empty and the bytes equal kJpeg, for every other kind the bytes are empty.
        QCOMPARE(picture.problem, problem);
        QCOMPARE(picture.bytes, problem.isEmpty() ? kJpeg : QByteArray());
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
        write(other, "keep me");
        if (before == QLatin1String("old"))
            write(icon, "old icon");
        else if (before == QLatin1String("link"))
            QVERIFY(QFile::link(other, icon));
        else if (before == QLatin1String("dangling"))
            QVERIFY(QFile::link(path(QStringLiteral("nowhere")), icon));

        // An empty string means success; a failure returns its reason as text.
        QCOMPARE(replaceWithIcon(icon, kIcon), QString());

        // A link at the destination is replaced by a plain file, not written through: precious.txt
        // keeps its text and the dangling link's target "nowhere" is never created.
        QVERIFY(!QFileInfo(icon).isSymLink());
        QCOMPARE(contents(icon), kIcon);
        QCOMPARE(contents(other), QByteArray("keep me"));
        QVERIFY(!QFile::exists(path(QStringLiteral("nowhere"))));
        // The icon and the other file, nothing more: no temporary file is left.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
                 2);
    }

    void anIconThatCannotBePutInPlaceChangesNothing() {
        // The destination is a folder: the rename fails and the temporary file goes again.
        const QString icon = path(QStringLiteral("cat.ico"));
        // A folder at the icon's own path makes the destination unusable.
        QVERIFY(QDir().mkdir(icon));
        const QString why = replaceWithIcon(icon, kIcon);
        QVERIFY2(why.startsWith(QStringLiteral("the icon could not be put in place: ")),
                 qPrintable(why));
        // The folder must survive, and no file, hidden ones included, may remain in the temporary
        // folder.
        QVERIFY(QFileInfo(icon).isDir());
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void anIconNameOfAnyBytes() {
        // The name is built from raw bytes; stat on the same bytes, encoded, checks that the file
        // was created under exactly that name.
        const QString icon = m_dir->path() + QLatin1Char('/') + pathFromBytes("caf\xE9.ico");
        QCOMPARE(replaceWithIcon(icon, kIcon), QString());
        struct stat info {};
        QCOMPARE(::stat((QFile::encodeName(m_dir->path()) + "/caf\xE9.ico").constData(), &info), 0);
    }

    void nextFreeName() {
        // cat.ico and cat (3).ico are taken in the set and cat (2).ico exists on disk, so the
        // first free name is cat (4).ico: both the set and the disk count.
        write(path(QStringLiteral("cat (2).ico")), "there already");
        const QSet<QString> taken{path(QStringLiteral("cat.ico")), path(QStringLiteral("cat (3).ico"))};
        QCOMPARE(nextFreeIconName(path(QStringLiteral("cat.ico")), taken),
                 path(QStringLiteral("cat (4).ico")));
        // A name with its own "%2" stays as it is.
        QCOMPARE(nextFreeIconName(path(QStringLiteral("50%2.ico")), {}),
                 path(QStringLiteral("50%2 (2).ico")));
    }

    void finalMessage_data() {
        QTest::addColumn<RunReport>("report");
        QTest::addColumn<QString>("text");
        RunReport done;
        // total, pictures and converted all 2 give the plain "Done." text.
        done.total = done.pictures = done.converted = 2;
        QTest::newRow("all converted") << done << "Done.";
        RunReport stopped = done;
        // Stopped after 3 of 6: the text counts converted against total.
        stopped.total = 6;
        stopped.pictures = 3;
        stopped.converted = 3;
        stopped.stopped = true;
        QTest::newRow("stopped") << stopped << "Stopped: 3 of 6 files were converted.";
        RunReport failed = done;
        failed.converted = 1;
        // One failure among 2 pictures lists the source path and its reason after a blank line,
        // with \r separating the lines.
        failed.failures << PictureResult{2, "/p/b.jpg", "/o/b.ico", false, "broken", false};
        QTest::newRow("one failed") << failed
                                    << "1 of 2 files could not be converted.\r\r/p/b.jpg:\rbroken";
    }
    void finalMessage() {
        QFETCH(RunReport, report);
        QFETCH(QString, text);
        QCOMPARE(reportText(report), text);
    }
};

QTEST_MAIN(TestCommand)
#include "test_command.moc"
