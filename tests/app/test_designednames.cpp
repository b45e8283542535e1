#include "TestSupport.h"

#include "FakeDialogs.h"
#include "app/MainPanel.h"
#include "app/MainWindow.h"
#include "convert/RunVocabulary.h"
#include "filelist/ListView.h"
#include "settings/Settings.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QtTest>

#include <memory>

// The names the window was designed with are data: a control found by its object name, and a
// settings file stored before the code was named by meaning, must see no change.
class TestDesignedNames : public QObject {
    Q_OBJECT

    FakeDialogs m_dialogs;

    template <typename T> T* control(QWidget& window, const char* name) {
        auto* found = window.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control named %s", name);
        return found;
    }

private slots:
    void init() {
        clearSettings();
        m_dialogs = FakeDialogs();
    }

    // Every control of the client area keeps the object name it was designed with, and no
    // control takes a name of its own beside them.
    void everyControlKeepsItsDesignedName() {
        MainPanel panel(m_dialogs, testEnv());
        QStringList names;
        for (const QWidget* w : panel.findChildren<QWidget*>()) {
            const QString name = w->objectName();
            if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
                names << name;
        }
        names.sort();
        const QStringList designed{"Frame1",      "Frame3",       "Frame5",      "ListView1",
                                   "Option1",     "Option2",      "Option3",     "Option4",
                                   "Option5",     "Option6",      "Option7",     "Option8",
                                   "Option9",     "ProgressBar1", "PushButton1", "PushButton2",
                                   "PushButton4", "PushButton6",  "PushButton7", "PushButton9",
                                   "Text1",       "Text2"};
        QCOMPARE(names, designed);
        QCOMPARE(panel.objectName(), QStringLiteral("Form1"));
    }

    // The list's events name the window's handlers in an error box, as they always have.
    void theListsEventsNameTheirHandlers() {
        MainPanel panel(m_dialogs, testEnv());
        const ListEventPlaces& places = control<ListView>(panel, "ListView1")->eventPlaces();
        const QStringList named{places.keyDown,   places.doubleClick, places.itemClick,
                                places.mouseMove, places.dragOver,    places.drop};
        const QStringList designed{
            "in Form1.ListView1_KeyDown",     "in Form1.ListView1_DblClick",
            "in Form1.ListView1_ItemClick",   "in Form1.ListView1_MouseMove",
            "in Form1.ListView1_OLEDragOver", "in Form1.ListView1_OLEDragDrop"};
        QCOMPARE(named, designed);
    }

    // A settings file as the program stored it before: the keys' texts as they were, a size
    // with a space escaped, Booleans as words. Opening the window puts every choice back.
    void aStoredFileIsReadWithEveryChoiceKept() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QByteArray stored = "[Brindlewick]\n"
                                  "Icon%20Size=7\n"
                                  "Text2=40x30\n"
                                  "Text1=" +
                                  folder.path().toUtf8() +
                                  "/icons/\n"
                                  "Option8=False\n"
                                  "Option9=True\n"
                                  "LastFolderDot=/srv/last\n"
                                  "Several%20Sizes=True\n"
                                  "Square%20Icons=True\n"
                                  "One%20At%20A%20Time=True\n"
                                  "Snapshot=kept\n";
        QVERIFY(QDir().mkpath(QFileInfo(Settings::fileName()).path()));
        QFile file(Settings::fileName());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(stored);
        file.close();

        MainWindow window(m_dialogs, testEnv());
        window.load();
        MainPanel& panel = window.form();
        QVERIFY(m_dialogs.shown.isEmpty()); // nothing failed to read

        QVERIFY(control<QRadioButton>(panel, "Option7")->isChecked());
        QVERIFY(control<QLineEdit>(panel, "Text2")->isEnabled());
        QCOMPARE(control<QLineEdit>(panel, "Text2")->text(), QStringLiteral("40x30"));
        QCOMPARE(control<QLineEdit>(panel, "Text1")->text(), folder.path() + "/icons/");
        QVERIFY(!control<QRadioButton>(panel, "Option8")->isChecked());
        QVERIFY(control<QRadioButton>(panel, "Option9")->isChecked());
        QVERIFY(!control<QGroupBox>(panel, "Frame3")->isEnabled());
        int checkedChoices = 0;
        for (QAction* menu : window.menuBar()->actions())
            if (menu->menu())
                for (QAction* item : menu->menu()->actions())
                    checkedChoices += item->isCheckable() && item->isChecked();
        QCOMPARE(checkedChoices, 3); // several sizes, square icons, one at a time

        const RunOptions options = panel.runOptions();
        QCOMPARE(options.size.text, QStringLiteral("40x30"));
        QVERIFY(options.shape.severalSizes);
        QVERIFY(options.shape.square);
        QCOMPARE(options.converters, 1);
        // What was read is written back under the same texts, not new ones.
        QCOMPARE(storedSetting(QStringLiteral("Text1")), folder.path() + "/icons/");
        QCOMPARE(storedSetting(QStringLiteral("Icon Size")), QStringLiteral("7"));
        QCOMPARE(storedSetting(QStringLiteral("LastFolderDot")), QStringLiteral("/srv/last"));
        QCOMPARE(storedSetting(QStringLiteral("Option9")), QStringLiteral("True"));
    }
};

QTEST_MAIN(TestDesignedNames)
#include "test_designednames.moc"
