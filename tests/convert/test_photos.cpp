#include "ProgramProcess.h"
#include "RunSupport.h"
#include "TestSupport.h"

#include "FakeDialogs.h"
#include "app/MainPanel.h"
#include "filelist/FileListModel.h"
#include "platform/Environment.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Pictures as people have them (turned by their camera, in wide-gamut colours, from a phone, or
// claiming an impossible size) converted the two ways a user converts: with the window's
// "Start Converting" and with "brindlewick --convert". Both must give the same icons, and the
// icons must show what every viewer shows.

namespace {
enum class Mode { Window, CommandLine };

// What a run said of its one picture: the window's box or the command line's line.
struct Said {
    bool converted = false;
    QString text;
};

// The largest picture of an icon.
QImage largestEntry(const QString& icon) {
    QImageReader reader(icon);
    QImage largest;
    for (int k = 0; k < std::max(1, reader.imageCount()); ++k) {
        if (!reader.jumpToImage(k) && k > 0)
            break;
        const QImage entry = reader.read();
        if (entry.width() * entry.height() > largest.width() * largest.height())
            largest = entry;
    }
    return largest;
}

// True when no channel of the two colours differs by more than the levels.
bool near(QRgb a, QRgb b, int levels) {
    return std::abs(qRed(a) - qRed(b)) <= levels && std::abs(qGreen(a) - qGreen(b)) <= levels &&
           std::abs(qBlue(a) - qBlue(b)) <= levels && std::abs(qAlpha(a) - qAlpha(b)) <= levels;
}

QString describe(QRgb c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(qRed(c))
        .arg(qGreen(c))
        .arg(qBlue(c))
        .arg(qAlpha(c));
}
} // namespace

Q_DECLARE_METATYPE(Mode)

