#include "FakeConverter.h"
#include "RunSupport.h"
#include "TestSupport.h"

#include "FakeDialogs.h"
#include "app/MainPanel.h"
#include "app/RunDisplay.h"
#include "app/WaitingDisplay.h"
#include "filelist/BusyState.h"
#include "filelist/FileListModel.h"
#include "platform/Environment.h"
#include "platform/ErrorTrap.h"
#include "platform/ProgressBar.h"
#include "platform/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <map>
#include <optional>

// The waiting display of a conversion that takes long, a run's display on the bar and the
// busy state, and a run held open by a converter that has not answered yet.

namespace {
// Remembers every text and value it was given.
class Progress : public ProgressDisplay {
public:
    QStringList texts;
    QList<double> values;
    void setValue(double v) override { values << v; }
    double realValue() const override { return values.isEmpty() ? 0 : values.last(); }
    void setText(const QString& text) override { texts << text; }
    QString text() const override { return texts.isEmpty() ? QString() : texts.last(); }
};

class Busy : public BusyState {
public:
    QList<bool> changes;
    bool isBusy() const override { return !changes.isEmpty() && changes.last(); }
    void setBusy(bool busy) override { changes << busy; }
};

// A list whose second entry cannot be read.
class SecondUnreadable : public ListRunInput {
public:
    using ListRunInput::ListRunInput;
    QString entry(int position) const override {
        if (position == 2)
            raiseError(ErrorNumber::InvalidArgument);
        return ListRunInput::entry(position);
    }
};

// A run of the engine shown as the window shows it, without the window.
struct ShownRun {
    FakeDialogs dialogs;
    ErrorTrap trap{dialogs, QStringLiteral("in test ")};
    Progress progress;
    Busy busy;
    ConversionEngine engine;
    ShownRun(RunInput& input, Converter& converter) : engine(input, converter, options()) {
        new RunDisplay(engine, trap, progress, busy);
    }
    static RunOptions options() {
        RunOptions o;
        o.size = IconSize::preset(16);
        o.pollIntervalMs = 1;
        return o;
    }
};

// What the bar showed right after a poll.
struct Seen {
    QString text;
    double value = 0;
};
} // namespace

using Expectations = std::map<int, Seen>; // poll -> what the bar shows after it
Q_DECLARE_METATYPE(Expectations)
Q_DECLARE_METATYPE(std::optional<int>)

