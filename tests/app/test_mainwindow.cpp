/*
 * Drives the main window the way a user would, through its menus, buttons, keys and dialogs, and
 * checks its layout, stored choices, run and stop behaviour, screen-reader names, palette, and
 * agreement with the --convert command line. Before each test, init clears the settings and resets
 * the FakeDialogs that answer and record every box. Each test then builds a fresh window with
 * startWindow, and cleanup destroys it. Tests that need to control timing give the panel a
 * FakeConverter, whose answers can be held and then released. The other tests run the real
 * converter. The helpers in the anonymous namespace measure text ink by grabbing pictures, write
 * test pictures, work out the reading order of controls, and ask the installed ImageMagick for its
 * version.
 */
#include "ProgramProcess.h"
#include "TestSupport.h"

#include "DarkPalette.h"
#include "FakeConverter.h"
#include "FakeDialogs.h"
#include "RunSupport.h"
#include "app/MainPanel.h"
#include "app/MainWindow.h"
#include "app/ReadablePalette.h"
#include "convert/IconSize.h"
#include "filelist/FileListModel.h"
#include "platform/Environment.h"
#include "platform/ProgressBar.h"
#include "platform/ShellFolders.h"
#include "settings/Settings.h"

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QImageReader>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QToolTip>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {
// Menu texts carry '&' before their mnemonic letter, so "&File" becomes "File" and lookups can
// compare plain words. Every '&' is removed, so a literal "A&&B" becomes "AB".
QString withoutMnemonic(QString text) {
    return text.remove(QLatin1Char('&'));
}

// What a widget's text looks like in the window's picture: the pixels that change when the text
// is taken away, and what lies under them once it is gone.
struct Ink {
    int darkPixels = 0;  // text pixels a reader sees as dark
    int darkest = 255;   // the lightness of the darkest text pixel
    int paperPixels = 0; // text pixels whose background is light
    // Every pixel that is darker with the text than without it, whatever its lightness.
    int pixels = 0;
};

// Grabs the control's area of the window twice, once with its text and once with the text cleared,
// then puts the text back. Only pixels that the text made darker count as ink, so light text on
// dark paper gives few pixels. The control must be a QGroupBox or a QAbstractButton, because the
// button pointer is used whenever the cast to a group box fails.
Ink inkOf(QWidget* window, QWidget* control) {
    // grab takes a rectangle in the window's own coordinates, so the control's origin is mapped
    // into them first.
    const QRect area(control->mapTo(window, QPoint(0, 0)), control->size());
    auto* group = qobject_cast<QGroupBox*>(control);
    auto* button = qobject_cast<QAbstractButton*>(control);
    const QString text = group ? group->title() : button->text();
    const QImage with = window->grab(area).toImage();
    // The conditional operator is used as a statement here. Both branches return void, so the
    // expression is valid.
    group ? group->setTitle(QString()) : button->setText(QString());
    const QImage without = window->grab(area).toImage();
    // The text is put back so the control looks unchanged for later checks and later controls.
    group ? group->setTitle(text) : button->setText(text);

    Ink ink;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            // QColor lightness runs from 0 (black) to 255 (white).
            const int drawn = QColor(with.pixel(x, y)).lightness();
            const int paper = QColor(without.pixel(x, y)).lightness();
            // A pixel with drawn 40 and paper 255 counts as ink. A pixel with drawn 255 and paper
            // 255 is skipped, because the text did not change it.
            if (drawn >= paper)
                continue; // not where text darkened the picture
            ++ink.pixels;
            ink.darkest = qMin(ink.darkest, drawn);
            // A pixel counts as dark below lightness 100, so a drawn lightness of 40 counts and
            // 120 does not.
            if (drawn < 100)
                ++ink.darkPixels;
            // The paper counts as light from lightness 230 upward, which is near-white.
            if (paper >= 230)
                ++ink.paperPixels;
        }
    return ink;
}

// Writes count pictures of 64x48 named p1.jpg to pN.jpg into folder and returns their paths in
// that order. A count of 0 writes nothing and returns an empty list.
QStringList pictures(const QString& folder, int count) {
    QStringList paths;
    for (int k = 1; k <= count; ++k) {
        paths << QStringLiteral("%1/p%2.jpg").arg(folder).arg(k);
        makeTestPicture(paths.last(), 64, 48);
    }
    return paths;
}

// The names of the window's controls in reading order, as a user sees them placed: rows top to
// bottom (controls whose middles are within a few pixels of each other share a row), each row
// left to right.
QStringList readingOrder(QWidget* window, const QList<QWidget*>& controls) {
    // A control's object name paired with its centre in window coordinates.
    struct Placed {
        QString name;
        QPoint middle;
    };
    QList<Placed> placed;
    for (QWidget* w : controls)
        placed.append({w->objectName(), w->mapTo(window, w->rect().center())});
    // Sorting by height first lets the rows be cut in one pass from the top.
    std::sort(placed.begin(), placed.end(),
              [](const Placed& a, const Placed& b) { return a.middle.y() < b.middle.y(); });
    QList<QList<Placed>> rows;
    for (const Placed& p : placed) {
        // A new row starts when a centre lies more than 8 pixels below the row's first (topmost)
        // centre, not below the previous one. For example, centres at y 100, 106 and 109 give two
        // rows. The centre at 106 is 6 below 100 and joins the first row, while 109 is 9 below 100
        // and starts the second.
        if (rows.isEmpty() || p.middle.y() - rows.last().first().middle.y() > 8)
            rows.append(QList<Placed>());
        rows.last().append(p);
    }
    QStringList names;
    for (QList<Placed>& row : rows) {
        // Each row is then read left to right. std::sort is not stable, so two controls with the
        // same x keep no set order.
        std::sort(row.begin(), row.end(),
                  [](const Placed& a, const Placed& b) { return a.middle.x() < b.middle.x(); });
        for (const Placed& p : row)
            names << p.name;
    }
    return names;
}

