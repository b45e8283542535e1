/*
 * Tests RunAndWait, which starts a program with arguments and standard input, then polls until the
 * program ends. It reports the exit status, the standard error text, the standard output and the
 * window style, and can update a ProgressBar as polls go by. Most tests run a helper child whose
 * first argument picks what it does: exit with a status, crash, repeat words as its errors, echo
 * its input, or wait for a gate file. With the gate, a test can hold the child open until a chosen
 * poll and watch the bar after each poll through afterPoll. The last test drives Form1 with a fake
 * converter, so a click made during a run can be observed.
 */
#include "TestSupport.h"

#include "app/Form1.h"
#include "convert/ProcessRunner.h"
#include "filelist/FileListModel.h"
#include "FakeDialogs.h"
#include "platform/ProgressBar.h"
#include "platform/RuntimeError.h"
#include "platform/Environment.h"
#include "platform/ShellFolders.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <optional>

namespace {
// Helpers live in the folder named by BRINDLEWICK_TEST_HELPERS, and initTestCase checks that the
// child is there.
QString helper(const QString& name) {
    return qEnvironmentVariable("BRINDLEWICK_TEST_HELPERS") + QLatin1Char('/') + name;
}

QString child() {
    return helper(QStringLiteral("runner_child"));
}

// A request for the runner's child; polls are counted, never timed, so they come quickly.
RunRequest request(const QStringList& arguments) {
    RunRequest r;
    r.program = child();
    r.arguments = arguments;
    r.pollIntervalMs = 1;
    return r;
}

// Creates an empty file, or empties an existing one. Tests use it to open gates and to make a file
// without the execute bit.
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
Q_DECLARE_METATYPE(Expectations)
Q_DECLARE_METATYPE(std::optional<int>)

class TestRunner : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // Stops the whole case early if the child is missing or the temporary folder is not usable.
    // m_dir lasts for all test functions, so files made in it stay between them.
    void initTestCase() {
        QVERIFY(QFile::exists(child()));
        QVERIFY(m_dir.isValid());
    }
    void init() { clearSettings(); }

