/*
 * Sends notifications over D-Bus without blocking and routes the person's click back to the
 * handler given with each one. notify first learns the server's capabilities, which send needs to
 * shape the body and actions. The id in the server's reply then keys the handler in handlers_,
 * until actionInvoked or closed removes it.
 */
#include "window/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDesktopEntry = QStringLiteral("io.github.pelmix.Pelmix");
// A server that does not answer must not hold up the program.
constexpr int kCallTimeoutMs = 1000;

// Counts code points, not UTF-16 units, so a cut never splits a surrogate pair: 80 emoji of two
// units each pass whole at a count of 80.
QString firstCharacters(const QString& text, int count) {
    const QList<uint> codePoints = text.toUcs4();
    if (codePoints.size() <= count)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()), count);
}

} // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus) {
    listenOn(std::move(bus));
}

QDBusConnection& DesktopNotifier::bus() {
    if (!bus_)
        listenOn(QDBusConnection::sessionBus());
    return *bus_;
}

// Both signals are subscribed to before anything is sent on this bus.
void DesktopNotifier::listenOn(QDBusConnection bus) {
    bus_ = std::move(bus);
    bus_->connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(actionInvoked(uint, QString)));
    bus_->connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(closed(uint, uint)));
}

void DesktopNotifier::notify(const QString& summary, const QString& body, ActionHandler handler) {
    if (!bus().isConnected())
        return;
    // The cut comes before send escapes the body, so it cannot fall inside an entity such as
    // &amp;.
    Notification notification{summary, firstCharacters(body, kBodyCharacters), std::move(handler)};
    if (capabilities_) {
        send(notification);
        return;
    }
    // Asked once the server answers; the program never waits for it.
    const QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                            QStringLiteral("GetCapabilities"));
    // Until one answer is in, each notification asks for itself: three in a row make three calls,
    // and each is sent on its own reply.
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(ask, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, notification = std::move(notification)](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<QStringList> reply = *finished;
                finished->deleteLater();
                // On an error or timeout this notification is dropped; capabilities_ stays empty,
                // so the next one asks again.
                if (!reply.isValid())
                    return;
                capabilities_ = reply.value();
                send(notification);
            });
}

void DesktopNotifier::send(const Notification& notification) {
    QString body = notification.body;
    // The text is the sender's: a server that reads markup must show it as it was written.
    if (capabilities_->contains(QStringLiteral("body-markup")))
        body = body.toHtmlEscaped();
    QStringList actions;
    // The list alternates key and label; "default" is the key for a click on the notification
    // itself.
    if (capabilities_->contains(QStringLiteral("actions")))
        actions = {QStringLiteral("default"), QStringLiteral("open"), QStringLiteral("reply"),
                   QStringLiteral("reply"),   QStringLiteral("open"), QStringLiteral("open")};
    const QVariantMap hints = {{QStringLiteral("desktop-entry"), kDesktopEntry},
                               {QStringLiteral("category"), QStringLiteral("im.received")}};
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The 0 replaces no earlier notification, and -1 leaves the display time to the server.
    call << QStringLiteral("pelmix") << uint(0) << kDesktopEntry << notification.summary << body
         << actions << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, handler = notification.handler](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<uint> reply = *finished;
                // Empty handlers are not stored, so actionInvoked can call what it finds without a
                // check.
                if (reply.isValid() && handler)
                    handlers_[reply.value()] = handler;
                finished->deleteLater();
            });
}

void DesktopNotifier::actionInvoked(uint id, const QString& key) {
    const auto found = handlers_.find(id);
    if (found == handlers_.end())
        return;
    // Copied and erased before the call, so the handler runs at most once and may itself change
    // handlers_.
    const ActionHandler handler = found->second;
    handlers_.erase(found);
    handler(key == QLatin1String("reply") ? Action::Reply : Action::Open);
}

// After an action the entry is already gone, and erasing a missing id does nothing.
void DesktopNotifier::closed(uint id, uint) {
    handlers_.erase(id);
}