// Looks for "magick" on PATH, then falls back to "convert", and runs it with -version. It keeps
// the second and third space-separated words of the first output line, so a first line "Version: X
// Y Z" gives "X Y". If neither program is found or nothing is printed, the result is empty.
QString imageMagickVersion() {
    QString program = QStandardPaths::findExecutable(QStringLiteral("magick"));
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("convert"));
    QProcess probe;
    probe.start(program, {QStringLiteral("-version")});
    // waitForFinished uses its default timeout here, and the output is read only after it returns.
    probe.waitForFinished();
    return QString::fromLocal8Bit(probe.readAllStandardOutput())
        .section(QLatin1Char('\n'), 0, 0)
        .section(QLatin1Char(' '), 1, 2);
}
} // namespace

// QtTest runs initTestCase once, then each private slot between init and cleanup. A slot ending in
// _data feeds rows to the slot of the same name, which runs once per row.
class TestMainWindow : public QObject {
    Q_OBJECT

    FakeDialogs m_dialogs;
    // Owns the window under test. Each startWindow builds a new window before the assignment
    // destroys the old one.
    std::unique_ptr<MainWindow> m_window;
    // Set by the exitProgram hook, so a quit is recorded instead of ending the test process.
    bool m_exited = false;

    // Builds the window with the fake dialogs and the test environment, loads it, shows it and
    // waits for it to become active. Keyboard tests depend on focus, so a window that never
    // activates stops the whole run with qFatal. A second call in one test replaces the window,
    // which is how the restart tests read their stored state back.
    MainWindow& startWindow() {
        m_window = std::make_unique<MainWindow>(m_dialogs, testEnv());
        m_window->load();
        m_window->show();
        m_window->activateWindow();
        if (!QTest::qWaitForWindowActive(m_window.get()))
            qFatal("the window did not become active");
        return *m_window;
    }
    // The central panel that holds the list, the options and the buttons.
    MainPanel& form() { return m_window->form(); }
    // Makes the output folder, lists the pictures, and types the folder into the output field
    // Text1. A failed QVERIFY here returns only from this helper, not from the test that called
    // it.
    void prepareRun(const QStringList& paths, const QString& outputFolder) {
        QVERIFY(QDir().mkpath(outputFolder));
        form().fileList().appendPaths(paths);
        // The folder is typed with a trailing '/', as aMissingOutputFolderIsOffered also does.
        form().findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(outputFolder + "/");
    }
    // Finds a button by its object name and returns null when none matches.
    QPushButton* button(const char* name) {
        return form().findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // Matches the top-level menu title, then the item text, both with mnemonics removed. An item
    // that is not found ends the whole test program with qFatal, so a renamed item stops every
    // test after it.
    QAction* menuAction(const QString& menu, const QString& item) {
        for (QAction* top : m_window->menuBar()->actions())
            if (top->menu() && withoutMnemonic(top->text()) == menu)
                for (QAction* a : top->menu()->actions())
                    if (withoutMnemonic(a->text()) == item)
                        return a;
        qFatal("no menu item %s > %s", qPrintable(menu), qPrintable(item));
    }

private slots:
    // The test environment is shared by all tests, so these hooks are set once. They fix the
    // desktop folder and turn program exit into a flag.
    void initTestCase() {
        testEnv().desktopFolder = [] { return QStringLiteral("/home/tester/Desktop"); };
        // Capturing this is valid because the test object outlives every test.
        testEnv().exitProgram = [this] { m_exited = true; };
    }
    // Each test starts from empty settings and a FakeDialogs with no queued answers and no
    // recorded boxes.
    void init() {
        clearSettings();
        m_dialogs = FakeDialogs();
        m_exited = false;
    }
    // Destroying the window here means its destructor runs before the next test's init clears the
    // settings.
    void cleanup() { m_window.reset(); }

    // The menu bar sits above the client area, which keeps its designed size and place.
    void clientAreaStaysWholeBelowTheMenuBar() {
        MainWindow& window = startWindow();
        const int menuHeight = window.menuBar()->height();
        QVERIFY(menuHeight > 10);
        QCOMPARE(window.centralWidget(), &form());
        QVERIFY(!form().isWindow());
        // The menu bar takes the top strip, across the full designed width of 536.
        QCOMPARE(window.menuBar()->geometry(), QRect(0, 0, 536, menuHeight));
        // The panel starts right below the menu bar and keeps its designed 536x503, so the bar
        // adds to the window's height rather than taking from the panel.
        QCOMPARE(form().geometry(), QRect(0, menuHeight, 536, 503));
        QCOMPARE(window.size(), QSize(536, 503 + menuHeight));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(window.windowTitle(), QStringLiteral("Brindlewick"));

        // Centring can be off by one pixel when the free space is odd, hence the tolerance of 1
        // below.
        window.centreOnScreen();
        const QRect screen = window.screen()->availableGeometry();
        QVERIFY(qAbs(window.geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(window.geometry().center().y() - screen.center().y()) <= 1);
    }

    // A menu item and the button beside the list share one action: the command is the same,
    // however it is asked for.
    void menuItemsAndButtonsShareTheirCommand_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QKeySequence>("shortcut"); // pressed with the output folder focused
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("command");
        // Commands are stored as int because a data column needs a registered type. The enum class
        // is cast back when the rows are compared.
        const auto row = [](const char* name, const char* menu, const char* item,
                            QKeySequence shortcut, const char* button, MainPanel::Command command) {
            QTest::newRow(name) << QString::fromLatin1(menu) << QString::fromLatin1(item)
                                << shortcut << QString::fromLatin1(button) << int(command);
        };
        using C = MainPanel::Command;
        // Shortcut rows leave the menu and item empty, since only the key sequence is used when it
        // is set.
        row("Ctrl+O", "", "", QKeySequence("Ctrl+O"), "PushButton1", C::AddPictures);
        row("Ctrl+Return", "", "", QKeySequence("Ctrl+Return"), "PushButton2", C::Start);
        row("add files", "File", "Add JPG File(s)...", {}, "PushButton1", C::AddPictures);
        row("add a folder", "File", "Add All JPG File(s) In Folder...", {}, "PushButton4",
            C::AddFolder);
        row("samples", "File", "Load Sample/Example Files", {}, "PushButton7", C::LoadSamples);
        row("clear", "File", "Clear List", {}, "PushButton6", C::ClearList);
        row("start", "Convert", "Start", {}, "PushButton2", C::Start);
    }
    void menuItemsAndButtonsShareTheirCommand() {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(QKeySequence, shortcut);
        QFETCH(QString, button);
        QFETCH(int, command);
        startWindow();
        // Every command the panel offers, so a request that fires the wrong action or an extra one
        // shows up in the comparison.
        const auto commands = {MainPanel::Command::AddPictures, MainPanel::Command::AddFolder,
                               MainPanel::Command::LoadSamples, MainPanel::Command::ClearList,
                               MainPanel::Command::Start,       MainPanel::Command::Stop};
        // Puts a spy on each command's action, runs ask, and returns the commands whose action
        // fired, in the order of commands. The spies exist only for this call, so earlier triggers
        // are not counted.
        const auto triggeredNow = [&](const std::function<void()>& ask) {
            std::vector<std::unique_ptr<QSignalSpy>> spies;
            for (auto c : commands)
                spies.push_back(
                    std::make_unique<QSignalSpy>(form().action(c), &QAction::triggered));
            ask();
            QList<int> triggered;
            for (std::size_t i = 0; i < spies.size(); ++i)
                if (spies.at(i)->count() > 0)
                    triggered << int(*(commands.begin() + i));
            return triggered;
        };
        const QList<int> byMenu = triggeredNow([&] {
            if (shortcut.isEmpty()) {
                menuAction(menu, item)->trigger();
                return;
            }
            auto* text1 = form().findChild<QLineEdit*>(QStringLiteral("Text1"));
            text1->setFocus();
            // Focus changes arrive through events, so the check is retried until the field really
            // holds focus before the keys are sent.
            QTRY_VERIFY(text1->hasFocus());
            QTest::keySequence(QApplication::focusWidget(), shortcut);
        });
        // Exactly one command must fire, and it must be the one in the row.
        QCOMPARE(byMenu, QList<int>{command});
        // The start button starts or stops by itself; every other button triggers the action.
        if (command == int(MainPanel::Command::Start))
            return;
        const QList<int> byButton =
            triggeredNow([&] { this->button(qPrintable(button))->click(); });
        QCOMPARE(byButton, QList<int>{command});
    }

    void quitEndsTheProgramAsClosingDoes() {
        MainWindow& window = startWindow();
        // Ctrl+Q must reach the exitProgram hook, which here only sets m_exited.
        QTest::keySequence(&window, QKeySequence("Ctrl+Q"));
        QVERIFY(m_exited);
        m_exited = false;
        // A second window, closed the ordinary way, must end the program in the same way.
        startWindow().close();
        QVERIFY(m_exited);
    }

    void storedChoices_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        // The name under which the choice is kept in the stored settings.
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
        // Nothing is written on a fresh start, so the key reads as missing until the first change.
        QCOMPARE(storedSetting(key), QStringLiteral("<missing>"));
        // Each trigger toggles the choice and writes it at once: missing, then True, then False.
        // The third trigger leaves it on for the restart below.
        choice->trigger();
        QCOMPARE(storedSetting(key), QStringLiteral("True"));
        choice->trigger();
        QCOMPARE(storedSetting(key), QStringLiteral("False"));
        choice->trigger();

        // A new window must read the stored value back and show the item checked.
        startWindow();
        QVERIFY(menuAction(menu, item)->isChecked());
        // Only the choice that changed is written. The other two keys stay absent.
        for (const char* other : {"Several Sizes", "Square Icons", "One At A Time"})
            if (key != QLatin1String(other))
                QCOMPARE(storedSetting(QString::fromLatin1(other)), QStringLiteral("<missing>"));
        // Storing a choice never shows a box.
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    void aStoredChoiceThatIsNoBooleanIsReportedAndStaysOff() {
        // A stored value that is not a boolean must give exactly one "Type mismatch" message and
        // leave the item unchecked.
        Settings::write(Settings::Keys::SquareIcons, QStringLiteral("maybe"));
        startWindow();
        QVERIFY(!menuAction("Icon", "Square icons")->isChecked());
        QCOMPARE(m_dialogs.messages().size(), 1);
        QVERIFY(m_dialogs.messages().first().startsWith(QStringLiteral("Type mismatch")));
    }

    // "Stop" is there only while a run (or another job of the window) is going.
    void stopIsOfferedDuringARunOnly() {
        QTemporaryDir work;
        FakeConverter converter;
        // Holding answers keeps the run going until answerAll, so the test decides when it ends.
        converter.holdAnswers(true);
        MainWindow& window = startWindow();
        // The panel uses the fake in place of the real converter until it is detached at the end
        // of the test.
        form().useConverter(&converter);
        prepareRun(pictures(work.path(), 1), work.filePath(QStringLiteral("out")));
        QAction* stop = menuAction("Convert", "Stop");
        QSignalSpy stops(stop, &QAction::triggered);
        QVERIFY(!stop->isEnabled());
        // With no job going, Escape must not reach the disabled Stop action.
        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(stops.count(), 0);

        QSignalSpy working(&form(), &MainPanel::workingChanged);
        QSignalSpy ended(&form(), &MainPanel::conversionFinished);
        menuAction("Convert", "Start")->trigger();
        QVERIFY(stop->isEnabled());
        // Waits until the fake holds the first picture, so the run is truly in progress.
        QTRY_COMPARE(converter.inHand(), 1);
        // A folder search that ends while the run goes leaves Stop there for the run.
        m_dialogs.inputAnswers << QString(); // "Add All", cancelled at its first question
        // The folder search signals its end synchronously, so the count is checked right after the
        // click.
        QSignalSpy searched(&form(), &MainPanel::folderSearchFinished);
        button("PushButton4")->click();
        // The cancelled search has ended while the run goes on, so Stop must stay enabled for the
        // run.
        QCOMPARE(searched.size(), 1);
        QVERIFY(stop->isEnabled());
        QVERIFY(form().isWorking());

        // Escape on whatever holds focus triggers Stop once. The fake still holds the picture, so
        // the run ends only after answerAll.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(stops.count(), 1);
        converter.answerAll();
        QTRY_COMPARE(ended.size(), 1);
        QVERIFY(!stop->isEnabled());
        QVERIFY(!form().isWorking());
        QCOMPARE(working.size(), 2); // on with the run, off with it
        // The fake converter lives on this function's stack, while the window lives until cleanup.
        // Detaching it keeps the window from holding a pointer to an object that is gone.
        form().useConverter(nullptr);
    }

    // Esc in the middle of a real run: the picture in hand is finished, no other is started.
    void escapeStopsARun() {
        QTemporaryDir work;
        const QStringList paths = pictures(work.path(), 5);
        // One picture at a time makes the run start pictures in order, so position 3 means the
        // third picture.
        Settings::set(Settings::Keys::OneAtATime, true);
        startWindow();
        prepareRun(paths, work.filePath(QStringLiteral("out")));
        // The connection is tied to the panel, so it goes away with the window in cleanup and does
        // not reach later tests.
        connect(&form(), &MainPanel::pictureStarted, this, [](int position) {
            if (position == 3)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        runAndWait(form(), [&] { menuAction("Convert", "Start")->trigger(); });
        QCOMPARE(m_dialogs.messages(),
                 QStringList{QStringLiteral("Stopped: 3 of 5 files were converted.\r3 converted")});
        QCOMPARE(QDir(work.filePath(QStringLiteral("out"))).entryList(QDir::Files),
                 QStringList({"p1.ico", "p2.ico", "p3.ico"}));
        QVERIFY(!menuAction("Convert", "Stop")->isEnabled());
    }

    // After a run the list says which pictures became icons, and why one did not.
    void aRunMarksItsEntries() {
        QTemporaryDir work;
        QStringList paths = pictures(work.path(), 3);
        // The second picture is overwritten with bytes that are not a picture, so that one entry
        // fails.
        QFile damaged(paths[1]);
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("not a picture at all");
        damaged.close();
        startWindow();
        prepareRun(paths, work.filePath(QStringLiteral("out")));
        startConvertingAndWait(form());
        FileListModel& list = form().fileList();
        // outcome() counts entries from 1, so outcome(2) is the damaged second picture.
        QCOMPARE(list.outcome(1), FileListModel::Outcome::Converted);
        QCOMPARE(list.outcome(2), FileListModel::Outcome::Failed);
        QCOMPARE(list.outcome(3), FileListModel::Outcome::Converted);
        const QString reason = list.outcomeReason(2);
        QVERIFY(!reason.isEmpty());
        // index() counts rows from 0, so row 1 is the same second entry. Its tooltip is its path,
        // a newline, then the reason.
        const QString tip = list.index(1).data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.startsWith(paths[1] + "\n") && tip.contains(reason), qPrintable(tip));
        // The final box mentions the failure. Only the reason's first 20 characters are compared.
        QVERIFY2(m_dialogs.messages().last().contains(reason.left(20)),
                 qPrintable(m_dialogs.messages().last()));

        // The next run starts from clean marks.
        QList<FileListModel::Outcome> atFirstStart;
        // Records every entry's mark at the first pictureStarted of the second run. The isEmpty
        // check makes it record only once.
        connect(&form(), &MainPanel::pictureStarted, this, [&] {
            if (atFirstStart.isEmpty())
                for (int i = 1; i <= list.count(); ++i)
                    atFirstStart << list.outcome(i);
        });
        QVERIFY(QFile::remove(paths[1]));
        // The damaged picture is written again as a real picture, so the second run converts all
        // three.
        makeTestPicture(paths[1], 64, 48);
        startConvertingAndWait(form());
        // Marks are cleared before the first picture of a run starts.
        QCOMPARE(atFirstStart, QList<FileListModel::Outcome>(3, FileListModel::Outcome::None));
        QCOMPARE(list.outcome(2), FileListModel::Outcome::Converted);
        // A converted entry's tooltip is its path followed by "Converted".
        QCOMPARE(list.index(1).data(Qt::ToolTipRole).toString(), paths[1] + "\nConverted");
    }

    // The About box waits for the converter's answer without blocking the window.
    void aboutNamesVersionConverterLicenceAndSettingsFile() {
        // Asks the installed program directly, so the About box can be compared with an
        // independent answer.
        const QString imageMagick = imageMagickVersion();
        QVERIFY(imageMagick.startsWith(QStringLiteral("ImageMagick ")));
        startWindow();
        QAction* about = menuAction("Help", "About Brindlewick...");
        about->trigger();
        // The box waits for the converter's version, so nothing is shown right after the trigger.
        QVERIFY(m_dialogs.shown.isEmpty()); // the converter has not answered yet
        // QTRY_COMPARE keeps the event loop running while it waits, so the answer can arrive.
        QTRY_COMPARE(m_dialogs.shown.size(), 1);
        const FakeDialogs::Shown box = m_dialogs.shown.first();
        QCOMPARE(box.title, QStringLiteral("About Brindlewick"));
        // The first line is the program's name and a three-part version, followed by a newline.
        QVERIFY2(QRegularExpression(QStringLiteral("^Brindlewick \\d+\\.\\d+\\.\\d+\n"))
                     .match(box.text)
                     .hasMatch(),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("ImageMagick: ") + imageMagick),
                 qPrintable(box.text));
        QVERIFY(box.text.contains(QStringLiteral("Licence: MIT")));
        QVERIFY(box.text.contains(
            QStringLiteral("\nCopyright \u00a9 2026 the Brindlewick developers\n")));
        QCOMPARE(box.icon, Dialogs::Icon::Program);
        QVERIFY(box.text.contains(QStringLiteral("Settings file: ") + Settings::fileName()));
        QVERIFY(Settings::fileName().endsWith(QStringLiteral("/Marrowfen.conf")));

        // Once the version is known, the box appears at once. The count is checked without
        // waiting, and the text matches the first box.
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
        // The guard puts the desktop palette back for later tests, whichever way this test ends.
        QApplication::setPalette(darkDesktopPalette());
        const auto restore = qScopeGuard([&] { QApplication::setPalette(saved); });
        // Makes sure the dark palette really has light text, so the checks below prove that the
        // window overrides it.
        QVERIFY(QApplication::palette().color(QPalette::WindowText).lightness() > 200);
        startWindow();
        QCOMPARE(form().palette().color(QPalette::Window), QColor(Qt::white));

        // Group box titles, option labels and the start button. The loop below adds Option1 to
        // Option6, which covers Option1 to Option9 in all.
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
            // At least 15 pixels must fall below lightness 100, and the darkest must fall below
            // 60. Faint or grey text fails.
            QVERIFY2(ink.darkPixels >= 15 && ink.darkest < 60, qPrintable(seen));
            // At least 90 percent of the text pixels must lie on paper of lightness 230 or more.
            // For example, 200 text pixels need 180 on light paper, since 180*10 = 1800 >= 200*9 =
            // 1800.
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
            // Unnamed widgets and Qt's own inner parts, named with "qt_", are not controls of the
            // design.
            if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            ++controls;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            // A name made only of blanks counts as no name.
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
        // The menu bar exposes four top-level menus.
        QCOMPARE(bar->childCount(), 4);
        int items = 0;
        for (QAction* top : m_window->menuBar()->actions()) {
            QMenu* menu = top->menu();
            QAccessibleInterface* m = QAccessible::queryAccessibleInterface(menu);
            for (int i = 0; i < m->childCount(); ++i) {
                QAccessibleInterface* item = m->child(i);
                // Separators carry no name and are not menu items.
                if (item->role() == QAccessible::Separator)
                    continue;
                ++items;
                QVERIFY2(!item->text(QAccessible::Name).trimmed().isEmpty(),
                         qPrintable(withoutMnemonic(menu->title())));
            }
        }
        // The four menus hold twelve items in all, separators not counted.
        QCOMPARE(items, 12);
    }

    // The progress bar's text is its description, so a screen reader can read "Processing: ...".
    void theProgressBarDescribesItsText() {
        startWindow();
        auto* bar = form().findChild<ProgressBar*>(QStringLiteral("ProgressBar1"));
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(bar);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Progress"));
        // Before any text is set, the description reads "Progress Bar".
        QCOMPARE(a->text(QAccessible::Description), QStringLiteral("Progress Bar"));
        bar->setText(QStringLiteral("Processing: Lighthouse.jpg"));
        // Setting the text changes the description at once. The name stays "Progress".
        QCOMPARE(a->text(QAccessible::Description), QStringLiteral("Processing: Lighthouse.jpg"));
    }

    void enterPressesTheFocusedButton_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("clears");
        // Return, keypad Enter and Space press the focused Clear button. Alt+Return does not.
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
        // One entry is listed, so a press that clears shows up as a count of 0.
        form().fileList().appendPath(QStringLiteral("/p/a.jpg"));
        QPushButton* clear = button("PushButton6");
        clear->setFocus();
        QTRY_VERIFY(clear->hasFocus());
        QTest::keyClick(clear, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(form().fileList().count(), clears ? 0 : 1);
    }

    // One size rule for both modes: a size option or a typed N or WxH in the window, and the
    // same size given to --convert, make the same icon, byte for byte; what the window refuses
    // before touching a picture, the command line refuses as a usage error.
    void sameSizeSameIconInBothModes_data() {
        QTest::addColumn<int>("option"); // the window's size option; 7 is the typed size
        QTest::addColumn<QString>("size");
        QTest::addColumn<QSize>("icon"); // none: refused
        // The 300x400 picture keeps its shape. A height of 32 gives a width of 300*32/400 = 24.
        QTest::newRow("preset 32") << 3 << "32" << QSize(24, 32);
        QTest::newRow("preset 72") << 6 << "72" << QSize(54, 72);
        QTest::newRow("typed 40") << 7 << "40" << QSize(30, 40);
        // A square 40x40 box fits the tall picture by its height, which gives 30x40, the same as
        // typing 40.
        QTest::newRow("typed 40x40") << 7 << "40x40" << QSize(30, 40);
        // Blanks around the text are ignored. Fitting 300x400 into 64x48 is limited by the height
        // of 48, which gives a width of 36.
        QTest::newRow("typed WxH with blanks around") << 7 << " 64x48 " << QSize(36, 48);
        QTest::newRow("typed 256") << 7 << "256" << QSize(192, 256);
        // The rows from here on are refused by both modes, before any picture is touched.
        QTest::newRow("abc") << 7 << "abc" << QSize();
        QTest::newRow("0") << 7 << "0" << QSize();
        QTest::newRow("above 256") << 7 << "257" << QSize();
        QTest::newRow("a percentage") << 7 << "50%" << QSize();
        QTest::newRow("converter words after it") << 7 << "32 -flip" << QSize();
    }
    void sameSizeSameIconInBothModes() {
        QFETCH(int, option);
        QFETCH(QString, size);
        QFETCH(QSize, icon);
        QTemporaryDir work;
        const QString picture = work.filePath(QStringLiteral("tall.jpg"));
        // A picture taller than it is wide shows whether the icon keeps its proportions.
        makeTestPicture(picture, 300, 400);
        const QString out = work.filePath(QStringLiteral("out"));
        startWindow();
        prepareRun({picture}, out);
        QTest::mouseClick(form().findChild<QRadioButton*>(QStringLiteral("Option%1").arg(option)),
                          Qt::LeftButton);
        // Only the typed option reads the size field Text2.
        if (option == 7)
            form().findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(size);
        startConvertingAndWait(form());

        const QString byCommand = work.filePath(QStringLiteral("by command"));
        QVERIFY(QDir().mkpath(byCommand));
        QProcess program;
        // The same picture and size go through the command line, with a config folder of its own
        // so its settings stay apart from the window's.
        startProgram(program, {"--convert", "--size", size, "--output", byCommand, picture},
                     programEnvironment(work.filePath(QStringLiteral("config"))));
        // Allows the command up to two minutes to finish.
        QVERIFY(program.waitForFinished(120000));

        if (icon.isValid()) {
            QCOMPARE(m_dialogs.messages(), QStringList{QStringLiteral("Done.\r1 converted")});
            QImageReader reader(out + QStringLiteral("/tall.ico"));
            QCOMPARE(reader.size(), icon);
            QCOMPARE(program.exitCode(), 0);
            // Both modes must write the same icon, byte for byte.
            QCOMPARE(fileBytes(byCommand + QStringLiteral("/tall.ico")),
                     fileBytes(out + QStringLiteral("/tall.ico")));
            return;
        }
        // A refused size gives one warning that quotes the text and the allowed forms. The list,
        // its marks and the output folder stay untouched.
        QCOMPARE(m_dialogs.messages(),
                 QStringList{QStringLiteral("The icon size \"%1\" cannot be used. %2")
                                 .arg(size, allowedSizeForms())});
        QCOMPARE(m_dialogs.shown.first().icon, Dialogs::Icon::Warning);
        QCOMPARE(form().fileList().count(), 1);
        QCOMPARE(form().fileList().text(1), picture);
        QCOMPARE(form().fileList().outcome(1), FileListModel::Outcome::None);
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList());
        QVERIFY(!form().isConverting());
        // The command line refuses with exit code 2 and writes nothing.
        QCOMPARE(program.exitCode(), 2);
        QCOMPARE(QDir(byCommand).entryList(QDir::Files), QStringList());
    }

