#pragma once

#include "DesktopNotifications.h"
#include "RunTelling.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <optional>

// What the desktop is told of a run without a window (brindlewick --convert --notify), for
// whoever started it from a file manager and has no terminal to read. A run still going after a
// second shows its progress in a notification; the end takes that notification's place with the
// counts and, where the server offers actions, "Open Folder" (a server that cannot replace a
// notification shows the end as a second one). Nothing is said without a session bus or a server.
//
// It is finished once nothing more is awaited: the server answered, and the user opened the
// folder, closed the notification, or left it for a while; at once when there is no one to tell.
class RunNotification : public QObject, public RunTelling {
    Q_OBJECT
public:
    explicit RunNotification(QObject* parent = nullptr);

    void runStarted() override;
    void pictureStarted(int position, const QString& source, int count) override;
    void pictureFinished(const PictureResult& result) override;
    void runEnded(const RunReport& report) override;
    void runRefused(const QString& why) override;
    bool isFinished() const override { return m_finished; }
    void whenFinished(std::function<void()> done) override { m_whenFinished = std::move(done); }

    // How long the end waits for the user to open the folder when the server does not say the
    // notification has gone.
    static constexpr int kAnswerWaitMs = 20000;

private:
    void showProgress();
    void end(const QString& summary, const QString& body);
    // Shows the end once the server's capabilities are known and no other notice is on its way.
    void showEndWhenReady();
    void actionInvoked(unsigned id, const QString& key);
    void closed(unsigned id);
    void finish();
    bool serverHas(const QString& capability) const;

    DesktopNotifications m_desktop;
    std::optional<QStringList> m_capabilities;
    bool m_capabilitiesKnown = false;
    int m_noticesOnTheirWay = 0;

    // Progress.
    QTimer m_progressTicks;
    QElapsedTimer m_sinceStart;
    bool m_progressChanged = false;
    unsigned m_progressId = 0;
    int m_position = 0;
    int m_count = 0;
    int m_done = 0;
    QString m_current;
    QStringList m_iconFolders;

    // The end.
    std::optional<DesktopNotifications::Notice> m_end;
    bool m_endShown = false;
    QString m_folderToOpen;
    unsigned m_endId = 0;
    QTimer m_answerWait;
    bool m_finished = false;
    std::function<void()> m_whenFinished;
};

// The deepest folder that holds all of these folders ("/" at the least); "" for none.
QString commonFolder(const QStringList& folders);
