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
QString helper(const QString& name) {
    return qEnvironmentVariable("BRINDLEWICK_TEST_HELPERS") + QLatin1Char('/') + name;
}

QString child() {
    return helper(QStringLiteral("runner_child"));
}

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
    void initTestCase() {
        QVERIFY(QFile::exists(child()));
        QVERIFY(m_dir.isValid());
        // Polls are counted, never timed: a short interval keeps the long waits short.
        setPollIntervalForTesting(1);
    }
    void init() { clearSettings(); }
    void cleanup() { setPollObserverForTesting(nullptr); }

    void returnsTheExitStatus_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::newRow("success") << QStringList{"exit", "0"} << 0;
        QTest::newRow("failure") << QStringList{"exit", "1"} << 1;
        QTest::newRow("status 3") << QStringList{"exit", "3"} << 3;
        QTest::newRow("status 255") << QStringList{"exit", "255"} << 255;
        QTest::newRow("killed") << QStringList{"crash"} << 128 + 9;
    }
    void returnsTheExitStatus() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QCOMPARE(RunAndWait(child(), arguments), status);
    }

    void hasTheChildsOwnWords() {
        QString output;
        const int status = RunAndWait(child(), {"say", "improper image header `x.jpg'", "1"},
                                      nullptr, nullptr, nullptr, nullptr, nullptr, &output);
        QCOMPARE(status, 1);
        QCOMPARE(output, QStringLiteral("improper image header `x.jpg'"));
    }

    void argumentsReachTheChildUnchanged() {
        // One argument each, whatever they hold: no shell and no second splitting.
        const QString text = QStringLiteral("two words \"quoted\" $HOME; -x `y`");
        QString output;
        QCOMPARE(RunAndWait(child(), {"say", text, "0"}, nullptr, nullptr, nullptr, nullptr,
                            nullptr, &output),
                 0);
        QCOMPARE(output, text);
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
        setPollObserverForTesting([&](int) { ++polls; });

        const int result = RunAndWait(program, {}, nullptr, &bar, &caption, &start, &count);

        QCOMPARE(result, kStartFailureOffset + number);
        QVERIFY(isStartFailure(result));
        QCOMPARE(polls, 0);
        QCOMPARE(bar.text(), QStringLiteral("Processing: cat.jpg"));
        QCOMPARE(bar.realValue(), 25.0);
    }

    void windowStyleIsWrittenBack_data() {
        QTest::addColumn<std::optional<int>>("given");
        QTest::addColumn<int>("used");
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
        std::optional<int> style = given;
        QCOMPARE(RunAndWait(child(), {"exit", "0"}, &style), 0);
        QCOMPARE(style, std::optional<int>(used));
    }

    void waitingTextAndValueAdvance_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<std::optional<int>>("startValue");
        QTest::addColumn<std::optional<int>>("itemCount");
        QTest::addColumn<int>("lastPoll");
        QTest::addColumn<Expectations>("expected");
        QTest::addColumn<double>("highest");
        QTest::addColumn<QString>("textAfter");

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
        const QString gate = path(QStringLiteral("gate-%1").arg(QTest::currentDataTag()));
        const QString done = gate + QStringLiteral(".done");
        std::map<int, Seen> seen;
        double most = bar.realValue();
        setPollObserverForTesting([&](int poll) {
            seen[poll] = {bar.text(), bar.realValue()};
            most = std::max(most, bar.realValue());
            if (poll == lastPoll)
                touch(gate);
        });

        const int start = startValue.value_or(0);
        const int count = itemCount.value_or(0);
        const int result = RunAndWait(child(), {"gate", gate, done}, nullptr, &bar, &caption,
                                      startValue ? &start : nullptr, itemCount ? &count : nullptr);

        QCOMPARE(result, 0);
        for (const auto& [poll, want] : expected) {
            QVERIFY2(seen.count(poll), qPrintable(QStringLiteral("poll %1 not seen").arg(poll)));
            QCOMPARE(seen[poll].text, want.text);
            QCOMPARE(seen[poll].value, want.value);
        }
        QCOMPARE(most, highest);
        QCOMPARE(bar.text(), textAfter);
    }

    void anErrorEndsTheWaitButNotTheChild() {
        // An item count of 0 divides by zero at the 50th poll.
        ProgressBar bar;
        const QString caption = QStringLiteral("Processing: cat.jpg");
        const int start = 50;
        const int count = 0;
        const QString gate = path(QStringLiteral("gate-error"));
        const QString done = path(QStringLiteral("gate-error.done"));
        int error = 0;
        try {
            RunAndWait(child(), {"gate", gate, done}, nullptr, &bar, &caption, &start, &count);
        } catch (const RuntimeError& e) {
            error = e.number();
        }
        QCOMPARE(error, int(ErrorNumber::DivisionByZero));
        QVERIFY(!QFile::exists(done));
        // The child is still there and finishes its work once it may.
        touch(gate);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(done), 20000);
    }

    void secondClickDuringARunDoesNothing() {
        // A converter of our own beside the program, so that the run can be held open.
        QTemporaryDir programDir;
        QVERIFY(QFile::copy(helper(QStringLiteral("fake_convert")),
                            programDir.filePath(QStringLiteral("convert"))));
        testEnv().programFolder = programDir.path();
        QTemporaryDir tempDir;
        qputenv("TMPDIR", QFile::encodeName(tempDir.path()));
        const QString gate = path(QStringLiteral("gate-click"));
        const QString log = path(QStringLiteral("convert.log"));
        qputenv("FAKE_CONVERT_GATE", QFile::encodeName(gate));
        qputenv("FAKE_CONVERT_LOG", QFile::encodeName(log));
        QDir(m_dir.path()).mkdir(QStringLiteral("out"));

        FakeDialogs dialogs;
        Form1 form(dialogs, testEnv());
        form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(path(QStringLiteral("out")));
        form.fileList().appendPaths({path(QStringLiteral("a.jpg")), path(QStringLiteral("b.jpg"))});
        auto* start = form.findChild<QPushButton*>(QStringLiteral("PushButton2"));
        int pointerDuringRun = -1;
        int boxesDuringRun = -1;
        setPollObserverForTesting([&](int poll) {
            if (poll != 3)
                return;
            start->click();
            pointerDuringRun = form.mousePointer();
            boxesDuringRun = int(dialogs.shown.size());
            touch(gate);
        });

        start->click();

        qunsetenv("FAKE_CONVERT_GATE");
        qunsetenv("FAKE_CONVERT_LOG");
        qunsetenv("TMPDIR");
        testEnv().programFolder = testEnvironment().programFolder;
        QCOMPARE(pointerDuringRun, 11);
        QCOMPARE(boxesDuringRun, 0);
        QFile logFile(log);
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        QCOMPARE(logFile.readAll().count('\n'), 2); // one conversion per listed file
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("Done.")});
    }
};

QTEST_MAIN(TestRunner)
#include "test_runner.moc"
