// "Add All JPG File(s) In Folder" against what a user would run instead, find -iname '*.jpg',
// on generated trees of 2,000 and 20,000 folders with 10 files each (pictures in .jpg, .JPG and
// .Jpg among other names). The program runs through the window's own handler, the window shown;
// both results are checked equal as sets of paths. During the larger walk a 10 ms timer in the
// window records the longest gap between its ticks (how long the window could not respond).
// Then 50,000 picture paths are dropped on the list at once, the same timer measuring, and
// 40 keys are typed into the size field with a settings file of 10 MB.
// Last line: "folder: ratio R ratio_large RL stall_ms S peak_mb M drop_stall_ms D type_ms T",
// R and RL = program time / find time on the smaller and the larger tree, S the longest gap,
// M the peak resident memory, D the longest gap during the drop, T the median time the window
// takes for one keystroke.
#include "BenchSupport.h"
#include "FakeDialogs.h"
#include "app/MainPanel.h"
#include "filelist/FileDrop.h"
#include "filelist/FileListModel.h"
#include "platform/Environment.h"
#include "platform/PathBytes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kSmallTree = 2000;
constexpr int kLargeTree = 20000;
constexpr int kFanOut = 8;
constexpr int kRoundsSmall = 5;
constexpr int kRoundsLarge = 3;
constexpr int kTickMs = 10;
constexpr int kDroppedPaths = 50000;
constexpr int kKeystrokes = 40;
constexpr int kSettingsBytes = 10 * 1024 * 1024;

// Ten names per folder: three pictures in three letter cases, seven that are not.
const char* const kPictures[] = {"photo %1.jpg", "IMG_%1.JPG", "scan %1.Jpg"};
const char* const kOthers[] = {"notes %1.txt",      "picture %1.png", "picture %1.jpeg",
                               "backup %1.jpg.bak", "letter %1.doc",  "README %1",
                               "anim %1.gif"};

bool touch(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Folders breadth first with kFanOut children each until there are `folders` of them (the root
// counts). Returns the number of pictures, or -1 when the tree could not be built.
int generateTree(const QByteArray& root, int folders) {
    if (::mkdir(root.constData(), 0755) != 0)
        return -1;
    std::vector<QByteArray> made{root};
    for (size_t parent = 0; int(made.size()) < folders; ++parent)
        for (int c = 0; c < kFanOut && int(made.size()) < folders; ++c) {
            const QByteArray child = made.at(parent) + "/folder " + QByteArray::number(c);
            if (::mkdir(child.constData(), 0755) != 0)
                return -1;
            made.push_back(child);
        }
    int pictures = 0;
    for (size_t f = 0; f < made.size(); ++f) {
        for (const char* pattern : kPictures) {
            if (!touch(made.at(f) + '/' + QString::fromLatin1(pattern).arg(f).toUtf8()))
                return -1;
            ++pictures;
        }
        for (const char* pattern : kOthers)
            if (!touch(made.at(f) + '/' + QString::fromLatin1(pattern).arg(f).toUtf8()))
                return -1;
    }
    return pictures;
}

double runFind(const QByteArray& root, QSet<QByteArray>& found) {
    QProcess find;
    QElapsedTimer timer;
    timer.start();
    find.start(QStringLiteral("find"),
               {pathFromBytes(root), QStringLiteral("-iname"), QStringLiteral("*.jpg")});
    find.waitForFinished(-1);
    const QByteArray out = find.readAllStandardOutput();
    const double ms = timer.nsecsElapsed() / 1e6;
    found.clear();
    for (const QByteArray& line : out.split('\n'))
        if (!line.isEmpty())
            found.insert(line);
    return ms;
}

// The list emptied and repainted, and the two answers scripted, before the clock starts.
void prepareProgram(MainPanel& form, FakeDialogs& dialogs, const QByteArray& root) {
    form.fileList().clear();
    QApplication::processEvents();
    dialogs.inputAnswers = {QStringLiteral("jpg")};
    dialogs.browseResults = {pathFromBytes(root)};
}

// The handler returns once the walk has begun; the time runs until the search has ended, its
// pictures listed.
double clickAddAll(MainPanel& form) {
    QEventLoop untilFound;
    bool found = false;
    QObject::connect(&form, &MainPanel::folderSearchFinished, &untilFound, [&] {
        found = true;
        untilFound.quit();
    });
    QElapsedTimer timer;
    timer.start();
    form.addFolder();
    if (!found)
        untilFound.exec();
    return timer.nsecsElapsed() / 1e6;
}

QSet<QByteArray> listedPaths(MainPanel& form) {
    QSet<QByteArray> found;
    for (const QString& entry : form.fileList().entries())
        found.insert(pathToBytes(entry));
    return found;
}

double runProgram(MainPanel& form, FakeDialogs& dialogs, const QByteArray& root,
                  QSet<QByteArray>& found) {
    prepareProgram(form, dialogs, root);
    const double ms = clickAddAll(form);
    found = listedPaths(form);
    return ms;
}

// The longest time between two ticks of a timer in the window from the moment the walk starts
// (the busy pointer appears: the settings writes before it wait for the disk, not for the walk)
// to the first tick after the handler, the list's repaint included.
class StallMeter : public QObject {
public:
    explicit StallMeter(QWidget* window) : QObject(window), m_window(window) {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTickMs);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        window->installEventFilter(this);
    }
    // Measures from the busy pointer on, or from the end of the settling with fromNow.
    void start(bool fromNow = false) {
        m_walking = false;
        m_longestGap = 0;
        m_lastTick = -1;
        m_clock.start();
        m_timer.start();
        settle(3 * kTickMs);
        if (fromNow) {
            m_walking = true;
            m_lastTick = m_clock.nsecsElapsed();
        }
    }
    double stopMs() {
        settle(3 * kTickMs); // the ticks after the handler show what its end held up
        m_timer.stop();
        return m_longestGap / 1e6;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::CursorChange && !m_walking &&
            m_window->cursor().shape() == Qt::WaitCursor) {
            m_walking = true;
            m_lastTick = m_clock.nsecsElapsed();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void tick() {
        const qint64 now = m_clock.nsecsElapsed();
        if (m_walking)
            m_longestGap = std::max(m_longestGap, now - m_lastTick);
        m_lastTick = now;
    }

    static void settle(int ms) {
        QElapsedTimer waited;
        waited.start();
        while (!waited.hasExpired(ms))
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, ms);
    }

    QWidget* m_window;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_walking = false;
    qint64 m_lastTick = -1;
    qint64 m_longestGap = 0;
};

struct Comparison {
    double programMs = 0;
    double findMs = 0;
    bool equal = false;
};

Comparison compare(MainPanel& form, FakeDialogs& dialogs, const QByteArray& root, int rounds,
                   int pictures) {
    std::vector<double> program, find;
    QSet<QByteArray> programFound, findFound;
    runFind(root, findFound); // both start from a warm cache
    runProgram(form, dialogs, root, programFound);
    for (int round = 0; round < rounds; ++round) {
        find.push_back(runFind(root, findFound));
        program.push_back(runProgram(form, dialogs, root, programFound));
    }
    Comparison result;
    result.programMs = median(program);
    result.findMs = median(find);
    result.equal = programFound == findFound && int(findFound.size()) == pictures &&
                   int(form.fileList().count()) == pictures;
    if (!result.equal)
        std::printf("mismatch: program %d, find %d, expected %d pictures\n",
                    int(programFound.size()), int(findFound.size()), pictures);
    return result;
}

// The longest stall while kDroppedPaths pictures are dropped on the list at once, as a file
// manager drops them; -1 when the list did not get them all.
double dropStallMs(MainPanel& form, StallMeter& stalls, const QStringList& pictures) {
    const QStringList dropped = pictures.first(kDroppedPaths);
    form.fileList().clear();
    QEventLoop untilAdded;
    QObject::connect(&DropQueue::of(form.fileList()), &DropQueue::allAdded, &untilAdded,
                     &QEventLoop::quit);
    stalls.start(true);
    form.addPaths(dropped);
    untilAdded.exec();
    const double ms = stalls.stopMs();
    return form.fileList().entries() == dropped ? ms : -1;
}

// The median time the window takes for one keystroke in the size field, the settings file
// made 10 MB long by a key of its own in the store the window uses.
double typeMs(MainPanel& form) {
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Marrowfen"));
        store.setValue(QStringLiteral("Bench/Padding"), QString(kSettingsBytes, QLatin1Char('x')));
        store.sync();
    }
    form.findChild<QRadioButton*>(QStringLiteral("Option7"))->click();
    auto* field = form.findChild<QLineEdit*>(QStringLiteral("Text2"));
    field->setFocus();
    field->selectAll();
    std::vector<double> keystrokes;
    for (int k = 0; k < kKeystrokes; ++k) {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(field, k % 4 == 3 ? Qt::Key_Backspace : Qt::Key(Qt::Key_1 + k % 9));
        QApplication::processEvents(); // whatever the keystroke left for the event loop
        keystrokes.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(keystrokes);
}
} // namespace

