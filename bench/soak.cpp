// Converts 10,000 small generated JPEG pictures with "brindlewick --convert" in one run and
// watches it: how long each picture takes over the first thousand and over the last thousand
// (from the moments their lines come out), and how much memory the program and its workers hold
// after the first thousand and near the end (9,900 in). A program that slows down or grows as
// it goes shows here, where a run of 60 pictures hides it.
// Last line: "soak: per_picture_ms first_1000 A last_1000 B rss_mb_start X rss_mb_end Y".
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {
constexpr int kPictures = 10000;
constexpr int kWindow = 1000;
constexpr int kTemplates = 25;

[[noreturn]] void giveUp(const QString& why) {
    std::fprintf(stderr, "soak: %s\n", qPrintable(why));
    std::exit(1);
}

// A few photo-sized-down pictures, each written under many names.
void makePictures(const QString& folder) {
    std::vector<QByteArray> templates;
    for (int t = 0; t < kTemplates; ++t) {
        QImage image(320, 240, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 320, 240);
        gradient.setColorAt(0, QColor::fromHsv((t * 37) % 360, 200, 240));
        gradient.setColorAt(1, QColor::fromHsv((t * 71 + 90) % 360, 220, 80));
        painter.fillRect(image.rect(), gradient);
        painter.end();
        const QString path = folder + QStringLiteral("/template.jpg");
        image.save(path, "JPG", 90);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        templates.push_back(file.readAll());
        file.remove();
    }
    for (int i = 0; i < kPictures; ++i) {
        QFile file(QStringLiteral("%1/p%2.jpg").arg(folder).arg(i, 5, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(templates[std::size_t(i % kTemplates)]) < 0)
            giveUp(QStringLiteral("cannot write ") + file.fileName());
    }
}

qint64 residentKb(qint64 pid) {
    return processStatusKb(QString::number(pid), "VmRSS");
}

// The program and every process whose parent it is (its workers), in MB.
double residentMb(qint64 program) {
    qint64 kb = residentKb(program);
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = name.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest.at(1).toLongLong() == program)
            kb += residentKb(pid);
    }
    return kb / 1024.0;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    for (const char* folder : {"src", "out", "config"})
        QDir(dir.path()).mkdir(QString::fromLatin1(folder));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    makePictures(dir.filePath(QStringLiteral("src")));

    QProcess program;
    program.start(QStringLiteral(BRINDLEWICK_PROGRAM),
                  {QStringLiteral("--convert"), QStringLiteral("--size"), QStringLiteral("32"),
                   QStringLiteral("--output"), dir.filePath(QStringLiteral("out")),
                   dir.filePath(QStringLiteral("src"))});
    if (!program.waitForStarted())
        giveUp(QStringLiteral("the program did not start"));
    QElapsedTimer clock;
    clock.start();
    std::vector<double> lineAt; // ms at which each picture's line came out
    double rssStart = 0;
    double rssEnd = 0;
    QByteArray pending;
    while (program.state() != QProcess::NotRunning || program.bytesAvailable() > 0) {
        if (program.bytesAvailable() == 0)
            program.waitForReadyRead(1000);
        pending += program.readAllStandardOutput();
        for (int end = int(pending.indexOf('\n')); end >= 0; end = int(pending.indexOf('\n'))) {
            if (!pending.startsWith("converted "))
                giveUp(QStringLiteral("a picture failed: ") + QString::fromUtf8(pending.left(end)));
            pending.remove(0, end + 1);
            lineAt.push_back(clock.nsecsElapsed() / 1e6);
            if (lineAt.size() == std::size_t(kWindow))
                rssStart = residentMb(program.processId());
            // Near the end, not at it: once the last picture is in, the program ends its
            // workers without waiting, and a count taken then would leave them out.
            if (lineAt.size() == std::size_t(kPictures - kWindow / 10))
                rssEnd = residentMb(program.processId());
        }
    }
    if (program.exitCode() != 0 || lineAt.size() != std::size_t(kPictures))
        giveUp(QStringLiteral("%1 pictures converted, status %2")
                   .arg(lineAt.size())
                   .arg(program.exitCode()));
    const auto perPicture = [&](std::size_t first) {
        return (lineAt[first + kWindow - 1] - lineAt[first]) / (kWindow - 1);
    };
    std::printf("soak: %d pictures of 320 x 240 to 32-pixel icons in %.1f s\n", kPictures,
                lineAt.back() / 1000);
    std::printf("soak: per_picture_ms first_1000 %.3f last_1000 %.3f rss_mb_start %.1f "
                "rss_mb_end %.1f\n",
                perPicture(0), perPicture(lineAt.size() - kWindow), rssStart, rssEnd);
    return 0;
}
