#include "FakeConverter.h"
#include "RunSupport.h"
#include "SlowFolder.h"
#include "TestSupport.h"

#include "app/RunReportText.h"
#include "convert/ConversionEngine.h"
#include "convert/WorkerRequest.h"
#include "platform/RuntimeError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

// The engine on its own: no window, no widget, only the run's input and a converter the test
// controls.

namespace {
// Holds every thread of Qt's shared pool busy, as its other users (the window's painting) do,
// until it is released: work queued there meanwhile does not run.
class SharedPoolHeld {
public:
    SharedPoolHeld() {
        m_threads = QThreadPool::globalInstance()->maxThreadCount();
        for (int k = 0; k < m_threads; ++k)
            QThreadPool::globalInstance()->start([this] { m_release.acquire(); });
    }
    ~SharedPoolHeld() {
        // What queued up behind the held threads is dropped, not run late.
        QThreadPool::globalInstance()->clear();
        m_release.release(m_threads);
        QThreadPool::globalInstance()->waitForDone();
    }

private:
    int m_threads = 0;
    QSemaphore m_release;
};

// A list whose entry at one position cannot be read.
class UnreadableEntry : public ListRunInput {
public:
    UnreadableEntry(QStringList entries, SaveRule rule, int unreadable)
        : ListRunInput(std::move(entries), std::move(rule)), m_unreadable(unreadable) {}
    QString entry(int position) const override {
        if (position == m_unreadable)
            raiseError(ErrorNumber::InvalidArgument);
        return ListRunInput::entry(position);
    }

private:
    int m_unreadable;
};
} // namespace

Q_DECLARE_METATYPE(SaveRule)

