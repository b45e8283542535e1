/*
 * Drives the main window, MainPanel, against a fake dialog sink and the shared test environment.
 * It checks the designed layout, what loading restores from the settings store and writes back,
 * and how clicked and typed choices are stored. It also checks the error boxes the error trap
 * raises and the pointer and skin files read beside the program. init() empties the store and the
 * recorded dialogs before each test, and loadForm() builds a fresh panel. cleanup() destroys that
 * panel and puts back the environment fields the tests change. ErrorTrap, runGuarded and
 * browseOutputFolder are also exercised on their own, without a panel.
 */
#include "TestSupport.h"

#include "FakeConverter.h"
#include "FakeDialogs.h"
#include "RunSupport.h"
#include "app/DesignedNames.h"
#include "app/MainPanel.h"
#include "app/OutputFolderChoice.h"
#include "filelist/FileListModel.h"
#include "platform/Environment.h"
#include "platform/ErrorTrap.h"
#include "platform/RuntimeError.h"
#include "platform/ShellFolders.h"
#include "settings/Settings.h"
#include "settings/StoredChoices.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {
// The desktop path the environment reports from initTestCase on, so the default output folder can
// be compared as this path plus a trailing slash.
const QString kDesktop = QStringLiteral("/home/tester/Desktop");
}

// Qt Test runs each private slot as a test function, with init and cleanup around each one and the
// matching _data slot supplying its rows.
class TestApp : public QObject {
    Q_OBJECT

    FakeDialogs m_dialogs;
    // The panel for the current test, owned here and reset in cleanup, so each test builds its own
    // panel on a freshly cleared store.
    std::unique_ptr<MainPanel> m_form;

    // Replaces any earlier panel with one built on the recorded dialogs and the shared
    // environment, then runs load, which restores stored choices and may add boxes to m_dialogs.
    MainPanel& loadForm() {
        m_form = std::make_unique<MainPanel>(m_dialogs, testEnv());
        m_form->load();
        return *m_form;
    }
    // Finds designed widgets by object name (Option1 to Option9, Text1 and Text2); a number with
    // no such widget gives null.
    QRadioButton* option(int n) {
        return m_form->findChild<QRadioButton*>(QStringLiteral("Option%1").arg(n));
    }
    QLineEdit* text(int n) {
        return m_form->findChild<QLineEdit*>(QStringLiteral("Text%1").arg(n));
    }
    QWidget* frame3() { return m_form->findChild<QGroupBox*>(QStringLiteral("Frame3")); }
    // Returns the first checked size option from 1 to 7, or 0 when none is checked, in the same
    // numbering that is stored under Icon Size.
    int selectedSize() {
        for (int n = 1; n <= 7; ++n)
            if (option(n)->isChecked())
                return n;
        return 0;
    }

private slots:
    // Runs once: it fixes the desktop and points the program folder at a path that does not exist,
    // so no pointer or skin file is found unless a test supplies one.
    void initTestCase() {
        testEnv().desktopFolder = [] { return kDesktop; };
        testEnv().programFolder = QDir::tempPath() + QStringLiteral("/no-such-program-folder");
    }
    // Empties the store and the recorded boxes, so each test's stored values and box counts start
    // from nothing.
    void init() {
        clearSettings();
        m_dialogs = FakeDialogs();
    }
    // Destroys the panel, then copies the program folder and the exit hook back from
    // testEnvironment(), so a test that changed them affects no later test, even if it failed
    // partway.
    void cleanup() {
        m_form.reset();
        testEnv().programFolder = testEnvironment().programFolder;
        testEnv().exitProgram = testEnvironment().exitProgram;
    }

