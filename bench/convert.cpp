// Converts a generated mix of real-sized pictures (three in four 640 x 480, one in five
// 1920 x 1080, one in twenty 4000 x 3000) to 32-pixel icons through "Start Converting" (window
// shown offscreen, scripted dialogs, the program's own workers) and, in the same run:
//   - a plain loop of converter commands one picture at a time (convert SRC -resize 32 DST),
//     what users would run instead;
//   - mogrify over the whole folder with the same decoder hint the program gives;
//   - the decoding floor: each picture only decoded, by djpeg, at the largest reduction of 1/2
//     to 1/8 that still leaves each side at least twice the icon's (as the program's hint lets
//     the decoder do), as many at once as the program converts. Every icon needs its picture
//     decoded, so no converter that starts a process per picture gets below this on the
//     machine at hand;
//   - djpeg started as often on a picture of one block: the part of that floor that is only
//     starting processes, which the program's long-lived workers pay once, so the program can
//     come below the floor by up to that much.
// Every icon is checked to have the sizes the plain loop's has. A 10 ms timer in the window
// records the longest gap between its ticks during the program's runs.
// And, as a user meets the program from a terminal or a script, cold:
//   - the whole "brindlewick --convert" process (with --jobs 1 as well) against the whole
//     mogrify process, both writing into folders on the same disk;
//   - one picture, the same way, five times a round;
//   - the in-process decoding floor: bench/floor/decode_floor decodes every picture with
//     libjpeg's DCT scaling (the reduction the hint chooses) on every core and does nothing else.
// Last line: "convert: ratio R vs_mogrify M convert_stall_ms S vs_floor F cold_vs_mogrify C
// cold_vs_floor_inproc P", R = program / plain loop, M = program / mogrify, S = that longest gap
// in ms, F = program / decoding floor, C = cold program / cold mogrify, P = cold program /
// in-process floor.
#include "FakeDialogs.h"
#include "app/MainPanel.h"
#include "filelist/FileListModel.h"
#include "platform/Environment.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadialGradient>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {
constexpr int kPictures = 60;
constexpr int kRounds = 3;
constexpr int kOnePictureRuns = 5; // per round
constexpr int kIconSize = 32;      // the window's third size option
// What the program asks the JPEG decoder for: twice the icon, so that the resize still has
// pixels to average.
constexpr int kDecodedAtLeast = 2 * kIconSize;

QSize pictureSize(int i) {
    if (i % 20 == 19)
        return {4000, 3000};
    if (i % 5 == 4)
        return {1920, 1080};
    return {640, 480};
}

QStringList makePictures(const QString& folder) {
    QStringList paths;
    for (int i = 0; i < kPictures; ++i) {
        const QSize size = pictureSize(i);
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        QRadialGradient gradient(size.width() / 3.0, size.height() / 2.0, size.width() / 2.0);
        gradient.setColorAt(0, QColor::fromHsv((i * 37) % 360, 180, 250));
        gradient.setColorAt(1, QColor::fromHsv((i * 53 + 120) % 360, 220, 90));
        painter.fillRect(image.rect(), gradient);
        for (int k = 0; k < 40; ++k) {
            painter.setBrush(QColor::fromHsv((i * 11 + k * 29) % 360, 200, 200));
            painter.drawEllipse((k * 97 + i * 13) % size.width(), (k * 61 + i * 7) % size.height(),
                                size.width() / 8, size.height() / 9);
        }
        painter.end();
        // Grain, as a camera's pictures have: smooth pictures decode faster than photos do.
        quint32 seed = 2654435761u * quint32(i + 1);
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int grain = int(seed >> 27) - 16;
                const QRgb p = line[x];
                line[x] =
                    qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                         std::clamp(qBlue(p) + grain, 0, 255));
            }
        }
        paths << QStringLiteral("%1/picture%2.jpg").arg(folder).arg(i, 3, 10, QLatin1Char('0'));
        image.save(paths.last(), "JPG", 90);
    }
    return paths;
}

[[noreturn]] void giveUp(const QString& why) {
    std::fprintf(stderr, "convert: %s\n", qPrintable(why));
    std::exit(1);
}

QString tool(const QString& name) {
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        giveUp(QStringLiteral("no %1 on the PATH").arg(name));
    return path;
}

struct BareCommand {
    QString program;
    QStringList arguments;
};

// Starts one command as a bare process, its standard input, output and error /dev/null: no
// pipes, no event loop, nothing between it and the machine. Returns 0 when it could not start.
pid_t spawnBare(const BareCommand& command) {
    std::vector<QByteArray> bytes{QFile::encodeName(command.program)};
    for (const QString& a : command.arguments)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? 0 : pid;
}

