#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

// The desktop's notification service (org.freedesktop.Notifications) on the session bus. Every
// call is asynchronous and its answer comes back to a callback, so that a slow or missing server
// never holds what runs meanwhile. Without a session bus nothing is sent and every answer is
// "none".
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    // What a notification says.
    struct Notice {
        QString summary;
        QString body;          // plain text: escaped here when the server reads markup
        QStringList actions;   // key, label, key, label, ...
        QVariantMap hints;     // "urgency", "value", "transient", ...
        unsigned replaces = 0; // the id of the notification it takes the place of, 0 for none
    };

    explicit DesktopNotifications(QObject* parent = nullptr);

    // True when the session bus is there to talk to. Never starts one: where no bus is running,
    // D-Bus could otherwise launch one of its own that outlives the program.
    bool hasBus() const { return m_bus.has_value(); }
    // Asks what the server can do ("actions", "body-markup", ...); told the list, or nothing
    // when no server answered.
    void askCapabilities(std::function<void(std::optional<QStringList>)> told);
    // Shows the notice; told its id, 0 when it was not shown.
    void show(const Notice& notice, bool markup, std::function<void(unsigned)> told);
    // Shows the folder in the user's file manager: through the desktop's file manager service
    // when one answers, else with xdg-open; told once it has been asked.
    void showFolder(const QString& folder, std::function<void()> done);

signals:
    // The user chose the action with this key on the notification.
    void actionInvoked(unsigned id, const QString& key);
    // The notification is gone: expired, dismissed or closed.
    void closed(unsigned id);

private slots:
    void onActionInvoked(uint id, const QString& key);
    void onClosed(uint id, uint reason);

private:
    std::optional<QDBusConnection> m_bus;
};
