// Adds a generated tree of 20,000 files in 2,000 folders through "Add All JPG File(s) In
// Folder" with the answer "jpg", and lists the same pictures with find in the same run.
// Last line: "folder: ratio R peak_mb M", R = program time / find time.
#include "app/Form1.h"
#include "filelist/FileListModel.h"
#include "FakeDialogs.h"
#include "platform/Environment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kFolders = 2000;
constexpr int kFilesPerFolder = 10;
constexpr int kFanOut = 8;
constexpr int kRounds = 5;

void touch(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0)
        ::close(fd);
}

// Folders breadth first with kFanOut children each until kFolders exist (the root counts);
// file 0 of each folder is a picture, every third of them with an upper-case extension.
int generateTree(const QString& root) {
    QStringList folders{root};
    for (int parent = 0; folders.size() < kFolders; ++parent)
        for (int c = 0; c < kFanOut && folders.size() < kFolders; ++c) {
            const QString child = folders.at(parent) + QStringLiteral("/folder %1").arg(c);
            ::mkdir(QFile::encodeName(child).constData(), 0755);
            folders << child;
        }
    const char* others[] = {"txt", "png", "doc", "jpeg", "dat", "gif", "bmp", "jpg.bak", "ico"};
    int pictures = 0;
    for (int f = 0; f < folders.size(); ++f) {
        const QString ext = f % 3 == 0 ? QStringLiteral("JPG") : QStringLiteral("jpg");
        touch(folders.at(f) + QStringLiteral("/picture %1.%2").arg(f).arg(ext));
        ++pictures;
        for (int i = 1; i < kFilesPerFolder; ++i)
            touch(folders.at(f) + QStringLiteral("/file %1.%2").arg(i).arg(others[i - 1]));
    }
    return pictures;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double runFind(const QString& root, int& found) {
    QProcess find;
    QElapsedTimer timer;
    timer.start();
    find.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f"),
                                        QStringLiteral("-iname"), QStringLiteral("*.jpg")});
    find.waitForFinished(-1);
    const QByteArray out = find.readAllStandardOutput();
    const double ms = timer.nsecsElapsed() / 1e6;
    found = int(out.count('\n'));
    return ms;
}

double runProgram(Form1& form, FakeDialogs& dialogs, const QString& root, int& found) {
    form.fileList().clear();
    dialogs.inputAnswers = {QStringLiteral("jpg")};
    dialogs.browseResults = {root};
    QElapsedTimer timer;
    timer.start();
    form.PushButton4_Click();
    const double ms = timer.nsecsElapsed() / 1e6;
    found = form.fileList().count();
    return ms;
}

double peakMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir tree;
    const QString root = tree.path() + QStringLiteral("/tree");
    ::mkdir(QFile::encodeName(root).constData(), 0755);
    const int pictures = generateTree(root);
    std::printf("tree: %d folders, %d files, %d pictures\n", kFolders, kFolders * kFilesPerFolder,
                pictures);

    FakeDialogs dialogs;
    const Environment environment = Environment::real();
    Form1 form(dialogs, environment);
    form.show();
    QApplication::processEvents();

    std::vector<double> program, find;
    int programFound = 0, findFound = 0;
    for (int round = 0; round < kRounds; ++round) {
        find.push_back(runFind(root, findFound));
        program.push_back(runProgram(form, dialogs, root, programFound));
        QApplication::processEvents(); // let the list repaint between rounds, as a user sees it
    }
    if (programFound != pictures || findFound != pictures) {
        std::printf("mismatch: program found %d, find found %d, expected %d\n", programFound,
                    findFound, pictures);
        return 1;
    }
    const double programMs = median(program), findMs = median(find);
    std::printf("add folder (program): %.1f ms (median of %d)\n", programMs, kRounds);
    std::printf("find -iname '*.jpg':  %.1f ms (median of %d)\n", findMs, kRounds);
    std::printf("folder: ratio %.2f peak_mb %.1f\n", programMs / findMs, peakMegabytes());
    return 0;
}
