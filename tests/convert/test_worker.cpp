#include "TestSupport.h"
#include "WorkerDriver.h"

#include "convert/FailureText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <functional>
#include <optional>
#include <thread>

#include <lcms2.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// The converter worker, driven as the program drives it: frames on its standard input, frames
// back on its standard output. Its icons are checked against the ones convert makes of the same
// picture with the arguments the program used to give it.

Q_DECLARE_METATYPE(worker::Request)

namespace {
constexpr int kWait = 60000; // ms; a bound on a hang, never a measure of speed

std::string bytesOf(const QByteArray& bytes) {
    return bytes.toStdString();
}

// A PNG with transparency, for a source that is no JPEG and takes no decoder hint.
void makeTranslucentPicture(const QString& path, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QRadialGradient gradient(width / 2.0, height / 2.0, width / 2.0);
    gradient.setColorAt(0, QColor(200, 30, 30, 255));
    gradient.setColorAt(1, QColor(30, 30, 200, 40));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QVERIFY2(image.save(path, "PNG"), qPrintable(path));
}

worker::Request request(const char* coder, std::vector<worker::Request::Entry> entries,
                        QSize hint = {}, bool transparent = false) {
    worker::Request r;
    r.coder = coder;
    r.hintWidth = std::uint32_t(std::max(0, hint.width()));
    r.hintHeight = std::uint32_t(std::max(0, hint.height()));
    r.transparentBackground = transparent;
    r.entries = std::move(entries);
    return r;
}

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, arguments);
    p.write(input);
    p.closeWriteChannel();
    Run r;
    if (p.waitForFinished(kWait) && p.exitStatus() == QProcess::NormalExit)
        r.status = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// The command the program used to run for the same icon: the hint for a JPEG only, each entry
// resized (and squared) on its own, in brackets when there are several.
// Steps given after the picture (turning it upright, its colours to sRGB) go before the first
// resize, and a hint turned with the picture is given as the picture is stored.
QStringList convertArguments(const worker::Request& r, bool jpeg, bool zip,
                             const QStringList& steps = {}, bool turnedHint = false) {
    QStringList arguments;
    if (jpeg && (r.hintWidth != 0 || r.hintHeight != 0))
        arguments << QStringLiteral("-define")
                  << QStringLiteral("jpeg:size=%1x%2")
                         .arg(turnedHint ? r.hintHeight : r.hintWidth)
                         .arg(turnedHint ? r.hintWidth : r.hintHeight);
    arguments << QStringLiteral("-") << steps;
    if (r.transparentBackground)
        arguments << QStringLiteral("-background") << QStringLiteral("none");
    const bool several = r.entries.size() > 1;
    for (const worker::Request::Entry& entry : r.entries) {
        QStringList one{QStringLiteral("-resize"), QString::fromStdString(entry.geometry)};
        if (entry.extent != 0)
            one << QStringLiteral("-gravity") << QStringLiteral("center")
                << QStringLiteral("-extent") << QStringLiteral("%1x%1").arg(entry.extent);
        arguments += several ? QStringList{QStringLiteral("("), QStringLiteral("-clone"),
                                           QStringLiteral("0")} +
                                   one + QStringList{QStringLiteral(")")}
                             : one;
    }
    if (several)
        arguments << QStringLiteral("-delete") << QStringLiteral("0");
    // convert stores a 256-pixel entry of a JPEG as a bitmap and of a PNG as PNG, whose writer
    // rounds 16-bit levels down to 8 differently; the worker rounds every entry as the bitmaps
    // do. "zip" asks for PNG where the picture's own levels need no rounding.
    if (zip)
        arguments << QStringLiteral("-compress") << QStringLiteral("Zip");
    return arguments << QStringLiteral("ico:-");
}

std::vector<worker::Request::Entry> squares(std::initializer_list<std::uint32_t> sides,
                                            bool extent) {
    std::vector<worker::Request::Entry> entries;
    for (std::uint32_t n : sides)
        entries.push_back({std::to_string(n) + "x" + std::to_string(n), extent ? n : 0});
    return entries;
}

// What an icon's directory says: each entry's size, and where its picture's bytes are.
struct IconEntry {
    int width = 0;
    int height = 0;
    QByteArray data;
};

QList<IconEntry> iconEntries(const QByteArray& icon) {
    QList<IconEntry> entries;
    const auto number = [&](int at, int size) {
        quint32 value = 0;
        for (int k = size - 1; k >= 0; --k)
            value = (value << 8) | quint8(icon.at(at + k));
        return value;
    };
    if (icon.size() < 6 || number(0, 2) != 0 || number(2, 2) != 1)
        return entries;
    const int count = int(number(4, 2));
    for (int i = 0; i < count && 6 + 16 * (i + 1) <= icon.size(); ++i) {
        const int at = 6 + 16 * i;
        const quint32 size = number(at + 8, 4);
        const quint32 offset = number(at + 12, 4);
        if (qint64(offset) + size > icon.size())
            return {};
        entries.append({number(at, 1) == 0 ? 256 : int(number(at, 1)),
                        number(at + 1, 1) == 0 ? 256 : int(number(at + 1, 1)),
                        icon.mid(offset, size)});
    }
    return entries;
}

const QByteArray kPngSignature("\x89PNG\r\n\x1A\n", 8);
// Debian's Ghostscript colour profiles, for fixtures and references.
const QString kProfiles = QStringLiteral("/usr/share/color/icc/ghostscript/");

// A PNG's CRC of a chunk's type and data.
quint32 pngCrc(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian32(quint32 value) {
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
    return out;
}

// The PNG with an eXIf chunk after its IHDR whose IFD0 gives that orientation, as a phone that
// writes PNG tags it. Nothing when the bytes do not begin with a PNG's IHDR.
QByteArray withExifChunk(const QByteArray& png, int orientation) {
    const qsizetype afterIhdr = 8 + 4 + 4 + 13 + 4;
    if (!png.startsWith(kPngSignature) || png.mid(12, 4) != "IHDR")
        return {};
    // Big-endian TIFF: its header, IFD0 of one entry (the orientation, one SHORT), no IFD1.
    QByteArray tiff("MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01", 18);
    tiff += char(0);
    tiff += char(orientation);
    tiff += QByteArray(6, '\0');
    const QByteArray typed = "eXIf" + tiff;
    return png.left(afterIhdr) + bigEndian32(quint32(tiff.size())) + typed +
           bigEndian32(pngCrc(typed)) + png.mid(afterIhdr);
}

// lcms's own sRGB, the profile the worker converts to.
bool writeSrgbProfile(const QString& path) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    const bool saved = srgb && cmsSaveProfileToFile(srgb, QFile::encodeName(path).constData());
    if (srgb)
        cmsCloseProfile(srgb);
    return saved;
}
} // namespace