bool exitedWell(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the commands with at most atOnce of them at a time; false when any failed.
bool runBare(const std::vector<BareCommand>& commands, int atOnce) {
    int running = 0;
    bool allWell = true;
    const auto reapOne = [&] {
        int status = 0;
        if (waitpid(-1, &status, 0) > 0) {
            --running;
            allWell = allWell && exitedWell(status);
        }
    };
    for (const BareCommand& command : commands) {
        if (running == atOnce)
            reapOne();
        if (spawnBare(command) == 0)
            return false;
        ++running;
    }
    while (running > 0)
        reapOne();
    return allWell;
}

double timedBare(const std::vector<BareCommand>& commands, int atOnce, const QString& what) {
    QElapsedTimer timer;
    timer.start();
    if (!runBare(commands, atOnce))
        giveUp(what + QStringLiteral(" failed"));
    return timer.nsecsElapsed() / 1e6;
}

QString iconFor(const QString& picture, const QString& folder) {
    return folder + QLatin1Char('/') + QFileInfo(picture).completeBaseName() + ".ico";
}

std::vector<BareCommand> plainCommands(const QStringList& pictures, const QString& out) {
    const QString convert = tool(QStringLiteral("convert"));
    std::vector<BareCommand> commands;
    for (const QString& picture : pictures)
        commands.push_back({convert,
                            {picture, QStringLiteral("-resize"), QString::number(kIconSize),
                             iconFor(picture, out)}});
    return commands;
}

// The eighths djpeg scales a picture of that size by: the fewest, of 1 (1/8), 2 (1/4) and
// 4 (1/2), that still leave each side at least kDecodedAtLeast; 8 (whole) when none does.
int decodingEighths(QSize size) {
    const auto scaled = [](int side, int eighths) { return (side * eighths + 7) / 8; };
    for (int eighths : {1, 2, 4})
        if (scaled(size.width(), eighths) >= kDecodedAtLeast &&
            scaled(size.height(), eighths) >= kDecodedAtLeast)
            return eighths;
    return 8;
}

// told: which scale each picture size decodes at.
std::vector<BareCommand> decodingCommands(const QString& djpeg, const QStringList& pictures,
                                          QString& told) {
    std::vector<BareCommand> commands;
    QMap<QString, int> scales;
    for (const QString& picture : pictures) {
        const QSize size = QImageReader(picture).size();
        if (!size.isValid())
            giveUp(QStringLiteral("no size for ") + picture);
        const int eighths = decodingEighths(size);
        scales[QStringLiteral("%1x%2").arg(size.width()).arg(size.height())] = eighths;
        commands.push_back({djpeg,
                            {QStringLiteral("-scale"), QStringLiteral("%1/8").arg(eighths),
                             QStringLiteral("-outfile"), QStringLiteral("/dev/null"), picture}});
    }
    QStringList each;
    for (auto s = scales.cbegin(); s != scales.cend(); ++s)
        each << QStringLiteral("%1 at %2/8").arg(s.key()).arg(s.value());
    told = each.join(QStringLiteral(", "));
    return commands;
}

// djpeg on a picture of one block, once for every picture: what the floor spends on starting
// processes, which long-lived workers spend once. It tells how far below the floor they can go.
std::vector<BareCommand> startingCommands(const QString& djpeg, const QString& folder) {
    const QString tiny = folder + QStringLiteral("/block.jpg");
    QImage block(8, 8, QImage::Format_RGB32);
    block.fill(Qt::gray);
    if (!block.save(tiny, "JPG"))
        giveUp(QStringLiteral("cannot write ") + tiny);
    return std::vector<BareCommand>(
        kPictures, {djpeg, {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), tiny}});
}

