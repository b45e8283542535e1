// Converts a generated mix of real-sized pictures (three in four 640 x 480, one in five
// 1920 x 1080, one in twenty 4000 x 3000) to 32-pixel icons through "Start Converting" (window
// shown offscreen, scripted dialogs) and, in the same run, with what users would run instead:
//   - a plain loop of the converter commands one picture at a time (convert SRC -resize 32 DST);
//   - mogrify over the whole folder with the same decoder hint the program gives;
//   - the program's own converter commands, with the same standard input and output, one
//     after the other, against the program converting one at a time: what the program adds;
//   - the same commands as bare processes, as many at once as the program runs: the floor for
//     any tool that starts one converter process per picture on this machine.
// Every icon is checked to have the size the plain loop's has. A 10 ms timer in the window
// records the longest gap between its ticks during the program's runs.
// Last line: "convert: ratio R vs_mogrify M overhead O convert_stall_ms S floor F", R = program /
// plain loop, M = program / mogrify, O = program one at a time / the same commands bare,
// F = the bare commands at once / plain loop (R can come no lower than F).
#include "app/Form1.h"
#include "convert/ConversionEngine.h"
#include "convert/ConverterCommand.h"
#include "convert/ConverterTool.h"
#include "filelist/FileListModel.h"
#include "FakeDialogs.h"
#include "platform/Environment.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadialGradient>
#include <QRadioButton>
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
                line[x] = qRgb(std::clamp(qRed(p) + grain, 0, 255),
                               std::clamp(qGreen(p) + grain, 0, 255),
                               std::clamp(qBlue(p) + grain, 0, 255));
            }
        }
        paths << QStringLiteral("%1/picture%2.jpg").arg(folder).arg(i, 3, 10, QLatin1Char('0'));
        image.save(paths.last(), "JPG", 90);
    }
    return paths;
}

struct BareCommand {
    QString program;
    QStringList arguments;
    QByteArray input;
    QByteArray output;
};

// Starts one command as a bare process: standard input and output from and to the given
// files, standard error to nowhere. Returns 0 when it could not be started.
pid_t spawnBare(const BareCommand& command, char** environment) {
    std::vector<QByteArray> bytes{QFile::encodeName(command.program)};
    for (const QString& a : command.arguments)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, command.input.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, command.output.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? 0 : pid;
}

bool exitedWell(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// Runs the commands with at most atOnce of them at a time; false when any failed.
bool runBare(const std::vector<BareCommand>& commands, int atOnce, char** environment) {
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
        if (spawnBare(command, environment) == 0)
            return false;
        ++running;
    }
    while (running > 0)
        reapOne();
    return allWell;
}

[[noreturn]] void giveUp(const QString& why) {
    std::fprintf(stderr, "convert: %s\n", qPrintable(why));
    std::exit(1);
}

QString iconFor(const QString& picture, const QString& folder) {
    return folder + QLatin1Char('/') + QFileInfo(picture).completeBaseName() + ".ico";
}

double plainLoop(const QString& converter, const QStringList& pictures, const QString& out) {
    std::vector<BareCommand> commands;
    for (const QString& picture : pictures)
        commands.push_back({converter,
                            {picture, QStringLiteral("-resize"), QStringLiteral("32"),
                             iconFor(picture, out)},
                            "/dev/null",
                            "/dev/null"});
    QElapsedTimer timer;
    timer.start();
    if (!runBare(commands, 1, environ))
        giveUp(QStringLiteral("a plain conversion failed"));
    return timer.nsecsElapsed() / 1e6;
}

// The program's own commands, its standard input the picture and its standard output the icon.
double sameCommandsBare(const QString& converter, const QStringList& pictures,
                        const QString& out, int atOnce) {
    const QStringList arguments = converterArguments(IconSize::preset(32), {}, true);
    std::vector<BareCommand> commands;
    for (const QString& picture : pictures)
        commands.push_back({converter, arguments, QFile::encodeName(picture),
                            QFile::encodeName(iconFor(picture, out))});
    // As the program does, each converter keeps to one thread when several run at once.
    std::vector<QByteArray> variables;
    for (char** v = environ; *v; ++v)
        if (!QByteArray(*v).startsWith("MAGICK_THREAD_LIMIT="))
            variables.push_back(*v);
    if (atOnce > 1)
        variables.push_back("MAGICK_THREAD_LIMIT=1");
    std::vector<char*> environment;
    for (QByteArray& v : variables)
        environment.push_back(v.data());
    environment.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    if (!runBare(commands, atOnce, environment.data()))
        giveUp(QStringLiteral("a bare conversion failed"));
    return timer.nsecsElapsed() / 1e6;
}