    // The size field says whether its text can be used as it is typed, and stores it as typed.
    void theSizeFieldMarksAnUnusableTextWhileTyped() {
        startWindow();
        QTest::mouseClick(form().findChild<QRadioButton*>(QStringLiteral("Option7")),
                          Qt::LeftButton);
        auto* text2 = form().findChild<QLineEdit*>(QStringLiteral("Text2"));
        const QColor usual = text2->palette().color(QPalette::Text);
        // The colour the field turns when its text cannot be used.
        const QColor red(0xc0, 0x1c, 0x28);
        QVERIFY(text2->toolTip().isEmpty());
        QCOMPARE(usual, QColor(Qt::black));

        QTest::keyClicks(text2, QStringLiteral("4x"));
        QCOMPARE(text2->text(), QStringLiteral("4x"));
        // The text is stored as typed, even though it cannot be used. The test waits because
        // storing may not happen in the same event.
        QTRY_COMPARE(storedSetting(QStringLiteral("Text2")), QStringLiteral("4x"));
        QCOMPARE(text2->toolTip(), allowedSizeForms());
        QCOMPARE(text2->palette().color(QPalette::Active, QPalette::Text), red);
        // A pixel on the field's top edge is not red, so only the text colour changes and not the
        // field's frame or background.
        QVERIFY(QColor(text2->grab().toImage().pixel(text2->width() / 2, 1)) != red);

        // Appending "3" makes "4x3", a usable WxH, so the tooltip clears and the usual colour
        // returns.
        QTest::keyClicks(text2, QStringLiteral("3"));
        QVERIFY(text2->toolTip().isEmpty());
        QCOMPARE(text2->palette().color(QPalette::Text), usual);
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    // Choosing "User-Defined:" is choosing to type a size.
    void userDefinedFocusesTheSizeFieldWithItsTextSelected() {
        startWindow();
        auto* text2 = form().findChild<QLineEdit*>(QStringLiteral("Text2"));
        QTest::mouseClick(form().findChild<QRadioButton*>(QStringLiteral("Option7")),
                          Qt::LeftButton);
        QTRY_VERIFY(text2->hasFocus());
        // On fresh settings the field holds "32". It is fully selected, so typing replaces it.
        QCOMPARE(text2->selectedText(), QStringLiteral("32"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("48"));
        // The typed "48" replaced the selected text instead of being added to it.
        QCOMPARE(text2->text(), QStringLiteral("48"));
    }

    // Tab goes through the controls in reading order, as they are placed. A group of radio
    // buttons is one stop, its checked button (the arrows move within it), as on any desktop.
    void tabFollowsReadingOrder() {
        startWindow();
        // The size field takes part only while it is enabled.
        QTest::mouseClick(form().findChild<QRadioButton*>(QStringLiteral("Option7")),
                          Qt::LeftButton);
        // The expected stops are named controls that take Tab focus and are enabled. Of the radio
        // buttons, only the checked one in each group counts.
        QList<QWidget*> stops;
        for (QWidget* w : form().findChildren<QWidget*>()) {
            const auto* radio = qobject_cast<QRadioButton*>(w);
            if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")) &&
                (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
                (!radio || radio->isChecked()))
                stops << w;
        }
        // The expected order comes from where the controls sit, not from any tab order the window
        // sets.
        const QStringList expected = readingOrder(&form(), stops);
        QVERIFY(expected.contains(QStringLiteral("Text2")));
        QCOMPARE(expected.first(), QStringLiteral("ListView1"));
        QCOMPARE(expected.last(), QStringLiteral("PushButton2"));

        QWidget* list = form().findChild<QWidget*>(QStringLiteral("ListView1"));
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        QStringList visited{list->objectName()};
        // Pressing Tab one time fewer than there are stops, from the list, should visit each stop
        // once and end on the start button.
        for (int k = 1; k < expected.size(); ++k) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, expected);
    }

    // A dropped folder is walked as "Add All" walks one: Stop is offered until its pictures are
    // listed, and ends the walk with what it found.
    void stopIsOfferedWhileADropIsWalked() {
        QTemporaryDir work;
        // Each of the 40 folders gets one p.jpg whose bytes are not a picture. All 40 are still
        // expected, so the walk lists files without reading them.
        for (int n = 1; n <= 40; ++n) {
            const QString folder = work.filePath(QStringLiteral("tree/f%1").arg(n));
            QVERIFY(QDir().mkpath(folder));
            writeFile(folder + QStringLiteral("/p.jpg"), "picture");
        }
        startWindow();
        QAction* stop = menuAction("Convert", "Stop");
        QVERIFY(!stop->isEnabled());

        // Adds the folder as a drop would.
        form().addPaths({work.filePath(QStringLiteral("tree"))});

        // Stop is enabled as soon as addPaths returns, so the walk is still going at that point.
        QVERIFY(stop->isEnabled());
        // The walk ends by itself, and Stop goes away again.
        QTRY_VERIFY(!stop->isEnabled());
        QCOMPARE(form().fileList().count(), 40);
    }

    // During a run the start button reads "Stop", in the same place, and stops the run: the
    // first click lets the picture in hand finish, a second one abandons it.
    void theStartButtonStopsARun_data() {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("abandoned");
        // One click lets the held picture finish: 1 of 3 converted, and nothing abandoned. Two
        // clicks abandon it: 0 converted, 1 failed, and one abandon call.
        QTest::newRow("once") << 1 << "Stopped: 1 of 3 files were converted.\r1 converted" << 0;
        QTest::newRow("twice") << 2
                               << "Stopped: 0 of 3 files were converted.\r0 converted, 1 failed"
                               << 1;
    }
    void theStartButtonStopsARun() {
        QFETCH(int, clicks);
        QFETCH(QString, message);
        QFETCH(int, abandoned);
        QTemporaryDir work;
        FakeConverter converter;
        converter.holdAnswers(true);
        startWindow();
        form().useConverter(&converter);
        prepareRun(pictures(work.path(), 3), work.filePath(QStringLiteral("out")));
        QPushButton* start = button("PushButton2");
        // The button's place before the run, to compare with its place during it.
        const QRect place = start->geometry();

        QString duringRun;
        QRect placeDuringRun;
        QTimer act; // once the first picture is in the converter's hands
        // Polls every millisecond until the fake converter holds the first picture.
        act.setInterval(1);
        connect(&act, &QTimer::timeout, this, [&] {
            if (converter.inHand() == 0)
                return;
            act.stop();
            duringRun = start->text();
            placeDuringRun = start->geometry();
            for (int k = 0; k < clicks; ++k)
                QTest::mouseClick(start, Qt::LeftButton);
            // With one click, the held picture is answered so it can finish. With two, the abandon
            // ends it instead.
            if (clicks == 1)
                converter.answerNext();
        });
        act.start();
        // This click starts the run. The timer then acts while runAndWait is still waiting.
        runAndWait(form(), [&] { QTest::mouseClick(start, Qt::LeftButton); });

        QCOMPARE(duringRun, QStringLiteral("Stop"));
        QCOMPARE(placeDuringRun, place);
        QCOMPARE(start->text(), QStringLiteral("Start Converting"));
        QCOMPARE(start->objectName(), QStringLiteral("PushButton2"));
        // Only the first picture was ever submitted, so no picture started after the stop.
        QCOMPARE(converter.submissions().size(), 1);
        QCOMPARE(converter.abandonCalls(), abandoned);
        QCOMPARE(m_dialogs.messages().size(), 1);
        // Only the box's first two '\r'-separated lines are compared.
        QCOMPARE(m_dialogs.messages().first().section(QLatin1Char('\r'), 0, 1), message);
        QVERIFY(!form().isConverting());
    }

    // "Done." first, the counts on their own line, and the icons' folder a click away when they
    // all went into one.
    void theFinalBoxCountsAndOffersTheFolder_data() {
        QTest::addColumn<QStringList>("pictures"); // "a/p1.jpg", or "!..." for a broken one
        // Sets Option9 for the row. The "beside" rows then expect the pictures' own folder ("a")
        // to be offered in place of "out", and no folder when the pictures sit in two folders.
        QTest::addColumn<bool>("beside");
        QTest::addColumn<QString>("opening"); // the box's first two lines
        QTest::addColumn<QString>("folder");  // offered, relative to the work folder
        QTest::newRow("all converted")
            << QStringList{"a/p1.jpg", "a/p2.jpg", "a/p3.jpg"} << false << "Done.\r3 converted"
            << "out";
        QTest::newRow("one failed") << QStringList{"a/p1.jpg", "!a/p2.jpg", "a/p3.jpg"} << false
                                    << "1 of 3 files could not be converted.\r2 converted, 1 failed"
                                    << "out";
        QTest::newRow("beside, in one folder")
            << QStringList{"a/p1.jpg", "a/p2.jpg"} << true << "Done.\r2 converted"
            << "a";
        QTest::newRow("beside, in two folders")
            << QStringList{"a/p1.jpg", "b/p2.jpg"} << true << "Done.\r2 converted"
            << "";
    }
    void theFinalBoxCountsAndOffersTheFolder() {
        QFETCH(QStringList, pictures);
        QFETCH(bool, beside);
        QFETCH(QString, opening);
        QFETCH(QString, folder);
        QTemporaryDir work;
        QStringList paths;
        // The name is taken by value so the '!' mark can be removed from the copy.
        for (QString name : pictures) {
            const bool broken = name.startsWith(QLatin1Char('!'));
            name.remove(QLatin1Char('!'));
            paths << work.filePath(name);
            QVERIFY(QDir().mkpath(QFileInfo(paths.last()).path()));
            makeTestPicture(paths.last(), 64, 48);
            if (broken) {
                QFile f(paths.last());
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write("broken"); // the fake converter fails it
            }
        }
        FakeConverter converter(2);
        startWindow();
        form().useConverter(&converter);
        prepareRun(paths, work.filePath(QStringLiteral("out")));
        if (beside)
            form().setOptionValue(form().findChild<QRadioButton*>(QStringLiteral("Option9")), true);
        // Queues the answer for the final box, so "Open Folder" is chosen whenever that choice is
        // offered.
        m_dialogs.choiceAnswers << QStringLiteral("Open Folder");
        startConvertingAndWait(form());

        const QStringList messages = m_dialogs.messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().section(QLatin1Char('\r'), 0, 1) == opening,
                 qPrintable(messages.first()));
        const FakeDialogs::Shown box = m_dialogs.shown.first();
        // Icons spread over two folders: the box offers no choice and no folder is opened.
        if (folder.isEmpty()) {
            QVERIFY(box.choices.isEmpty());
            QCOMPARE(m_dialogs.shown.size(), 1);
            return;
        }
        QCOMPARE(box.choices, QStringList({"OK", "Open Folder"}));
        QCOMPARE(m_dialogs.shown.size(), 2);
        QCOMPARE(m_dialogs.shown.last().kind, QStringLiteral("openFolder"));
        // Choosing "Open Folder" opens the one folder, as an absolute path inside the work folder.
        QCOMPARE(m_dialogs.shown.last().text, work.filePath(folder));
    }

