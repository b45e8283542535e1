// How the file list copes with 100,000 entries: appending them one at a time through
// appendPath (as the file dialog's adder and the samples do) against inserting the same strings in
// one go into the same kind of list. Each phase runs in a fresh process of its own, so that
// neither profits from memory the other has already touched and the peak memory of each is its
// own; every phase runs a few times and the median counts.
//
// Time is taken up to the moment the list on screen is up to date: the view has been told about
// every row, has laid them out and has painted, so work pushed out of the appends is paid for.

#include "BenchSupport.h"
#include "FakeDialogs.h"
#include "filelist/FileListModel.h"
#include "filelist/ListView.h"
#include "platform/Environment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kEntries = 100000;
constexpr int kRunsPerPhase = 3;

struct PhaseResult {
    double insertMs = 0;
    double shownMs = 0;
    double peakMb = 0;
};

// Paths of realistic length and variety: a few hundred folders of a few hundred pictures.
QStringList makePaths() {
    QStringList paths;
    paths.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i)
        paths << QStringLiteral("/home/someone/Pictures/Holidays %1/Day %2/IMG_%3.jpg")
                     .arg(2000 + i / 5000)
                     .arg(i / 250 % 20 + 1)
                     .arg(i, 6, 10, QLatin1Char('0'));
    return paths;
}

int runPhase(int argc, char** argv, bool oneAtATime) {
    QApplication app(argc, argv);
    const QStringList paths = makePaths();

    FileListModel list;
    const Environment environment = Environment::real();
    FakeDialogs dialogs;
    ListView view(environment, dialogs);
    view.setModel(&list);
    view.resize(520, 169); // the list's size in the window
    view.show();
    QCoreApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    if (oneAtATime) {
        for (const QString& path : paths)
            list.appendPath(path);
    } else {
        list.appendPaths(paths);
    }
    const qint64 inserted = timer.nsecsElapsed();
    QCoreApplication::processEvents();
    view.viewport()->repaint(); // lays out whatever is still pending, then paints
    const qint64 shown = timer.nsecsElapsed();

    if (list.count() != kEntries || list.rowCount() != kEntries) {
        std::fprintf(stderr, "list holds %d entries, view knows %d\n", list.count(),
                     list.rowCount());
        return 1;
    }
    std::printf("%.3f %.3f %.2f\n", inserted / 1e6, shown / 1e6, peakResidentMb());
    return 0;
}

PhaseResult runChild(const QString& program, const QString& phase) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--phase"), phase});
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        std::fprintf(stderr, "list: the %s phase failed\n", qPrintable(phase));
        std::exit(1);
    }
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 3) {
        std::fprintf(stderr, "list: the %s phase printed no figures\n", qPrintable(phase));
        std::exit(1);
    }
    return {figures.at(0).toDouble(), figures.at(1).toDouble(), figures.at(2).toDouble()};
}

PhaseResult summarise(const std::vector<PhaseResult>& runs) {
    std::vector<double> insert, shown;
    double peak = 0;
    for (const PhaseResult& r : runs) {
        insert.push_back(r.insertMs);
        shown.push_back(r.shownMs);
        peak = std::max(peak, r.peakMb);
    }
    return {median(insert), median(shown), peak};
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && qstrcmp(argv[1], "--phase") == 0)
        return runPhase(argc, argv, qstrcmp(argv[2], "one") == 0);

    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<PhaseResult> oneRuns, bulkRuns;
    for (int i = 0; i < kRunsPerPhase; ++i) { // alternating, so a busy moment hits both
        oneRuns.push_back(runChild(self, QStringLiteral("one")));
        bulkRuns.push_back(runChild(self, QStringLiteral("bulk")));
    }
    const PhaseResult one = summarise(oneRuns);
    const PhaseResult bulk = summarise(bulkRuns);

    std::printf("list: %d paths into a shown list, median of %d fresh processes per phase\n",
                kEntries, kRunsPerPhase);
    std::printf("list: one at a time (AppendPath): %8.2f ms appending, %8.2f ms until shown, "
                "peak %.1f MB\n",
                one.insertMs, one.shownMs, one.peakMb);
    std::printf("list: bulk insertion:             %8.2f ms inserting, %8.2f ms until shown, "
                "peak %.1f MB\n",
                bulk.insertMs, bulk.shownMs, bulk.peakMb);
    std::printf("list: appending alone against inserting alone: ratio %.2f\n",
                one.insertMs / bulk.insertMs);
    std::printf("list: ratio %.2f peak_mb %.1f\n", one.shownMs / bulk.shownMs,
                std::max(one.peakMb, bulk.peakMb));
    return 0;
}
