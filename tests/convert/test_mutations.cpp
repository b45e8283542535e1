#include "IconListing.h"
#include "WorkerDriver.h"

#include "convert/PictureFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <iterator>
#include <optional>

// Damaged pictures of every format the worker reads, made from small good ones by deterministic
// mutations (bit flips, truncations, chunk and marker lengths, huge dimensions), through the
// real worker (the sanitized one in the sanitized build) as the program sends them. Whatever a
// picture holds, the worker answers in time and stays sound, and an icon it calls converted is
// one other readers (icotool, Pillow) read too.

namespace {
// ms: a worker that says nothing for this long on a picture this small has hung.
constexpr int kHang = 10000;
constexpr int kMutationsPerFormat = 60;
constexpr int kEndedCleanly = 0; // the worker's status when its input ends between pictures
constexpr int kGaveUp = 4;       // and when the library failed for good

// --- where a format keeps its lengths and its dimensions ------------------------------------

struct Field {
    qsizetype at = 0;
    int size = 0; // bytes
    bool bigEndian = false;
};

struct Layout {
    QList<Field> lengths;    // chunk, marker, block and box lengths, offsets to parts
    QList<Field> dimensions; // width and height fields
};

quint32 numberAt(const QByteArray& b, const Field& f) {
    quint32 value = 0;
    for (int k = 0; k < f.size; ++k) {
        const int byte = f.bigEndian ? k : f.size - 1 - k;
        value = (value << 8) | quint8(b.at(f.at + byte));
    }
    return value;
}

void setNumber(QByteArray& b, const Field& f, quint32 value) {
    for (int k = 0; k < f.size; ++k) {
        const int byte = f.bigEndian ? f.size - 1 - k : k;
        b[f.at + byte] = char((value >> (8 * k)) & 0xFF);
    }
}

bool fits(const QByteArray& b, qsizetype at, int size) {
    return at >= 0 && at + size <= b.size();
}

void pngLayout(const QByteArray& b, Layout& layout) {
    for (qsizetype at = 8; fits(b, at, 8);) {
        const Field length{at, 4, true};
        layout.lengths << length;
        if (b.mid(at + 4, 4) == "IHDR" && fits(b, at + 16, 0))
            layout.dimensions << Field{at + 8, 4, true} << Field{at + 12, 4, true};
        at += 12 + qsizetype(numberAt(b, length));
    }
}

void jpegLayout(const QByteArray& b, Layout& layout) {
    for (qsizetype at = 2; fits(b, at, 4) && quint8(b.at(at)) == 0xFF;) {
        const quint8 marker = quint8(b.at(at + 1));
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        const Field length{at + 2, 2, true};
        layout.lengths << length;
        const bool frameHeader =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader && fits(b, at + 9, 0))
            layout.dimensions << Field{at + 5, 2, true} << Field{at + 7, 2, true};
        if (marker == 0xDA)
            break; // entropy-coded data follows
        at += 2 + qsizetype(numberAt(b, length));
    }
}

void gifSubBlocks(const QByteArray& b, qsizetype& at, Layout& layout) {
    while (fits(b, at, 1) && b.at(at) != 0) {
        layout.lengths << Field{at, 1, false};
        at += 1 + quint8(b.at(at));
    }
    ++at;
}

void gifLayout(const QByteArray& b, Layout& layout) {
    if (!fits(b, 0, 13))
        return;
    layout.dimensions << Field{6, 2, false} << Field{8, 2, false};
    const quint8 flags = quint8(b.at(10));
    qsizetype at = 13 + ((flags & 0x80) ? 3 * (2 << (flags & 7)) : 0);
    while (fits(b, at, 1)) {
        const quint8 introducer = quint8(b.at(at));
        if (introducer == 0x21) {
            at += 2;
            gifSubBlocks(b, at, layout);
        } else if (introducer == 0x2C && fits(b, at, 10)) {
            layout.dimensions << Field{at + 5, 2, false} << Field{at + 7, 2, false};
            const quint8 local = quint8(b.at(at + 9));
            at += 10 + ((local & 0x80) ? 3 * (2 << (local & 7)) : 0) + 1;
            gifSubBlocks(b, at, layout);
        } else {
            break;
        }
    }
}

void bmpLayout(const QByteArray& b, Layout& layout) {
    if (!fits(b, 0, 54))
        return;
    for (qsizetype at : {2, 10, 14, 34, 46})
        layout.lengths << Field{at, 4, false};
    layout.dimensions << Field{18, 4, false} << Field{22, 4, false};
}

