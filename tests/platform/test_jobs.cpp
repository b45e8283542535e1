#include "platform/Job.h"
#include "platform/LiveJobs.h"

#include <QtTest>

#include <memory>

namespace {
// A job that works until it is told to end: cancelled, or done by the test.
class HeldJob : public Job {
public:
    int cancels = 0;
    void done() { finish(); }

private:
    void doStart() override {}
    void doCancel() override {
        // The first cancel is only noted; the second ends the job, as a run's second Stop does.
        if (++cancels == 2)
            finish();
    }
};

// A job with nothing to do finishes inside start().
class EmptyJob : public Job {
    void doStart() override { finish(); }
    void doCancel() override {}
};
} // namespace

// The shape every long piece of work shares, and the window's view of the ones alive.
class TestJobs : public QObject {
    Q_OBJECT

private slots:
    void aJobFinishesOnceAndIsCancelledOnlyWhileAlive() {
        HeldJob job;
        QSignalSpy finished(&job, &Job::finished);
        job.cancel(); // not started: nothing to end
        QCOMPARE(job.cancels, 0);
        job.start();
        job.start();
        QVERIFY(job.isAlive());
        job.cancel();
        QVERIFY(job.wasCancelled());
        QVERIFY(job.isAlive());
        job.cancel();
        QVERIFY(job.isFinished());
        job.done();
        job.cancel();
        QCOMPARE(job.cancels, 2);
        QCOMPARE(finished.size(), 1);
    }

    // Working is "a job is alive": it begins with the first and ends with the last, however they
    // end, and a job that ended inside start() never counts.
    void workingFollowsTheJobsAlive() {
        LiveJobs alive;
        QSignalSpy changes(&alive, &LiveJobs::anyAliveChanged);
        HeldJob first;
        auto second = std::make_unique<HeldJob>();
        EmptyJob empty;
        for (Job* job : {static_cast<Job*>(&first), static_cast<Job*>(second.get())}) {
            alive.follow(job);
            job->start();
        }
        empty.start();
        alive.follow(&empty);
        QCOMPARE(changes.size(), 1);
        first.done();
        QVERIFY(!alive.isEmpty());
        second.reset(); // gone without finishing, with the list that held it
        QVERIFY(alive.isEmpty());
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.at(0).at(0).toBool(), true);
        QCOMPARE(changes.at(1).at(0).toBool(), false);
    }

    // Stop cancels the jobs alive at that moment; one started after it is not touched.
    void cancellingReachesTheJobsAliveNow() {
        LiveJobs alive;
        HeldJob before;
        HeldJob after;
        alive.follow(&before);
        before.start();
        alive.cancelAll();
        alive.follow(&after);
        after.start();
        QCOMPARE(before.cancels, 1);
        QCOMPARE(after.cancels, 0);
        alive.cancelAll(); // a second Stop: the first job ends, the later one is asked once
        QVERIFY(before.isFinished());
        QCOMPARE(after.cancels, 1);
        QVERIFY(!alive.isEmpty());
    }
};

QTEST_MAIN(TestJobs)
#include "test_jobs.moc"
