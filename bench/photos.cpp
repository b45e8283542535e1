// The photos and scans people have today, at their full sizes, converted one at a time to an
// icon of several square sizes up to 256, against vipsthumbnail (libvips, which shrinks while it
// loads) making a 256-pixel thumbnail of the same picture in the same run. For each picture: the
// best of three times of each, and the peak memory of the program's worker and of vipsthumbnail.
// The pictures are made from a sample once, with vips and heif-enc, and kept in
// build-bench/photos/ for the next run (the 48 MP HEIC takes minutes to encode).
// Last line: "photos: ratio R heic24_vs_vips H worker_peak_mb M worker_peak_mb_png_tiff_jpeg N",
// R = the program's total time / vipsthumbnail's, H the same for the 24 MP HEIC alone, M the
// largest worker peak over every picture, N over the PNG, TIFF and JPEG pictures.
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
constexpr int kRounds = 3;

[[noreturn]] void giveUp(const QString& why) {
    std::fprintf(stderr, "photos: %s\n", qPrintable(why));
    std::exit(2);
}

void runOrGiveUp(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        giveUp(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
               QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll()));
}

// The children of every thread of a process.
QStringList childrenOf(qint64 pid) {
    QStringList children;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/children")));
        if (file.open(QIODevice::ReadOnly))
            children +=
                QString::fromLatin1(file.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return children;
}

struct Measured {
    double seconds = 0;
    double peakMb = 0;
};

// Runs the command to its end, watching the peak memory of the process itself or, with
// `children`, of its children (the program's workers), every few milliseconds.
Measured measure(const QString& program, const QStringList& arguments, bool children) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted())
        giveUp(program + QStringLiteral(" did not start"));
    long long peak = 0;
    while (!process.waitForFinished(5)) {
        const QStringList watched = children ? childrenOf(process.processId())
                                             : QStringList{QString::number(process.processId())};
        for (const QString& pid : watched)
            peak = std::max(peak, processStatusKb(pid, "VmHWM"));
    }
    Measured measured{double(clock.nsecsElapsed()) / 1e9, double(peak) / 1024.0};
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        giveUp(program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll()));
    return measured;
}

struct Picture {
    QString name;
    QString file;
    QString what;
    bool heic = false;
};