    // A missing output folder is offered to be made, with the folders above it, and the run
    // then goes on in it.
    void aMissingOutputFolderIsOffered_data() {
        QTest::addColumn<QString>("folder"); // relative to the work folder
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("afterwards"); // the box after the question, "" for none
        QTest::newRow("Create") << "out/new/deeper"
                                << "Create"
                                << "Done.\r1 converted";
        QTest::newRow("Cancel") << "out/new/deeper"
                                << "Cancel"
                                << "";
        // "in-the-way" is a plain file, so a folder cannot be made below it and creation fails
        // with "Not a directory".
        QTest::newRow("a file in the way") << "in-the-way/deeper"
                                           << "Create"
                                           << "The folder %1 cannot be created: Not a directory";
    }
    void aMissingOutputFolderIsOffered() {
        QFETCH(QString, folder);
        QFETCH(QString, answer);
        QFETCH(QString, afterwards);
        QTemporaryDir work;
        // The file is made for every row, but only the third row's folder passes through it.
        QFile inTheWay(work.filePath(QStringLiteral("in-the-way")));
        QVERIFY(inTheWay.open(QIODevice::WriteOnly));
        // The folder is typed with a trailing '/', and the question names it exactly as typed.
        const QString output = work.filePath(folder) + QLatin1Char('/');
        FakeConverter converter;
        startWindow();
        form().useConverter(&converter);
        form().fileList().appendPaths(pictures(work.path(), 1));
        form().findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(output);
        // Queues the answer to the "Create it?" question.
        m_dialogs.choiceAnswers << answer;
        startConvertingAndWait(form());

        const FakeDialogs::Shown question = m_dialogs.shown.first();
        QCOMPARE(question.text,
                 QStringLiteral("The folder %1 does not exist. Create it?").arg(output));
        QCOMPARE(question.choices, QStringList({"Create", "Cancel"}));
        QStringList boxes{question.text};
        // afterwards is const, so a copy is made to put the output path in place of %1.
        if (!afterwards.isEmpty())
            boxes << QString(afterwards).replace(QStringLiteral("%1"), output);
        QCOMPARE(m_dialogs.messages(), boxes);
        // Only a "Done." ending means the folder was made and the picture converted. Cancel and a
        // failed creation leave no folder, no icon and no submission.
        const bool converted = afterwards.startsWith(QLatin1String("Done."));
        QCOMPARE(QFileInfo::exists(output + QStringLiteral("p1.ico")), converted);
        QCOMPARE(QFileInfo(output).isDir(), converted);
        QCOMPARE(converter.submissions().size(), converted ? 1 : 0);
        QVERIFY(!form().isConverting());
    }

