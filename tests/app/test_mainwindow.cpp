#include "TestSupport.h"

#include "DarkPalette.h"
#include "FakeDialogs.h"
#include "app/Form1.h"
#include "app/MainWindow.h"
#include "filelist/FileListModel.h"
#include "platform/Environment.h"
#include "platform/ProgressBar.h"
#include "platform/ShellFolders.h"
#include "settings/Settings.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {
QString withoutMnemonic(QString text) {
    return text.remove(QLatin1Char('&'));
}

// What a widget's text looks like in the window's picture: the pixels that change when the text
// is taken away, and what lies under them once it is gone.
struct Ink {
    int darkPixels = 0;  // text pixels a reader sees as dark
    int darkest = 255;   // the lightness of the darkest text pixel
    int paperPixels = 0; // text pixels whose background is light
    int pixels = 0;
};

Ink inkOf(QWidget* window, QWidget* control) {
    const QRect area(control->mapTo(window, QPoint(0, 0)), control->size());
    auto* group = qobject_cast<QGroupBox*>(control);
    auto* button = qobject_cast<QAbstractButton*>(control);
    const QString text = group ? group->title() : button->text();
    const QImage with = window->grab(area).toImage();
    group ? group->setTitle(QString()) : button->setText(QString());
    const QImage without = window->grab(area).toImage();
    group ? group->setTitle(text) : button->setText(text);

    Ink ink;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            const int drawn = QColor(with.pixel(x, y)).lightness();
            const int paper = QColor(without.pixel(x, y)).lightness();
            if (drawn >= paper)
                continue; // not where text darkened the picture
            ++ink.pixels;
            ink.darkest = qMin(ink.darkest, drawn);
            if (drawn < 100)
                ++ink.darkPixels;
            if (paper >= 230)
                ++ink.paperPixels;
        }
    return ink;
}

QStringList pictures(const QString& folder, int count) {
    QStringList paths;
    for (int k = 1; k <= count; ++k) {
        paths << QStringLiteral("%1/p%2.jpg").arg(folder).arg(k);
        makeTestPicture(paths.last(), 64, 48);
    }
    return paths;
}