void tiffLayout(const QByteArray& b, Layout& layout) {
    if (!b.startsWith("II") || !fits(b, 4, 4))
        return;
    const Field first{4, 4, false};
    layout.lengths << first;
    const qsizetype ifd = qsizetype(numberAt(b, first));
    if (!fits(b, ifd, 2))
        return;
    const int count = int(numberAt(b, {ifd, 2, false}));
    for (int k = 0; k < count && fits(b, ifd + 2 + 12 * (k + 1), 0); ++k) {
        const qsizetype entry = ifd + 2 + 12 * k;
        const quint32 tag = numberAt(b, {entry, 2, false});
        const int valueSize = numberAt(b, {entry + 2, 2, false}) == 3 ? 2 : 4;
        layout.lengths << Field{entry + 4, 4, false}; // the count of values
        if (tag == 256 || tag == 257)
            layout.dimensions << Field{entry + 8, valueSize, false};
        else if (tag == 273 || tag == 279)
            layout.lengths << Field{entry + 8, 4, false}; // strip offsets and sizes
    }
}

void webpLayout(const QByteArray& b, Layout& layout) {
    if (!fits(b, 0, 12))
        return;
    layout.lengths << Field{4, 4, false};
    for (qsizetype at = 12; fits(b, at, 8);) {
        const Field length{at + 4, 4, false};
        layout.lengths << length;
        const QByteArray type = b.mid(at, 4);
        const qsizetype data = at + 8;
        if (type == "VP8X" && fits(b, data, 10))
            layout.dimensions << Field{data + 4, 3, false} << Field{data + 7, 3, false};
        else if (type == "VP8 " && fits(b, data, 10))
            layout.dimensions << Field{data + 6, 2, false} << Field{data + 8, 2, false};
        else if (type == "VP8L" && fits(b, data, 5))
            layout.dimensions << Field{data + 1, 4, false};
        const quint32 size = numberAt(b, length);
        at = data + qsizetype(size) + (size & 1);
    }
}

// HEIC and AVIF: boxes within boxes; the picture's size is in its "ispe" property.
void boxLayout(const QByteArray& b, qsizetype at, qsizetype end, Layout& layout) {
    while (at + 8 <= end && fits(b, at, 8)) {
        const Field length{at, 4, true};
        layout.lengths << length;
        const quint32 size = numberAt(b, length);
        const QByteArray type = b.mid(at + 4, 4);
        if (size < 8)
            return;
        const qsizetype boxEnd = std::min(end, at + qsizetype(size));
        if (type == "meta")
            boxLayout(b, at + 12, boxEnd, layout);
        else if (type == "iprp" || type == "ipco")
            boxLayout(b, at + 8, boxEnd, layout);
        else if (type == "ispe" && fits(b, at + 20, 0))
            layout.dimensions << Field{at + 12, 4, true} << Field{at + 16, 4, true};
        at += qsizetype(size);
    }
}

Layout layoutOf(const QString& format, const QByteArray& b) {
    Layout layout;
    if (format == QLatin1String("png"))
        pngLayout(b, layout);
    else if (format == QLatin1String("jpg"))
        jpegLayout(b, layout);
    else if (format == QLatin1String("gif"))
        gifLayout(b, layout);
    else if (format == QLatin1String("bmp"))
        bmpLayout(b, layout);
    else if (format == QLatin1String("tif"))
        tiffLayout(b, layout);
    else if (format == QLatin1String("webp"))
        webpLayout(b, layout);
    else
        boxLayout(b, 0, b.size(), layout);
    return layout;
}

// --- mutations -------------------------------------------------------------------------------

struct Mutation {
    QByteArray bytes;
    QString what;
};

