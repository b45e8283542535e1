#include "FakeDialogs.h"
#include "TestSupport.h"

#include "convert/ConversionEngine.h"
#include "platform/ErrorTrap.h"
#include "platform/MousePointer.h"
#include "platform/ProgressDisplay.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The engine on its own: no window, no widget, only its small interfaces.

namespace {
// Remembers every text it was given.
class Progress : public ProgressDisplay {
public:
    QStringList texts;
    double value = 0;
    void setValue(double v) override { value = v; }
    double realValue() const override { return value; }
    void setText(const QString& text) override { texts << text; }
    QString text() const override { return texts.isEmpty() ? QString() : texts.last(); }
};

class Pointer : public MousePointerOwner {
public:
    QList<int> codes;
    int mousePointer() const override { return codes.isEmpty() ? 0 : codes.last(); }
    void setMousePointer(int code) override { codes << code; }
};
} // namespace

Q_DECLARE_METATYPE(SaveRule)

class TestEngine : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }

    void picture(const QString& name) { makeTestPicture(path(name), 80, 60); }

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
        broken.write("not a picture");
        broken.close();
        ListRunInput input(entries, {SaveRule::Mode::OutputFolder, path(QStringLiteral("out"))});
        RunOptions options;
        options.size = IconSize::preset(16);
        options.converters = converters;
        options.pollIntervalMs = 1;
        FakeDialogs dialogs;
        ErrorTrap trap(dialogs, QStringLiteral("in test "));
        Progress progress;
        Pointer pointer;
        ConversionEngine engine(trap, input, progress, pointer, options);
        QSignalSpy started(&engine, &ConversionEngine::pictureStarted);
        QList<PictureResult> finished;
        connect(&engine, &ConversionEngine::pictureFinished, this,
                [&](const PictureResult& r) { finished << r; });

        const RunReport report = engine.execute();

        QCOMPARE(report.end, RunReport::End::Ran);
        QCOMPARE(report.total, 4);
        QCOMPARE(report.pictures, 4);
        QCOMPARE(report.converted, 3);
        QCOMPARE(report.failures.size(), 1);
        QCOMPARE(report.failures.first().source, path(QStringLiteral("b.jpg")));
        QCOMPARE(started.size(), 4);
        for (int k = 0; k < 4; ++k)
            QCOMPARE(started.at(k).at(0).toInt(), k + 1); // started in list order
        QCOMPARE(finished.size(), 4);
        for (const char* name : {"a", "c", "d"})
            QVERIFY(QFile::exists(path(QStringLiteral("out/%1.ico").arg(QLatin1String(name)))));
        QVERIFY(progress.texts.contains(QStringLiteral("Processing: a.jpg")));
        QCOMPARE(progress.texts.last(), QStringLiteral("Progress Bar"));
        QCOMPARE(progress.value, 0.0);
        QCOMPARE(pointer.codes.first(), int(PointerCode::Busy));
        QCOMPARE(pointer.codes.last(), int(PointerCode::Default));
        QVERIFY(dialogs.shown.isEmpty()); // the engine reports; showing is the caller's
    }

    void beforeTheRun_data() {
        QTest::addColumn<bool>("entries");
        QTest::addColumn<SaveRule>("rule");
        QTest::addColumn<int>("end");
        QTest::newRow("no entries") << false << SaveRule{SaveRule::Mode::OutputFolder, "/"}
                                    << int(RunReport::End::NoFiles);
        QTest::newRow("no folder") << true
                                   << SaveRule{SaveRule::Mode::OutputFolder, "/no/such/folder"}
                                   << int(RunReport::End::FolderMissing);
    }
    void beforeTheRun() {
        QFETCH(bool, entries);
        QFETCH(SaveRule, rule);
        QFETCH(int, end);
        ListRunInput input(entries ? QStringList{path(QStringLiteral("a.jpg"))} : QStringList(),
                           rule);
        FakeDialogs dialogs;
        ErrorTrap trap(dialogs, QStringLiteral("in test "));
        Progress progress;
        Pointer pointer;
        ConversionEngine engine(trap, input, progress, pointer, RunOptions{});
        QCOMPARE(int(engine.execute().end), end);
        QVERIFY(pointer.codes.isEmpty()); // nothing started: the pointer is left alone
        QVERIFY(progress.texts.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestEngine)
#include "test_engine.moc"