QString imageMagickVersion() {
    QString program = QStandardPaths::findExecutable(QStringLiteral("magick"));
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("convert"));
    QProcess probe;
    probe.start(program, {QStringLiteral("-version")});
    probe.waitForFinished();
    return QString::fromLocal8Bit(probe.readAllStandardOutput())
        .section(QLatin1Char('\n'), 0, 0)
        .section(QLatin1Char(' '), 1, 2);
}
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    FakeDialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    bool m_exited = false;

    MainWindow& startWindow() {
        m_window = std::make_unique<MainWindow>(m_dialogs, testEnv());
        m_window->Form_Load();
        m_window->show();
        m_window->activateWindow();
        if (!QTest::qWaitForWindowActive(m_window.get()))
            qFatal("the window did not become active");
        return *m_window;
    }
    Form1& form() { return m_window->form(); }
    void prepareRun(const QStringList& paths, const QString& outputFolder) {
        QVERIFY(QDir().mkpath(outputFolder));
        form().fileList().appendPaths(paths);
        form().findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(outputFolder + "/");
    }
    QPushButton* button(const char* name) {
        return form().findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QAction* menuAction(const QString& menu, const QString& item) {
        for (QAction* top : m_window->menuBar()->actions())
            if (top->menu() && withoutMnemonic(top->text()) == menu)
                for (QAction* a : top->menu()->actions())
                    if (withoutMnemonic(a->text()) == item)
                        return a;
        qFatal("no menu item %s > %s", qPrintable(menu), qPrintable(item));
    }

private slots:
    void initTestCase() {
        setSpecialFolderResolver([](int) { return QStringLiteral("/home/tester/Desktop"); });
        testEnv().exitProgram = [this] { m_exited = true; };
    }
    void init() {
        clearSettings();
        m_dialogs = FakeDialogs();
        m_exited = false;
    }
    void cleanup() { m_window.reset(); }

    // The menu bar sits above the client area, which keeps its designed size and place.
    void clientAreaStaysWholeBelowTheMenuBar() {
        MainWindow& window = startWindow();
        const int menuHeight = window.menuBar()->height();
        QVERIFY(menuHeight > 10);
        QCOMPARE(window.centralWidget(), &form());
        QVERIFY(!form().isWindow());
        QCOMPARE(window.menuBar()->geometry(), QRect(0, 0, 536, menuHeight));
        QCOMPARE(form().geometry(), QRect(0, menuHeight, 536, 503));
        QCOMPARE(window.size(), QSize(536, 503 + menuHeight));
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(window.windowTitle(), QStringLiteral("Brindlewick"));

        window.centreOnScreen();
        const QRect screen = window.screen()->availableGeometry();
        QVERIFY(qAbs(window.geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(window.geometry().center().y() - screen.center().y()) <= 1);
    }

    void menuItemsPressTheirButtons_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QKeySequence>("shortcut"); // pressed with the output folder focused
        QTest::addColumn<QString>("button");
        QTest::newRow("Ctrl+O") << ""
                                << "" << QKeySequence("Ctrl+O") << "PushButton1";
        QTest::newRow("Ctrl+Return") << ""
                                     << "" << QKeySequence("Ctrl+Return") << "PushButton2";
        QTest::newRow("add files") << "File"
                                   << "Add JPG File(s)..." << QKeySequence() << "PushButton1";
        QTest::newRow("add a folder")
            << "File"
            << "Add All JPG File(s) In Folder..." << QKeySequence() << "PushButton4";
        QTest::newRow("samples") << "File"
                                 << "Load Sample/Example Files" << QKeySequence() << "PushButton7";
        QTest::newRow("clear") << "File"
                               << "Clear List" << QKeySequence() << "PushButton6";
        QTest::newRow("start") << "Convert"
                               << "Start" << QKeySequence() << "PushButton2";
    }
    void menuItemsPressTheirButtons() {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(QKeySequence, shortcut);
        QFETCH(QString, button);
        startWindow();
        QSignalSpy clicked(this->button(qPrintable(button)), &QPushButton::clicked);
        QSignalSpy otherClicks(
            this->button(button == "PushButton1" ? "PushButton2" : "PushButton1"),
            &QPushButton::clicked);
        if (shortcut.isEmpty()) {
            menuAction(menu, item)->trigger();
        } else {
            auto* text1 = form().findChild<QLineEdit*>(QStringLiteral("Text1"));
            text1->setFocus();
            QTRY_VERIFY(text1->hasFocus());
            QTest::keySequence(QApplication::focusWidget(), shortcut);
        }
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(otherClicks.count(), 0);
    }

    void quitEndsTheProgramAsClosingDoes() {
        MainWindow& window = startWindow();
        QTest::keySequence(&window, QKeySequence("Ctrl+Q"));
        QVERIFY(m_exited);
        m_exited = false;
        startWindow().close();
        QVERIFY(m_exited);
    }

    void storedChoices_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("key");
        QTest::newRow("several sizes") << "Icon"
                                       << "Several sizes in one icon"
                                       << "Several Sizes";
        QTest::newRow("square") << "Icon"
                                << "Square icons"
                                << "Square Icons";
        QTest::newRow("one at a time") << "Convert"
                                       << "One picture at a time"
                                       << "One At A Time";
    }
    // Off on a fresh start, stored the moment they change, and back on the next start.
    void storedChoices() {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(QString, key);
        startWindow();
        QAction* choice = menuAction(menu, item);
        QVERIFY(choice->isCheckable());
        QVERIFY(!choice->isChecked());
        QCOMPARE(storedSetting(key), QStringLiteral("<missing>"));
        choice->trigger();
        QCOMPARE(storedSetting(key), QStringLiteral("True"));
        choice->trigger();
        QCOMPARE(storedSetting(key), QStringLiteral("False"));
        choice->trigger();

        startWindow();
        QVERIFY(menuAction(menu, item)->isChecked());
        for (const char* other : {"Several Sizes", "Square Icons", "One At A Time"})
            if (key != QLatin1String(other))
                QCOMPARE(storedSetting(QString::fromLatin1(other)), QStringLiteral("<missing>"));
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    void aStoredChoiceThatIsNoBooleanIsReportedAndStaysOff() {
        Settings::write(Settings::Keys::SquareIcons, QStringLiteral("maybe"));
        startWindow();
        QVERIFY(!menuAction("Icon", "Square icons")->isChecked());
        QCOMPARE(m_dialogs.messages().size(), 1);
        QVERIFY(m_dialogs.messages().first().startsWith(QStringLiteral("Type mismatch")));
    }

    // "Stop" is there only while a run is going.
    void stopIsOfferedDuringARunOnly() {
        MainWindow& window = startWindow();
        QAction* stop = menuAction("Convert", "Stop");
        QSignalSpy stops(stop, &QAction::triggered);
        QVERIFY(!stop->isEnabled());
        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(stops.count(), 0);

        emit form().conversionStarted();
        QVERIFY(stop->isEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(stops.count(), 1);
        emit form().conversionFinished();
        QVERIFY(!stop->isEnabled());
    }

    // Esc in the middle of a real run: the picture in hand is finished, no other is started.
    void escapeStopsARun() {
        QTemporaryDir work;
        const QStringList paths = pictures(work.path(), 5);
        Settings::setOneAtATime(true);
        startWindow();
        prepareRun(paths, work.filePath(QStringLiteral("out")));
        connect(&form(), &Form1::pictureStarted, this, [](int position) {
            if (position == 3)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        menuAction("Convert", "Start")->trigger();
        QCOMPARE(m_dialogs.messages(),
                 QStringList{QStringLiteral("Stopped: 3 of 5 files were converted.")});
        QCOMPARE(QDir(work.filePath(QStringLiteral("out"))).entryList(QDir::Files),
                 QStringList({"p1.ico", "p2.ico", "p3.ico"}));
        QVERIFY(!menuAction("Convert", "Stop")->isEnabled());
    }

    // After a run the list says which pictures became icons, and why one did not.
    void aRunMarksItsEntries() {
        QTemporaryDir work;
        QStringList paths = pictures(work.path(), 3);
        QFile damaged(paths[1]);
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("not a picture at all");
        damaged.close();
        startWindow();
        prepareRun(paths, work.filePath(QStringLiteral("out")));
        QPushButton* start = button("PushButton2");
        start->click();
        FileListModel& list = form().fileList();
        QCOMPARE(list.outcome(1), FileListModel::Outcome::Converted);
        QCOMPARE(list.outcome(2), FileListModel::Outcome::Failed);
        QCOMPARE(list.outcome(3), FileListModel::Outcome::Converted);
        const QString reason = list.outcomeReason(2);
        QVERIFY(!reason.isEmpty());
        const QString tip = list.index(1).data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.startsWith(paths[1] + "\n") && tip.contains(reason), qPrintable(tip));
        QVERIFY2(m_dialogs.messages().last().contains(reason.left(20)),
                 qPrintable(m_dialogs.messages().last()));

        // The next run starts from clean marks.
        QList<FileListModel::Outcome> atFirstStart;
        connect(&form(), &Form1::pictureStarted, this, [&] {
            if (atFirstStart.isEmpty())
                for (int i = 1; i <= list.count(); ++i)
                    atFirstStart << list.outcome(i);
        });
        QVERIFY(QFile::remove(paths[1]));
        makeTestPicture(paths[1], 64, 48);
        start->click();
        QCOMPARE(atFirstStart, QList<FileListModel::Outcome>(3, FileListModel::Outcome::None));
        QCOMPARE(list.outcome(2), FileListModel::Outcome::Converted);
        QCOMPARE(list.index(1).data(Qt::ToolTipRole).toString(), paths[1] + "\nConverted");
    }

    // The About box waits for the converter's answer without blocking the window.
    void aboutNamesVersionConverterLicenceAndSettingsFile() {
        const QString imageMagick = imageMagickVersion();
        QVERIFY(imageMagick.startsWith(QStringLiteral("ImageMagick ")));
        startWindow();
        QAction* about = menuAction("Help", "About Brindlewick...");
        about->trigger();
        QVERIFY(m_dialogs.shown.isEmpty()); // the converter has not answered yet
        QTRY_COMPARE(m_dialogs.shown.size(), 1);
        const FakeDialogs::Shown box = m_dialogs.shown.first();
        QCOMPARE(box.title, QStringLiteral("About Brindlewick"));
        QVERIFY2(QRegularExpression(QStringLiteral("^Brindlewick \\d+\\.\\d+\\.\\d+\n"))
                     .match(box.text)
                     .hasMatch(),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("ImageMagick: ") + imageMagick),
                 qPrintable(box.text));
        QVERIFY(box.text.contains(QStringLiteral("Licence: MIT")));
        QVERIFY(box.text.contains(QStringLiteral("Settings file: ") + Settings::fileName()));
        QVERIFY(Settings::fileName().endsWith(QStringLiteral("/Marrowfen.conf")));

        about->trigger(); // the version is known now
        QCOMPARE(m_dialogs.shown.size(), 2);
        QCOMPARE(m_dialogs.shown.last().text, box.text);
    }

    void aboutWithoutImageMagick() {
        // The worker is what knows the library: without it, the box says so.
        const QString worker = testEnv().converterWorker;
        testEnv().converterWorker.clear();
        const auto restore = qScopeGuard([&] { testEnv().converterWorker = worker; });
        startWindow();
        menuAction("Help", "About Brindlewick...")->trigger();
        QTRY_COMPARE(m_dialogs.shown.size(), 1);
        QVERIFY2(m_dialogs.shown.first().text.contains(QStringLiteral("ImageMagick: not found")),
                 qPrintable(m_dialogs.shown.first().text));
    }

    // Under a dark desktop palette the white window keeps dark texts.
    void textsStayDarkOnWhiteUnderADarkPalette() {
        const QPalette saved = QApplication::palette();
        QApplication::setPalette(darkDesktopPalette());
        const auto restore = qScopeGuard([&] { QApplication::setPalette(saved); });
        QVERIFY(QApplication::palette().color(QPalette::WindowText).lightness() > 200);
        startWindow();
        QCOMPARE(form().palette().color(QPalette::Window), QColor(Qt::white));

        QStringList controls{"Frame1", "Frame5", "Option7", "Option8", "Option9", "PushButton2"};
        for (int n = 1; n <= 6; ++n)
            controls << QStringLiteral("Option%1").arg(n);
        for (const QString& name : controls) {
            QWidget* control = form().findChild<QWidget*>(name);
            QVERIFY2(control, qPrintable(name));
            const Ink ink = inkOf(&form(), control);
            const QString seen = QStringLiteral("%1: %2 text pixels, %3 dark, darkest %4, %5 on "
                                                "light paper")
                                     .arg(name)
                                     .arg(ink.pixels)
                                     .arg(ink.darkPixels)
                                     .arg(ink.darkest)
                                     .arg(ink.paperPixels);
            QVERIFY2(ink.darkPixels >= 15 && ink.darkest < 60, qPrintable(seen));
            QVERIFY2(ink.paperPixels * 10 >= ink.pixels * 9, qPrintable(seen));
        }
        // The menu bar is as light as the window below it.
        QCOMPARE(m_window->menuBar()->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(m_window->menuBar()->palette().color(QPalette::ButtonText), QColor(Qt::black));
    }

    // What a screen reader finds: a name for every control and every menu item.
    void everyControlAndMenuItemHasAName() {
        startWindow();
        int controls = 0;
        for (QWidget* w : form().findChildren<QWidget*>()) {
            if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            ++controls;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            QVERIFY2(a && !a->text(QAccessible::Name).trimmed().isEmpty(),
                     qPrintable(w->objectName()));
        }
        QCOMPARE(controls, 22); // every control of the design
        QCOMPARE(QAccessible::queryAccessibleInterface(form().findChild<QWidget*>("Text1"))
                     ->text(QAccessible::Name),
                 QStringLiteral("Output folder"));
        QCOMPARE(QAccessible::queryAccessibleInterface(form().findChild<QWidget*>("PushButton9"))
                     ->text(QAccessible::Name),
                 QStringLiteral("Choose output folder"));

        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(m_window->menuBar());
        QVERIFY(!bar->text(QAccessible::Name).isEmpty());
        QCOMPARE(bar->childCount(), 4);
        int items = 0;
        for (QAction* top : m_window->menuBar()->actions()) {
            QMenu* menu = top->menu();
            QAccessibleInterface* m = QAccessible::queryAccessibleInterface(menu);
            for (int i = 0; i < m->childCount(); ++i) {
                QAccessibleInterface* item = m->child(i);
                if (item->role() == QAccessible::Separator)
                    continue;
                ++items;
                QVERIFY2(!item->text(QAccessible::Name).trimmed().isEmpty(),
                         qPrintable(withoutMnemonic(menu->title())));
            }
        }
        QCOMPARE(items, 11);
    }

    // The progress bar's text is its description, so a screen reader can read "Processing: ...".
    void theProgressBarDescribesItsText() {
        startWindow();
        auto* bar = form().findChild<ProgressBar*>(QStringLiteral("ProgressBar1"));
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(bar);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Progress"));
        QCOMPARE(a->text(QAccessible::Description), QStringLiteral("Progress Bar"));
        bar->setText(QStringLiteral("Processing: Lighthouse.jpg"));
        QCOMPARE(a->text(QAccessible::Description), QStringLiteral("Processing: Lighthouse.jpg"));
    }

    void enterPressesTheFocusedButton_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("clears");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::newRow("Enter on the keypad")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("Space, as before") << int(Qt::Key_Space) << int(Qt::NoModifier) << true;
        QTest::newRow("Alt+Return") << int(Qt::Key_Return) << int(Qt::AltModifier) << false;
    }
    void enterPressesTheFocusedButton() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, clears);
        startWindow();
        form().fileList().AppendPath(QStringLiteral("/p/a.jpg"));
        QPushButton* clear = button("PushButton6");
        clear->setFocus();
        QTRY_VERIFY(clear->hasFocus());
        QTest::keyClick(clear, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(form().fileList().count(), clears ? 0 : 1);
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