double mogrify(const QString& source, const QString& out) {
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.setWorkingDirectory(source);
    QStringList arguments{
        QStringLiteral("-path"),   out,
        QStringLiteral("-define"), QStringLiteral("jpeg:size=%1x%1").arg(kDecodedAtLeast),
        QStringLiteral("-format"), QStringLiteral("ico"),
        QStringLiteral("-resize"), QString::number(kIconSize)};
    for (const QString& name : QDir(source).entryList({"*.jpg"}, QDir::Files, QDir::Name))
        arguments << name;
    process.start(QStringLiteral("mogrify"), arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        giveUp(QStringLiteral("mogrify failed: ") + QString::fromLocal8Bit(process.readAll()));
    return timer.nsecsElapsed() / 1e6;
}

// The whole program from a terminal: started, every picture converted, ended.
double coldProgram(const QStringList& pictures, const QString& out, int jobs = 0) {
    QProcess process;
    QStringList arguments{QStringLiteral("--convert"), QStringLiteral("--size"),
                          QString::number(kIconSize), QStringLiteral("--output"), out};
    if (jobs > 0)
        arguments << QStringLiteral("--jobs") << QString::number(jobs);
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(BRINDLEWICK_PROGRAM), arguments + pictures);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        giveUp(QStringLiteral("brindlewick --convert failed: ") +
               QString::fromLocal8Bit(process.readAllStandardError()));
    return timer.nsecsElapsed() / 1e6;
}

// mogrify over named pictures, as one process.
double coldMogrify(const QStringList& pictures, const QString& out) {
    QProcess process;
    QStringList arguments{
        QStringLiteral("-path"),   out,
        QStringLiteral("-define"), QStringLiteral("jpeg:size=%1x%1").arg(kDecodedAtLeast),
        QStringLiteral("-format"), QStringLiteral("ico"),
        QStringLiteral("-resize"), QString::number(kIconSize)};
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral("mogrify"), arguments + pictures);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        giveUp(QStringLiteral("mogrify failed: ") + QString::fromLocal8Bit(process.readAll()));
    return timer.nsecsElapsed() / 1e6;
}

// Only decoding, in one process on every core: the milliseconds decode_floor measured itself.
double floorInProcess(const QStringList& pictures) {
    QProcess process;
    process.start(QStringLiteral(BRINDLEWICK_DECODE_FLOOR),
                  QStringList{QString::number(kDecodedAtLeast)} + pictures);
    bool isNumber = false;
    const double ms = process.waitForFinished(-1)
                          ? process.readAllStandardOutput().trimmed().toDouble(&isNumber)
                          : 0;
    if (process.exitCode() != 0 || !isNumber)
        giveUp(QStringLiteral("decode_floor failed: ") +
               QString::fromLocal8Bit(process.readAllStandardError()));
    return ms;
}

struct ProgramRun {
    double ms = 0;
    double longestGap = 0;
};

