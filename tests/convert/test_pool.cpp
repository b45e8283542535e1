#include "RunSupport.h"
#include "TestSupport.h"

#include "convert/ConversionEngine.h"
#include "convert/IconFile.h"
#include "convert/LibraryVersion.h"
#include "convert/WorkerPool.h"
#include "convert/WorkerRequest.h"
#include "convert/WorkerSpawn.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// The real converter: worker processes behind the converter seam, with the build's own worker
// and with a worker that never answers.

namespace {
QString workerProgram() {
    return qEnvironmentVariable("BRINDLEWICK_WORKER");
}

QString hangingWorker() {
    return qEnvironmentVariable("BRINDLEWICK_TEST_HELPERS") + QStringLiteral("/hanging_worker");
}

OpenPicture open(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    return {fd, QFileInfo(path).size()};
}

// The descriptors this test program holds open now.
int openDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}
} // namespace

class TestPool : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Submits one picture and waits for its answer.
    ConverterAnswer convert(WorkerPool& pool, const QString& picture, int ticket = 1,
                            const worker::Request& request = workerRequest(IconSize::preset(32),
                                                                           {})) {
        QSignalSpy answered(&pool, &Converter::answered);
        pool.submit(ticket, open(picture), request);
        if (!answered.wait(60000))
            return {};
        return answered.first().at(1).value<ConverterAnswer>();
    }