class TestEngine : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }

    void picture(const QString& name) { makeTestPicture(path(name), 80, 60); }

    // A run of the named pictures into out/, one at a time, with the converter given.
    struct Run {
        std::unique_ptr<ListRunInput> input;
        std::unique_ptr<ConversionEngine> engine;
    };
    std::unique_ptr<Run> run(const QStringList& names, FakeConverter& converter,
                             int stopGraceMs = 5000) {
        QStringList entries;
        for (const QString& name : names) {
            picture(name);
            entries << path(name);
        }
        return runOf(entries, {SaveRule::Mode::OutputFolder, path(QStringLiteral("out"))},
                     converter, stopGraceMs);
    }
    // A run of entries as they are, wherever the rule puts their icons.
    std::unique_ptr<Run> runOf(const QStringList& entries, const SaveRule& rule,
                               FakeConverter& converter, int stopGraceMs = 5000) {
        auto r = std::make_unique<Run>();
        r->input = std::make_unique<ListRunInput>(entries, rule);
        RunOptions options;
        options.size = IconSize::preset(16);
        options.pollIntervalMs = 1;
        options.stopGraceMs = stopGraceMs;
        r->engine = std::make_unique<ConversionEngine>(*r->input, converter, options);
        return r;
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("out")));
    }

    void aWholeRun_data() {
        QTest::addColumn<int>("converters");
        QTest::newRow("one at a time") << 1;
        QTest::newRow("three at once") << 3;
    }
    void aWholeRun() {
        QFETCH(int, converters);
        QStringList entries;
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
            picture(QString::fromLatin1(name));
            entries << path(QString::fromLatin1(name));
        }
        QFile broken(path(QStringLiteral("b.jpg")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("broken picture");
        broken.close();
        ListRunInput input(entries, {SaveRule::Mode::OutputFolder, path(QStringLiteral("out"))});
        RunOptions options;
        options.size = IconSize::preset(16);
        options.pollIntervalMs = 1;
        FakeConverter converter(converters);
        ConversionEngine engine(input, converter, options);
        QSignalSpy began(&engine, &ConversionEngine::runStarted);
        QSignalSpy reached(&engine, &ConversionEngine::pictureReached);
        QSignalSpy started(&engine, &ConversionEngine::pictureStarted);
        QSignalSpy answered(&engine, &ConversionEngine::pictureAnswered);
        QSignalSpy failed(&engine, &ConversionEngine::stepFailed);
        QList<PictureResult> finished;
        connect(&engine, &ConversionEngine::pictureFinished, this,
                [&](const PictureResult& r) { finished << r; });

        engine.start();
        QVERIFY(began.isEmpty()); // start() returns before the run begins
        const RunReport report = runToEnd(engine);

        QCOMPARE(report.end, RunReport::End::Ran);
        QCOMPARE(report.total, 4);
        QCOMPARE(report.pictures, 4);
        QCOMPARE(report.converted, 3);
        QCOMPARE(report.failures.size(), 1);
        // Only the picture the converter failed is told as failed, and it gets no icon.
        QCOMPARE(report.failures.first().source, path(QStringLiteral("b.jpg")));
        QVERIFY(!report.failures.first().converted);
        QVERIFY(!report.failures.first().reason.isEmpty());
        QVERIFY(!QFile::exists(path(QStringLiteral("out/b.ico"))));
        // Every picture went whole to the converter, with the request the options make.
        QCOMPARE(converter.submissions().size(), 4);
        QCOMPARE(converter.submissions().first().bytes, fileBytes(path(QStringLiteral("a.jpg"))));
        QCOMPARE(converter.submissions().first().request, workerRequest(IconSize::preset(16), {}));
        QCOMPARE(began.size(), 1);
        QCOMPARE(began.first().at(0).toInt(), 4);
        QCOMPARE(reached.size(), 4);
        QCOMPARE(started.size(), 4);
        for (int k = 0; k < 4; ++k) {
            // Reached and started in list order, with the list's count for the bar.
            QCOMPARE(reached.at(k).at(0).toInt(), k + 1);
            QCOMPARE(reached.at(k).at(1).toString(), entries.at(k));
            QCOMPARE(reached.at(k).at(2).toInt(), 4);
            QCOMPARE(started.at(k).at(0).toInt(), k + 1);
            QCOMPARE(started.at(k).at(1).toString(), entries.at(k));
            QCOMPARE(started.at(k).at(2).toInt(), 4);
        }
        QCOMPARE(answered.size(), 4);
        QCOMPARE(finished.size(), 4);
        for (const char* name : {"a", "c", "d"})
            QVERIFY(QFile::exists(path(QStringLiteral("out/%1.ico").arg(QLatin1String(name)))));
        QVERIFY(failed.isEmpty());
    }

    void beforeTheRun_data() {
        QTest::addColumn<bool>("entries");
        QTest::addColumn<SaveRule>("rule");
        QTest::addColumn<int>("end");
        QTest::newRow("no entries")
            << false << SaveRule{SaveRule::Mode::OutputFolder, "/"} << int(RunReport::End::NoFiles);
        QTest::newRow("no folder")
            << true << SaveRule{SaveRule::Mode::OutputFolder, "/no/such/folder"}
            << int(RunReport::End::FolderMissing);
    }
    void beforeTheRun() {
        QFETCH(bool, entries);
        QFETCH(SaveRule, rule);
        QFETCH(int, end);
        ListRunInput input(entries ? QStringList{path(QStringLiteral("a.jpg"))} : QStringList(),
                           rule);
        FakeConverter converter;
        ConversionEngine engine(input, converter, RunOptions{});
        QSignalSpy began(&engine, &ConversionEngine::runStarted);
        QSignalSpy reached(&engine, &ConversionEngine::pictureReached);
        QSignalSpy ended(&engine, &ConversionEngine::finished);
        engine.start();
        QVERIFY(ended.isEmpty()); // even a run that ends at once ends on a later turn
        QCOMPARE(int(runToEnd(engine).end), end);
        QVERIFY(began.isEmpty()); // nothing started
        QVERIFY(reached.isEmpty());
        QVERIFY(converter.submissions().isEmpty());
    }

    // A statement that raises is told under its number, and the run goes on without that
    // entry: the others are converted.
    void aStatementThatRaisesIsToldAndTheRunGoesOn() {
        QStringList entries;
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            picture(QString::fromLatin1(name));
            entries << path(QString::fromLatin1(name));
        }
        UnreadableEntry input(entries, {SaveRule::Mode::OutputFolder, path(QStringLiteral("out"))},
                              2);
        RunOptions options;
        options.size = IconSize::preset(16);
        FakeConverter converter;
        ConversionEngine engine(input, converter, options);
        QList<RunStep> failed;
        connect(&engine, &ConversionEngine::stepFailed, this,
                [&](RunStep step, const std::exception_ptr& error) {
                    failed << step;
                    try {
                        std::rethrow_exception(error);
                    } catch (const RuntimeError& e) {
                        QCOMPARE(e.number(), int(ErrorNumber::InvalidArgument));
                    } catch (...) {
                        QFAIL("not the error the list raised");
                    }
                });

        const RunReport report = runToEnd(engine);

        QCOMPARE(failed, QList<RunStep>{RunStep::ReadEntry});
        QCOMPARE(report.converted, 2);
        QCOMPARE(converter.submissions().size(), 2);
        QVERIFY(QFile::exists(path(QStringLiteral("out/c.ico"))));
    }

    // Stop lets the pictures in hand finish; a second Stop, or the grace time running out,
    // abandons them, and they count as not converted.
    void stopping_data() {
        QTest::addColumn<bool>("secondStop");
        QTest::addColumn<int>("graceMs");
        QTest::addColumn<bool>("answerInTime");
        QTest::addColumn<int>("converted");
        QTest::newRow("in hand finish within the grace time") << false << 60000 << true << 2;
        QTest::newRow("a second stop abandons them") << true << 60000 << false << 0;
        QTest::newRow("the grace time runs out") << false << 1 << false << 0;
    }
    void stopping() {
        QFETCH(bool, secondStop);
        QFETCH(int, graceMs);
        QFETCH(bool, answerInTime);
        QFETCH(int, converted);
        FakeConverter converter(2);
        converter.holdAnswers(true);
        auto r = run({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}, converter, graceMs);
        connect(r->engine.get(), &ConversionEngine::pictureStarted, this, [&](int position) {
            if (position != 2)
                return;
            r->engine->stop();
            if (secondStop)
                r->engine->stop();
            if (answerInTime)
                QTimer::singleShot(0, &converter, [&] { converter.answerAll(); });
        });

        const RunReport report = runToEnd(*r->engine);

        QVERIFY(report.stopped);
        QCOMPARE(converter.submissions().size(), 2); // no picture started after the stop
        QCOMPARE(converter.inHand(), 0);
        QCOMPARE(report.converted, converted);
        QCOMPARE(report.failures.size(), 2 - converted);
        QCOMPARE(converter.abandonCalls() > 0, !answerInTime);
        // The abandoned pictures are the two in hand, and neither got an icon.
        if (!answerInTime) {
            QStringList abandoned;
            for (const PictureResult& failure : report.failures)
                abandoned << failure.source;
            abandoned.sort();
            QCOMPARE(abandoned,
                     (QStringList{path(QStringLiteral("a.jpg")), path(QStringLiteral("b.jpg"))}));
        }
        for (const char* name : {"a", "b"})
            QCOMPARE(QFile::exists(path(QStringLiteral("out/%1.ico").arg(QLatin1String(name)))),
                     answerInTime);
        QVERIFY(reportText(report).startsWith(
            QStringLiteral("Stopped: %1 of 4 files were converted.").arg(converted)));
    }

    // A picture on a folder whose opens take seconds is opened off the run's thread: the loop
    // goes on turning meanwhile (the window answers), and the picture converts once open.
    void aSlowOpenKeepsTheLoopTurning() {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("slow")));
        picture(QStringLiteral("slow/a.jpg"));
        SlowFolder slow(path(QStringLiteral("slow")), path(QStringLiteral("mounted")), 3);
        if (!slow.problem().isEmpty())
            QSKIP(qPrintable(slow.problem()));
        picture(QStringLiteral("b.jpg"));
        FakeConverter converter;
        auto r = runOf({slow.path(QStringLiteral("a.jpg")), path(QStringLiteral("b.jpg"))},
                       {SaveRule::Mode::OutputFolder, path(QStringLiteral("out"))}, converter);
        QElapsedTimer sinceTurn;
        qint64 longestStillMs = 0;
        QTimer turns;
        turns.setInterval(10);
        connect(&turns, &QTimer::timeout, this,
                [&] { longestStillMs = std::max(longestStillMs, sinceTurn.restart()); });
        sinceTurn.start();
        turns.start();

        const RunReport report = runToEnd(*r->engine);

        QCOMPARE(report.converted, 2);
        // Well below the open's 3 seconds, however busy the machine.
        QVERIFY2(longestStillMs < 1000, qPrintable(QString::number(longestStillMs)));
    }

    // Stop, or the run's end with the program, does not wait for an open the file system
    // holds: the picture counts as not reached, and is closed whenever the open returns.
    void stopEndsARunWhoseOpenIsStuck() {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("slow")));
        picture(QStringLiteral("slow/a.jpg"));
        SlowFolder slow(path(QStringLiteral("slow")), path(QStringLiteral("mounted")), 10);
        if (!slow.problem().isEmpty())
            QSKIP(qPrintable(slow.problem()));
        FakeConverter converter;
        auto r = runOf({slow.path(QStringLiteral("a.jpg"))},
                       {SaveRule::Mode::OutputFolder, path(QStringLiteral("out"))}, converter);
        QElapsedTimer sinceStop;
        connect(r->engine.get(), &ConversionEngine::pictureReached, this, [&] {
            QTimer::singleShot(100, r->engine.get(), [&] {
                sinceStop.start();
                r->engine->stop();
            });
        });

        const RunReport report = runToEnd(*r->engine);

        QVERIFY(report.stopped);
        QCOMPARE(report.converted, 0);
        QVERIFY(converter.submissions().isEmpty());
        QVERIFY2(sinceStop.elapsed() < 5000, qPrintable(QString::number(sinceStop.elapsed())));
        // A second run's engine goes while its open is stuck: nothing waits for it.
        auto again = runOf({slow.path(QStringLiteral("a.jpg"))},
                           {SaveRule::Mode::OutputFolder, path(QStringLiteral("out"))}, converter);
        QSignalSpy reached(again->engine.get(), &ConversionEngine::pictureReached);
        again->engine->start();
        QVERIFY(reached.wait());
        QElapsedTimer teardown;
        teardown.start();
        again.reset();
        QVERIFY2(teardown.elapsed() < 5000, qPrintable(QString::number(teardown.elapsed())));
    }

    // A picture converted with a warning is written, counted as converted and told.
    void aWarningIsToldButTheIconIsWritten() {
        const QString warning =
            QStringLiteral("the picture is damaged (Premature end of JPEG file)");
        FakeConverter converter;
        converter.answerWith([&](const QByteArray&) {
            ConverterAnswer answer;
            answer.converted = true;
            answer.icon = FakeConverter::icon();
            answer.warning = warning;
            return answer;
        });
        auto r = run({"a.jpg"}, converter);
        QList<PictureResult> finished;
        connect(r->engine.get(), &ConversionEngine::pictureFinished, this,
                [&](const PictureResult& result) { finished << result; });

        const RunReport report = runToEnd(*r->engine);

        QCOMPARE(report.converted, 1);
        QVERIFY(report.failures.isEmpty());
        QCOMPARE(fileBytes(path(QStringLiteral("out/a.ico"))), FakeConverter::icon());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().warning, warning);
        QVERIFY(!isPlainlyDone(report));
        QVERIFY(reportText(report).contains(QStringLiteral("converted with a warning")));
        QVERIFY(reportDetails(report).contains(QStringLiteral("Premature end of JPEG file")));
    }

    // A failure keeps what the converter said and the library's own words with it.
    void aFailureKeepsTheLibrarysWords() {
        const QString reason = QStringLiteral("cannot be read");
        const QString words = QStringLiteral("bogus marker 0x3f");
        FakeConverter converter;
        converter.answerWith([&](const QByteArray&) {
            ConverterAnswer answer;
            answer.reason = reason;
            answer.details = words;
            return answer;
        });
        auto r = run({"a.jpg"}, converter);
        const RunReport report = runToEnd(*r->engine);
        QCOMPARE(report.failures.size(), 1);
        const QString told = report.failures.first().reason;
        QVERIFY2(told.startsWith(reason) && told.contains(words), qPrintable(told));
        QVERIFY(!QFile::exists(path(QStringLiteral("out/a.ico"))));
    }

    // An answer that is no icon never replaces anything.
    void anUnreadableIconIsAFailure() {
        FakeConverter converter;
        converter.answerWith([](const QByteArray&) {
            ConverterAnswer answer;
            answer.converted = true;
            answer.icon = "not an icon";
            return answer;
        });
        auto r = run({"a.jpg"}, converter);
        const RunReport report = runToEnd(*r->engine);
        QCOMPARE(report.converted, 0);
        QCOMPARE(report.failures.first().reason,
                 QStringLiteral("the converter gave no readable icon"));
        QVERIFY(!QFile::exists(path(QStringLiteral("out/a.ico"))));
    }

    // A converter that cannot work at all is told once; no picture reaches it.
    void anUnavailableConverterIsToldOnce() {
        FakeConverter converter;
        converter.setUnavailable(QStringLiteral("the converter is missing"));
        auto r = run({"a.jpg", "b.jpg"}, converter);
        const RunReport report = runToEnd(*r->engine);
        QCOMPARE(report.converterProblem, QStringLiteral("the converter is missing"));
        QCOMPARE(report.pictures, 2);
        QCOMPARE(report.converted, 0);
        QVERIFY(converter.submissions().isEmpty());
        QCOMPARE(reportText(report).count(QStringLiteral("the converter is missing")), 1);
    }

    // A picture is never replaced by an icon, not even its own: a file that has the icon's
    // name and is no icon is passed over, and the icon takes the next name.
    void aRunNeverReplacesAPicture_data() {
        QTest::addColumn<bool>("beside");
        QTest::newRow("the picture itself, icons beside their pictures") << true;
        QTest::newRow("a picture in the output folder") << false;
    }
    void aRunNeverReplacesAPicture() {
        QFETCH(bool, beside);
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("pics")));
        const QString named = beside ? path(QStringLiteral("pics/holiday.ico"))
                                     : path(QStringLiteral("out/holiday.ico"));
        makeTestPicture(named, 80, 60);
        const QByteArray before = fileBytes(named);
        const QString source = beside ? named : path(QStringLiteral("pics/holiday.jpg"));
        if (!beside)
            makeTestPicture(source, 80, 60);
        FakeConverter converter;
        auto r = runOf({source},
                       beside ? SaveRule{SaveRule::Mode::BesideSource, path(QStringLiteral("out"))}
                              : SaveRule{SaveRule::Mode::OutputFolder, path(QStringLiteral("out"))},
                       converter);

        const RunReport report = runToEnd(*r->engine);

        QCOMPARE(fileBytes(named), before);
        const QString icon = QFileInfo(named).path() + QStringLiteral("/holiday (2).ico");
        QCOMPARE(fileBytes(icon), FakeConverter::icon());
        QCOMPARE(report.converted, 1);
        QCOMPARE(report.renamed.size(), 1);
        QCOMPARE(report.renamed.first().icon, icon);
    }

    // One folder reached through a link is still one folder: two pictures that want the same
    // icon name in it get two icons.
    void oneFolderByTwoSpellingsGetsTwoIcons() {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("pics")));
        QVERIFY(QFile::link(path(QStringLiteral("pics")), path(QStringLiteral("link"))));
        makeTestPicture(path(QStringLiteral("pics/a.jpg")), 80, 60);
        makeTestPicture(path(QStringLiteral("pics/a.png")), 80, 60);
        FakeConverter converter;
        auto r = runOf({path(QStringLiteral("pics/a.jpg")), path(QStringLiteral("link/a.png"))},
                       {SaveRule::Mode::BesideSource, path(QStringLiteral("out"))}, converter);

        const RunReport report = runToEnd(*r->engine);

        QCOMPARE(report.converted, 2);
        QCOMPARE(QDir(path(QStringLiteral("pics"))).entryList({QStringLiteral("*.ico")}),
                 (QStringList{QStringLiteral("a (2).ico"), QStringLiteral("a.ico")}));
    }

    // Names come from the run's own pictures, not from what earlier runs left: the same run
    // again replaces its own icons.
    void runningAgainGivesTheSameNames() {
        for (const char* folder : {"one", "two"}) {
            QVERIFY(QDir(m_dir->path()).mkdir(QString::fromLatin1(folder)));
            makeTestPicture(path(QStringLiteral("%1/a.jpg").arg(QLatin1String(folder))), 80, 60);
        }
        for (int round = 1; round <= 3; ++round) {
            FakeConverter converter;
            auto r = runOf({path(QStringLiteral("one/a.jpg")), path(QStringLiteral("two/a.jpg"))},
                           {SaveRule::Mode::OutputFolder, path(QStringLiteral("out"))}, converter);
            QCOMPARE(runToEnd(*r->engine).converted, 2);
            QCOMPARE(QDir(path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
                     (QStringList{QStringLiteral("a (2).ico"), QStringLiteral("a.ico")}));
        }
    }

    // The same file listed twice, under any spelling, is converted once; every entry of it
    // gets the outcome.
    void aFileListedTwiceIsConvertedOnce() {
        picture(QStringLiteral("a.jpg"));
        picture(QStringLiteral("b.jpg"));
        FakeConverter converter(2);
        auto r = runOf({path(QStringLiteral("a.jpg")), path(QStringLiteral("b.jpg")),
                        m_dir->path() + QStringLiteral("//a.jpg")},
                       {SaveRule::Mode::OutputFolder, path(QStringLiteral("out"))}, converter);
        QList<PictureResult> finished;
        connect(r->engine.get(), &ConversionEngine::pictureFinished, this,
                [&](const PictureResult& result) { finished << result; });

        const RunReport report = runToEnd(*r->engine);

        QCOMPARE(converter.submissions().size(), 2);
        QCOMPARE(report.pictures, 3);
        QCOMPARE(report.converted, 3);
        QVERIFY(isPlainlyDone(report));
        QCOMPARE(finished.size(), 3);
        const auto third = std::find_if(finished.begin(), finished.end(),
                                        [](const PictureResult& p) { return p.position == 3; });
        QVERIFY(third != finished.end());
        QVERIFY(third->converted);
        QCOMPARE(third->icon, path(QStringLiteral("out/a.ico")));
        QCOMPARE(QDir(path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("a.ico"), QStringLiteral("b.ico")}));
    }

    // Icons are written on threads of the program's own: a shared pool kept busy by others
    // (the window's painting uses it) holds no write back, and no write holds its painting.
    void iconWritesDoNotWaitForTheSharedPool() {
        const SharedPoolHeld busy;
        FakeConverter converter(2);
        auto r = run({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}, converter);
        bool ended = false;
        RunReport report;
        connect(r->engine.get(), &ConversionEngine::finished, this, [&](const RunReport& ending) {
            report = ending;
            ended = true;
        });
        r->engine->start();
        QTRY_VERIFY_WITH_TIMEOUT(ended, 30000);
        QCOMPARE(report.converted, 2);
        QCOMPARE(fileBytes(path(QStringLiteral("out/a.ico"))), FakeConverter::icon());
    }

    // An engine torn down while icons are being written waits for them: nothing it handed to a
    // writer outlives it, and what was answered is put in place whole.
    void anEngineTornDownMidRunFinishesItsWrites() {
        const SharedPoolHeld busy;
        FakeConverter converter(1);
        auto r = run({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}, converter);
        QSignalSpy answered(r->engine.get(), &ConversionEngine::pictureAnswered);
        r->engine->start();
        QTRY_VERIFY_WITH_TIMEOUT(!answered.isEmpty(), 30000);

        r->engine.reset();

        QCOMPARE(fileBytes(path(QStringLiteral("out/a.ico"))), FakeConverter::icon());
    }

    // Two names of one file (a hard link) are two pictures to the user: each name gets its
    // icon. Only the same name listed again shares one.
    void eachNameOfAHardLinkedFileGetsItsIcon() {
        picture(QStringLiteral("holiday.jpg"));
        QCOMPARE(::link(QFile::encodeName(path(QStringLiteral("holiday.jpg"))).constData(),
                        QFile::encodeName(path(QStringLiteral("beach.jpg"))).constData()),
                 0);
        FakeConverter converter(2);
        auto r = runOf({path(QStringLiteral("holiday.jpg")), path(QStringLiteral("beach.jpg")),
                        path(QStringLiteral("holiday.jpg"))},
                       {SaveRule::Mode::OutputFolder, path(QStringLiteral("out"))}, converter);
        QList<PictureResult> finished;
        connect(r->engine.get(), &ConversionEngine::pictureFinished, this,
                [&](const PictureResult& result) { finished << result; });

        const RunReport report = runToEnd(*r->engine);

        QCOMPARE(report.converted, 3);
        QCOMPARE(QDir(path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("beach.ico"), QStringLiteral("holiday.ico")}));
        QCOMPARE(fileBytes(path(QStringLiteral("out/beach.ico"))), FakeConverter::icon());
        for (const PictureResult& result : finished)
            QCOMPARE(QFileInfo(result.icon).completeBaseName(),
                     QFileInfo(result.source).completeBaseName());
    }
};

QTEST_GUILESS_MAIN(TestEngine)
#include "test_engine.moc"