int main(int argc, char** argv) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir trees;
    const QByteArray small = pathToBytes(trees.path()) + "/small";
    const QByteArray large = pathToBytes(trees.path()) + "/large";
    const int smallPictures = generateTree(small, kSmallTree);
    const int largePictures = generateTree(large, kLargeTree);
    if (smallPictures < 0 || largePictures < 0) {
        std::printf("the trees could not be built in %s\n", qPrintable(trees.path()));
        return 1;
    }

    FakeDialogs dialogs;
    const Environment environment = Environment::real();
    MainPanel form(dialogs, environment);
    form.show();
    QApplication::processEvents();

    const Comparison smallRun = compare(form, dialogs, small, kRoundsSmall, smallPictures);
    const Comparison largeRun = compare(form, dialogs, large, kRoundsLarge, largePictures);

    StallMeter stalls(&form);
    prepareProgram(form, dialogs, large);
    stalls.start();
    clickAddAll(form);
    const double stallMs = stalls.stopMs();
    if (int(listedPaths(form).size()) != largePictures)
        return 1;
    const double dropMs = dropStallMs(form, stalls, form.fileList().entries());
    if (dropMs < 0) {
        std::printf("the drop did not list every path\n");
        return 1;
    }
    const double keystrokeMs = typeMs(form);
    if (!smallRun.equal || !largeRun.equal || !dialogs.messages().isEmpty())
        return 1;

    std::printf("%d folders, %d files, %d pictures: program %.1f ms, find %.1f ms (median of %d)\n",
                kSmallTree, kSmallTree * 10, smallPictures, smallRun.programMs, smallRun.findMs,
                kRoundsSmall);
    std::printf("%d folders, %d files, %d pictures: program %.1f ms, find %.1f ms (median of %d)\n",
                kLargeTree, kLargeTree * 10, largePictures, largeRun.programMs, largeRun.findMs,
                kRoundsLarge);
    std::printf("folder: ratio %.2f ratio_large %.2f stall_ms %.1f peak_mb %.1f drop_stall_ms %.1f "
                "type_ms %.2f\n",
                smallRun.programMs / smallRun.findMs, largeRun.programMs / largeRun.findMs, stallMs,
                peakResidentMb(), dropMs, keystrokeMs);
    return 0;
}