    void returnsTheExitStatus_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::newRow("success") << QStringList{"exit", "0"} << 0;
        QTest::newRow("failure") << QStringList{"exit", "1"} << 1;
        QTest::newRow("status 3") << QStringList{"exit", "3"} << 3;
        QTest::newRow("status 255") << QStringList{"exit", "255"} << 255;
        // A child killed by a signal is expected as 128 plus the signal number, here 9.
        QTest::newRow("killed") << QStringList{"crash"} << 128 + 9;
    }
    void returnsTheExitStatus() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QCOMPARE(RunAndWait(request(arguments)).status, status);
    }

    void hasTheChildsOwnWords() {
        const RunResult result = RunAndWait(request({"say", "improper image header `x.jpg'", "1"}));
        QCOMPARE(result.status, 1);
        QCOMPARE(result.errors, QStringLiteral("improper image header `x.jpg'"));
    }

    void argumentsReachTheChildUnchanged() {
        // One argument each, whatever they hold: no shell and no second splitting.
        const QString text = QStringLiteral("two words \"quoted\" $HOME; -x `y`");
        const RunResult result = RunAndWait(request({"say", text, "0"}));
        QCOMPARE(result.status, 0);
        // errors holds the child's text exactly as sent, quotes, dollar sign and backquotes
        // included.
        QCOMPARE(result.errors, text);
    }

    void standardInputReachesTheChildAndItsOutputComesBack() {
        // The picture goes in on standard input and the icon comes back on standard output,
        // byte for byte, whatever the bytes are.
        QByteArray bytes;
        // k * 7 modulo 256 runs through all 256 byte values, because 7 is odd.
        for (int k = 0; k < 300000; ++k)
            bytes += char(k * 7);
        RunRequest r = request({"echo"});
        r.input = bytes;
        const RunResult result = RunAndWait(r);
        QCOMPARE(result.status, 0);
        QCOMPARE(result.output.size(), bytes.size());
        // The size comparison shows both counts when output is short or long; the byte comparison
        // then catches any changed byte.
        QVERIFY(result.output == bytes);
    }

    void startFailure_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("number");
        QTest::newRow("missing") << path("no-such-program") << int(ErrorNumber::FileNotFound);
        QTest::newRow("not executable") << path("plain.txt") << int(ErrorNumber::PermissionDenied);
        QTest::newRow("a folder") << m_dir.path() << int(ErrorNumber::PermissionDenied);
    }
    void startFailure() {
        QFETCH(QString, program);
        QFETCH(int, number);
        touch(path("plain.txt"));
        ProgressBar bar;
        bar.setText(QStringLiteral("Processing: cat.jpg"));
        bar.setValue(25);
        const QString caption = bar.text();
        const int start = 25;
        const int count = 4;
        int polls = 0;
        RunRequest r = request({});
        r.program = program;
        r.progress = &bar;
        r.wait = {caption, start, count};
        r.afterPoll = [&](int) { ++polls; };

        const int result = RunAndWait(r).status;

        // A program that never starts has no exit status. It comes back as kStartFailureOffset
        // plus the error number, which isStartFailure recognizes. No poll happens, and the bar's
        // text and value stay as they were.
        QCOMPARE(result, kStartFailureOffset + number);
        QVERIFY(isStartFailure(result));
        QCOMPARE(polls, 0);
        QCOMPARE(bar.text(), QStringLiteral("Processing: cat.jpg"));
        QCOMPARE(bar.realValue(), 25.0);
    }

    void windowStyleIsWrittenBack_data() {
        QTest::addColumn<std::optional<int>>("given");
        QTest::addColumn<int>("used");
        // In these rows, an omitted style, -1 and 7 are all reported as 6, while 0, 3 and 6 come
        // back as given.
        QTest::newRow("omitted") << std::optional<int>() << 6;
        QTest::newRow("-1") << std::optional<int>(-1) << 6;
        QTest::newRow("7") << std::optional<int>(7) << 6;
        QTest::newRow("hidden") << std::optional<int>(0) << 0;
        QTest::newRow("maximized") << std::optional<int>(3) << 3;
        QTest::newRow("6") << std::optional<int>(6) << 6;
    }
    void windowStyleIsWrittenBack() {
        QFETCH(std::optional<int>, given);
        QFETCH(int, used);
        RunRequest r = request({"exit", "0"});
        r.windowStyle = given;
        const RunResult result = RunAndWait(r);
        QCOMPARE(result.status, 0);
        QCOMPARE(result.windowStyle, used);
    }

    void waitingTextAndValueAdvance_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<std::optional<int>>("startValue");
        QTest::addColumn<std::optional<int>>("itemCount");
        QTest::addColumn<int>("lastPoll");
        QTest::addColumn<Expectations>("expected");
        QTest::addColumn<double>("highest");
        QTest::addColumn<QString>("textAfter");

        // In every row, from poll 50 on the text gains ", Please wait.. n" with n = poll − 50. The
        // value then moves one step every 150 polls. For 4 files from 50, poll 1700 is 11 steps
        // past poll 50, so 50 + 11 × 2 = 72. Poll 1850 would give 74 but stops at the limit 73.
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
        bar.setValue(startValue.value_or(25));
        // Each row gets its own gate file, named by its data tag. m_dir is shared, so a gate left
        // by an earlier row would release the child at once.
        const QString gate = path(QStringLiteral("gate-%1").arg(QTest::currentDataTag()));
        const QString done = gate + QStringLiteral(".done");
        std::map<int, Seen> seen;
        // most starts from the bar's value before the run, so a row whose value never moves
        // expects that value as its highest.
        double most = bar.realValue();
        RunRequest r = request({"gate", gate, done});
        r.progress = &bar;
        r.wait = {caption, startValue, itemCount};
        // Records the bar after every poll and opens the gate at lastPoll. The child then
        // finishes, so expected polls must come no later than lastPoll.
        r.afterPoll = [&](int poll) {
            seen[poll] = {bar.text(), bar.realValue()};
            most = std::max(most, bar.realValue());
            if (poll == lastPoll)
                touch(gate);
        };

        const int result = RunAndWait(r).status;

        QCOMPARE(result, 0);
        // Every expected poll must have been seen, and then its text and value must match exactly.
        for (const auto& [poll, want] : expected) {
            QVERIFY2(seen.count(poll), qPrintable(QStringLiteral("poll %1 not seen").arg(poll)));
            QCOMPARE(seen[poll].text, want.text);
            QCOMPARE(seen[poll].value, want.value);
        }
        QCOMPARE(most, highest);
        // After the run, the bar shows the caption again, or "Progress Bar" when the caption was
        // empty.
        QCOMPARE(bar.text(), textAfter);
    }

    void anErrorEndsTheWaitButNotTheChild() {
        // An item count of 0 divides by zero at the 50th poll.
        ProgressBar bar;
        const QString gate = path(QStringLiteral("gate-error"));
        const QString done = path(QStringLiteral("gate-error.done"));
        RunRequest r = request({"gate", gate, done});
        r.progress = &bar;
        r.wait = {QStringLiteral("Processing: cat.jpg"), 50, 0};
        int error = 0;
        try {
            RunAndWait(r);
        } catch (const RuntimeError& e) {
            error = e.number();
        }
        // The error reaches the caller as a RuntimeError thrown out of RunAndWait. The missing
        // done file shows that the child has not finished.
        QCOMPARE(error, int(ErrorNumber::DivisionByZero));
        QVERIFY(!QFile::exists(done));
        // The child is still there and finishes its work once it may.
        touch(gate);
        // Opening the gate must then let the child write its done file within 20 seconds, which
        // only a child still running can do.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(done), 20000);
    }

    void secondClickDuringARunDoesNothing() {
        // A converter of our own beside the program, so that the run can be held open.
        QTemporaryDir programDir;
        // The copy is named convert in the folder that becomes the program folder, so converter
        // lookup finds it beside the program.
        QVERIFY(QFile::copy(helper(QStringLiteral("fake_convert")),
                            programDir.filePath(QStringLiteral("convert"))));
        testEnv().programFolder = programDir.path();
        const QString gate = path(QStringLiteral("gate-click"));
        const QString log = path(QStringLiteral("convert.log"));
        // The fake converter reads its gate and log paths from these variables. The log gets one
        // line per conversion.
        qputenv("FAKE_CONVERT_GATE", QFile::encodeName(gate));
        qputenv("FAKE_CONVERT_LOG", QFile::encodeName(log));
        QDir(m_dir.path()).mkdir(QStringLiteral("out"));

        FakeDialogs dialogs;
        Form1 form(dialogs, testEnv());
        form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(path(QStringLiteral("out")));
        touch(path(QStringLiteral("a.jpg")));
        touch(path(QStringLiteral("b.jpg")));
        QFile::resize(path(QStringLiteral("a.jpg")), 10);
        QFile::resize(path(QStringLiteral("b.jpg")), 10);
        form.fileList().appendPaths({path(QStringLiteral("a.jpg")), path(QStringLiteral("b.jpg"))});
        auto* start = form.findChild<QPushButton*>(QStringLiteral("PushButton2"));
        int pointerDuringRun = -1;
        int boxesDuringRun = -1;
        // When pictureStarted reports position 1, a second click is made while the converter waits
        // at its gate. The pointer and the count of shown dialogs are taken at that moment, and
        // only then is the gate opened so the run can go on.
        connect(&form, &Form1::pictureStarted, this, [&](int position) {
            if (position != 1)
                return;
            start->click();
            pointerDuringRun = form.mousePointer();
            boxesDuringRun = int(dialogs.shown.size());
            touch(gate);
        });

        // The log and messages are checked right after this click, because the whole run has ended
        // by the time it returns.
        start->click();

        // The variables and the program folder are restored so later tests use the real converter
        // lookup.
        qunsetenv("FAKE_CONVERT_GATE");
        qunsetenv("FAKE_CONVERT_LOG");
        testEnv().programFolder = testEnvironment().programFolder;
        // While the run went on, the form's mouse pointer read 11 and no dialog had been shown in
        // answer to the second click.
        QCOMPARE(pointerDuringRun, 11);
        QCOMPARE(boxesDuringRun, 0);
        QFile logFile(log);
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        QCOMPARE(logFile.readAll().count('\n'), 2); // one conversion per listed file
        // The only message is the single "Done.", which is what one run shows.
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("Done.")});
    }
};

QTEST_MAIN(TestRunner)
#include "test_runner.moc"
