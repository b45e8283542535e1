// Converts 200 small generated pictures through "Start Converting" (headless, scripted
// dialogs) and, in the same run, the same 200 converter commands one after the other as plain
// processes. What the program adds to each conversion (the runner's wait, the bar, the list,
// copying the converter in and out) is the difference.
#include "app/Form1.h"
#include "convert/ConverterTool.h"
#include "filelist/FileListModel.h"
#include "FakeDialogs.h"
#include "platform/Environment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {
constexpr int kPictures = 200;
constexpr int kRounds = 3;

QStringList makePictures(const QString& folder) {
    QStringList paths;
    for (int i = 0; i < kPictures; ++i) {
        QImage image(96, 72, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor::fromHsv((i * 7) % 360, 200, 220));
        painter.drawEllipse(i % 60, i % 40, 30, 20);
        painter.end();
        paths << QStringLiteral("%1/picture%2.jpg").arg(folder).arg(i, 3, 10, QLatin1Char('0'));
        image.save(paths.last(), "JPG");
    }
    return paths;
}

// One command as a plain process: spawn, wait, nothing else.
bool runPlain(const QString& program, const QStringList& arguments) {
    std::vector<QByteArray> bytes{QFile::encodeName(program)};
    for (const QString& a : arguments)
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
    if (failed)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double programRun(Form1& form, FakeDialogs& dialogs) {
    dialogs.shown.clear();
    QElapsedTimer timer;
    timer.start();
    form.findChild<QPushButton*>(QStringLiteral("PushButton2"))->click();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (dialogs.messages() != QStringList{QStringLiteral("Done.")}) {
        std::fprintf(stderr, "the run did not end with Done.: %s\n",
                     qPrintable(dialogs.messages().join(QLatin1Char('|'))));
        std::exit(1);
    }
    return ms;
}

double plainLoop(const QStringList& pictures, const QString& outFolder) {
    // The same converter copy the program runs, in the same place.
    const QString converter = FindConverter(Environment::real().programFolder);
    QElapsedTimer timer;
    timer.start();
    for (const QString& picture : pictures) {
        const QString icon =
            outFolder + QLatin1Char('/') + QFileInfo(picture).completeBaseName() + ".ico";
        if (!runPlain(converter,
                      {picture, QStringLiteral("-resize"), QStringLiteral("32"), icon})) {
            std::fprintf(stderr, "plain conversion failed: %s\n", qPrintable(picture));
            std::exit(1);
        }
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    return ms;
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    for (const char* folder : {"src", "out", "tmp", "config"})
        QDir(dir.path()).mkdir(QString::fromLatin1(folder));
    qputenv("TMPDIR", QFile::encodeName(dir.filePath(QStringLiteral("tmp"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    const QStringList pictures = makePictures(dir.filePath(QStringLiteral("src")));
    const QString outFolder = dir.filePath(QStringLiteral("out"));

    FakeDialogs dialogs;
    const Environment environment = Environment::real();
    Form1 form(dialogs, environment);
    form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(outFolder);
    form.setOptionValue(form.findChild<QRadioButton*>(QStringLiteral("Option3")), true);
    form.fileList().appendPaths(pictures);

    // Rounds alternate so that a busy moment of the machine hits both sides alike.
    std::vector<double> program;
    std::vector<double> plain;
    for (int round = 0; round < kRounds; ++round) {
        plain.push_back(plainLoop(pictures, outFolder));
        program.push_back(programRun(form, dialogs));
    }
    const double bestProgram = *std::min_element(program.begin(), program.end());
    const double bestPlain = *std::min_element(plain.begin(), plain.end());
    std::printf("convert: %d pictures, best of %d rounds\n", kPictures, kRounds);
    std::printf("convert: program run %.0f ms (%.1f ms per picture)\n", bestProgram,
                bestProgram / kPictures);
    std::printf("convert: plain loop  %.0f ms (%.1f ms per picture)\n", bestPlain,
                bestPlain / kPictures);
    std::printf("convert: ratio %.3f\n", bestProgram / bestPlain);
    return 0;
}