class TestPhotos : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    FakeDialogs m_dialogs;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString output() const { return path(QStringLiteral("out")); }

    // Converts one picture at 48 pixels into the output folder, in the mode asked.
    Said convert(Mode mode, const QString& picture, bool several = false, bool square = false) {
        QDir(output()).removeRecursively();
        QDir().mkpath(output());
        clearSettings();
        return mode == Mode::Window ? convertInWindow(picture, several, square)
                                    : convertOnCommandLine(picture, several, square);
    }

    Said convertInWindow(const QString& picture, bool several, bool square) {
        m_dialogs = FakeDialogs();
        Settings::set(Settings::Keys::SeveralSizes, several);
        Settings::set(Settings::Keys::SquareIcons, square);
        MainPanel form(m_dialogs, testEnv());
        form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(output());
        form.setOptionValue(form.findChild<QRadioButton*>(QStringLiteral("Option4")), true);
        form.fileList().appendPaths({picture});
        startConvertingAndWait(form);
        const QString box = m_dialogs.messages().join(QLatin1Char('\n'));
        return {box.startsWith(QStringLiteral("Done.")), box};
    }

    Said convertOnCommandLine(const QString& picture, bool several, bool square) {
        QStringList arguments{QStringLiteral("--convert"), QStringLiteral("--size"),
                              QStringLiteral("48"), QStringLiteral("--output"), output()};
        arguments << (several ? QStringLiteral("--several-sizes") : QStringLiteral("--one-size"))
                  << (square ? QStringLiteral("--square") : QStringLiteral("--keep-shape"))
                  << picture;
        QProcess program;
        startProgram(program, arguments, programEnvironment(path(QStringLiteral("config"))));
        if (!program.waitForFinished(120000))
            return {false, QStringLiteral("<did not end>")};
        const QString line = QString::fromUtf8(program.readAllStandardOutput()).trimmed();
        return {program.exitCode() == 0 && line.startsWith(QStringLiteral("converted ")), line};
    }

    // What convert makes of the picture at 48 pixels after the steps, as a picture.
    QImage reference(const QString& picture, const QStringList& steps) {
        const QString made = path(QStringLiteral("reference.ico"));
        QProcess convert;
        convert.start(
            QStringLiteral("convert"),
            QStringList{QStringLiteral("-define"), QStringLiteral("jpeg:size=96x96"), picture} +
                steps + QStringList{QStringLiteral("-resize"), QStringLiteral("48x48"), made});
        if (!convert.waitForFinished(60000) || convert.exitCode() != 0)
            return {};
        return largestEntry(made);
    }

    void addBothModes(const QString& name) {
        for (Mode mode : {Mode::Window, Mode::CommandLine})
            QTest::addRow("%s, %s", qPrintable(name),
                          mode == Mode::Window ? "window" : "command line")
                << mode;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY(QFile::exists(programPath()));
        const QString quarters = path(QStringLiteral("quarters.jpg"));
        makeQuartersPicture(quarters, 400, 200);
        for (int orientation = 1; orientation <= 8; ++orientation)
            writeFile(path(QStringLiteral("o%1.jpg").arg(orientation)),
                      withOrientation(fileBytes(quarters), orientation));
        const QString profiles = QStringLiteral("/usr/share/color/icc/ghostscript/");
        for (const QStringList& arguments :
             {QStringList{quarters, path(QStringLiteral("phone.heic"))},
              QStringList{quarters, path(QStringLiteral("phone.avif"))},
              QStringList{QStringLiteral("-size"), QStringLiteral("64x64"),
                          QStringLiteral("xc:srgb(0,200,0)"), QStringLiteral("-profile"),
                          profiles + QStringLiteral("srgb.icc"), QStringLiteral("-profile"),
                          profiles + QStringLiteral("rommrgb.icc"),
                          path(QStringLiteral("green-romm.jpg"))},
              QStringList{QStringLiteral("-size"), QStringLiteral("4x4"), QStringLiteral("xc:red"),
                          path(QStringLiteral("small.gif"))},
              QStringList{QStringLiteral("-size"), QStringLiteral("4x4"), QStringLiteral("xc:red"),
                          path(QStringLiteral("small.png"))}}) {
            QProcess convert;
            convert.start(QStringLiteral("convert"), arguments);
            QVERIFY(convert.waitForFinished(60000));
            QVERIFY2(convert.exitCode() == 0, convert.readAllStandardError().constData());
        }
        QFile::copy(path(QStringLiteral("phone.heic")), path(QStringLiteral("heic named.jpg")));
        writeFile(path(QStringLiteral("huge.jpg")),
                  withClaimedSize(fileBytes(quarters), 60000, 60000));
        writeFile(path(QStringLiteral("huge.png")),
                  withClaimedPngSize(fileBytes(path(QStringLiteral("small.png"))), 100000, 100000));
        writeFile(path(QStringLiteral("huge.gif")),
                  withClaimedGifScreen(fileBytes(path(QStringLiteral("small.gif"))), 65535, 65535));
    }
    void init() { QVERIFY(QDir().mkpath(path(QStringLiteral("config")))); }

    // Every EXIF orientation, in both modes, several sizes and square icons included: the icon
    // has the size and the four corner colours of convert's "-auto-orient" (within 2 levels).
    void photosComeOutUpright_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("several");
        QTest::addColumn<bool>("square");
        for (Mode mode : {Mode::Window, Mode::CommandLine}) {
            const char* how = mode == Mode::Window ? "window" : "command line";
            for (int orientation = 1; orientation <= 8; ++orientation)
                QTest::addRow("%d, %s", orientation, how) << mode << orientation << false << false;
            QTest::addRow("6, several sizes, %s", how) << mode << 6 << true << false;
            QTest::addRow("8, square, %s", how) << mode << 8 << false << true;
        }
    }
    void photosComeOutUpright() {
        QFETCH(Mode, mode);
        QFETCH(int, orientation);
        QFETCH(bool, several);
        QFETCH(bool, square);
        const QString picture = path(QStringLiteral("o%1.jpg").arg(orientation));
        const Said said = convert(mode, picture, several, square);
        QVERIFY2(said.converted, qPrintable(said.text));

        const QImage icon = largestEntry(output() + QStringLiteral("/o%1.ico").arg(orientation));
        QImage expected = reference(picture, {QStringLiteral("-auto-orient")});
        QVERIFY(!icon.isNull() && !expected.isNull());
        // Where the picture itself is in the icon: all of it, or centred on the square.
        QRect picturePart(QPoint(0, 0), expected.size());
        if (square) {
            picturePart.moveTopLeft(
                QPoint((48 - expected.width()) / 2, (48 - expected.height()) / 2));
            QImage placed(48, 48, QImage::Format_ARGB32);
            placed.fill(Qt::transparent);
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x)
                    placed.setPixel(picturePart.topLeft() + QPoint(x, y), expected.pixel(x, y));
            expected = placed;
            QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        }
        QCOMPARE(icon.size(), expected.size());
        // A 400 x 200 picture turned a quarter is 24 x 48 as seen.
        QCOMPARE(picturePart.height() > picturePart.width(), orientation >= 5);
        // The corners, just inside, clear of where the resize blends the quarters' edges.
        const QRect inside = picturePart.adjusted(2, 2, -2, -2);
        for (const QPoint& at :
             {inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight()})
            QVERIFY2(near(icon.pixel(at), expected.pixel(at), 2),
                     qPrintable(QStringLiteral("at %1,%2: %3, convert gives %4")
                                    .arg(at.x())
                                    .arg(at.y())
                                    .arg(describe(icon.pixel(at)), describe(expected.pixel(at)))));
    }

    // A wide-gamut picture keeps its colours: pure green stored under a ROMM profile stays
    // green, as convert gives it through Ghostscript's sRGB profile (within 6 levels), where the
    // stored numbers alone are a dull olive.
    void wideGamutColoursStayTrue_data() {
        QTest::addColumn<Mode>("mode");
        addBothModes(QStringLiteral("ROMM green"));
    }
    void wideGamutColoursStayTrue() {
        QFETCH(Mode, mode);
        const QString picture = path(QStringLiteral("green-romm.jpg"));
        const Said said = convert(mode, picture);
        QVERIFY2(said.converted, qPrintable(said.text));
        const QImage icon = largestEntry(output() + QStringLiteral("/green-romm.ico"));
        const QImage expected =
            reference(picture, {QStringLiteral("-profile"),
                                QStringLiteral("/usr/share/color/icc/ghostscript/srgb.icc")});
        QVERIFY(!icon.isNull() && !expected.isNull());
        QVERIFY2(near(icon.pixel(24, 24), expected.pixel(24, 24), 6),
                 qPrintable(describe(icon.pixel(24, 24)) + QStringLiteral(" against ") +
                            describe(expected.pixel(24, 24))));
    }

    // HEIC and AVIF straight from a phone convert, recognised by their bytes whatever their
    // names say; pictures whose headers claim more than a computer can hold fail at once, called
    // too large with their size.
    void phoneFormatsAndImpossibleSizes_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("expected"); // empty: converted
        const QList<QPair<QString, QString>> cases{
            {QStringLiteral("phone.heic"), QString()},
            {QStringLiteral("phone.avif"), QString()},
            {QStringLiteral("heic named.jpg"), QString()},
            {QStringLiteral("huge.jpg"), QStringLiteral("too large: 60000 x 60000")},
            {QStringLiteral("huge.png"), QStringLiteral("too large: 100000 x 100000")},
            {QStringLiteral("huge.gif"), QStringLiteral("too large: 65535 x 65535")},
        };
        for (const auto& [picture, expected] : cases)
            for (Mode mode : {Mode::Window, Mode::CommandLine})
                QTest::addRow("%s, %s", qPrintable(picture),
                              mode == Mode::Window ? "window" : "command line")
                    << mode << picture << expected;
    }
    void phoneFormatsAndImpossibleSizes() {
        QFETCH(Mode, mode);
        QFETCH(QString, picture);
        QFETCH(QString, expected);
        const Said said = convert(mode, path(picture));
        QCOMPARE(said.converted, expected.isEmpty());
        QVERIFY2(said.text.contains(expected), qPrintable(said.text));
        if (expected.isEmpty()) {
            const QString icon = output() + QLatin1Char('/') +
                                 picture.left(picture.lastIndexOf(QLatin1Char('.'))) +
                                 QStringLiteral(".ico");
            QCOMPARE(largestEntry(icon).size(), QSize(48, 24));
        }
    }

    // A picture beyond ImageMagick's memory limits is named as such in both modes, never
    // damaged (where the limits let it through, it converts).
    void beyondTheLimitsIsNotDamaged_data() {
        QTest::addColumn<Mode>("mode");
        addBothModes(QStringLiteral("gray 4000 x 4000 PNG"));
    }
    void beyondTheLimitsIsNotDamaged() {
        QFETCH(Mode, mode);
        const QString picture = path(QStringLiteral("gray-4000.png"));
        if (!QFile::exists(picture)) {
            QProcess convert;
            convert.start(QStringLiteral("convert"),
                          {QStringLiteral("-size"), QStringLiteral("4000x4000"),
                           QStringLiteral("gradient:black-white"), QStringLiteral("-depth"),
                           QStringLiteral("8"), QStringLiteral("-type"),
                           QStringLiteral("Grayscale"), picture});
            QVERIFY(convert.waitForFinished(60000) && convert.exitCode() == 0);
        }
        const Said said = convert(mode, picture);
        QVERIFY2(said.converted || said.text.contains(QStringLiteral(
                                       "too large for this computer's ImageMagick limits")),
                 qPrintable(said.text));
        QVERIFY2(!said.text.contains(QStringLiteral("damaged")), qPrintable(said.text));
    }
};

QTEST_MAIN(TestPhotos)
#include "test_photos.moc"