private slots:
    void initTestCase() {
        QVERIFY(QFileInfo(workerProgram()).isExecutable());
        QVERIFY(QFileInfo(hangingWorker()).isExecutable());
    }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Started before any picture, every worker comes up at once, greets the pool with its
    // library's version, and then takes its picture without starting again.
    void idleWorkersStartTogetherAndTellTheirVersion() {
        makeTestPicture(path(QStringLiteral("cat.jpg")), 300, 200);
        WorkerPool pool(workerProgram(), 2);
        QVERIFY(childProcesses(QCoreApplication::applicationPid()).isEmpty());
        pool.startIdleWorkers();
        const QList<qint64> started = childProcesses(QCoreApplication::applicationPid());
        QCOMPARE(started.size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(pool.libraryVersion().startsWith(QStringLiteral("ImageMagick ")),
                                 30000);
        const ConverterAnswer answer = convert(pool, path(QStringLiteral("cat.jpg")));
        QVERIFY2(answer.converted, qPrintable(answer.reason));
        QCOMPARE(childProcesses(QCoreApplication::applicationPid()), started);
    }

    // One blocking question, answered from the worker's greeting; the worker ends with it.
    void askingTheLibraryVersion_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("version"); // how it begins; "" for none
        QTest::newRow("the worker") << workerProgram() << "ImageMagick ";
        QTest::newRow("a worker that greets and never answers")
            << hangingWorker() << "ImageMagick 0.0.0 (hanging_worker";
        QTest::newRow("no worker") << path(QStringLiteral("missing")) << "";
    }
    void askingTheLibraryVersion() {
        QFETCH(QString, program);
        QFETCH(QString, version);
        const QString asked = askLibraryVersion(program, 60000);
        QVERIFY2(version.isEmpty() ? asked.isEmpty() : asked.startsWith(version),
                 qPrintable(asked));
        QVERIFY(childProcesses(QCoreApplication::applicationPid()).isEmpty());
    }

    void aPictureBecomesAnIcon() {
        makeTestPicture(path(QStringLiteral("cat.jpg")), 300, 200);
        WorkerPool pool(workerProgram(), 1);
        const ConverterAnswer answer = convert(pool, path(QStringLiteral("cat.jpg")));
        QVERIFY2(answer.converted, qPrintable(answer.reason + QLatin1Char(' ') + answer.details));
        QVERIFY(isReadableIcon(answer.icon));
        QVERIFY(answer.warning.isEmpty());
    }

    // What is no picture, or too large a one, fails at once with a reason a user can read.
    void refusals_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("drawing commands named .jpg")
            << QByteArray("viewbox 0 0 10 10 fill red circle 5 5 5 5\n")
            << "not a picture Brindlewick can read";
        QTest::newRow("an SVG") << QByteArray("<svg xmlns='http://www.w3.org/2000/svg'/>")
                                << "not a picture Brindlewick can read";
        QTest::newRow("empty") << QByteArray() << "the file cannot be read: it is empty";
        QTest::newRow("a header claiming 60000 x 60000")
            << QByteArray("huge") << "too large: 60000 x 60000, wider or taller than 30000 pixels";
    }
    void refusals() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString picture = path(QStringLiteral("x.jpg"));
        if (bytes == "huge") {
            makeTestPicture(picture, 64, 48);
            bytes = withClaimedSize(fileBytes(picture), 60000, 60000);
            QVERIFY(!bytes.isEmpty());
        }
        writeFile(picture, bytes);
        WorkerPool pool(workerProgram(), 1);
        const ConverterAnswer answer = convert(pool, picture);
        QVERIFY(!answer.converted);
        QCOMPARE(answer.reason, reason);
    }

    // A truncated JPEG still gives an icon, with the damage told.
    void aTruncatedPictureConvertsWithAWarning() {
        const QString picture = path(QStringLiteral("cut.jpg"));
        makeTestPicture(picture, 400, 300);
        const QByteArray whole = fileBytes(picture);
        writeFile(picture, whole.left(whole.size() * 2 / 3));
        WorkerPool pool(workerProgram(), 1);
        const ConverterAnswer answer = convert(pool, picture);
        QVERIFY2(answer.converted, qPrintable(answer.reason + QLatin1Char(' ') + answer.details));
        QVERIFY2(answer.warning.startsWith(QStringLiteral("the picture is damaged (")),
                 qPrintable(answer.warning));
    }

    // A worker that dies fails the picture it was converting, and only that one: the picture it
    // held next goes to a new worker, and so do the pictures after.
    void aKilledWorkerFailsItsPictureAlone() {
        makeTestPicture(path(QStringLiteral("a.jpg")), 120, 90);
        WorkerPool pool(workerProgram(), 1);
        QCOMPARE(pool.capacity(), 2); // the picture it converts and the next
        QVERIFY(convert(pool, path(QStringLiteral("a.jpg")), 1).converted);
        const QList<qint64> workers = childProcesses(QCoreApplication::applicationPid());
        QCOMPARE(workers.size(), 1);
        // Held still, it cannot answer before it is killed.
        QCOMPARE(::kill(pid_t(workers.first()), SIGSTOP), 0);
        QSignalSpy answered(&pool, &Converter::answered);
        for (const int ticket : {2, 3})
            pool.submit(ticket, open(path(QStringLiteral("a.jpg"))),
                        workerRequest(IconSize::preset(32), {}));
        QCOMPARE(::kill(pid_t(workers.first()), SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 2, 60000);
        QCOMPARE(answered.at(0).at(0).toInt(), 2);
        const auto lost = answered.at(0).at(1).value<ConverterAnswer>();
        QVERIFY(!lost.converted);
        QVERIFY2(lost.reason.startsWith(QStringLiteral("the converter stopped")),
                 qPrintable(lost.reason));
        QCOMPARE(answered.at(1).at(0).toInt(), 3);
        QVERIFY(answered.at(1).at(1).value<ConverterAnswer>().converted);

        QVERIFY(convert(pool, path(QStringLiteral("a.jpg")), 4).converted);
        QTRY_VERIFY(!processIsAlive(workers.first()));
    }

    // A worker started before the pool (as the program starts its first while it loads) is the
    // pool's first: it converts and ends with the pool, or just ends with it when no picture came.
    void aWorkerStartedBeforeThePoolIsTakenOver_data() {
        QTest::addColumn<bool>("used");
        QTest::newRow("given a picture") << true;
        QTest::newRow("never given one") << false;
    }
    void aWorkerStartedBeforeThePoolIsTakenOver() {
        QFETCH(bool, used);
        makeTestPicture(path(QStringLiteral("a.jpg")), 120, 90);
        const int before = openDescriptors();
        SpawnedWorker started;
        QCOMPARE(spawnWorker(QFile::encodeName(workerProgram()).constData(), started), 0);
        {
            WorkerPool pool(workerProgram(), 1);
            pool.adopt(started);
            if (used) {
                const ConverterAnswer answer = convert(pool, path(QStringLiteral("a.jpg")));
                QVERIFY2(answer.converted, qPrintable(answer.reason));
                QCOMPARE(childProcesses(QCoreApplication::applicationPid()),
                         QList<qint64>{started.pid});
            }
        }
        QVERIFY(!processIsAlive(started.pid));
        QCOMPARE(openDescriptors(), before);
    }

    // A worker holds its three channels and nothing that the program's caller left open.
    void aWorkerHoldsOnlyItsChannels() {
        const int leftOpen = ::open("/dev/null", O_RDONLY); // inherited: no close-on-exec
        QVERIFY(leftOpen > STDERR_FILENO);
        const auto closeIt = qScopeGuard([&] { ::close(leftOpen); });
        SpawnedWorker started;
        QCOMPARE(spawnWorker(QFile::encodeName(workerProgram()).constData(), started), 0);
        const auto discard = qScopeGuard([&] { discardWorker(started); });
        // Whatever the worker opens for a moment as it starts (the library's settings) closes
        // again; what it was handed stays.
        const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(started.pid));
        QTRY_COMPARE(descriptors.entryList(QDir::Files | QDir::System, QDir::Name),
                     (QStringList{"0", "1", "2"}));
    }

    // A worker program that cannot run fails each picture it was to take, with the system's
    // reason, and leaves nothing running or open.
    void aWorkerThatCannotStartFailsItsPictures() {
        makeTestPicture(path(QStringLiteral("a.jpg")), 64, 48);
        const QString program = path(QStringLiteral("not-a-program"));
        writeFile(program, QByteArray("\x7f"
                                      "ELF but not really"));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        const int before = openDescriptors();
        {
            WorkerPool pool(program, 1);
            QSignalSpy answered(&pool, &Converter::answered);
            for (const int ticket : {1, 2})
                pool.submit(ticket, open(path(QStringLiteral("a.jpg"))),
                            workerRequest(IconSize::preset(16), {}));
            QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 2, 30000);
            for (const QList<QVariant>& one : answered) {
                const auto failed = one.at(1).value<ConverterAnswer>();
                QVERIFY(!failed.converted);
                QCOMPARE(failed.reason, QStringLiteral("the converter could not be started: "
                                                       "Exec format error"));
            }
            QVERIFY(childProcesses(QCoreApplication::applicationPid()).isEmpty());
        }
        QCOMPARE(openDescriptors(), before);
    }

    // The workers end with the pool.
    void workersEndWithThePool() {
        makeTestPicture(path(QStringLiteral("a.jpg")), 120, 90);
        QList<qint64> workers;
        {
            WorkerPool pool(workerProgram(), 2);
            QSignalSpy answered(&pool, &Converter::answered);
            pool.submit(1, open(path(QStringLiteral("a.jpg"))),
                        workerRequest(IconSize::preset(16), {}));
            pool.submit(2, open(path(QStringLiteral("a.jpg"))),
                        workerRequest(IconSize::preset(16), {}));
            QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 2, 60000);
            workers = childProcesses(QCoreApplication::applicationPid());
            QCOMPARE(workers.size(), 2);
        }
        for (qint64 pid : workers)
            QTRY_VERIFY(!processIsAlive(pid));
    }

    // A worker that never answers holds a run only until the second Stop, or until the grace
    // time after the first runs out; its pictures count as not converted.
    void aHangingWorkerIsEndedByStop_data() {
        QTest::addColumn<bool>("secondStop");
        QTest::newRow("a second stop") << true;
        QTest::newRow("the grace time") << false;
    }
    void aHangingWorkerIsEndedByStop() {
        QFETCH(bool, secondStop);
        QStringList pictures;
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            pictures << path(QString::fromLatin1(name));
            makeTestPicture(pictures.last(), 64, 48);
        }
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("out")));
        ListRunInput input(pictures, {SaveRule::Mode::OutputFolder, path(QStringLiteral("out"))});
        RunOptions options;
        options.size = IconSize::preset(16);
        options.pollIntervalMs = 1;
        options.stopGraceMs = secondStop ? 600000 : 200;
        WorkerPool pool(hangingWorker(), 2);
        ConversionEngine engine(input, pool, options);
        QList<qint64> workers;
        connect(&engine, &ConversionEngine::pictureStarted, this, [&](int position) {
            if (position != 2)
                return;
            // Both workers are started; the user stops, and stops again when nothing happens.
            QTimer::singleShot(0, &engine, [&] {
                workers = childProcesses(QCoreApplication::applicationPid());
                engine.stop();
                if (secondStop)
                    QTimer::singleShot(50, &engine, [&] { engine.stop(); });
            });
        });

        const RunReport report = runToEnd(engine);

        QVERIFY(report.stopped);
        QCOMPARE(report.converted, 0);
        QCOMPARE(report.failures.size(), 2);
        QCOMPARE(report.failures.first().reason, QStringLiteral("stopped before it was converted"));
        QCOMPARE(workers.size(), 2);
        for (qint64 pid : workers)
            QTRY_VERIFY(!processIsAlive(pid));
        QCOMPARE(QDir(path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }

    // A pool torn down with pictures just abandoned leaves no process object behind: every
    // pipe to its workers is closed with it, though no event loop turned in between.
    void aPoolTornDownAfterAbandoningLeavesNothingOpen() {
        makeTestPicture(path(QStringLiteral("a.jpg")), 64, 48);
        const int before = openDescriptors();
        QList<qint64> workers;
        {
            WorkerPool pool(hangingWorker(), 2);
            pool.submit(1, open(path(QStringLiteral("a.jpg"))),
                        workerRequest(IconSize::preset(16), {}));
            pool.submit(2, open(path(QStringLiteral("a.jpg"))),
                        workerRequest(IconSize::preset(16), {}));
            QTRY_VERIFY_WITH_TIMEOUT(
                (workers = childProcesses(QCoreApplication::applicationPid())).size() == 2, 30000);
            pool.abandonAll();
        }
        QCOMPARE(openDescriptors(), before);
        for (qint64 pid : workers)
            QTRY_VERIFY(!processIsAlive(pid));
    }

    // A worker that takes its picture and never answers is killed once the pool's own
    // deadline has passed; its picture fails with a plain reason and the next picture gets a
    // new worker.
    void aSilentWorkerIsKilledAtTheDeadline() {
        makeTestPicture(path(QStringLiteral("a.jpg")), 64, 48);
        WorkerPool pool(hangingWorker(), 1);
        pool.setDeadline(300);
        QSignalSpy answered(&pool, &Converter::answered);
        pool.submit(1, open(path(QStringLiteral("a.jpg"))),
                    workerRequest(IconSize::preset(16), {}));
        QList<qint64> workers;
        QTRY_VERIFY_WITH_TIMEOUT(
            (workers = childProcesses(QCoreApplication::applicationPid())).size() == 1, 30000);

        QVERIFY(answered.wait(60000));

        QCOMPARE(answered.first().at(0).toInt(), 1);
        const auto late = answered.first().at(1).value<ConverterAnswer>();
        QVERIFY(!late.converted);
        QCOMPARE(late.reason,
                 QStringLiteral("the converter did not answer in time and was stopped"));
        QTRY_VERIFY(!processIsAlive(workers.first()));
        answered.clear();
        pool.submit(2, open(path(QStringLiteral("a.jpg"))),
                    workerRequest(IconSize::preset(16), {}));
        QVERIFY(answered.wait(60000));
        QCOMPARE(answered.first().at(0).toInt(), 2);
        QVERIFY(!answered.first().at(1).value<ConverterAnswer>().converted);
    }
};

QTEST_GUILESS_MAIN(TestPool)
#include "test_pool.moc"