Mutation mutate(const QByteArray& original, const Layout& layout, QRandomGenerator& random) {
    Mutation m{original, {}};
    QByteArray& b = m.bytes;
    const int kind = random.bounded(5);
    if (kind == 1) {
        const qsizetype keep = random.bounded(qint64(1), qint64(b.size()));
        b.truncate(keep);
        m.what = QStringLiteral("cut to %1 bytes").arg(keep);
    } else if (kind == 2 && !layout.lengths.isEmpty()) {
        const Field f = layout.lengths.at(random.bounded(int(layout.lengths.size())));
        const quint32 was = numberAt(b, f);
        const quint32 choices[] = {0u,      1u,          was - 1,     was + 1,
                                   was * 2, 0xFFFFFFFFu, 0x7FFFFFFFu, random.generate()};
        const quint32 value = choices[random.bounded(int(std::size(choices)))];
        setNumber(b, f, value);
        m.what = QStringLiteral("length at %1 set from %2 to %3").arg(f.at).arg(was).arg(value);
    } else if (kind == 3 && !layout.dimensions.isEmpty()) {
        const Field f = layout.dimensions.at(random.bounded(int(layout.dimensions.size())));
        const quint32 choices[] = {0u, 1u, 30001u, 65535u, 0x7FFFFFFFu, 0xFFFFFFFFu};
        const quint32 value = choices[random.bounded(int(std::size(choices)))];
        setNumber(b, f, value);
        m.what = QStringLiteral("dimension at %1 set to %2").arg(f.at).arg(value);
    } else if (kind == 4) {
        const qsizetype at = random.bounded(qint64(0), qint64(b.size()));
        const qsizetype length = std::min<qsizetype>(b.size() - at, random.bounded(1, 64));
        const char fill = random.bounded(2) == 0 ? '\0' : '\xFF';
        b.replace(at, length, QByteArray(length, fill));
        m.what = QStringLiteral("%1 bytes at %2 set to %3").arg(length).arg(at).arg(int(fill));
    } else {
        // Bit flips, mostly past the first bytes, so that most still say what they are.
        const int flips = random.bounded(1, 7);
        const qint64 from = random.bounded(4) == 0 ? 0 : std::min<qint64>(16, b.size() - 1);
        QStringList where;
        for (int k = 0; k < flips; ++k) {
            const qsizetype at = random.bounded(from, qint64(b.size()));
            b[at] = char(b.at(at) ^ (1 << random.bounded(8)));
            where << QString::number(at);
        }
        m.what = QStringLiteral("bits flipped at %1").arg(where.join(QLatin1Char(',')));
    }
    return m;
}

// A worker past its greeting, ready for pictures.
std::unique_ptr<WorkerDriver> startWorker() {
    auto worker = std::make_unique<WorkerDriver>(kHang);
    worker->hello();
    return worker;
}

// Pillow's verdict on each icon: the names of those it cannot open and load. Debian's own
// Python, which python3-pil is installed for, whatever other Python comes first on the path.
QStringList unreadableByPillow(const QStringList& icons) {
    static const char script[] = "import sys\n"
                                 "from PIL import Image\n"
                                 "for name in sys.argv[1:]:\n"
                                 "    try:\n"
                                 "        with Image.open(name) as im:\n"
                                 "            if im.format != 'ICO':\n"
                                 "                raise ValueError(im.format)\n"
                                 "            im.load()\n"
                                 "    except Exception as e:\n"
                                 "        print(name + ': ' + repr(e))\n";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), QString::fromLatin1(script)} + icons);
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        return {QStringLiteral("python3 with Pillow could not be run: ") +
                QString::fromLocal8Bit(python.readAllStandardError())};
    return QString::fromLocal8Bit(python.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The coder the program would name for a picture of this kind before the first bytes decide.
const char* coderByName(const QString& format) {
    static const QHash<QString, const char*> coders{
        {QStringLiteral("jpg"), "JPEG"},  {QStringLiteral("png"), "PNG"},
        {QStringLiteral("gif"), "GIF"},   {QStringLiteral("bmp"), "BMP"},
        {QStringLiteral("tif"), "TIFF"},  {QStringLiteral("webp"), "WEBP"},
        {QStringLiteral("heic"), "HEIC"}, {QStringLiteral("avif"), "AVIF"}};
    return coders.value(format, "");
}
} // namespace

class TestMutations : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void mutatedPicturesAreAnsweredSafely_data();
    void mutatedPicturesAreAnsweredSafely();

private:
    QTemporaryDir m_dir;
    QHash<QString, QByteArray> m_pictures; // by format
};

void TestMutations::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo(workerProgram()).isExecutable(), qPrintable(workerProgram()));
    // A small picture with detail, transparency and many colours, as a PNG, then in every other
    // format by ImageMagick.
    QImage image(40, 28, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 40, 28);
    gradient.setColorAt(0, QColor(220, 40, 30));
    gradient.setColorAt(1, QColor(20, 60, 200, 160));
    painter.setBrush(gradient);
    painter.drawEllipse(2, 2, 36, 24);
    painter.end();
    const QString png = m_dir.filePath(QStringLiteral("source.png"));
    QVERIFY(image.save(png, "PNG"));
    for (const QString& format :
         {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("gif"),
          QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("webp"),
          QStringLiteral("heic"), QStringLiteral("avif")}) {
        const QString path = m_dir.filePath(QStringLiteral("source.") + format);
        if (format != QLatin1String("png")) {
            QProcess convert;
            convert.start(QStringLiteral("convert"), {png, path});
            QVERIFY(convert.waitForFinished(120000));
            QVERIFY2(convert.exitCode() == 0,
                     qPrintable(format + QLatin1String(": ") +
                                QString::fromLocal8Bit(convert.readAllStandardError())));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_pictures.insert(format, file.readAll());
        QVERIFY(!m_pictures.value(format).isEmpty());
    }
}