ProgramRun programRun(MainPanel& form, FakeDialogs& dialogs) {
    dialogs.shown.clear();
    ProgramRun run;
    QElapsedTimer sinceTick;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        run.longestGap = std::max(run.longestGap, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    QElapsedTimer timer;
    timer.start();
    sinceTick.start();
    ticks.start();
    QSignalSpy ended(&form, &MainPanel::conversionFinished);
    form.findChild<QPushButton*>(QStringLiteral("PushButton2"))->click();
    if (!ended.wait(3600000))
        giveUp(QStringLiteral("the run did not end"));
    run.ms = timer.nsecsElapsed() / 1e6;
    const QStringList boxes = dialogs.messages();
    if (boxes.size() != 1 || !boxes.first().startsWith(QStringLiteral("Done.\r")))
        giveUp(QStringLiteral("the run did not end with Done.: ") +
               dialogs.messages().join(QLatin1Char('|')));
    return run;
}

QString iconSizes(const QString& icon) {
    QProcess icotool;
    icotool.start(QStringLiteral("icotool"), {QStringLiteral("-l"), icon});
    icotool.waitForFinished(-1);
    return QString::fromLocal8Bit(icotool.readAllStandardOutput());
}

void checkSameSizes(const QStringList& pictures, const QString& expected, const QString& got) {
    for (const QString& picture : pictures) {
        const QString want = iconSizes(iconFor(picture, expected));
        if (want.isEmpty() || want != iconSizes(iconFor(picture, got)))
            giveUp(QStringLiteral("icons differ for ") + picture);
    }
}

double best(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QStringList folders{"src",  "program",      "plain",       "mogrify",
                              "cold", "cold-mogrify", "cold-jobs-1", "config"};
    for (const QString& folder : folders)
        QDir(dir.path()).mkdir(folder);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    const QStringList pictures = makePictures(dir.filePath(QStringLiteral("src")));
    const std::vector<BareCommand> plain = plainCommands(pictures, dir.filePath("plain"));
    const QString djpeg = tool(QStringLiteral("djpeg"));
    QString scales;
    const std::vector<BareCommand> decoding = decodingCommands(djpeg, pictures, scales);
    const std::vector<BareCommand> starting = startingCommands(djpeg, dir.path());
    const int atOnce = QThread::idealThreadCount();

    FakeDialogs dialogs;
    Environment environment = Environment::real();
    // The real environment looks for the worker beside the running program, and that is this
    // benchmark, in a folder of its own: the worker measured is the one built for the program.
    environment.converterWorker = QStringLiteral(BRINDLEWICK_CONVERTER_WORKER);
    if (!QFileInfo(environment.converterWorker).isExecutable())
        giveUp(QStringLiteral("no worker at ") + environment.converterWorker);
    Settings::set(Settings::Keys::OneAtATime, false);
    MainPanel form(dialogs, environment);
    form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(dir.filePath("program"));
    form.setOptionValue(form.findChild<QRadioButton*>(QStringLiteral("Option3")), true);
    form.fileList().appendPaths(pictures);
    form.show();

    // Rounds alternate so that a busy moment of the machine hits every side alike.
    std::vector<double> program, plainLoop, mogrified, decodingFloor, startingOnly;
    std::vector<double> cold, coldOneJob, coldMogrified, floorInside, onePicture, onePictureMogrify;
    const QStringList one{pictures.at(4)}; // a 1920 x 1080 photo
    double longestGap = 0;
    for (int round = 0; round < kRounds; ++round) {
        plainLoop.push_back(timedBare(plain, 1, QStringLiteral("a plain conversion")));
        const ProgramRun run = programRun(form, dialogs);
        program.push_back(run.ms);
        longestGap = std::max(longestGap, run.longestGap);
        mogrified.push_back(mogrify(dir.filePath("src"), dir.filePath("mogrify")));
        decodingFloor.push_back(timedBare(decoding, atOnce, QStringLiteral("a decoding")));
        startingOnly.push_back(timedBare(starting, atOnce, QStringLiteral("a start")));
        cold.push_back(coldProgram(pictures, dir.filePath("cold")));
        coldMogrified.push_back(coldMogrify(pictures, dir.filePath("cold-mogrify")));
        coldOneJob.push_back(coldProgram(pictures, dir.filePath("cold-jobs-1"), 1));
        floorInside.push_back(floorInProcess(pictures));
        // A run of one picture lasts some 40 ms, where one busy moment of the machine shows
        // plainly: each round times several, the two sides in turn.
        for (int k = 0; k < kOnePictureRuns; ++k) {
            onePicture.push_back(coldProgram(one, dir.filePath("cold")));
            onePictureMogrify.push_back(coldMogrify(one, dir.filePath("cold-mogrify")));
        }
    }
    checkSameSizes(pictures, dir.filePath("plain"), dir.filePath("cold"));
    checkSameSizes(pictures, dir.filePath("plain"), dir.filePath("program"));
    checkSameSizes(pictures, dir.filePath("plain"), dir.filePath("mogrify"));

    std::printf("convert: %d pictures (640x480, 1920x1080, 4000x3000), best of %d rounds, "
                "%d cores\n",
                kPictures, kRounds, atOnce);
    std::printf("convert: program, every core       %7.0f ms\n", best(program));
    std::printf("convert: plain loop, -resize %d    %7.0f ms\n", kIconSize, best(plainLoop));
    std::printf("convert: mogrify with the hint     %7.0f ms\n", best(mogrified));
    std::printf("convert: decoding only, %2d at once %7.0f ms (%s)\n", atOnce, best(decodingFloor),
                qPrintable(scales));
    std::printf("convert: of which starting djpeg   %7.0f ms\n", best(startingOnly));
    std::printf("convert: cold --convert, every core %7.0f ms\n", best(cold));
    std::printf("convert: cold --convert --jobs 1   %7.0f ms (jobs_speedup %.2f)\n",
                best(coldOneJob), best(coldOneJob) / best(cold));
    std::printf("convert: cold mogrify              %7.0f ms\n", best(coldMogrified));
    std::printf("convert: decoding only, in-process %7.0f ms\n", best(floorInside));
    std::printf("convert: one picture, --convert    %7.1f ms, mogrify %.1f ms (one_vs_mogrify "
                "%.2f)\n",
                best(onePicture), best(onePictureMogrify),
                best(onePicture) / best(onePictureMogrify));
    std::printf("convert: ratio %.3f vs_mogrify %.3f convert_stall_ms %.0f vs_floor %.3f "
                "cold_vs_mogrify %.3f cold_vs_floor_inproc %.3f\n",
                best(program) / best(plainLoop), best(program) / best(mogrified), longestGap,
                best(program) / best(decodingFloor), best(cold) / best(coldMogrified),
                best(cold) / best(floorInside));
    return 0;
}
