/*
 * Tests how an IconSize (a preset, a typed text, or none) combined with an IconShape (several
 * sizes, square) becomes a worker::Request through workerRequest, and which typed texts
 * parseTypedSize and isUsableSize accept. describe flattens a request into one line, so each row
 * states the decoder hint, transparency, geometries and extents as a single expected string.
 */
#include "convert/IconSize.h"
#include "convert/WorkerRequest.h"

#include <QtTest>

// The sizes a user may give and what the converter is asked to make of them.

namespace {
// "hint WxH[ transparent]: geometry[ on extent] ...", one request on a line.
QString describe(const worker::Request& request) {
    QString text = QStringLiteral("hint %1x%2").arg(request.hintWidth).arg(request.hintHeight);
    if (request.transparentBackground)
        text += QStringLiteral(" transparent");
    text += QLatin1Char(':');
    for (const worker::Request::Entry& entry : request.entries) {
        text += QLatin1Char(' ') + QString::fromStdString(entry.geometry);
        // An extent of zero means the entry has no square box, and it is left out of the text.
        if (entry.extent)
            text += QStringLiteral(" on %1").arg(entry.extent);
    }
    return text;
}
} // namespace

// Registers IconSize so it can be a QTest column type in request_data.
Q_DECLARE_METATYPE(IconSize)

class TestIconSize : public QObject {
    Q_OBJECT

private slots:
    void request_data() {
        QTest::addColumn<IconSize>("size");
        QTest::addColumn<bool>("several");
        QTest::addColumn<bool>("square");
        QTest::addColumn<QString>("request"); // as describe() writes it
        // The hint is twice the size in each direction: preset 32 gives 64x64, and typed 64x48
        // gives 128x96.
        QTest::newRow("preset fits N x N, decoder hint twice that")
            << IconSize::preset(32) << false << false << "hint 64x64: 32x32";
        QTest::newRow("typed plain number fits N x N, as a preset does")
            << IconSize::typed("40") << false << false << "hint 80x80: 40x40";
        QTest::newRow("typed WxH, hint in each direction")
            << IconSize::typed("64x48") << false << false << "hint 128x96: 64x48";
        // Geometries with % or ! get a 0x0 hint, that is none.
        QTest::newRow("typed 50%: no hint")
            << IconSize::typed("50%") << false << false << "hint 0x0: 50%";
        QTest::newRow("typed with !: no hint")
            << IconSize::typed("40x30!") << false << false << "hint 0x0: 40x30!";
        // With no size, no geometry is sent even when several and square are asked for, and the
        // background is not made transparent.
        QTest::newRow("no size: the picture as it is")
            << IconSize::none() << true << true << "hint 0x0:";
        // Square adds a transparent background and an extent equal to the size. For 64x48 the
        // extent is the longer side, 64.
        QTest::newRow("square") << IconSize::preset(24) << false << true
                                << "hint 48x48 transparent: 24x24 on 24";
        QTest::newRow("square typed WxH fits its box on the longer side")
            << IconSize::typed("64x48") << false << true << "hint 128x96 transparent: 64x48 on 64";
        // Several sizes take the fixed ladder 16, 20, 24, 32, 40, 48, 64, 72, 96, 256 up to the
        // chosen size. A chosen size not on the ladder, such as 100, is added after the ladder
        // sizes below it.
        QTest::newRow("several sizes up to 32")
            << IconSize::preset(32) << true << false << "hint 64x64: 16x16 20x20 24x24 32x32";
        QTest::newRow("several sizes, square")
            << IconSize::preset(24) << true << true
            << "hint 48x48 transparent: 16x16 on 16 20x20 on 20 24x24 on 24";
        QTest::newRow("several sizes, typed 40 counts as the largest")
            << IconSize::typed("40") << true << false
            << "hint 80x80: 16x16 20x20 24x24 32x32 40x40";
        QTest::newRow("several sizes up to 256: every size the shell asks for")
            << IconSize::typed("256") << true << false
            << "hint 512x512: 16x16 20x20 24x24 32x32 40x40 48x48 64x64 72x72 96x96 256x256";
        QTest::newRow("several sizes, typed 100: the sizes below it, and itself")
            << IconSize::typed("100") << true << false
            << "hint 200x200: 16x16 20x20 24x24 32x32 40x40 48x48 64x64 72x72 96x96 100x100";
        // A percentage stays a single entry with no hint and no transparency, even with several
        // and square set.
        QTest::newRow("several sizes, typed 50% gives one picture")
            << IconSize::typed("50%") << true << true << "hint 0x0: 50%";
    }
    void request() {
        QFETCH(IconSize, size);
        QFETCH(bool, several);
        QFETCH(bool, square);
        QFETCH(QString, request);
        QCOMPARE(describe(workerRequest(size, IconShape{several, square})), request);
    }

    void typedSizes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("size"); // "" when refused
        QTest::newRow("a number") << "40"
                                  << "40";
        QTest::newRow("blanks around it") << " 48 "
                                          << "48";
        QTest::newRow("width by height") << "64x48"
                                         << "64x48";
        QTest::newRow("the largest") << "256x256"
                                     << "256x256";
        // Accepted sizes come back normalised: leading zeros and surrounding blanks are dropped.
        // The rows accept 1 to 256 on each side.
        QTest::newRow("leading zeros") << "032"
                                       << "32";
        QTest::newRow("zero") << "0"
                              << "";
        QTest::newRow("too large") << "257"
                                   << "";
        QTest::newRow("too tall") << "64x300"
                                  << "";
        QTest::newRow("a percentage") << "50%"
                                      << "";
        QTest::newRow("a word") << "abc"
                                << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks inside") << "64 x 48"
                                       << "";
        QTest::newRow("an option after it") << "32 -flip"
                                            << "";
        QTest::newRow("negative") << "-32"
                                  << "";
    }
    void typedSizes() {
        QFETCH(QString, typed);
        QFETCH(QString, size);
        const std::optional<IconSize> parsed = parseTypedSize(typed);
        // A refused text gives no value, which compares as the empty string the row expects.
        QCOMPARE(parsed ? parsed->text : QString(), size);
        // On every row, isUsableSize agrees with parseTypedSize, so a typed size is usable exactly
        // when it parses.
        QCOMPARE(isUsableSize(IconSize::typed(typed)), !size.isEmpty());
    }

    void aTypedSizeIsOneGeometry() {
        // The typed text is not parsed here; the whole string, blanks and all, becomes the single
        // entry's geometry rather than several arguments. The shape is default-constructed.
        const worker::Request request = workerRequest(IconSize::typed("32 -write /tmp/x.png"), {});
        QCOMPARE(request.entries.size(), size_t(1));
        QCOMPARE(request.entries.front().geometry, std::string("32 -write /tmp/x.png"));
    }
};

// Runs with a QCoreApplication, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestIconSize)
#include "test_iconsize.moc"