void TestMutations::mutatedPicturesAreAnsweredSafely_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<quint32>("seed");
    quint32 seed = 20240601;
    for (const char* format : {"jpg", "png", "gif", "bmp", "tif", "webp", "heic", "avif"})
        QTest::newRow(format) << QString::fromLatin1(format) << seed++;
}

void TestMutations::mutatedPicturesAreAnsweredSafely() {
    QFETCH(QString, format);
    QFETCH(quint32, seed);
    const QByteArray original = m_pictures.value(format);
    const Layout layout = layoutOf(format, original);
    // Without the fields, the mutations would be bit flips and cuts alone.
    QVERIFY2(!layout.lengths.isEmpty(), "no lengths found in the picture");
    QVERIFY2(format == QLatin1String("bmp") || !layout.dimensions.isEmpty(),
             "no dimensions found in the picture");

    worker::Request request;
    request.hintWidth = 64;
    request.hintHeight = 64;
    request.transparentBackground = true;
    request.entries = {{"32x32", 32}, {"16x16", 16}};

    QRandomGenerator random(seed);
    QList<Mutation> mutations{{original, QStringLiteral("as made")}};
    for (int k = 0; k < kMutationsPerFormat; ++k)
        mutations << mutate(original, layout, random);

    QDir icons(m_dir.filePath(format + QLatin1String("-icons")));
    QVERIFY(icons.mkpath(QStringLiteral(".")));
    QStringList converted;
    QHash<QString, QString> whatMade; // icon path -> the mutation
    auto worker = startWorker();
    for (int k = 0; k < mutations.size(); ++k) {
        const Mutation& m = mutations.at(k);
        const QString label = format + QLatin1Char(' ') + m.what;
        // As the program does: the coder its first bytes say, and otherwise the one its name
        // says, which the worker must refuse by itself.
        const char* sniffed = worker::coderFor(m.bytes.constData(), std::size_t(m.bytes.size()));
        request.coder = sniffed ? sniffed : coderByName(format);
        if (!worker)
            worker = startWorker();
        const auto answer = worker->answerTo(request, m.bytes);
        QVERIFY2(answer.has_value(),
                 qPrintable(QStringLiteral(
                                "%1: no answer (the worker ended, or said nothing for %2 s): %3")
                                .arg(label)
                                .arg(kHang / 1000)
                                .arg(worker->errors())));
        if (k == 0) {
            // Each good picture converts, or is refused as unknown while the worker does not
            // read its format.
            if (sniffed)
                QVERIFY2(answer->converted,
                         qPrintable(label + QLatin1String(": ") + answer->words));
            else
                QCOMPARE(answer->reason, int(worker::Reason::NotAPicture));
        }
        if (!answer->converted) {
            // Any reason a picture may have; never that the worker misread the program.
            QVERIFY2(answer->reason >= int(worker::Reason::NotAPicture) &&
                         answer->reason <= int(worker::Reason::TooLargeForLimits) &&
                         answer->reason != int(worker::Reason::BadRequest),
                     qPrintable(QStringLiteral("%1: reason %2").arg(label).arg(answer->reason)));
            // After the library's fatal error a worker gives up for good; either way, one
            // that failed in the library ends soundly when asked, and the next picture gets a
            // new one.
            if (answer->reason == int(worker::Reason::Failed) ||
                answer->reason == int(worker::Reason::OutOfMemory)) {
                const int status = worker->finish();
                QVERIFY2(status == kEndedCleanly || status == kGaveUp,
                         qPrintable(QStringLiteral("%1: the worker ended with %2 (%3)")
                                        .arg(label)
                                        .arg(status)
                                        .arg(worker->errors())));
                worker.reset();
            }
            continue;
        }
        const QString path = icons.filePath(QStringLiteral("%1.ico").arg(k));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(answer->icon), answer->icon.size());
        file.close();
        converted << path;
        whatMade.insert(path, label);
    }

    qInfo("%s: %d of %d pictures converted, the rest refused", qPrintable(format),
          int(converted.size()), int(mutations.size()));
    QVERIFY(!converted.isEmpty() ||
            !worker::coderFor(original.constData(), std::size_t(original.size())));
    for (const QString& icon : converted)
        QVERIFY2(
            !iconListing(icon).isEmpty(),
            qPrintable(whatMade.value(icon) + QLatin1String(": icotool cannot read its icon")));
    if (!converted.isEmpty()) {
        const QStringList unreadable = unreadableByPillow(converted);
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QLatin1Char('\n'))));
    }
    // The worker, asked to end, ends cleanly: nothing it met left it unsound.
    if (worker)
        QCOMPARE(worker->finish(), kEndedCleanly);
}

QTEST_GUILESS_MAIN(TestMutations)
#include "test_mutations.moc"
