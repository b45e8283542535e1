#include "ProgramProcess.h"
#include "SlowFolder.h"
#include "TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

// brindlewick --convert --notify, against a notification server of this test's own on the
// session bus the test runs in (CTest starts it under dbus-run-session, a bus of its own).

namespace {
struct Notice {
    uint replaces = 0;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    uint id = 0;
};

// Answers as a desktop's notification server does, with the capabilities it is given, and keeps
// what it was asked to show.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList capabilities;
    QList<Notice> notices;

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString&, uint replaces, const QString&, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int) {
        const uint id = replaces != 0 ? replaces : uint(notices.size() + 1);
        notices.append({replaces, summary, body, actions, hints, id});
        return id;
    }
    void CloseNotification(uint) {}
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = version = QStringLiteral("test");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("test");
    }

signals:
    void ActionInvoked(uint id, const QString& key);
    void NotificationClosed(uint id, uint reason);
};

// Stands in for the desktop's file manager, and keeps the folders it was asked to show.
class FileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;

public slots:
    void ShowFolders(const QStringList& uris, const QString&) { shown << uris; }
    void ShowItems(const QStringList&, const QString&) {}
    void ShowItemProperties(const QStringList&, const QString&) {}
};

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
} // namespace

class TestNotify : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    NotificationServer m_server;
    FileManager m_fileManager;

    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Starts the program as a file manager would, converting beside the pictures.
    void start(QProcess& program, const QStringList& paths,
               const QStringList& extra = QStringList()) {
        startProgram(
            program,
            QStringList{"--convert", "--beside", "--notify", "--size", "32", "--ext", "jpg,png"} +
                extra + paths,
            programEnvironment(path("config")));
    }

    // Two pictures and a folder holding one more, as a file manager's selection gives them.
    QStringList selection() {
        QDir().mkpath(path("pics/folder"));
        makeTestPicture(path("pics/a picture.jpg"), 64, 48);
        makeTestPicture(path("pics/b.png"), 48, 64);
        makeTestPicture(path("pics/folder/c.jpg"), 40, 40);
        return {path("pics/a picture.jpg"), path("pics/b.png"), path("pics/folder")};
    }

    // Waits for the program with the event loop turning, where this test's servers answer it.
    static bool ended(QProcess& program, int timeoutMs) {
        QSignalSpy finished(&program, &QProcess::finished);
        return program.state() == QProcess::NotRunning || finished.wait(timeoutMs);
    }
    static bool endsWell(QProcess& program, int status) {
        return ended(program, 60000) && program.exitStatus() == QProcess::NormalExit &&
               program.exitCode() == status;
    }