class TestWaiting : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void init() { clearSettings(); }

    void waitingTextAndValueAdvance_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<std::optional<int>>("startValue");
        QTest::addColumn<std::optional<int>>("itemCount");
        QTest::addColumn<int>("lastPoll");
        QTest::addColumn<Expectations>("expected");
        QTest::addColumn<double>("highest");

        const QString cat = QStringLiteral("Processing: cat.jpg");
        // 4 files from 50: step 2.5 goes to 2, the limit is 25 + 50 - 2 = 73.
        QTest::newRow("4 files from 50")
            << cat << std::optional<int>(50) << std::optional<int>(4) << 2000
            << Expectations{{49, {cat, 50}},
                            {50, {cat + ", Please wait.. 0", 50}},
                            {51, {cat + ", Please wait.. 1", 50}},
                            {199, {cat + ", Please wait.. 149", 50}},
                            {200, {cat + ", Please wait.. 150", 52}},
                            {350, {cat + ", Please wait.. 300", 54}},
                            {1700, {cat + ", Please wait.. 1650", 72}},
                            {1850, {cat + ", Please wait.. 1800", 73}},
                            {2000, {cat + ", Please wait.. 1950", 73}}}
            << 73.0;
        // 1 file from 100: step 10, limit 190.
        QTest::newRow("1 file from 100")
            << cat << std::optional<int>(100) << std::optional<int>(1) << 200
            << Expectations{{50, {cat + ", Please wait.. 0", 100}},
                            {200, {cat + ", Please wait.. 150", 110}}}
            << 110.0;
        // No item count: step (100 - 40) / 10 = 6 up to 94.
        QTest::newRow("empty caption, no item count")
            << QString() << std::optional<int>(40) << std::optional<int>() << 351
            << Expectations{{50, {"Please wait.. 0", 40}},
                            {51, {"Please wait.. 1", 40}},
                            {200, {"Please wait.. 150", 46}},
                            {350, {"Please wait.. 300", 52}}}
            << 52.0;
        // Without a start value the bar's value is never touched.
        QTest::newRow("no start value")
            << cat << std::optional<int>() << std::optional<int>(4) << 200
            << Expectations{{50, {cat + ", Please wait.. 0", 25}},
                            {200, {cat + ", Please wait.. 150", 25}}}
            << 25.0;
    }
    void waitingTextAndValueAdvance() {
        QFETCH(QString, caption);
        QFETCH(std::optional<int>, startValue);
        QFETCH(std::optional<int>, itemCount);
        QFETCH(int, lastPoll);
        QFETCH(Expectations, expected);
        QFETCH(double, highest);

        ProgressBar bar;
        bar.setText(caption);
        bar.setValue(startValue.value_or(25));
        WaitingIndicator indicator(bar, {caption, startValue, itemCount});
        std::map<int, Seen> seen;
        double most = bar.realValue();
        for (int poll = 1; poll <= lastPoll; ++poll) {
            indicator.poll();
            seen[poll] = {bar.text(), bar.realValue()};
            most = std::max(most, bar.realValue());
        }

        for (const auto& [poll, want] : expected) {
            QVERIFY2(seen.count(poll), qPrintable(QStringLiteral("poll %1 not seen").arg(poll)));
            QCOMPARE(seen[poll].text, want.text);
            QCOMPARE(seen[poll].value, want.value);
        }
        QCOMPARE(most, highest);
    }

    void anItemCountOfNoneRaisesOnceTheWaitShows() {
        ProgressBar bar;
        WaitingIndicator indicator(bar, {QStringLiteral("Processing: cat.jpg"), 50, 0});
        for (int poll = 1; poll < kPollsBeforeWaitingText; ++poll)
            indicator.poll();
        int error = 0;
        try {
            indicator.poll();
        } catch (const RuntimeError& e) {
            error = e.number();
        }
        QCOMPARE(error, int(ErrorNumber::DivisionByZero));
    }

    // The pointer is busy while the run goes, the bar names each picture, and both are idle
    // again at the end; a run that ends before it begins leaves them as they were.
    void aRunOnTheBarAndThePointer_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("runs");
        QTest::newRow("a whole run") << QStringList{"a.jpg", "b.jpg"} << "out" << true;
        QTest::newRow("no entries") << QStringList() << "out" << false;
        QTest::newRow("no folder") << QStringList{"a.jpg"} << "no-such-folder" << false;
    }
    void aRunOnTheBarAndThePointer() {
        QFETCH(QStringList, entries);
        QFETCH(QString, folder);
        QFETCH(bool, runs);
        QTemporaryDir work;
        QVERIFY(QDir(work.path()).mkdir(QStringLiteral("out")));
        for (QString& entry : entries) {
            entry = work.filePath(entry);
            makeTestPicture(entry, 8, 8);
        }
        ListRunInput input(entries, {SaveRule::Mode::OutputFolder, work.filePath(folder)});
        FakeConverter converter(2);
        ShownRun run(input, converter);

        runToEnd(run.engine);

        QVERIFY(run.dialogs.shown.isEmpty()); // the final box is the window's
        if (!runs) {
            QVERIFY(run.busy.changes.isEmpty());
            QVERIFY(run.progress.texts.isEmpty());
            QVERIFY(run.progress.values.isEmpty());
            return;
        }
        QVERIFY(run.progress.texts.contains(QStringLiteral("Processing: a.jpg")));
        QVERIFY(run.progress.texts.contains(QStringLiteral("Processing: b.jpg")));
        QCOMPARE(run.progress.texts.last(), QStringLiteral("Progress Bar"));
        QVERIFY(run.progress.values.contains(50.0)); // the first of two pictures
        QCOMPARE(run.progress.values.last(), 0.0);
        QCOMPARE(run.busy.changes.first(), true);
        QCOMPARE(run.busy.changes.last(), false);
    }

    // A statement of the run that raises shows the handler's box with its number, and the run
    // goes on with the next picture.
    void aFailedStepShowsTheBoxWithItsNumber() {
        QTemporaryDir work;
        QVERIFY(QDir(work.path()).mkdir(QStringLiteral("out")));
        QStringList entries;
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            entries << work.filePath(QString::fromLatin1(name));
            makeTestPicture(entries.last(), 8, 8);
        }
        SecondUnreadable input(
            entries, {SaveRule::Mode::OutputFolder, work.filePath(QStringLiteral("out"))});
        FakeConverter converter;
        ShownRun run(input, converter);

        const RunReport report = runToEnd(run.engine);

        QCOMPARE(run.dialogs.messages().size(), 1);
        QVERIFY2(run.dialogs.messages().first().contains(QStringLiteral("in test at line 146")),
                 qPrintable(run.dialogs.messages().first()));
        QCOMPARE(report.converted, 2);
        QCOMPARE(run.progress.texts.last(), QStringLiteral("Progress Bar"));
    }

    // A picture the converter holds shows the waiting text; once it is answered the bar names
    // it again before the next picture.
    void aLongConversionShowsItsWait() {
        QTemporaryDir work;
        QVERIFY(QDir(work.path()).mkdir(QStringLiteral("out")));
        const QStringList entries{work.filePath(QStringLiteral("a.jpg")),
                                  work.filePath(QStringLiteral("b.jpg"))};
        for (const QString& entry : entries)
            makeTestPicture(entry, 8, 8);
        ListRunInput input(entries, {SaveRule::Mode::OutputFolder, work.filePath("out")});
        FakeConverter converter;
        converter.holdAnswers(true);
        ShownRun run(input, converter);
        const QString waiting = QStringLiteral("Processing: a.jpg, Please wait.. ");
        bool answered = false;
        connect(&run.engine, &ConversionEngine::waiting, this, [&](int position, int ticks) {
            if (answered || position != 1 || ticks < kPollsBeforeWaitingText + 2)
                return;
            answered = true;
            QTimer::singleShot(0, &converter, [&] {
                converter.holdAnswers(false);
                converter.answerAll();
            });
        });

        runToEnd(run.engine);

        const QStringList& texts = run.progress.texts;
        QCOMPARE(texts.count(waiting + QStringLiteral("0")), 1);
        QCOMPARE(texts.count(waiting + QStringLiteral("1")), 1);
        qsizetype lastWait = texts.size() - 1;
        while (lastWait >= 0 && !texts.at(lastWait).startsWith(waiting))
            --lastWait;
        QVERIFY(lastWait > 0);
        QVERIFY(lastWait + 2 < texts.size());
        QCOMPARE(texts.at(lastWait + 1), QStringLiteral("Processing: a.jpg"));
        QCOMPARE(texts.at(lastWait + 2), QStringLiteral("Processing: b.jpg"));
        QCOMPARE(texts.last(), QStringLiteral("Progress Bar"));
    }

    // During a run the start button is the Stop button: a click starts no second run over the
    // same list; the picture in hand is finished and the rest are left.
    void aClickDuringARunStartsNoSecondRun() {
        // A converter that holds its answers, so that the run stays open.
        FakeConverter converter;
        converter.holdAnswers(true);
        QDir(m_dir.path()).mkdir(QStringLiteral("out"));
        FakeDialogs dialogs;
        MainPanel form(dialogs, testEnv());
        form.useConverter(&converter);
        form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(path(QStringLiteral("out")));
        makeTestPicture(path(QStringLiteral("a.jpg")), 8, 8);
        makeTestPicture(path(QStringLiteral("b.jpg")), 8, 8);
        form.fileList().appendPaths({path(QStringLiteral("a.jpg")), path(QStringLiteral("b.jpg"))});
        auto* start = form.findChild<QPushButton*>(QStringLiteral("PushButton2"));
        bool busyDuringRun = false;
        int boxesDuringRun = -1;
        connect(&form, &MainPanel::pictureStarted, this, [&](int) {
            start->click();
            busyDuringRun = form.isBusy();
            boxesDuringRun = int(dialogs.shown.size());
            QTimer::singleShot(0, &converter, [&] { converter.answerAll(); });
        });

        startConvertingAndWait(form);

        QVERIFY(busyDuringRun);
        QCOMPARE(boxesDuringRun, 0);
        QCOMPARE(converter.submissions().size(), 1);
        QCOMPARE(dialogs.messages(),
                 QStringList{QStringLiteral("Stopped: 1 of 2 files were converted.\r1 converted")});
    }
};

QTEST_MAIN(TestWaiting)
#include "test_waiting.moc"