    // One light palette for the window and every box and dialog, whatever the desktop's scheme.
    void boxesAndDialogsTakeTheWindowsPalette() {
        const QPalette saved = QApplication::palette();
        const QPalette savedTips = QToolTip::palette();
        // Starts from a dark desktop palette, then applies the window's readable palette to the
        // whole application.
        QApplication::setPalette(darkDesktopPalette());
        useReadablePaletteEverywhere();
        // Both the application palette and the tooltip palette are restored after the test,
        // because QToolTip keeps its palette apart from the application's.
        const auto restore = qScopeGuard([&] {
            QApplication::setPalette(saved);
            QToolTip::setPalette(savedTips);
        });
        QMessageBox box;
        QFileDialog files(nullptr, QString(), QString(), QString());
        // A non-native file dialog is a Qt widget, so its palette can be read like any other
        // widget's.
        files.setOption(QFileDialog::DontUseNativeDialog);
        QInputDialog input;
        for (QWidget* w : std::initializer_list<QWidget*>{&box, &files, &input}) {
            QCOMPARE(w->palette().color(QPalette::Window), QColor(Qt::white));
            QCOMPARE(w->palette().color(QPalette::WindowText), QColor(Qt::black));
        }
        // Tooltips also get dark text, whatever the desktop's scheme.
        QCOMPARE(QToolTip::palette().color(QPalette::ToolTipText), QColor(Qt::black));
    }
};

// QTEST_MAIN creates the application object and runs every private slot. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