double mogrify(const QString& source, const QString& out) {
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.setWorkingDirectory(source);
    QStringList arguments{QStringLiteral("-path"), out, QStringLiteral("-define"),
                          QStringLiteral("jpeg:size=64x64"), QStringLiteral("-format"),
                          QStringLiteral("ico"), QStringLiteral("-resize"), QStringLiteral("32")};
    for (const QString& name : QDir(source).entryList({"*.jpg"}, QDir::Files, QDir::Name))
        arguments << name;
    process.start(QStringLiteral("mogrify"), arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        giveUp(QStringLiteral("mogrify failed: ") + QString::fromLocal8Bit(process.readAll()));
    return timer.nsecsElapsed() / 1e6;
}

struct ProgramRun {
    double ms = 0;
    double longestGap = 0;
};

ProgramRun programRun(Form1& form, FakeDialogs& dialogs, bool oneAtATime) {
    Settings::setOneAtATime(oneAtATime);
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
    form.findChild<QPushButton*>(QStringLiteral("PushButton2"))->click();
    run.ms = timer.nsecsElapsed() / 1e6;
    if (dialogs.messages() != QStringList{QStringLiteral("Done.")})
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
    const QStringList folders{"src", "program", "plain", "bare", "pool", "mogrify", "config"};
    for (const QString& folder : folders)
        QDir(dir.path()).mkdir(folder);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    const QStringList pictures = makePictures(dir.filePath(QStringLiteral("src")));
    const QString converter = FindConverter(Environment::real().programFolder);
    if (converter.isEmpty())
        giveUp(QStringLiteral("no converter"));

    FakeDialogs dialogs;
    const Environment environment = Environment::real();
    Form1 form(dialogs, environment);
    form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(dir.filePath("program"));
    form.setOptionValue(form.findChild<QRadioButton*>(QStringLiteral("Option3")), true);
    form.fileList().appendPaths(pictures);
    form.show();

    // Rounds alternate so that a busy moment of the machine hits every side alike.
    std::vector<double> program, programOneAtATime, plain, bare, pool, mogrified;
    double longestGap = 0;
    for (int round = 0; round < kRounds; ++round) {
        plain.push_back(plainLoop(converter, pictures, dir.filePath("plain")));
        const ProgramRun everyCore = programRun(form, dialogs, false);
        program.push_back(everyCore.ms);
        longestGap = std::max(longestGap, everyCore.longestGap);
        mogrified.push_back(mogrify(dir.filePath("src"), dir.filePath("mogrify")));
        bare.push_back(sameCommandsBare(converter, pictures, dir.filePath("bare"), 1));
        pool.push_back(sameCommandsBare(converter, pictures, dir.filePath("pool"),
                                        convertersAtOnce(false)));
        const ProgramRun single = programRun(form, dialogs, true);
        programOneAtATime.push_back(single.ms);
        longestGap = std::max(longestGap, single.longestGap);
    }
    checkSameSizes(pictures, dir.filePath("plain"), dir.filePath("program"));
    checkSameSizes(pictures, dir.filePath("plain"), dir.filePath("mogrify"));
    checkSameSizes(pictures, dir.filePath("plain"), dir.filePath("bare"));
    checkSameSizes(pictures, dir.filePath("plain"), dir.filePath("pool"));

    std::printf("convert: %d pictures (640x480, 1920x1080, 4000x3000), best of %d rounds, "
                "%d cores\n",
                kPictures, kRounds, QThread::idealThreadCount());
    std::printf("convert: program, every core      %7.0f ms\n", best(program));
    std::printf("convert: plain loop, -resize 32   %7.0f ms\n", best(plain));
    std::printf("convert: mogrify with the hint    %7.0f ms\n", best(mogrified));
    std::printf("convert: program, one at a time   %7.0f ms\n", best(programOneAtATime));
    std::printf("convert: its commands, bare loop  %7.0f ms\n", best(bare));
    std::printf("convert: its commands, %d at once  %7.0f ms\n", convertersAtOnce(false),
                best(pool));
    std::printf("convert: ratio %.3f vs_mogrify %.3f overhead %.3f convert_stall_ms %.0f "
                "floor %.3f\n",
                best(program) / best(plain), best(program) / best(mogrified),
                best(programOneAtATime) / best(bare), longestGap, best(pool) / best(plain));
    return 0;
}
