#include "DesktopNotifications.h"

#include "platform/PathBytes.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QProcess>
#include <QUrl>

#include <sys/stat.h>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kFileManager = QStringLiteral("org.freedesktop.FileManager1");
// A server that has not answered by then is not going to: the program goes on without it.
constexpr int kAnswerTimeoutMs = 5000;

// Where D-Bus itself finds the session bus: the address the session gives, or the user's bus
// socket. Anything else would have it launch a bus of its own.
bool sessionBusIsRunning() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat about {};
    return !runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &about) == 0 &&
           S_ISSOCK(about.st_mode);
}

// A file URI that holds the folder's bytes as they are, whatever their encoding.
QString fileUri(const QString& folder) {
    return QStringLiteral("file://") +
           QString::fromLatin1(QUrl::toPercentEncoding(pathToBytes(folder), "/"));
}

// Calls the method and tells the reply once it comes, or the error when none comes.
template <typename... Reply, typename Told>
void callThen(QDBusConnection& bus, const QDBusMessage& call, QObject* context, Told told) {
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, told = std::move(told)] {
                         watcher->deleteLater();
                         told(QDBusPendingReply<Reply...>(*watcher));
                     });
}
} // namespace

DesktopNotifications::DesktopNotifications(QObject* parent) : QObject(parent) {
    if (!sessionBusIsRunning())
        return;
    QDBusConnection bus = QDBusConnection::connectToBus(
        QDBusConnection::SessionBus, QStringLiteral("brindlewick-notifications"));
    if (!bus.isConnected())
        return;
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(onActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(onClosed(uint, uint)));
    m_bus = bus;
}

void DesktopNotifications::askCapabilities(std::function<void(std::optional<QStringList>)> told) {
    if (!m_bus) {
        told(std::nullopt);
        return;
    }
    callThen<QStringList>(
        *m_bus,
        QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                       QStringLiteral("GetCapabilities")),
        this, [told = std::move(told)](const QDBusPendingReply<QStringList>& reply) {
            told(reply.isError() ? std::nullopt : std::optional<QStringList>(reply.value()));
        });
}

void DesktopNotifications::show(const Notice& notice, bool markup,
                                std::function<void(unsigned)> told) {
    if (!m_bus) {
        told(0);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << QStringLiteral("Brindlewick") << uint(notice.replaces) << QStringLiteral("brindlewick")
         << notice.summary << (markup ? notice.body.toHtmlEscaped() : notice.body) << notice.actions
         << notice.hints << int(-1); // shown for as long as the server likes
    callThen<uint>(*m_bus, call, this, [told = std::move(told)](const QDBusPendingReply<uint>& r) {
        told(r.isError() ? 0 : unsigned(r.value()));
    });
}

void DesktopNotifications::showFolder(const QString& folder, std::function<void()> done) {
    // The URI, not the path: xdg-open takes either, and a URI carries any name's bytes.
    const QString uri = fileUri(folder);
    const auto byXdgOpen = [uri] { QProcess::startDetached(QStringLiteral("xdg-open"), {uri}); };
    if (!m_bus) {
        byXdgOpen();
        done();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        kFileManager, QStringLiteral("/org/freedesktop/FileManager1"), kFileManager,
        QStringLiteral("ShowFolders"));
    call << QStringList{uri} << QString();
    callThen<>(*m_bus, call, this,
               [byXdgOpen, done = std::move(done)](const QDBusPendingReply<>& reply) {
                   if (reply.isError())
                       byXdgOpen();
                   done();
               });
}

void DesktopNotifications::onActionInvoked(uint id, const QString& key) {
    emit actionInvoked(id, key);
}

void DesktopNotifications::onClosed(uint id, uint) {
    emit closed(id);
}
