/*
 * Drives a ProgressBar through a WaitingIndicator one poll at a time and compares the bar's text
 * and value at chosen polls with each data row. It also checks that an item count of zero raises
 * DivisionByZero at the first poll that shows the wait text. The last test holds a FakeConverter's
 * answers so that a run stays open, then clicks the start button again from inside the run. It
 * expects one submission only, and a message that the run stopped after one of two files.
 */
#include "FakeConverter.h"
#include "TestSupport.h"

#include "FakeDialogs.h"
#include "app/Form1.h"
#include "convert/WaitingDisplay.h"
#include "filelist/FileListModel.h"
#include "platform/Environment.h"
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

// The waiting display of a conversion that takes long, and a run held open by a converter that
// has not answered yet.

namespace {
void touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

// What the bar showed right after a poll.
struct Seen {
    QString text;
    double value = 0;
};
} // namespace

using Expectations = std::map<int, Seen>; // poll -> what the bar shows after it
// These declarations let addColumn and QFETCH carry the expectation map and the optional counts
// between the data function and the test.
Q_DECLARE_METATYPE(Expectations)
Q_DECLARE_METATYPE(std::optional<int>)

class TestWaiting : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // Every path() below points into this folder, so the whole case stops if it could not be made.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // Runs before each test function, so settings one test stores cannot change the next.
    void init() { clearSettings(); }

    void waitingTextAndValueAdvance_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<std::optional<int>>("startValue");
        QTest::addColumn<std::optional<int>>("itemCount");
        QTest::addColumn<int>("lastPoll");
        QTest::addColumn<Expectations>("expected");
        QTest::addColumn<double>("highest");
        QTest::addColumn<QString>("textAfter");

        // From the rows, the number after "Please wait.. " counts polls since the wait text first
        // showed, and the value rises by one step every 150 of them. In the first row, 1650 is 11
        // steps, so the value is 50 + 22 = 72. The value at 1800 would be 74, but it is held at
        // the limit of 73.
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
            << 73.0 << cat;
        // 1 file from 100: step 10, limit 190.
        QTest::newRow("1 file from 100")
            << cat << std::optional<int>(100) << std::optional<int>(1) << 200
            << Expectations{{50, {cat + ", Please wait.. 0", 100}},
                            {200, {cat + ", Please wait.. 150", 110}}}
            << 110.0 << cat;
        // No item count: step (100 - 40) / 10 = 6 up to 94.
        QTest::newRow("empty caption, no item count")
            << QString() << std::optional<int>(40) << std::optional<int>() << 351
            << Expectations{{50, {"Please wait.. 0", 40}},
                            {51, {"Please wait.. 1", 40}},
                            {200, {"Please wait.. 150", 46}},
                            {350, {"Please wait.. 300", 52}}}
            << 52.0 << QStringLiteral("Progress Bar");
        // Without a start value the bar's value is never touched.
        QTest::newRow("no start value")
            << cat << std::optional<int>() << std::optional<int>(4) << 200
            << Expectations{{50, {cat + ", Please wait.. 0", 25}},
                            {200, {cat + ", Please wait.. 150", 25}}}
            << 25.0 << cat;
    }
    void waitingTextAndValueAdvance() {
        QFETCH(QString, caption);
        QFETCH(std::optional<int>, startValue);
        QFETCH(std::optional<int>, itemCount);
        QFETCH(int, lastPoll);
        QFETCH(Expectations, expected);
        QFETCH(double, highest);
        QFETCH(QString, textAfter);

        ProgressBar bar;
        bar.setText(caption);
        // Without a start value the bar is set to 25 here, and the "no start value" row expects it
        // to stay 25 on every poll.
        bar.setValue(startValue.value_or(25));
        WaitingIndicator indicator(bar, {caption, startValue, itemCount});
        std::map<int, Seen> seen;
        // Starting from the bar's own value means a bar that never moves still reports that value
        // as its highest.
        double most = bar.realValue();
        for (int poll = 1; poll <= lastPoll; ++poll) {
            indicator.poll();
            seen[poll] = {bar.text(), bar.realValue()};
            most = std::max(most, bar.realValue());
        }
        // After finish the bar shows the caption again, or "Progress Bar" when the caption was
        // empty.
        indicator.finish();

        for (const auto& [poll, want] : expected) {
            // Guards against an expected poll beyond lastPoll, which would otherwise read a
            // default Seen.
            QVERIFY2(seen.count(poll), qPrintable(QStringLiteral("poll %1 not seen").arg(poll)));
            QCOMPARE(seen[poll].text, want.text);
            QCOMPARE(seen[poll].value, want.value);
        }
        QCOMPARE(most, highest);
        QCOMPARE(bar.text(), textAfter);
    }

    // Polls before the wait text appears must not divide, so only the poll numbered
    // kPollsBeforeWaitingText is inside the try.
    void anItemCountOfNoneRaisesOnceTheWaitShows() {
        ProgressBar bar;
        WaitingIndicator indicator(bar, {QStringLiteral("Processing: cat.jpg"), 50, 0});
        for (int poll = 1; poll < kPollsBeforeWaitingText; ++poll)
            indicator.poll();
        // Stays 0 when nothing is thrown, which fails the comparison below.
        int error = 0;
        try {
            indicator.poll();
        } catch (const RuntimeError& e) {
            error = e.number();
        }
        QCOMPARE(error, int(ErrorNumber::DivisionByZero));
    }

    // During a run the start button is the Stop button: a click starts no second run over the
    // same list; the picture in hand is finished and the rest are left.
    void aClickDuringARunStartsNoSecondRun() {
        // A converter that holds its answers, so that the run stays open.
        FakeConverter converter;
        // Held answers keep the first picture unfinished while pictureStarted fires, so the click
        // inside the handler lands in an open run.
        converter.holdAnswers(true);
        QDir(m_dir.path()).mkdir(QStringLiteral("out"));
        FakeDialogs dialogs;
        Form1 form(dialogs, testEnv());
        form.useConverter(&converter);
        form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(path(QStringLiteral("out")));
        makeTestPicture(path(QStringLiteral("a.jpg")), 8, 8);
        makeTestPicture(path(QStringLiteral("b.jpg")), 8, 8);
        form.fileList().appendPaths({path(QStringLiteral("a.jpg")), path(QStringLiteral("b.jpg"))});
        auto* start = form.findChild<QPushButton*>(QStringLiteral("PushButton2"));
        int pointerDuringRun = -1;
        int boxesDuringRun = -1;
        // The second click, the mouse pointer and the dialog count are all taken while the run is
        // open. answerAll is queued with a zero timer so the answers arrive from the event loop
        // after this handler returns.
        connect(&form, &Form1::pictureStarted, this, [&](int) {
            start->click();
            pointerDuringRun = form.mousePointer();
            boxesDuringRun = int(dialogs.shown.size());
            QTimer::singleShot(0, &converter, [&] { converter.answerAll(); });
        });

        // The checks below rely on this click returning only once the run has ended.
        start->click();

        QCOMPARE(pointerDuringRun, 11);
        QCOMPARE(boxesDuringRun, 0);
        // A single submission shows that b.jpg was never sent and that no second run began.
        QCOMPARE(converter.submissions().size(), 1);
        QCOMPARE(dialogs.messages(),
                 QStringList{QStringLiteral("Stopped: 1 of 2 files were converted.\r1 converted")});
    }
};

QTEST_MAIN(TestWaiting)
#include "test_waiting.moc"