// Makes the pictures that are not there yet, from the sample: resized with vips, then written
// in their format (HEIC by heif-enc, as x265 encodes for phones).
void makePictures(const QString& folder, const QString& sample, const std::vector<Picture>& all) {
    QDir().mkpath(folder);
    const auto at = [&](const QString& name) { return folder + QLatin1Char('/') + name; };
    const auto resized = [&](int width, int height, const QString& out) {
        const QString scaled = at(QStringLiteral("scaled.v"));
        runOrGiveUp(QStringLiteral("vips"),
                    {QStringLiteral("resize"), sample, scaled,
                     QString::number(width / 3600.0 + 0.0001), QStringLiteral("--vscale"),
                     QString::number(height / 2400.0 + 0.0001)});
        runOrGiveUp(QStringLiteral("vips"),
                    {QStringLiteral("extract_area"), scaled, out, QStringLiteral("0"),
                     QStringLiteral("0"), QString::number(width), QString::number(height)});
        QFile::remove(scaled);
    };
    for (const Picture& picture : all) {
        const QString out = at(picture.file);
        if (QFileInfo::exists(out))
            continue;
        std::printf("photos: making %s\n", qPrintable(picture.what));
        std::fflush(stdout);
        const QStringList size = picture.name.split(QLatin1Char('x'));
        const int width = size.value(0).toInt();
        const int height = size.value(1).toInt();
        const QString suffix = QFileInfo(picture.file).suffix();
        if (picture.heic) {
            const QString plain = at(QStringLiteral("plain.png[compression=1]"));
            resized(width, height, plain);
            runOrGiveUp(QStringLiteral("heif-enc"),
                        {QStringLiteral("-q"), QStringLiteral("80"),
                         at(QStringLiteral("plain.png")), QStringLiteral("-o"), out});
            QFile::remove(at(QStringLiteral("plain.png")));
        } else if (picture.file.contains(QStringLiteral("grey"))) {
            const QString colour = at(QStringLiteral("colour.v"));
            resized(width, height, colour);
            runOrGiveUp(QStringLiteral("vips"),
                        {QStringLiteral("colourspace"), colour, out, QStringLiteral("b-w")});
            QFile::remove(colour);
        } else if (suffix == QLatin1String("tif")) {
            resized(width, height,
                    out + (picture.file.contains(QStringLiteral("lzw"))
                               ? QStringLiteral("[compression=lzw]")
                               : QStringLiteral("[compression=none]")));
        } else {
            resized(width, height, out);
        }
    }
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../photos");
    const QString sample =
        QStringLiteral(BRINDLEWICK_SOURCE_DIR) + QStringLiteral("/resources/Samples/Mountains.jpg");
    const std::vector<Picture> pictures{
        {QStringLiteral("5712x4284"), QStringLiteral("phone-24mp.heic"),
         QStringLiteral("24 MP HEIC (5712 x 4284)"), true},
        {QStringLiteral("8064x6048"), QStringLiteral("phone-48mp.heic"),
         QStringLiteral("48 MP HEIC (8064 x 6048)"), true},
        {QStringLiteral("8064x6048"), QStringLiteral("photo-48mp.png"),
         QStringLiteral("48 MP PNG (8064 x 6048)")},
        {QStringLiteral("12000x9000"), QStringLiteral("scan-108mp-lzw.tif"),
         QStringLiteral("108 MP TIFF, LZW (12000 x 9000)")},
        {QStringLiteral("10000x10000"), QStringLiteral("scan-100mp.tif"),
         QStringLiteral("100 MP TIFF, uncompressed (10000 x 10000)")},
        {QStringLiteral("20000x3000"), QStringLiteral("panorama.jpg"),
         QStringLiteral("JPEG panorama (20000 x 3000)")},
        {QStringLiteral("4000x4000"), QStringLiteral("grey-16mp.png"),
         QStringLiteral("grey PNG (4000 x 4000)")},
        {QStringLiteral("9504x6336"), QStringLiteral("camera-61mp.jpg"),
         QStringLiteral("61 MP JPEG (9504 x 6336)")},
    };
    makePictures(folder, sample, pictures);

    QTemporaryDir out;
    if (!out.isValid())
        giveUp(QStringLiteral("no temporary folder"));
    double programTotal = 0;
    double vipsTotal = 0;
    double heicRatio = 0;
    double peakAll = 0;
    double peakStreamed = 0;
    std::printf("photos: %-42s %9s %8s   %9s %8s   %s\n", "picture (best of 3)", "program",
                "worker", "vips", "vips", "ratio");
    for (const Picture& picture : pictures) {
        const QString file = folder + QLatin1Char('/') + picture.file;
        Measured program{1e9, 0};
        Measured vips{1e9, 0};
        for (int round = 0; round < kRounds; ++round) {
            const Measured ours = measure(
                QStringLiteral(BRINDLEWICK_PROGRAM),
                {QStringLiteral("--convert"), QStringLiteral("--jobs"), QStringLiteral("1"),
                 QStringLiteral("--size"), QStringLiteral("256"), QStringLiteral("--several-sizes"),
                 QStringLiteral("--square"), QStringLiteral("--output"), out.path(), file},
                true);
            const Measured theirs =
                measure(QStringLiteral("vipsthumbnail"),
                        {file, QStringLiteral("-s"), QStringLiteral("256"), QStringLiteral("-o"),
                         out.filePath(QStringLiteral("%s-vips.png"))},
                        false);
            program = {std::min(program.seconds, ours.seconds),
                       std::max(program.peakMb, ours.peakMb)};
            vips = {std::min(vips.seconds, theirs.seconds), std::max(vips.peakMb, theirs.peakMb)};
        }
        std::printf("photos: %-42s %7.2f s %5.0f MB   %7.2f s %5.0f MB   %.2f\n",
                    qPrintable(picture.what), program.seconds, program.peakMb, vips.seconds,
                    vips.peakMb, program.seconds / vips.seconds);
        std::fflush(stdout);
        programTotal += program.seconds;
        vipsTotal += vips.seconds;
        if (picture.file == QLatin1String("phone-24mp.heic"))
            heicRatio = program.seconds / vips.seconds;
        peakAll = std::max(peakAll, program.peakMb);
        if (!picture.heic)
            peakStreamed = std::max(peakStreamed, program.peakMb);
    }
    std::printf("photos: ratio %.2f heic24_vs_vips %.2f worker_peak_mb %.0f "
                "worker_peak_mb_png_tiff_jpeg %.0f\n",
                programTotal / vipsTotal, heicRatio, peakAll, peakStreamed);
    return 0;
}