class TestWorker : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A worker that has said Hello.
    std::unique_ptr<WorkerDriver>
    startWorker(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                std::function<void()> inChild = {}) {
        auto w = std::make_unique<WorkerDriver>(kWait, environment, inChild);
        const QString version = w->hello();
        if (!version.startsWith(QStringLiteral("ImageMagick ")))
            qWarning("no Hello from the worker: \"%s\" %s", qPrintable(version),
                     qPrintable(w->errors()));
        return version.startsWith(QStringLiteral("ImageMagick ")) ? std::move(w) : nullptr;
    }

    // The icon has the reference's frames, as identify lists them ("16x10 24x15 ..."), and each
    // is equal to the reference's pixel for pixel.
    void verifySamePixels(const QByteArray& icon, const QByteArray& reference) {
        verifyNearPixels(icon, reference, 0);
    }

    // The icon has the reference's frames (in whatever order: convert puts the 256-pixel one
    // last, the worker first), and no channel of any pixel differs from the reference's frame
    // of the same size by more than the given levels (of 255).
    void verifyNearPixels(const QByteArray& icon, const QByteArray& reference, int levels) {
        const QString ours = path(QStringLiteral("ours.ico"));
        const QString theirs = path(QStringLiteral("theirs.ico"));
        writeFile(ours, icon);
        writeFile(theirs, reference);
        const QStringList format{QStringLiteral("-format"), QStringLiteral("%wx%h ")};
        const Run ourSizes = run(QStringLiteral("identify"), format + QStringList{ours});
        const Run theirSizes = run(QStringLiteral("identify"), format + QStringList{theirs});
        QCOMPARE(ourSizes.status, 0);
        const QStringList ourFrames = QString::fromLatin1(ourSizes.out.trimmed()).split(' ');
        const QStringList theirFrames = QString::fromLatin1(theirSizes.out.trimmed()).split(' ');
        QStringList sortedOurs = ourFrames;
        QStringList sortedTheirs = theirFrames;
        sortedOurs.sort();
        sortedTheirs.sort();
        QCOMPARE(sortedOurs, sortedTheirs);
        for (qsizetype k = 0; k < theirFrames.size(); ++k) {
            const QString theirFrame = QStringLiteral("[%1]").arg(k);
            const QString ourFrame = QStringLiteral("[%1]").arg(ourFrames.indexOf(theirFrames[k]));
            // "PAE" is the largest difference of any channel: "257 (0.00392157)".
            const Run compared =
                run(QStringLiteral("compare"),
                    {QStringLiteral("-metric"), QStringLiteral("PAE"), theirs + theirFrame,
                     ours + ourFrame, QStringLiteral("null:")});
            const QByteArray said = compared.err.trimmed();
            const int open = int(said.indexOf('('));
            bool isNumber = false;
            const double largest = said.mid(open + 1, said.size() - open - 2).toDouble(&isNumber);
            QVERIFY2(compared.status <= 1 && open > 0 && isNumber, said.constData());
            QVERIFY2(largest * 255 <= levels + 0.01,
                     qPrintable(QStringLiteral("frame %1 of %2 differs by %3 levels")
                                    .arg(theirFrames[k], theirFrames.join(' '))
                                    .arg(largest * 255)));
        }
    }

    // The pictures people have: turned by their EXIF tag or TIFF's, under colour profiles, in
    // CMYK, 16 bits, a palette, HEIC and AVIF. All begin as the four-coloured quarters.
    void makePhotoFixtures() {
        const QString quarters = path(QStringLiteral("quarters.jpg"));
        makeQuartersPicture(quarters, 400, 200);
        const QByteArray jpeg = fileBytes(quarters);
        for (int orientation = 1; orientation <= 8; ++orientation)
            writeFile(path(QStringLiteral("o%1.jpg").arg(orientation)),
                      withOrientation(jpeg, orientation));
        QVERIFY2(writeSrgbProfile(path(QStringLiteral("srgb.icc"))), "no sRGB profile");
        for (const char* profile :
             {"srgb.icc", "rommrgb.icc", "a98.icc", "default_cmyk.icc", "sgray.icc"})
            QVERIFY2(QFile::exists(kProfiles + QLatin1String(profile)), profile);
        const QString ghostSrgb = kProfiles + QStringLiteral("srgb.icc");
        const auto made = [&](const char* name) { return path(QLatin1String(name)); };
        const QStringList pictures[] = {
            {quarters, QStringLiteral("-orient"), QStringLiteral("right-top"), made("o6.tif")},
            {quarters, QStringLiteral("-profile"), ghostSrgb, made("tagged-srgb.jpg")},
            {quarters, QStringLiteral("-profile"), ghostSrgb, QStringLiteral("-profile"),
             kProfiles + QStringLiteral("a98.icc"), made("adobe.png")},
            {QStringLiteral("-size"), QStringLiteral("64x64"), QStringLiteral("xc:srgb(0,200,0)"),
             QStringLiteral("-profile"), ghostSrgb, QStringLiteral("-profile"),
             kProfiles + QStringLiteral("rommrgb.icc"), made("green-romm.jpg")},
            {quarters, QStringLiteral("-colorspace"), QStringLiteral("CMYK"), made("cmyk.jpg")},
            {quarters, QStringLiteral("-profile"), ghostSrgb, QStringLiteral("-profile"),
             kProfiles + QStringLiteral("default_cmyk.icc"), made("cmyk-profile.jpg")},
            {quarters, QStringLiteral("-colorspace"), QStringLiteral("Gray"),
             QStringLiteral("-profile"), kProfiles + QStringLiteral("sgray.icc"),
             made("gray-profile.jpg")},
            // Photo-like, with thousands of colours: a copy with few enough for a palette would
            // be resized with another filter, as convert resizes palette pictures.
            {QStringLiteral("-seed"), QStringLiteral("7"), QStringLiteral("-size"),
             QStringLiteral("120x80"), QStringLiteral("plasma:"), QStringLiteral("-blur"),
             QStringLiteral("0x2"), QStringLiteral("-depth"), QStringLiteral("16"),
             made("deep.png")},
            {made("deep.png"), QStringLiteral("-depth"), QStringLiteral("8"), made("shallow.png")},
            {QStringLiteral("-size"), QStringLiteral("80x60"), QStringLiteral("xc:none"),
             QStringLiteral("-fill"), QStringLiteral("red"), QStringLiteral("-draw"),
             QStringLiteral("circle 40,30 40,5"), QStringLiteral("-type"),
             QStringLiteral("PaletteMatte"), made("palette.png")},
            {quarters, made("quarters.heic")},
            {quarters, made("quarters.avif")},
            {quarters, made("quarters.gif")},
            {quarters, made("quarters.bmp")},
            {quarters, made("quarters.webp")},
            {quarters, made("quarters.png")},
        };
        for (const QStringList& arguments : pictures)
            convertFixture(arguments);
        const QByteArray png = fileBytes(made("quarters.png"));
        for (const int orientation : {6, 7}) {
            const QByteArray tagged = withExifChunk(png, orientation);
            QVERIFY(!tagged.isEmpty());
            writeFile(path(QStringLiteral("o%1.png").arg(orientation)), tagged);
        }
        makeLargeFixtures();
    }

    // Pictures large enough beside small entries to be read shrunk by the worker's own
    // decoders, each format's way once, and ones that go to ImageMagick however large.
    void makeLargeFixtures() {
        const QString quarters = path(QStringLiteral("quarters-large.png"));
        makeQuartersPicture(quarters, 1600, 800);
        const QString ghostSrgb = kProfiles + QStringLiteral("srgb.icc");
        const auto made = [&](const char* name) { return path(QLatin1String(name)); };
        const QStringList radial{QStringLiteral("-size"), QStringLiteral("1200x1200"),
                                 QStringLiteral("radial-gradient:white-black")};
        const QStringList pictures[] = {
            {quarters, QStringLiteral("-profile"), ghostSrgb, QStringLiteral("-profile"),
             kProfiles + QStringLiteral("a98.icc"), made("large-adobe.png")},
            {quarters, QStringLiteral("-orient"), QStringLiteral("right-top"),
             QStringLiteral("-define"), QStringLiteral("tiff:tile-geometry=256x256"),
             QStringLiteral("-compress"), QStringLiteral("lzw"), made("large-o6.tif")},
            radial + QStringList{QStringLiteral("-depth"), QStringLiteral("8"),
                                 QStringLiteral("-type"), QStringLiteral("Grayscale"),
                                 made("large-gray.png")},
            radial + QStringList{QStringLiteral("("), QStringLiteral("-size"),
                                 QStringLiteral("1200x1200"), QStringLiteral("gradient:"),
                                 QStringLiteral(")"), QStringLiteral("-alpha"),
                                 QStringLiteral("off"), QStringLiteral("-compose"),
                                 QStringLiteral("CopyOpacity"), QStringLiteral("-composite"),
                                 QStringLiteral("-depth"), QStringLiteral("16"),
                                 QStringLiteral("-define"), QStringLiteral("png:color-type=4"),
                                 made("large-gray-alpha.png")},
            {quarters, made("large.heic")},
            {quarters, QStringLiteral("-interlace"), QStringLiteral("PNG"),
             made("large-interlaced.png")},
        };
        for (const QStringList& arguments : pictures)
            convertFixture(arguments);
        const QByteArray tagged = withExifChunk(fileBytes(made("large-adobe.png")), 6);
        QVERIFY(!tagged.isEmpty());
        writeFile(made("large-o6.png"), tagged);
        // Wider than ImageMagick's policy lets convert make it (16384 pixels a side on Debian).
        QImage panorama(17000, 300, QImage::Format_RGB32);
        for (int x = 0; x < panorama.width(); ++x)
            for (int y = 0; y < panorama.height(); ++y)
                panorama.setPixel(x, y, qRgb(x * 255 / panorama.width(), y % 256, 90));
        QVERIFY(panorama.save(made("panorama.jpg"), "JPEG", 90));
    }

    // Writes with ImageMagick what the steps make of a picture, for fixtures no Qt writer makes.
    void convertFixture(const QStringList& arguments) {
        const Run made = run(QStringLiteral("convert"), arguments);
        QVERIFY2(made.status == 0, made.err.constData());
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFileInfo(workerProgram()).isExecutable(), qPrintable(workerProgram()));
        makeTestPicture(path(QStringLiteral("landscape.jpg")), 640, 400);
        makeTestPicture(path(QStringLiteral("portrait.jpg")), 300, 500);
        makeTranslucentPicture(path(QStringLiteral("translucent.png")), 200, 150);
        makePhotoFixtures();
        convertFixture({QStringLiteral("-size"), QStringLiteral("4x4"), QStringLiteral("xc:red"),
                        path(QStringLiteral("small.gif"))});
    }

    // The icons are convert's own, for every size and shape the program asks for.
    void iconsEqualConvertsOwn_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<worker::Request>("request");
        QTest::addColumn<bool>("zip");
        const QString landscape = QStringLiteral("landscape.jpg");
        const QString portrait = QStringLiteral("portrait.jpg");
        const QString png = QStringLiteral("translucent.png");
        for (std::uint32_t n : {16, 24, 32, 48, 64, 72})
            QTest::addRow("preset %u, landscape JPEG", n)
                << landscape << request("JPEG", squares({n}, false), QSize(2 * n, 2 * n)) << false;
        QTest::newRow("preset 32, portrait JPEG")
            << portrait << request("JPEG", squares({32}, false), QSize(64, 64)) << false;
        QTest::newRow("preset 48, PNG: the hint is for JPEG only")
            << png << request("PNG", squares({48}, false), QSize(96, 96)) << false;
        for (const QString& source : {landscape, portrait, png}) {
            const char* coder = source == png ? "PNG" : "JPEG";
            QTest::addRow("typed 40, %s", qPrintable(source))
                << source << request(coder, {{"40", 0}}, QSize(80, 80)) << false;
            QTest::addRow("typed 64x48, %s", qPrintable(source))
                << source << request(coder, {{"64x48", 0}}, QSize(128, 96)) << false;
            QTest::addRow("square 32, %s", qPrintable(source))
                << source << request(coder, squares({32}, true), QSize(64, 64), true) << false;
        }
        QTest::newRow("typed 50%, portrait JPEG: no hint")
            << portrait << request("JPEG", {{"50%", 0}}) << false;
        QTest::newRow("typed 50%, PNG") << png << request("PNG", {{"50%", 0}}) << false;
        QTest::newRow("typed 40x30!, landscape JPEG")
            << landscape << request("JPEG", {{"40x30!", 0}}) << false;
        QTest::newRow("square 64x48: the box resized, centred on 64 x 64")
            << landscape << request("JPEG", {{"64x48", 64}}, QSize(128, 96), true) << false;
        QTest::newRow("square with opaque margins")
            << portrait << request("JPEG", squares({32}, true), QSize(64, 64)) << false;
        QTest::newRow("several sizes up to 32, landscape JPEG")
            << landscape << request("JPEG", squares({16, 24, 32}, false), QSize(64, 64)) << false;
        QTest::newRow("several square sizes up to 48, portrait JPEG")
            << portrait << request("JPEG", squares({16, 24, 32, 48}, true), QSize(96, 96), true)
            << false;
        QTest::newRow("several square sizes up to 72, PNG")
            << png << request("PNG", squares({16, 24, 32, 48, 64, 72}, true), QSize(144, 144), true)
            << false;
        QTest::newRow("several square sizes up to 256, landscape JPEG")
            << landscape
            << request("JPEG", squares({16, 24, 32, 48, 64, 72, 256}, true), QSize(512, 512), true)
            << false;
        QTest::newRow("256, PNG") << png << request("PNG", squares({256}, false)) << true;
        QTest::newRow("no size: the PNG as it is") << png << request("PNG", {}) << false;
    }
    void iconsEqualConvertsOwn() {
        QFETCH(QString, source);
        QFETCH(worker::Request, request);
        QFETCH(bool, zip);
        for (const char* tool : {"convert", "identify", "compare"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP("ImageMagick's convert, identify and compare are needed");
        const QByteArray bytes = fileBytes(path(source));
        const Run reference = run(QStringLiteral("convert"),
                                  convertArguments(request, request.coder == "JPEG", zip), bytes);
        QVERIFY2(reference.status == 0 && !reference.out.isEmpty(), reference.err.constData());

        auto w = startWorker();
        QVERIFY(w);
        const auto answer = w->answerTo(request, bytes);
        QVERIFY(answer);
        QVERIFY2(answer->converted, qPrintable(answer->words));
        QCOMPARE(answer->warning, QString());
        verifySamePixels(answer->icon, reference.out);
    }

    // Photos come out as viewers show them: upright, and in sRGB, as convert's "-auto-orient"
    // and "-profile sRGB.icc" (or "-colorspace sRGB" for CMYK without a profile) make them
    // before the same resize. The reference for a wide-gamut picture is converted through
    // Ghostscript's own sRGB profile, where the worker uses lcms's: they agree within a few
    // levels.
    void photosAsViewersShowThem_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<worker::Request>("request");
        QTest::addColumn<QStringList>("steps"); // "SRGB.icc" is the lcms profile the worker uses
        QTest::addColumn<bool>("turnedHint");
        QTest::addColumn<int>("levels");
        const QStringList upright{QStringLiteral("-auto-orient")};
        const QStringList toSrgb{QStringLiteral("-profile"), QStringLiteral("SRGB.icc")};
        struct Shape {
            const char* name;
            worker::Request request;
        };
        const Shape shapesOfIcons[] = {
            {"48", request("JPEG", squares({48}, false), QSize(96, 96))},
            {"several up to 48", request("JPEG", squares({16, 24, 32, 48}, false), QSize(96, 96))},
            {"square 32", request("JPEG", squares({32}, true), QSize(64, 64), true)},
        };
        for (int orientation = 1; orientation <= 8; ++orientation)
            for (const Shape& shape : shapesOfIcons)
                QTest::addRow("orientation %d, %s", orientation, shape.name)
                    << QStringLiteral("o%1.jpg").arg(orientation) << shape.request << upright
                    << (orientation >= 5) << 2;
        QTest::newRow("orientation 6, typed 64x48: the hint turns with the picture")
            << "o6.jpg" << request("JPEG", {{"64x48", 0}}, QSize(128, 96)) << upright << true << 2;
        QTest::newRow("TIFF's orientation")
            << "o6.tif" << request("TIFF", squares({48}, false)) << upright << false << 2;
        // ImageMagick reads no eXIf chunk: the reference turns the PNG as -auto-orient turns a
        // JPEG of the same orientation.
        QTest::newRow("PNG's eXIf orientation 6, as a JPEG's")
            << "o6.png" << request("PNG", squares({48}, false))
            << QStringList{QStringLiteral("-rotate"), QStringLiteral("90")} << false << 0;
        QTest::newRow("PNG's eXIf orientation 7, as a JPEG's")
            << "o7.png" << request("PNG", squares({48}, false))
            << QStringList{QStringLiteral("-transverse")} << false << 0;
        QTest::newRow("an sRGB profile")
            << "tagged-srgb.jpg" << request("JPEG", squares({48}, false), QSize(96, 96)) << toSrgb
            << false << 2;
        QTest::newRow("ROMM green, as Ghostscript's sRGB gives it")
            << "green-romm.jpg" << request("JPEG", squares({48}, false), QSize(96, 96))
            << QStringList{QStringLiteral("-profile"), kProfiles + QStringLiteral("srgb.icc")}
            << false << 6;
        QTest::newRow("Adobe RGB PNG, several sizes up to 256")
            << "adobe.png" << request("PNG", squares({16, 32, 256}, true), QSize(), true) << toSrgb
            << false << 2;
        QTest::newRow("CMYK without a profile")
            << "cmyk.jpg" << request("JPEG", squares({48}, false), QSize(96, 96))
            << QStringList{QStringLiteral("-colorspace"), QStringLiteral("sRGB")} << false << 2;
        QTest::newRow("CMYK with a profile")
            << "cmyk-profile.jpg" << request("JPEG", squares({48}, false), QSize(96, 96)) << toSrgb
            << false << 2;
        QTest::newRow("gray with a profile")
            << "gray-profile.jpg" << request("JPEG", squares({48}, false), QSize(96, 96)) << toSrgb
            << false << 2;
        QTest::newRow("16-bit PNG")
            << "deep.png" << request("PNG", squares({48}, false)) << QStringList() << false << 2;
        QTest::newRow("palette PNG with a transparent colour")
            << "palette.png" << request("PNG", squares({32}, true), QSize(), true) << QStringList()
            << false << 2;
        // The decoders hand over YCbCr, which convert's own icon turns into RGB for its first
        // entry only; the reference takes it to sRGB before anything else, as every viewer does.
        const QStringList fromYcbcr{QStringLiteral("-colorspace"), QStringLiteral("sRGB")};
        QTest::newRow("HEIC, several sizes")
            << "quarters.heic" << request("HEIC", squares({16, 24, 48}, false)) << fromYcbcr
            << false << 2;
        QTest::newRow("AVIF, several square sizes")
            << "quarters.avif" << request("AVIF", squares({16, 24, 48}, true), {}, true)
            << fromYcbcr << false << 2;
        // Large beside the entries, with the program's hint: read shrunk by the worker's own
        // decoders, within a few levels of ImageMagick's rendering of the whole picture (the
        // quarters' sharp edges are the worst case; a photo's pixels come closer).
        const QSize hint(64, 64);
        // The shrunk picture is mixed in its own colours and only then taken to sRGB, where the
        // reference is taken to sRGB first: where two of the quarters' saturated colours meet,
        // the pixel that mixes them differs by up to 20 levels; every other pixel by 1 or 2.
        QTest::newRow("large PNG, shrunk: eXIf 6 and Adobe RGB")
            << "large-o6.png" << request("PNG", squares({16, 32}, false), hint)
            << QStringList{QStringLiteral("-rotate"), QStringLiteral("90")} + toSrgb << false << 24;
        // Where a quarter's edge falls inside a block of the shrunk picture, its mixed pixel
        // rings a little differently under ImageMagick's filter: up to 8 levels at that edge.
        QTest::newRow("large tiled TIFF, shrunk: orientation 6")
            << "large-o6.tif" << request("TIFF", squares({16, 32}, false), hint) << upright << false
            << 8;
        QTest::newRow("large gray PNG, shrunk")
            << "large-gray.png" << request("PNG", squares({16, 32}, false), hint) << QStringList()
            << false << 4;
        QTest::newRow("large 16-bit gray PNG with alpha, shrunk")
            << "large-gray-alpha.png" << request("PNG", squares({16, 32}, true), hint, true)
            << QStringList() << false << 4;
        QTest::newRow("large HEIC, shrunk by libheif")
            << "large.heic" << request("HEIC", squares({16, 32}, false), hint) << fromYcbcr << false
            << 8;
        QTest::newRow("large interlaced PNG, read whole by ImageMagick")
            << "large-interlaced.png" << request("PNG", squares({16, 32}, false), hint)
            << QStringList() << false << 0;
    }
    void photosAsViewersShowThem() {
        QFETCH(QString, source);
        QFETCH(worker::Request, request);
        QFETCH(QStringList, steps);
        QFETCH(bool, turnedHint);
        QFETCH(int, levels);
        steps.replaceInStrings(QStringLiteral("SRGB.icc"), path(QStringLiteral("srgb.icc")));
        QStringList arguments =
            convertArguments(request, request.coder == "JPEG",
                             request.entries.back().geometry == "256x256", steps, turnedHint);
        // HEIC and AVIF are read by name, where ImageMagick takes them for what they are.
        arguments.replace(arguments.indexOf(QStringLiteral("-")), path(source));
        const Run reference = run(QStringLiteral("convert"), arguments);
        QVERIFY2(reference.status == 0 && !reference.out.isEmpty(), reference.err.constData());

        auto w = startWorker();
        QVERIFY(w);
        const auto answer = w->answerTo(request, fileBytes(path(source)));
        QVERIFY(answer);
        QVERIFY2(answer->converted, qPrintable(answer->words));
        QCOMPARE(answer->warning, QString());
        verifyNearPixels(answer->icon, reference.out, levels);
        for (const char* metadata : {"iCCP", "Exif", "eXIf", "tEXt", "zTXt", "iTXt"})
            QVERIFY2(!answer->icon.contains(metadata), metadata);
    }

    // A colour profile that is no profile still gives the icon, in the stored numbers, with a
    // warning that says so.
    void aBrokenProfileGivesAnIconAndAWarning() {
        const QByteArray jpeg = fileBytes(path(QStringLiteral("quarters.jpg")));
        QByteArray profile("ICC_PROFILE\0\x01\x01", 14);
        for (int k = 0; k < 300; ++k)
            profile += char((k * 37 + 11) & 0xFF);
        QByteArray segment("\xFF\xE2", 2);
        segment += char((profile.size() + 2) >> 8);
        segment += char((profile.size() + 2) & 0xFF);
        auto w = startWorker();
        QVERIFY(w);
        const auto answer = w->answerTo(request("JPEG", squares({48}, false), QSize(96, 96)),
                                        jpeg.left(2) + segment + profile + jpeg.mid(2));
        QVERIFY(answer);
        QVERIFY2(answer->converted, qPrintable(answer->words));
        QVERIFY2(answer->warning.startsWith(QStringLiteral("its colour profile could not be used")),
                 qPrintable(answer->warning));
        QCOMPARE(iconEntries(answer->icon).size(), 1);
    }

    // A 16-bit PNG gives the icon of its 8-bit copy, within one level.
    void sixteenBitsGiveTheIconOfEight() {
        auto w = startWorker();
        QVERIFY(w);
        const worker::Request r = request("PNG", squares({16, 48}, false));
        const auto deep = w->answerTo(r, fileBytes(path(QStringLiteral("deep.png"))));
        const auto shallow = w->answerTo(r, fileBytes(path(QStringLiteral("shallow.png"))));
        QVERIFY(deep && deep->converted && shallow && shallow->converted);
        verifyNearPixels(deep->icon, shallow->icon, 1);
    }

    // Each entry of an icon with several sizes is the icon of that size alone, byte for byte,
    // whatever the picture's format: every entry starts from the same picture as seen.
    void everyEntryIsThatSizeAlone_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("coder");
        const char* const pictures[][2] = {
            {"quarters.jpg", "JPEG"},  {"translucent.png", "PNG"}, {"quarters.gif", "GIF"},
            {"quarters.bmp", "BMP"},   {"o6.tif", "TIFF"},         {"quarters.webp", "WEBP"},
            {"quarters.heic", "HEIC"}, {"quarters.avif", "AVIF"},  {"deep.png", "PNG"},
            {"cmyk.jpg", "JPEG"},
        };
        for (const auto& picture : pictures)
            QTest::newRow(picture[0]) << picture[0] << picture[1];
    }
    void everyEntryIsThatSizeAlone() {
        QFETCH(QString, source);
        QFETCH(QString, coder);
        const QByteArray picture = fileBytes(path(source));
        QVERIFY(!picture.isEmpty());
        auto w = startWorker();
        QVERIFY(w);
        // The same decoder hint for both, so that a JPEG is decoded at the same scale.
        const QSize hint(192, 192);
        const auto several = w->answerTo(
            request(qPrintable(coder), squares({16, 20, 24, 32, 48, 96}, false), hint), picture);
        QVERIFY(several && several->converted);
        const QList<IconEntry> entries = iconEntries(several->icon);
        QCOMPARE(entries.size(), 6);
        for (const IconEntry& entry : entries) {
            const std::uint32_t side = std::uint32_t(std::max(entry.width, entry.height));
            const auto alone =
                w->answerTo(request(qPrintable(coder), squares({side}, false), hint), picture);
            QVERIFY(alone && alone->converted);
            const QList<IconEntry> single = iconEntries(alone->icon);
            QCOMPARE(single.size(), 1);
            QVERIFY2(single[0].data == entry.data,
                     qPrintable(QStringLiteral("%1 x %1 differs").arg(entry.width)));
        }
    }

    // In an icon of several sizes the 256-pixel entry is stored as PNG, whatever the source, and
    // comes first; the smaller ones are bitmaps. An icon of that one size keeps it a bitmap.
    void largestEntryIsStoredAsPng_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("coder");
        QTest::newRow("from a JPEG") << "landscape.jpg"
                                     << "JPEG";
        QTest::newRow("from a PNG") << "translucent.png"
                                    << "PNG";
    }
    void largestEntryIsStoredAsPng() {
        QFETCH(QString, source);
        QFETCH(QString, coder);
        auto w = startWorker();
        QVERIFY(w);
        const auto answer =
            w->answerTo(request(qPrintable(coder), squares({32, 256}, true), QSize(512, 512), true),
                        fileBytes(path(source)));
        QVERIFY(answer && answer->converted);
        const QList<IconEntry> entries = iconEntries(answer->icon);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].width, 256);
        QCOMPARE(entries[0].height, 256);
        QVERIFY(entries[0].data.startsWith(kPngSignature));
        QCOMPARE(entries[1].width, 32);
        QVERIFY(!entries[1].data.startsWith(kPngSignature));

        const auto alone =
            w->answerTo(request(qPrintable(coder), squares({256}, true), QSize(512, 512), true),
                        fileBytes(path(source)));
        QVERIFY(alone && alone->converted);
        const QList<IconEntry> single = iconEntries(alone->icon);
        QCOMPARE(single.size(), 1);
        QCOMPARE(single[0].width, 256);
        QVERIFY(!single[0].data.startsWith(kPngSignature));
    }

    // What is no picture, or none the worker takes on, fails with its reason (what does not
    // begin like a picture of the coder asked for never reaches a decoder); the same worker
    // then converts the next picture.
    void refusals_data() {
        QTest::addColumn<QByteArray>("requestFrame");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("words"); // what the words hold

        const QByteArray jpeg = fileBytes(path(QStringLiteral("landscape.jpg")));
        const QByteArray drawing("viewbox 0 0 10 10 fill red circle 5 5 5 5\n");
        const auto asked = [](const worker::Request& r) {
            return QByteArray::fromStdString(worker::encodeRequest(r));
        };
        const QByteArray thumbnail = asked(request("JPEG", squares({32}, false), QSize(64, 64)));
        const int notAPicture = int(worker::Reason::NotAPicture);
        QTest::newRow("drawing commands named x.jpg")
            << thumbnail << drawing << notAPicture << QString();
        QTest::newRow("drawing commands, as the coder that draws them")
            << asked(request("MVG", squares({32}, false))) << drawing << notAPicture << QString();
        QTest::newRow("an empty picture") << thumbnail << QByteArray() << notAPicture << "empty";
        QTest::newRow("a PNG sent as a JPEG")
            << thumbnail << fileBytes(path(QStringLiteral("translucent.png"))) << notAPicture
            << "PNG";
        QTest::newRow("a header claiming 60000 x 60000")
            << thumbnail << withClaimedSize(jpeg, 60000, 60000) << int(worker::Reason::TooLarge)
            << "60000 x 60000";
        QTest::newRow("a PNG whose IHDR says 100000 x 100000")
            << asked(request("PNG", squares({32}, false)))
            << withClaimedPngSize(fileBytes(path(QStringLiteral("translucent.png"))), 100000,
                                  100000)
            << int(worker::Reason::TooLarge) << "100000 x 100000";
        QTest::newRow("a GIF whose screen says 65535 x 65535")
            << asked(request("GIF", squares({32}, false)))
            << withClaimedGifScreen(fileBytes(path(QStringLiteral("small.gif"))), 65535, 65535)
            << int(worker::Reason::TooLarge) << "65535 x 65535";
        QTest::newRow("a JPEG's first bytes, then drawing commands")
            << thumbnail << QByteArray("\xFF\xD8\xFF", 3) + drawing << int(worker::Reason::Damaged)
            << QString();
        QTest::newRow("a JPEG's header without its pixels")
            << thumbnail << jpeg.left(jpeg.indexOf(QByteArray("\xFF\xDA", 2)))
            << int(worker::Reason::Damaged) << QString();
        QTest::newRow("an entry larger than an icon holds")
            << asked(request("JPEG", {{"300x300", 0}})) << jpeg << int(worker::Reason::TooLarge)
            << "300 x 188";
        QTest::newRow("a geometry that is none") << asked(request("JPEG", {{"fifty", 0}})) << jpeg
                                                 << int(worker::Reason::BadRequest) << "fifty";
        QTest::newRow("a request that cannot be read")
            << QByteArray::fromStdString(
                   worker::encodeFrame(worker::Kind::Request, std::string("\x05\0\0\0JPEG", 8)))
            << jpeg << int(worker::Reason::BadRequest) << QString();
    }
    void refusals() {
        QFETCH(QByteArray, requestFrame);
        QFETCH(QByteArray, bytes);
        QFETCH(int, reason);
        QFETCH(QString, words);
        auto w = startWorker();
        QVERIFY(w);
        w->sendPicture(bytesOf(requestFrame), bytes);
        const auto refused = w->answer();
        QVERIFY(refused);
        QVERIFY2(!refused->converted, "it made an icon");
        QCOMPARE(refused->reason, reason);
        QVERIFY2(refused->words.contains(words), qPrintable(refused->words));

        const auto next = w->answerTo(request("JPEG", squares({32}, false), QSize(64, 64)),
                                      fileBytes(path(QStringLiteral("portrait.jpg"))));
        QVERIFY(next);
        QVERIFY2(next->converted, qPrintable(next->words));
        QCOMPARE(iconEntries(next->icon).size(), 1);
    }

    // ImageMagick that finds none of its coders (an administrator's MAGICK_CODER_MODULE_PATH
    // that points at the wrong folder) fails every picture alike: that is told as the
    // converter's set-up, and not as damage to the picture.
    void aCoderImageMagickCannotLoadIsItsSetUp_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("coder");
        QTest::newRow("a JPEG") << "quarters.jpg"
                                << "JPEG";
        QTest::newRow("a PNG") << "translucent.png"
                               << "PNG";
    }
    void aCoderImageMagickCannotLoadIsItsSetUp() {
        QFETCH(QString, source);
        QFETCH(QString, coder);
        const QString noCoders = path(QStringLiteral("no-coders"));
        QVERIFY(QDir().mkpath(noCoders));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MAGICK_CODER_MODULE_PATH"), noCoders);
        auto w = startWorker(environment);
        QVERIFY(w);
        const auto refused =
            w->answerTo(request(qPrintable(coder), squares({32}, false)), fileBytes(path(source)));
        QVERIFY(refused);
        QVERIFY2(!refused->converted, "it made an icon");
        QCOMPARE(FailureText::forReason(worker::Reason(refused->reason), refused->words),
                 QStringLiteral("ImageMagick could not load its %1 coder").arg(coder));
    }

    // A valid picture whose pixels need more memory than ImageMagick's limits allow (here a
    // 4000 x 4000 gray PNG, whose pixel cache grows for its palette while it is decoded, beyond
    // the 256 MiB Debian's policy allows) is not called damaged: it converts where the limits
    // let it, and is too large for them where they do not.
    void aPictureBeyondTheMemoryLimitsIsNotDamaged() {
        const QString picture = path(QStringLiteral("gray-4000.png"));
        convertFixture({QStringLiteral("-size"), QStringLiteral("4000x4000"),
                        QStringLiteral("gradient:black-white"), QStringLiteral("-depth"),
                        QStringLiteral("8"), QStringLiteral("-type"), QStringLiteral("Grayscale"),
                        picture});
        auto w = startWorker();
        QVERIFY(w);
        const auto answer = w->answerTo(request("PNG", squares({48}, false)), fileBytes(picture));
        QVERIFY(answer);
        if (!answer->converted) {
            QCOMPARE(answer->reason, int(worker::Reason::TooLargeForLimits));
            QVERIFY2(answer->words.contains(QStringLiteral("4000 x 4000")),
                     qPrintable(answer->words));
        }
    }

    // A file larger than one picture may be (here a sparse one, with a JPEG's first bytes) is
    // read no further than that and refused; the worker goes on.
    void aPictureTooLongIsRefused() {
        const QByteArray name = QFile::encodeName(path(QStringLiteral("too-long.jpg")));
        const int file = ::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        QVERIFY(file >= 0);
        const auto closeFile = qScopeGuard([file] { ::close(file); });
        QCOMPARE(::write(file, "\xFF\xD8\xFF", 3), ssize_t(3));
        QCOMPARE(::ftruncate(file, off_t(worker::kLargestPicture + (4u << 20))), 0);
        auto w = startWorker();
        QVERIFY(w);
        w->sendWithFile(worker::encodeRequest(request("JPEG", {})) +
                            worker::encodeFrame(worker::Kind::File),
                        file);
        const auto refused = w->answer();
        QVERIFY(refused && !refused->converted);
        QCOMPARE(refused->reason, int(worker::Reason::TooLarge));

        const auto next = w->answerTo(request("JPEG", squares({16}, false)),
                                      fileBytes(path(QStringLiteral("landscape.jpg"))));
        QVERIFY(next && next->converted);
    }

    // Large pictures at the edges: a panorama wider than the policy lets ImageMagick hold
    // converts where the JPEG decoder's scaled size fits; a picture beyond the limits is refused
    // before anything is decoded, with its size and the limit; a large PNG cut short is damaged,
    // and the worker goes on.
    void largePicturesAtTheEdges_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("cut"); // how to change the picture's bytes
        QTest::addColumn<QByteArray>("coder");
        QTest::addColumn<int>("reason"); // 0: converted
        QTest::addColumn<QString>("words");
        QTest::newRow("a 17000-pixel panorama")
            << "panorama.jpg" << QByteArray() << QByteArray("JPEG") << 0 << QString();
        QTest::newRow("40000 x 40000 claimed")
            << "quarters-large.png" << QByteArray("claim") << QByteArray("PNG")
            << int(worker::Reason::TooLarge) << "40000 x 40000, side ";
        QTest::newRow("a large PNG cut short")
            << "quarters-large.png" << QByteArray("cut") << QByteArray("PNG")
            << int(worker::Reason::Damaged) << QString();
    }
    void largePicturesAtTheEdges() {
        QFETCH(QString, source);
        QFETCH(QByteArray, cut);
        QFETCH(QByteArray, coder);
        QFETCH(int, reason);
        QFETCH(QString, words);
        QByteArray picture = fileBytes(path(source));
        if (cut == "claim")
            picture = withClaimedPngSize(picture, 40000, 40000);
        else if (cut == "cut")
            picture.truncate(picture.size() / 2);
        auto w = startWorker();
        QVERIFY(w);
        const auto answer = w->answerTo(
            request(coder.constData(), squares({16, 32}, true), QSize(64, 64), true), picture);
        QVERIFY(answer);
        QCOMPARE(answer->converted, reason == 0);
        if (reason == 0) {
            QCOMPARE(iconEntries(answer->icon).size(), 2);
        } else {
            QCOMPARE(answer->reason, reason);
            QVERIFY2(answer->words.startsWith(words), qPrintable(answer->words));
        }
        const auto next = w->answerTo(request("JPEG", squares({16}, false)),
                                      fileBytes(path(QStringLiteral("landscape.jpg"))));
        QVERIFY(next && next->converted);
    }

    // A picture no decoder of the worker's shrinks and that does not fit in ImageMagick's
    // memory (here made small) is held on disk, in a folder of the worker's own that goes with
    // the picture; a folder of that shape left by a worker that is gone goes too, and any other
    // picture leaves the temporary folder as it was.
    void theDiskIsTheLastResort() {
        const QString temporary = path(QStringLiteral("last-resort"));
        QVERIFY(
            QDir().mkpath(temporary + QStringLiteral("/brindlewick-convert-2147483646-abcdef")));
        writeFile(temporary + QStringLiteral("/brindlewick-convert-2147483646-abcdef/magick-x"),
                  "pixels");
        QVERIFY(QDir().mkpath(temporary + QStringLiteral("/brindlewick-convert-notes")));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary);
        // Room for the small picture's pixels, not for the large one's.
        environment.insert(QStringLiteral("MAGICK_MEMORY_LIMIT"), QStringLiteral("8MiB"));
        auto w = startWorker(environment);
        QVERIFY(w);
        const QStringList before =
            QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const auto small = w->answerTo(request("JPEG", squares({16}, false)),
                                       fileBytes(path(QStringLiteral("landscape.jpg"))));
        QVERIFY(small && small->converted);
        QCOMPARE(QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);

        const auto large = w->answerTo(request("PNG", squares({16, 32}, false), QSize(64, 64)),
                                       fileBytes(path(QStringLiteral("large-interlaced.png"))));
        QVERIFY(large);
        QVERIFY2(large->converted, qPrintable(large->words));
        QCOMPARE(QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("brindlewick-convert-notes")});
    }

    // A picture that keeps growing while the worker reads it (another program appending to it;
    // a pipe stands in for the file) is refused once it is past the largest picture, not read
    // for as long as it grows; the worker goes on.
    void aGrowingPictureIsRefusedAtTheLimit() {
        const QByteArray start = fileBytes(path(QStringLiteral("landscape.jpg")));
        int ends[2];
        QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
        std::signal(SIGPIPE, SIG_IGN);
        std::atomic<bool> giveUp{false};
        std::thread grower([&, writeEnd = ends[1]] {
            const QByteArray more(1 << 16, '\0');
            bool ok = ::write(writeEnd, start.constData(), size_t(start.size())) > 0;
            while (ok && !giveUp)
                ok = ::write(writeEnd, more.constData(), size_t(more.size())) > 0;
            ::close(writeEnd);
        });
        const auto stopGrowing = qScopeGuard([&] {
            giveUp = true;
            grower.join();
        });
        auto w = startWorker();
        QVERIFY(w);
        w->sendWithFile(worker::encodeRequest(request("JPEG", squares({16}, false))) +
                            worker::encodeFrame(worker::Kind::File),
                        ends[0]);
        ::close(ends[0]);
        const auto refused = w->answer();
        QVERIFY(refused && !refused->converted);
        QCOMPARE(refused->reason, int(worker::Reason::TooLarge));

        const auto next = w->answerTo(request("JPEG", squares({16}, false)), start);
        QVERIFY(next && next->converted);
    }

    // A file the worker cannot read (here one open only for writing, and a folder) fails with
    // the system's words, and the worker goes on.
    void anUnreadableFileFailsWithTheSystemsWords_data() {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("words");
        QTest::newRow("open only for writing") << false << "Bad file descriptor";
        QTest::newRow("a folder") << true << "Is a directory";
    }
    void anUnreadableFileFailsWithTheSystemsWords() {
        QFETCH(bool, folder);
        QFETCH(QString, words);
        const QByteArray name = QFile::encodeName(folder ? m_dir.path() : path("unreadable.jpg"));
        const int file = folder ? ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                : ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(file >= 0);
        auto w = startWorker();
        QVERIFY(w);
        w->sendWithFile(worker::encodeRequest(request("JPEG", squares({16}, false))) +
                            worker::encodeFrame(worker::Kind::File),
                        file);
        ::close(file);
        const auto refused = w->answer();
        QVERIFY(refused && !refused->converted);
        QCOMPARE(refused->reason, int(worker::Reason::Unreadable));
        QCOMPARE(refused->words, words);

        const auto next = w->answerTo(request("JPEG", squares({16}, false)),
                                      fileBytes(path(QStringLiteral("landscape.jpg"))));
        QVERIFY(next && next->converted);
    }

    // A JPEG cut short still gives its icon, with the decoder's words and nothing of the
    // library's own bookkeeping.
    void aTruncatedJpegGivesAnIconAndAWarning() {
        const QByteArray jpeg = fileBytes(path(QStringLiteral("portrait.jpg")));
        auto w = startWorker();
        QVERIFY(w);
        const auto answer = w->answerTo(request("JPEG", squares({32}, false), QSize(64, 64)),
                                        jpeg.left(jpeg.size() * 2 / 3));
        QVERIFY(answer);
        QVERIFY2(answer->converted, qPrintable(answer->words));
        QCOMPARE(iconEntries(answer->icon).size(), 1);
        QVERIFY2(answer->warning.startsWith(QStringLiteral("Premature end of JPEG file")),
                 qPrintable(answer->warning));
        QVERIFY2(!answer->warning.contains(QLatin1Char('@')) &&
                     !answer->warning.contains(QStringLiteral("`'")),
                 qPrintable(answer->warning));
    }

    // Nothing goes through the temporary folder: the icons are the same when it is missing or
    // when no file can be written at all (as on a full disk, though sharper: a worker that
    // wrote one byte to a file would be killed for it). TMPDIR pointing at an empty folder
    // finds it still empty afterwards.
    void theTemporaryFolderChangesNothing_data() {
        QTest::addColumn<QString>("temporaryFolder");
        QTest::addColumn<bool>("noFileMayGrow");
        QTest::newRow("missing") << "no-such-folder" << false;
        QTest::newRow("a disk with no room") << "empty-folder" << true;
        QTest::newRow("watched") << "empty-folder" << false;
    }
    void theTemporaryFolderChangesNothing() {
        QFETCH(QString, temporaryFolder);
        QFETCH(bool, noFileMayGrow);
        QDir(path(QStringLiteral("empty-folder"))).removeRecursively();
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("empty-folder")));
        const QList<QPair<worker::Request, QString>> pictures{
            {request("JPEG", squares({16, 32, 256}, true), QSize(512, 512), true),
             QStringLiteral("landscape.jpg")},
            {request("PNG", squares({48}, false)), QStringLiteral("translucent.png")},
            {request("JPEG", {{"50%", 0}}), QStringLiteral("portrait.jpg")},
        };
        const auto icons = [&](std::unique_ptr<WorkerDriver> w) {
            QList<QByteArray> made;
            for (const auto& [r, source] : pictures) {
                const auto answer = w ? w->answerTo(r, fileBytes(path(source))) : std::nullopt;
                made << (answer && answer->converted ? answer->icon : QByteArray());
            }
            return made;
        };
        const QList<QByteArray> usual = icons(startWorker());
        QVERIFY(!usual.contains(QByteArray()));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), path(temporaryFolder));
        environment.insert(QStringLiteral("MAGICK_TEMPORARY_PATH"), path(temporaryFolder));
        const auto noFileGrows = [] {
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_FSIZE, &none);
        };
        QCOMPARE(icons(startWorker(environment, noFileMayGrow ? std::function<void()>(noFileGrows)
                                                              : std::function<void()>())),
                 usual);
        QCOMPARE(QDir(path(QStringLiteral("empty-folder")))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    // How the worker's input ends decides how it ends; anything that is not the conversation
    // ends it with status 3, with a BadRequest answer for the program while it still listens.
    void howItsInputEnds_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("badRequest");
        const auto bytes = [](const std::string& s) { return QByteArray::fromStdString(s); };
        const QByteArray aRequest =
            bytes(worker::encodeRequest(request("JPEG", squares({16}, false))));
        // A picture's bytes in a frame of their own: no frame carries them, so they are no
        // conversation either.
        const QByteArray inlineBytes("BWC\0\3\0\0\0\xFF\xD8\xFF", 11);
        QTest::newRow("nothing") << QByteArray() << 0 << false;
        QTest::newRow("garbage") << QByteArray("GET / HTTP/1.1\r\n\r\n") << 3 << true;
        QTest::newRow("a picture's bytes in a frame") << inlineBytes << 3 << true;
        QTest::newRow("a Request inside a picture") << aRequest + aRequest << 3 << true;
        QTest::newRow("a frame only a worker sends")
            << bytes(worker::encodeHello({"x"})) << 3 << true;
        QTest::newRow("ending inside a frame") << aRequest.left(5) << 3 << false;
        QTest::newRow("ending inside a picture") << aRequest << 3 << false;
        const QByteArray aFile = bytes(worker::encodeFrame(worker::Kind::File));
        QTest::newRow("a File with no open file along") << aRequest + aFile << 3 << true;
        QTest::newRow("a File before any Request") << aFile << 3 << true;
        QTest::newRow("a picture's bytes after a Request") << aRequest + inlineBytes << 3 << true;
    }
    void howItsInputEnds() {
        QFETCH(QByteArray, input);
        QFETCH(int, status);
        QFETCH(bool, badRequest);
        auto w = startWorker();
        QVERIFY(w);
        w->send(bytesOf(input));
        QCOMPARE(w->finish(), status);
        const auto answer = w->answer();
        QCOMPARE(bool(answer), badRequest);
        if (answer)
            QCOMPARE(answer->reason, int(worker::Reason::BadRequest));
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("--version")
            << QStringList{QStringLiteral("--version")} << 0 << "ImageMagick " << QString();
        QTest::newRow("anything else") << QStringList{QStringLiteral("--help")} << 2 << QString()
                                       << "usage: brindlewick-convert";
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Run r = run(workerProgram(), arguments);
        QCOMPARE(r.status, status);
        QVERIFY2(r.out.startsWith(out.toUtf8()), r.out.constData());
        QVERIFY2(r.err.contains(err.toUtf8()), r.err.constData());
    }

    // A worker whose program has gone ends too, though its input stays open: here a FIFO
    // that this test keeps a writer on, so that the end of its input cannot be what ends it.
    void itEndsWithItsParent() {
        const QString fifo = path(QStringLiteral("input"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(writer >= 0);
        QProcess parent;
        parent.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral("\"$0\" <\"$1\" & echo $!; exec cat >/dev/null"),
                      workerProgram(), fifo});
        // Its pid, then its Hello: by then it has asked to end with its parent.
        QByteArray said;
        while (!said.contains("BWH") && parent.waitForReadyRead(kWait))
            said += parent.readAllStandardOutput();
        const qint64 pid = said.left(said.indexOf('\n')).toLongLong();
        QVERIFY2(pid > 0 && said.contains("BWH"), said.constData());
        QVERIFY(processIsAlive(pid));
        parent.kill();
        QVERIFY(parent.waitForFinished(kWait));
        QTRY_VERIFY_WITH_TIMEOUT(!processIsAlive(pid), kWait);
        ::close(writer);
    }
};

QTEST_GUILESS_MAIN(TestWorker)
#include "test_worker.moc"
