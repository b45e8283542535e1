#include "TestSupport.h"

#include "FakeDialogs.h"
#include "app/MainPanel.h"
#include "app/MainWindow.h"
#include "app/PreviewWindow.h"
#include "filelist/FileListModel.h"
#include "platform/Environment.h"
#include "settings/Settings.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The preview, driven through the window as a user drives it: an entry chosen, the Icon menu's
// Preview, then the size and the menu's choices changed while it is open.

class TestPreview : public QObject {
    Q_OBJECT

    QTemporaryDir m_pictures;
    QTemporaryDir m_watched; // the output folder and the temporary folder, both to stay empty
    FakeDialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;

    QString picture(const QString& name) const { return m_pictures.filePath(name); }
    QString outputFolder() const { return m_watched.filePath(QStringLiteral("out")); }
    QString temporaryFolder() const { return m_watched.filePath(QStringLiteral("tmp")); }

    MainPanel& form() { return m_window->form(); }
    QRadioButton* option(int n) {
        return form().findChild<QRadioButton*>(QStringLiteral("Option%1").arg(n));
    }
    QAction* menuAction(const QString& text) {
        for (QAction* menu : m_window->menuBar()->actions())
            for (QAction* action : menu->menu()->actions())
                if (action->text().remove(QLatin1Char('&')) == text)
                    return action;
        return nullptr;
    }
    // The sizes the preview labels its pictures with, in the icon's order.
    QStringList shownSizes() {
        QStringList sizes;
        for (QLabel* label :
             m_window->preview()->findChildren<QLabel*>(QStringLiteral("PreviewSize")))
            sizes << label->text();
        return sizes;
    }
    QString shownProblem() {
        auto* problem = m_window->preview()->findChild<QLabel*>(QStringLiteral("PreviewProblem"));
        return problem && problem->isVisibleTo(m_window->preview()) ? problem->text() : QString();
    }
    // Waits until the preview shows what the current choices make.
    void waitForPreview() {
        QTRY_VERIFY_WITH_TIMEOUT(m_window->preview() && m_window->preview()->isShowingLatest(),
                                 30000);
    }
    void selectEntry(int row) {
        auto* list = form().findChild<QAbstractItemView*>(QStringLiteral("ListView1"));
        list->setCurrentIndex(list->model()->index(row, 0));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_pictures.isValid() && m_watched.isValid());
        QVERIFY(QDir().mkpath(outputFolder()) && QDir().mkpath(temporaryFolder()));
        makeTestPicture(picture(QStringLiteral("wide.jpg")), 320, 240);
        makeTestPicture(picture(QStringLiteral("tall.jpg")), 120, 240);
        writeFile(picture(QStringLiteral("notes.jpg")), "shopping: eggs, flour\n");
        // The workers the preview starts inherit it: anything they wrote would land here.
        qputenv("TMPDIR", temporaryFolder().toLocal8Bit());
    }
    void init() {
        clearSettings();
        m_dialogs = FakeDialogs();
        m_window = std::make_unique<MainWindow>(m_dialogs, testEnv());
        m_window->load();
        form().findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(outputFolder());
        form().fileList().appendPaths({picture(QStringLiteral("wide.jpg")),
                                       picture(QStringLiteral("tall.jpg")),
                                       picture(QStringLiteral("notes.jpg"))});
        form().setOptionValue(option(3), true); // 32
    }
    void cleanup() {
        m_window.reset();
        // Nothing of a preview is ever written: not an icon, not a temporary file.
        QCOMPARE(
            QDir(outputFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
        QCOMPARE(QDir(temporaryFolder())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    // The selected entry's icon, redrawn when the size changes: 32 then 48 on its longer side.
    void followsTheSizeChosen() {
        selectEntry(1); // tall.jpg, 120 x 240
        QAction* preview = menuAction(QStringLiteral("Preview"));
        QVERIFY(preview);
        QCOMPARE(preview->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        preview->trigger();
        waitForPreview();
        QCOMPARE(m_window->preview()->windowTitle(), QStringLiteral("Preview - tall.jpg"));
        QCOMPARE(shownSizes(), QStringList{QStringLiteral("16 x 32")});

        QTest::mouseClick(option(4), Qt::LeftButton); // 48
        waitForPreview();
        QCOMPARE(shownSizes(), QStringList{QStringLiteral("24 x 48")});
        // Each picture at its size and four times larger, on light and dark, named for readers.
        QStringList names;
        for (QLabel* label : m_window->preview()->findChildren<QLabel*>())
            if (!label->accessibleName().isEmpty())
                names << label->accessibleName();
        QVERIFY2(names.contains(QStringLiteral("24 x 48 on light")) &&
                     names.contains(QStringLiteral("24 x 48 on dark")),
                 qPrintable(names.join(QStringLiteral(", "))));
    }

    // "Several sizes" and "Square icons" from the menu: one labelled picture per size.
    void followsTheMenuChoices() {
        selectEntry(0); // wide.jpg, 320 x 240
        m_window->showPreview();
        waitForPreview();
        QCOMPARE(shownSizes(), QStringList{QStringLiteral("32 x 24")});
        menuAction(QStringLiteral("Several sizes in one icon"))->trigger();
        waitForPreview();
        QCOMPARE(shownSizes(), (QStringList{QStringLiteral("16 x 12"), QStringLiteral("20 x 15"),
                                            QStringLiteral("24 x 18"), QStringLiteral("32 x 24")}));
        menuAction(QStringLiteral("Square icons"))->trigger();
        waitForPreview();
        QCOMPARE(shownSizes(), (QStringList{QStringLiteral("16 x 16"), QStringLiteral("20 x 20"),
                                            QStringLiteral("24 x 24"), QStringLiteral("32 x 32")}));
        // Up to 256: every size, smallest first, though the icon keeps 256 at its front.
        QTest::mouseClick(option(7), Qt::LeftButton);
        form().findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(QStringLiteral("256"));
        waitForPreview();
        QStringList everySize;
        for (int side : {16, 20, 24, 32, 40, 48, 64, 72, 96, 256})
            everySize << QStringLiteral("%1 x %1").arg(side);
        QCOMPARE(shownSizes(), everySize);
    }

    // Sizes typed one after another, faster than the icons are made: the preview's one worker
    // finishes each picture and takes the latest size, and no other worker is started.
    void keepsOneWorkerWhileSizesAreTyped() {
        // A PNG, which is decoded whole: its icon takes a good part of a second.
        QImage large(4000, 3000, QImage::Format_RGB32);
        large.fill(Qt::darkCyan);
        QVERIFY(large.save(picture(QStringLiteral("large.png")), "PNG"));
        form().fileList().appendPaths({picture(QStringLiteral("large.png"))});
        selectEntry(3);
        m_window->showPreview();
        waitForPreview();
        const QList<qint64> before = childProcesses(QCoreApplication::applicationPid());
        QVERIFY(!before.isEmpty());
        QSet<qint64> seen(before.begin(), before.end());
        QTest::mouseClick(option(7), Qt::LeftButton);
        auto* typed = form().findChild<QLineEdit*>(QStringLiteral("Text2"));
        for (int side = 20; side < 50; ++side) {
            typed->setText(QString::number(side));
            // A typing pace: each size outlives the preview's settling time, not the icon's
            // making.
            QTest::qWait(170);
            for (qint64 pid : childProcesses(QCoreApplication::applicationPid()))
                seen.insert(pid);
        }
        waitForPreview();
        QCOMPARE(shownSizes(), QStringList{QStringLiteral("49 x 37")});
        QCOMPARE(seen, QSet<qint64>(before.begin(), before.end()));
    }

    // What a run would refuse, the preview says instead of an icon, in the run's words.
    void saysWhyThereIsNoIcon() {
        selectEntry(2); // notes.jpg
        m_window->showPreview();
        waitForPreview();
        QCOMPARE(shownSizes(), QStringList());
        QVERIFY2(shownProblem().startsWith(QStringLiteral("not a picture Brindlewick can read")),
                 qPrintable(shownProblem()));

        selectEntry(0);
        waitForPreview();
        QCOMPARE(shownSizes(), QStringList{QStringLiteral("32 x 24")});
        QTest::mouseClick(option(7), Qt::LeftButton);
        form().findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(QStringLiteral("999"));
        waitForPreview();
        QVERIFY2(shownProblem().startsWith(QStringLiteral("The icon size \"999\" cannot be used.")),
                 qPrintable(shownProblem()));
    }

    // Escape closes it; it opens again where it was, at the size it had.
    void keepsItsPlace() {
        m_window->showPreview();
        waitForPreview();
        m_window->preview()->resize(500, 420);
        QTest::keyClick(m_window->preview(), Qt::Key_Escape);
        QVERIFY(!m_window->preview()->isVisible());
        QCOMPARE(Settings::get(Settings::Keys::PreviewPlace).size(), QSize(500, 420));
        m_window = std::make_unique<MainWindow>(m_dialogs, testEnv());
        m_window->showPreview();
        QCOMPARE(m_window->preview()->size(), QSize(500, 420));
    }
};

QTEST_MAIN(TestPreview)
#include "test_preview.moc"