    // Each row gives a widget's object name, its geometry relative to its parent and its caption;
    // the caption is compared only for buttons and group boxes.
    void layoutMatchesTheDesign_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::newRow("list") << "ListView1" << QRect(8, 8, 520, 169) << "";
        QTest::newRow("add files") << "PushButton1" << QRect(8, 183, 256, 27) << "Add JPG File(s)";
        QTest::newRow("add folder")
            << "PushButton4" << QRect(272, 183, 256, 27) << "Add All JPG File(s) In Folder";
        QTest::newRow("clear") << "PushButton6" << QRect(8, 217, 256, 27) << "Clear List";
        QTest::newRow("samples") << "PushButton7" << QRect(272, 217, 256, 27)
                                 << "Load Sample/Example Files";
        QTest::newRow("size frame")
            << "Frame1" << QRect(8, 249, 520, 51) << "Maximum Pixel Size (For Icon Output File)";
        QTest::newRow("72") << "Option6" << QRect(216, 20, 40, 17) << "72";
        QTest::newRow("user size") << "Option7" << QRect(264, 20, 97, 17) << "User-Defined:";
        QTest::newRow("Text2") << "Text2" << QRect(368, 17, 137, 23) << "";
        QTest::newRow("save frame") << "Frame5" << QRect(8, 304, 520, 121) << "Save Option";
        QTest::newRow("Frame3") << "Frame3" << QRect(32, 34, 456, 54) << "";
        QTest::newRow("Text1") << "Text1" << QRect(16, 20, 378, 23) << "";
        QTest::newRow("browse") << "PushButton9" << QRect(400, 20, 40, 23) << "...";
        QTest::newRow("Option8") << "Option8" << QRect(16, 20, 241, 17)
                                 << "Save results to this folder:";
        QTest::newRow("Option9") << "Option9" << QRect(16, 94, 241, 17)
                                 << "Save results in folder of original file";
        QTest::newRow("start") << "PushButton2" << QRect(8, 433, 520, 27) << "Start Converting";
        QTest::newRow("bar") << "ProgressBar1" << QRect(8, 468, 520, 27) << "";
    }
    // Checks the fixed window size and the widget's geometry; the caption is compared as button
    // text or group-box title and ignored for the list, text boxes and bar.
    void layoutMatchesTheDesign() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        MainPanel& form = loadForm();
        QCOMPARE(form.size(), QSize(536, 503));
        QWidget* w = form.findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(w->geometry(), geometry);
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            QCOMPARE(b->text(), caption);
        if (auto* g = qobject_cast<QGroupBox*>(w))
            QCOMPARE(g->title(), caption);
    }

    // The window can be minimised but not maximised, and nothing in loading may raise a box.
    void windowCaptionColumnAndTooltip() {
        MainPanel& form = loadForm();
        QCOMPARE(form.windowTitle(), QStringLiteral("Brindlewick"));
        QCOMPARE(Dialogs::applicationTitle(), QStringLiteral("Brindlewick"));
        auto* list = form.findChild<QTreeView*>(QStringLiteral("ListView1"));
        QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("JPG File(s)"));
        QCOMPARE(list->columnWidth(0), 467);
        QVERIFY(list->toolTip().startsWith(QStringLiteral("Drag and drop files here.")));
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    // With nothing stored, load fills Text1 with the desktop plus "/" and Text2 with 32, and
    // writes both back. Option 2 and Option8 stay as designed. Text2 is disabled because option 7
    // is not chosen.
    void freshStoreRestoresAndWritesBackDefaults() {
        loadForm();
        QCOMPARE(text(1)->text(), kDesktop + QStringLiteral("/"));
        QCOMPARE(text(2)->text(), QStringLiteral("32"));
        QCOMPARE(selectedSize(), 2);
        QVERIFY(!text(2)->isEnabled());
        QVERIFY(option(8)->isChecked());
        QVERIFY(frame3()->isEnabled());
        QCOMPARE(storedSetting(QStringLiteral("Text1")), kDesktop + QStringLiteral("/"));
        QCOMPARE(storedSetting(QStringLiteral("Text2")), QStringLiteral("32"));
        // "24" and "this folder" are selected by design already, so no click stores them.
        QCOMPARE(storedSetting(QStringLiteral("Icon Size")), QStringLiteral("<missing>"));
        QCOMPARE(storedSetting(QStringLiteral("Option8")), QStringLiteral("<missing>"));
        QVERIFY(m_dialogs.shown.isEmpty());
    }

    // Stored texts take the place of the defaults; a stored empty size stays empty rather than
    // becoming 32.
    void storedTextsComeBack() {
        Settings::write(Settings::Keys::OutputFolder, QStringLiteral("/srv/icons/"));
        Settings::write(Settings::Keys::TypedSize, QString());
        loadForm();
        QCOMPARE(text(1)->text(), QStringLiteral("/srv/icons/"));
        QCOMPARE(text(2)->text(), QString());
    }

    // Rows for stored numbers 0 to 8. Each of 1 to 7 selects its option and is written back
    // unchanged, and only 7 enables Text2. For example, n=5 expects option 5 and "5" stored. n=0
    // expects option 2, with "0" left in the store as it was.
    void iconSizeLadder_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("text2Enabled");
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<QString>("error");
        // Selecting an option in code stores it through its click; "24" is selected already.
        for (int n = 0; n <= 8; ++n) {
            const bool selects = n >= 1 && n <= 7;
            // 0 and 8 select nothing: the designed "24" stays and nothing is written back.
            QTest::addRow("%d", n) << QString::number(n) << (selects ? n : 2) << (n == 7)
                                   << QString::number(n) << QString();
        }
        // A stored text that fails to convert counts as a true first test: "16" is selected.
        QTest::newRow("not a number") << "big" << 1 << false << "1"
                                      << "Type mismatch";
        // 70000 fails with Overflow instead of Type mismatch, but the outcome is the same: option
        // 1 is chosen and "1" is written back.
        QTest::newRow("out of range") << "70000" << 1 << false << "1"
                                      << "Overflow";
    }
    void iconSizeLadder() {
        QFETCH(QString, stored);
        QFETCH(int, selected);
        QFETCH(bool, text2Enabled);
        QFETCH(QString, storedAfter);
        QFETCH(QString, error);
        Settings::write(Settings::Keys::IconSize, stored);
        loadForm();
        QCOMPARE(selectedSize(), selected);
        QCOMPARE(text(2)->isEnabled(), text2Enabled);
        QCOMPARE(storedSetting(QStringLiteral("Icon Size")), storedAfter);
        if (error.isEmpty()) {
            QVERIFY(m_dialogs.messages().isEmpty());
        } else {
            QCOMPARE(m_dialogs.messages().size(), 1);
            // The box text joins the error's description, the trap's place with the statement
            // number and the fixed closing request, using the \r\n and \r\r separators.
            QCOMPARE(m_dialogs.messages().first(),
                     error + QStringLiteral("\r\nin Quillon2021/08/31.Form1.Form_Load at line 136"
                                            "\r\rPlease email screenshot of this message to "
                                            "support@brindlewick.org"));
            QCOMPARE(m_dialogs.shown.first().title, QStringLiteral("Application Error"));
            QCOMPARE(m_dialogs.shown.first().icon, Dialogs::Icon::Warning);
        }
    }

    void saveOptions_data() {
        QTest::addColumn<QString>("option8");
        QTest::addColumn<QString>("option9");
        QTest::addColumn<bool>("checked8");
        QTest::addColumn<bool>("checked9");
        QTest::addColumn<int>("errorLine");
        QTest::newRow("folder") << "True"
                                << "False" << true << false << 0;
        QTest::newRow("beside source") << "False"
                                       << "True" << false << true << 0;
        QTest::newRow("both true: the later wins") << "True"
                                                   << "True" << false << true << 0;
        QTest::newRow("both false: neither") << "False"
                                             << "False" << false << false << 0;
        QTest::newRow("numbers") << "0"
                                 << "-1" << false << true << 0;
        QTest::newRow("bad Option8 keeps the design") << "maybe"
                                                      << "False" << true << false << 178;
        QTest::newRow("bad Option9") << "False"
                                     << "maybe" << false << false << 180;
    }
    // Frame3 must be enabled exactly when Option8 ends up checked.
    void saveOptions() {
        QFETCH(QString, option8);
        QFETCH(QString, option9);
        QFETCH(bool, checked8);
        QFETCH(bool, checked9);
        QFETCH(int, errorLine);
        Settings::write(Settings::Keys::SaveToFolder, option8);
        Settings::write(Settings::Keys::SaveBeside, option9);
        loadForm();
        QCOMPARE(option(8)->isChecked(), checked8);
        QCOMPARE(option(9)->isChecked(), checked9);
        QCOMPARE(frame3()->isEnabled(), checked8);
        if (errorLine == 0) {
            QVERIFY(m_dialogs.messages().isEmpty());
        } else {
            QCOMPARE(m_dialogs.messages().size(), 1);
            QVERIFY(m_dialogs.messages().first().contains(
                QStringLiteral("Form_Load at line %1\r\r").arg(errorLine)));
        }
    }

    // An empty desktop path makes statement 132 fail. Text1 stays empty and nothing is stored for
    // it, yet load goes on. The desktop is put back before any check, because a failing check
    // returns from the test and would otherwise leave it empty.
    void unresolvableDesktopIsReportedAt132() {
        testEnv().desktopFolder = [] { return QString(); };
        loadForm();
        testEnv().desktopFolder = [] { return kDesktop; };
        QCOMPARE(m_dialogs.messages().size(), 1);
        QVERIFY(m_dialogs.messages().first().contains(QStringLiteral("Form_Load at line 132")));
        QCOMPARE(text(1)->text(), QString());
        QCOMPARE(storedSetting(QStringLiteral("Text1")), QStringLiteral("<missing>"));
        QCOMPARE(text(2)->text(), QStringLiteral("32")); // the sequence went on
    }

    // A click is stored at once; typing once it pauses, or when the field is left.
    void optionClicksStoreAtOnceAndTypingOnItsPause() {
        // Shown so that mouse clicks and focus changes reach the widgets.
        MainPanel& form = loadForm();
        form.show();
        QTest::mouseClick(option(6), Qt::LeftButton);
        QCOMPARE(storedSetting(QStringLiteral("Icon Size")), QStringLiteral("6"));
        QTest::mouseClick(option(7), Qt::LeftButton);
        QCOMPARE(storedSetting(QStringLiteral("Icon Size")), QStringLiteral("7"));
        QVERIFY(text(2)->isEnabled());
        QTest::mouseClick(option(9), Qt::LeftButton);
        QCOMPARE(storedSetting(QStringLiteral("Option9")), QStringLiteral("True"));
        QVERIFY(!frame3()->isEnabled());
        QTest::mouseClick(option(8), Qt::LeftButton);
        QVERIFY(frame3()->isEnabled());
        // setText is not a typed change, so it is stored at once.
        text(1)->setText(QStringLiteral("/set/"));
        QCOMPARE(storedSetting(QStringLiteral("Text1")), QStringLiteral("/set/"));
        // keyClicks marks the box modified, so the new text waits for the pause. The store still
        // holds /set/ right afterwards, and QTRY_COMPARE polls until the pause has passed.
        QTest::keyClicks(text(1), QStringLiteral("x"));
        QCOMPARE(storedSetting(QStringLiteral("Text1")), QStringLiteral("/set/"));
        QTRY_COMPARE(storedSetting(QStringLiteral("Text1")), QStringLiteral("/set/x"));
        // Focus events reach widgets only in the active window, so the window is activated and
        // awaited before the focus is moved.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        text(1)->setFocus();
        QTest::keyClicks(text(1), QStringLiteral("y"));
        // Leaving the box stores the waiting typed text at once, without the pause.
        option(6)->setFocus(); // the focus leaves the field
        QCOMPARE(storedSetting(QStringLiteral("Text1")), QStringLiteral("/set/xy"));
    }

    // With a settings file that cannot be written, twenty keystrokes give one error box, once
    // the typing pauses, and a run still converts; the next write that succeeds stores them.
    void typingWithAnUnwritableStoreShowsOneBox() {
        QTemporaryDir work;
        const QString picture = work.filePath(QStringLiteral("p1.jpg"));
        makeTestPicture(picture, 64, 48);
        const QString out = work.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        FakeConverter converter;
        MainPanel& form = loadForm();
        // The fake converter receives the run's submissions, so the run can be counted without the
        // real converter.
        form.useConverter(&converter);
        form.show();
        // The picture and output folder are set up while the store is still writable, so these
        // writes succeed.
        form.fileList().appendPaths({picture});
        text(1)->setText(out + QLatin1Char('/'));
        // Option 7 enables Text2 so that it can be typed into.
        QTest::mouseClick(option(7), Qt::LeftButton);

        // The store's folder is a file: no write can succeed, not even as root.
        QFile inTheWay(work.filePath(QStringLiteral("config")));
        QVERIFY(inTheWay.open(QIODevice::WriteOnly));
        // A user-scope path that names a plain file makes every later QSettings write fail. The
        // guard restores XDG_CONFIG_HOME even when a check returns early.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, inTheWay.fileName());
        const auto makeWritable = [] {
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                               qEnvironmentVariable("XDG_CONFIG_HOME"));
        };
        auto writableAgain = qScopeGuard(makeWritable);
        // Confirms that the store is now unwritable: a direct Settings::set raises RuntimeError.
        QVERIFY_THROWS_EXCEPTION(RuntimeError,
                                 Settings::set(Settings::Keys::Extension, QStringLiteral("png")));

        // Blanks around a size are allowed: twenty keystrokes that leave a usable size.
        const QString typed = QStringLiteral("       64x48        ");
        QCOMPARE(typed.size(), 20);
        // selectAll lets the first keystroke replace the 32, so the box holds exactly the twenty
        // typed characters.
        text(2)->selectAll();
        QTest::keyClicks(text(2), typed);
        QCOMPARE(text(2)->text(), typed);
        // No box while typing; after the pause, exactly one box appears, naming the Text2 change
        // handler and the write failure.
        QCOMPARE(m_dialogs.messages(), QStringList());
        QTRY_COMPARE(m_dialogs.messages().size(), 1);
        QVERIFY2(m_dialogs.messages().first().contains(QLatin1String("Text2_Change")),
                 qPrintable(m_dialogs.messages().first()));
        QVERIFY(m_dialogs.messages().first().contains(QLatin1String("Cannot write")));

        // The run still converts. Only its summary box is added, because the failure was already
        // shown and no write has succeeded since.
        startConvertingAndWait(form);
        QCOMPARE(m_dialogs.messages().size(), 2);
        QVERIFY2(m_dialogs.messages().last().startsWith(QLatin1String("Done.\r1 converted")),
                 qPrintable(m_dialogs.messages().last()));
        QCOMPARE(converter.submissions().size(), 1);
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/p1.ico")));

        // The guard is dismissed once the path is writable again. The waiting value is then stored
        // at once: true means nothing is left pending, and the success adds no box.
        makeWritable();
        writableAgain.dismiss();
        QVERIFY(StoredChoices::storeTypedChoicesNow());
        QCOMPARE(storedSetting(QStringLiteral("Text2")), typed);
        QCOMPARE(m_dialogs.messages().size(), 2);
    }

    // With no hand file, hovering a button sets Qt's pointing hand on the form and hovering a text
    // box sets the arrow. While busy, hovering leaves the wait cursor in place.
    void pointerScheme() {
        MainPanel& form = loadForm();
        form.setBusy(false);
        auto* start = form.findChild<QPushButton*>(QStringLiteral("PushButton2"));
        QTest::mouseMove(start);
        // The move is sent straight to the button at local point 5,5, so the hover handling runs
        // even though the window is not shown.
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), start->mapToGlobal(QPointF(5, 5)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(start, &move);
        QCOMPARE(form.cursor().shape(), Qt::PointingHandCursor); // no hand file: Qt's own
        QMouseEvent overText(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(text(1), &overText);
        QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
        form.setBusy(true);
        QCoreApplication::sendEvent(start, &move);
        QCoreApplication::sendEvent(text(1), &overText);
        QVERIFY(form.isBusy());
        QCOMPARE(form.cursor().shape(), Qt::WaitCursor); // hovering leaves the busy pointer
    }

    // The optional files beside the program: a hand pointer, a broken one, a skin, none.
    void filesBesideTheProgram_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("contents"); // ":" copies the shipped pointer
        QTest::addColumn<bool>("customPointer");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("styleSheet");
        QTest::newRow("nothing") << "" << QByteArray() << false << ""
                                 << "";
        QTest::newRow("the shipped hand pointer") << "HAND-M.CUR" << QByteArray(":") << true << ""
                                                  << "";
        QTest::newRow("a broken hand pointer, reported at 104")
            << "HAND-M.CUR" << QByteArray("not a cursor") << false << "Form_Load at line 104"
            << "";
        // The skin sits in a subfolder and is applied to the form word for word as its style
        // sheet.
        QTest::newRow("a skin") << "x/o.cjs" << QByteArray("QPushButton { color: navy; }") << false
                                << ""
                                << "QPushButton { color: navy; }";
    }
    // Creates the optional file in a fresh folder, makes that folder the program folder and loads.
    // A bitmap cursor is expected only for the shipped pointer.
    void filesBesideTheProgram() {
        QFETCH(QString, file);
        QFETCH(QByteArray, contents);
        QFETCH(bool, customPointer);
        QFETCH(QString, box);
        QFETCH(QString, styleSheet);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (!file.isEmpty()) {
            // Creates the file's own folder first, such as x for the skin.
            QVERIFY(QDir(dir.path()).mkpath(QFileInfo(dir.filePath(file)).path()));
            // ":" stands for the cursor shipped in the resources, which is copied instead of
            // written.
            if (contents == ":") {
                QVERIFY(QFile::copy(QStringLiteral(":/HAND-M.CUR"), dir.filePath(file)));
            } else {
                QFile f(dir.filePath(file));
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(contents);
            }
        }
        testEnv().programFolder = dir.path(); // put back by cleanup(), also when this fails

        MainPanel& form = loadForm();

        // The hand shows over a button: the file's picture when it has one, else Qt's hand.
        form.findChild<QPushButton*>(QStringLiteral("PushButton2"))->setFocus();
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.findChild<QPushButton*>(QStringLiteral("PushButton2")),
                                    &move);
        QCOMPARE(form.cursor().shape() == Qt::BitmapCursor, customPointer);
        QCOMPARE(form.styleSheet(), styleSheet);
        // A skin recolours the window; without one it stays white.
        QCOMPARE(form.palette().color(QPalette::Window) == QColor(Qt::white), styleSheet.isEmpty());
        if (box.isEmpty()) {
            QVERIFY(m_dialogs.messages().isEmpty());
        } else {
            QCOMPARE(m_dialogs.messages().size(), 1);
            QVERIFY2(m_dialogs.messages().first().contains(box),
                     qPrintable(m_dialogs.messages().first()));
        }
    }

    // A handler without numbered statements names itself in the box, and the window goes on.
    void aHandlerWithoutATrapShowsTheBox() {
        MainPanel& form = loadForm();
        form.show();
        QTemporaryDir work;
        QFile inTheWay(work.filePath(QStringLiteral("config")));
        QVERIFY(inTheWay.open(QIODevice::WriteOnly));
        // With the store unwritable, the Option9 click's write raises. The option is still
        // checked, and the box names only the handler, with no line number.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, inTheWay.fileName());
        auto writableAgain = qScopeGuard([] {
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                               qEnvironmentVariable("XDG_CONFIG_HOME"));
        });
        QTest::mouseClick(option(9), Qt::LeftButton);
        QVERIFY(option(9)->isChecked());
        QCOMPARE(m_dialogs.messages().size(), 1);
        QVERIFY2(m_dialogs.messages().first().contains(
                     QStringLiteral("\r\nin Form1.Option9_Click\r\rPlease ")),
                 qPrintable(m_dialogs.messages().first()));

        // runGuarded on its own, at the place DesignedNames gives the save-to-folder handler: an
        // error raised inside becomes one Application Error box that names Option8_Click.
        FakeDialogs dialogs;
        runGuarded(dialogs, DesignedNames::handlerPlace(DesignedNames::Handler::kSaveToFolder),
                   [] { raiseError(ErrorNumber::TypeMismatch); });
        QCOMPARE(dialogs.messages(),
                 QStringList{QStringLiteral("Type mismatch\r\nin Form1.Option8_Click\r\rPlease "
                                            "email screenshot of this message to "
                                            "support@brindlewick.org")});
        QCOMPARE(dialogs.shown.first().title, QStringLiteral("Application Error"));
    }

    // The trap itself: each failing statement gives its own box with its own line, the
    // handler carries on, and a failing if-test runs its branch.
    void trapReportsAndCarriesOn() {
        FakeDialogs dialogs;
        // Each box puts this place text before "at line N".
        ErrorTrap trap(dialogs, QStringLiteral("in Quillon2021/08/31.Form1.Test "));
        QStringList ran;
        auto failingRoutine = [] { raiseError(ErrorNumber::FileNotFound); };
        // The failure ends the rest of statement 100, so its second step never runs, but 102 still
        // does.
        trap.at(100, [&] {
            failingRoutine();
            ran << "after the failure, same statement";
        });
        trap.at(102, [&] { ran << "102"; });
        // A test that raises counts as true, so the branch at 106 runs.
        if (trap.test(104, [&]() -> bool { raiseError(ErrorNumber::TypeMismatch); }))
            trap.at(106, [&] { ran << "branch"; });
        trap.at(108, [&] { ran << "108"; });
        QCOMPARE(ran, QStringList({"102", "branch", "108"}));
        QCOMPARE(dialogs.messages(),
                 QStringList({QStringLiteral("File not found\r\nin Quillon2021/08/31.Form1.Test "
                                             "at line 100\r\rPlease email screenshot of this "
                                             "message to support@brindlewick.org"),
                              QStringLiteral("Type mismatch\r\nin Quillon2021/08/31.Form1.Test "
                                             "at line 104\r\rPlease email screenshot of this "
                                             "message to support@brindlewick.org")}));
    }

    // When the filter accepts the raised error's number, the handler ends without a box: statement
    // 102 is skipped and stopped() reports it.
    void trapFilterEndsTheHandler() {
        FakeDialogs dialogs;
        ErrorTrap trap(dialogs, QStringLiteral("in X "));
        trap.setFilter([](const RuntimeError& e) { return e.number() == 20476; });
        bool later = false;
        trap.at(100, [] { raiseError(ErrorNumber::DialogBufferTooSmall); });
        trap.at(102, [&] { later = true; });
        QVERIFY(!later);
        QVERIFY(trap.stopped());
        QVERIFY(dialogs.shown.isEmpty());
    }

    // Closing the window must call the environment's exit hook; the hook is replaced here and put
    // back by cleanup.
    void closingEndsTheProgram() {
        bool ended = false;
        testEnv().exitProgram = [&] { ended = true; };
        MainPanel& form = loadForm();
        form.show();
        form.close();
        QVERIFY(ended);
    }

    // The output folder's "..." button: the folder picked, shown with a trailing "/".
    void browse_data() {
        // Each row gives the folder the fake dialog returns, the Text1 expected and the
        // LastFolderDot stored afterwards. The root keeps its single slash. Other folders gain a
        // trailing slash in Text1 but are stored without it. An empty result is a cancel, which
        // changes nothing.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("text1");
        QTest::addColumn<QString>("lastFolderDot");
        QTest::newRow("root") << "/"
                              << "/"
                              << "/";
        QTest::newRow("folder") << "/srv/icons"
                                << "/srv/icons/"
                                << "/srv/icons";
        QTest::newRow("cancel") << ""
                                << "<unchanged>"
                                << "/earlier";
    }
    // The dialog opens on the stored last folder. A nullopt result leaves Text1 as it was, written
    // here as <unchanged>.
    void browse() {
        QFETCH(QString, chosen);
        QFETCH(QString, text1);
        QFETCH(QString, lastFolderDot);
        Settings::write(Settings::Keys::LastOutputFolder, QStringLiteral("/earlier"));
        FakeDialogs dialogs;
        dialogs.browseResults << chosen;
        const std::optional<QString> shown = browseOutputFolder(
            dialogs, QStringLiteral("in Quillon2021/08/31.Form1.PushButton9_Click "));
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown.first().title, QStringLiteral("Please select folder:"));
        QCOMPARE(dialogs.shown.first().preselect, QStringLiteral("/earlier"));
        QCOMPARE(shown.value_or(QStringLiteral("<unchanged>")), text1);
        QCOMPARE(storedSetting(QStringLiteral("LastFolderDot")), lastFolderDot);
    }
};

// QTEST_MAIN builds the full application object that the panel's widgets need, then runs every
// private slot.
QTEST_MAIN(TestApp)
#include "test_app.moc"