private slots:
    void initTestCase() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "no session bus: run under dbus-run-session");
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_server,
                                   QDBusConnection::ExportAllSlots |
                                       QDBusConnection::ExportAllSignals));
        QVERIFY(bus.registerService(kNotifications));
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &m_fileManager,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_server.capabilities = QStringList{QStringLiteral("body")};
        m_server.notices.clear();
        m_fileManager.shown.clear();
    }

    // The end is one notification with the counts, and the failures named, escaped where the
    // server reads markup; the icons are beside their pictures as without --notify.
    void theEndIsOneNotificationWithTheCounts_data() {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        QTest::newRow("all made") << false << false << "Icons made"
                                  << "3 icons made";
        QTest::newRow("one failed") << true << false << "Some icons could not be made"
                                    << "3 icons made, 1 failed\nbad <b>&.jpg: ";
        QTest::newRow("one failed, markup") << true << true << "Some icons could not be made"
                                            << "3 icons made, 1 failed\nbad &lt;b&gt;&amp;.jpg: ";
    }
    void theEndIsOneNotificationWithTheCounts() {
        QFETCH(bool, damaged);
        QFETCH(bool, markup);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        if (markup)
            m_server.capabilities << QStringLiteral("body-markup");
        QStringList paths = selection();
        if (damaged) {
            QFile bad(path("pics/folder/bad <b>&.jpg"));
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write("\xff\xd8\xff\xe0 only the start of a picture");
            bad.close();
        }

        QProcess program;
        start(program, paths);
        QVERIFY(endsWell(program, damaged ? 1 : 0));

        for (const char* icon : {"pics/a picture.ico", "pics/b.ico", "pics/folder/c.ico"})
            QVERIFY2(QFile::exists(path(icon)), icon);
        QVERIFY(!m_server.notices.isEmpty());
        const Notice end = m_server.notices.constLast();
        QCOMPARE(end.summary, summary);
        QVERIFY2(end.body.startsWith(body), qPrintable(end.body));
        QCOMPARE(end.actions, QStringList()); // the server offers none
        QCOMPARE(end.hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("org.brindlewick.Brindlewick"));
        // Any progress shown before was this same notification, now replaced by the end.
        for (const Notice& notice : m_server.notices)
            QCOMPARE(notice.id, m_server.notices.constFirst().id);
    }

    // Where the server offers actions, the end offers "Open Folder" and the program waits for
    // the answer: chosen, the folder holding every icon opens in the file manager; the
    // notification closed, the program ends without it.
    void openFolderIsOfferedAndAnswered_data() {
        QTest::addColumn<bool>("opened");
        QTest::newRow("Open Folder chosen") << true;
        QTest::newRow("notification closed") << false;
    }
    void openFolderIsOfferedAndAnswered() {
        QFETCH(bool, opened);
        m_server.capabilities << QStringLiteral("actions");
        QProcess program;
        start(program, selection());
        QTRY_VERIFY_WITH_TIMEOUT(!m_server.notices.isEmpty() &&
                                     m_server.notices.constLast().summary ==
                                         QStringLiteral("Icons made"),
                                 60000);
        const Notice end = m_server.notices.constLast();
        QCOMPARE(end.actions, (QStringList{"open-folder", "Open Folder"}));
        QCOMPARE(program.state(), QProcess::Running); // waiting for the answer
        if (opened)
            emit m_server.ActionInvoked(end.id, QStringLiteral("open-folder"));
        else
            emit m_server.NotificationClosed(end.id, 2);
        // Well before the longest wait for an answer.
        QVERIFY(ended(program, 10000));
        QCOMPARE(program.exitCode(), 0);
        if (opened)
            QCOMPARE(m_fileManager.shown,
                     QStringList{QUrl::fromLocalFile(path("pics")).toString(QUrl::FullyEncoded)});
        else
            QCOMPARE(m_fileManager.shown, QStringList());
    }

    // A run over a second shows its progress, the picture being converted and how far the run
    // is; the end then takes that notification's place. The pictures are on a folder where each
    // takes half a second to open, as on a slow network folder.
    void aLongRunShowsItsProgress() {
        QDir().mkpath(path("slow"));
        for (int i = 0; i < 4; ++i)
            makeTestPicture(path(QStringLiteral("slow/p%1.jpg").arg(i)), 64, 48);
        SlowFolder slow(path("slow"), path("mounted"), 0.5);
        if (!slow.problem().isEmpty())
            QSKIP(qPrintable(slow.problem()));
        QProcess program;
        startProgram(program,
                     {"--convert", "--notify", "--size", "32", "--jobs", "1", "--create-output",
                      "--output", path("icons"), slow.path("p0.jpg"), slow.path("p1.jpg"),
                      slow.path("p2.jpg"), slow.path("p3.jpg")},
                     programEnvironment(path("config")));
        QVERIFY(endsWell(program, 0));

        QVERIFY2(m_server.notices.size() >= 2, qPrintable(m_server.notices.constLast().body));
        const Notice progress = m_server.notices.constFirst();
        QCOMPARE(progress.summary, QStringLiteral("Making icons"));
        QVERIFY2(progress.body.contains(QRegularExpression("^[1-4] of 4: p[0-3]\\.jpg$")),
                 qPrintable(progress.body));
        QVERIFY(progress.hints.contains(QStringLiteral("value")));
        const Notice end = m_server.notices.constLast();
        QCOMPARE(end.summary, QStringLiteral("Icons made"));
        QCOMPARE(end.body, QStringLiteral("4 icons made"));
        QCOMPARE(end.replaces, progress.id);
    }

    // Nothing found to convert is told too: whoever started the run from a file manager sees no
    // standard error.
    void nothingFoundIsTold() {
        QVERIFY(QDir().mkpath(path("empty")));
        QProcess program;
        start(program, {path("empty")});
        QVERIFY(endsWell(program, 1));
        QCOMPARE(m_server.notices.size(), 1);
        QCOMPARE(m_server.notices.constFirst().summary, QStringLiteral("No icons made"));
        QCOMPARE(m_server.notices.constFirst().body, QStringLiteral("no pictures found."));
    }

    // Without a bus, or with nobody on it to show notifications, the run converts and says
    // exactly what it says without --notify.
    void withoutADesktopNothingMoreIsSaid_data() {
        QTest::addColumn<QString>("busAddress"); // "" for none at all
        QTest::addColumn<bool>("serverOnBus");
        QTest::newRow("no session bus") << "" << true;
        QTest::newRow("a bus that is gone") << "unix:path=/nonexistent/bus" << true;
        QTest::newRow("no notification server") << "session" << false;
    }
    void withoutADesktopNothingMoreIsSaid() {
        QFETCH(QString, busAddress);
        QFETCH(bool, serverOnBus);
        const QStringList paths = selection();
        QProcessEnvironment environment = programEnvironment(path("config"));
        if (busAddress.isEmpty())
            environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        else if (busAddress != QLatin1String("session"))
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime")); // holds no bus
        if (!serverOnBus)
            QVERIFY(QDBusConnection::sessionBus().unregisterService(kNotifications));

        const auto run = [&](const QStringList& options) {
            for (const char* icon : {"pics/a picture.ico", "pics/b.ico", "pics/folder/c.ico"})
                QFile::remove(path(icon));
            QProcess program;
            program.setProcessEnvironment(environment);
            program.start(programPath(),
                          QStringList{"--convert", "--beside", "--size", "32", "--ext", "jpg,png"} +
                              options + paths);
            return endsWell(program, 0) ? QString::fromUtf8(program.readAllStandardError())
                                        : QString();
        };
        const QString plain = run({});
        const QString notified = run({QStringLiteral("--notify")});
        if (!serverOnBus)
            QVERIFY(QDBusConnection::sessionBus().registerService(kNotifications));

        QCOMPARE(plain, QStringLiteral("3 converted\n"));
        QCOMPARE(notified, plain);
        QVERIFY(QFile::exists(path("pics/folder/c.ico")));
        QCOMPARE(m_server.notices.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestNotify)
#include "test_notify.moc"
