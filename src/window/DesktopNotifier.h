#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>

// Tells of something new in the desktop's notification area (org.freedesktop.Notifications on
// the session bus). Without a notification server nothing is shown and nothing fails.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    enum class Action { Open, Reply };
    using ActionHandler = std::function<void(Action)>;

    // Texts are cut to this many characters for the body.
    static constexpr int kBodyCharacters = 80;

    // On the session bus, reached at the first notification: connecting at start would hold up
    // the window.
    DesktopNotifier() = default;
    explicit DesktopNotifier(QDBusConnection bus);

    // summary and body are plain text; the body is cut to kBodyCharacters. The handler runs
    // when the person clicks the notification (Open) or one of its actions, where the server
    // offers actions.
    void notify(const QString& summary, const QString& body, ActionHandler handler);

private slots:
    void actionInvoked(uint id, const QString& key);
    void closed(uint id, uint reason);

private:
    struct Notification {
        QString summary;
        QString body;
        ActionHandler handler;
    };
    void send(const Notification& notification);
    // The session bus unless another was given, connected at the first use.
    QDBusConnection& bus();
    void listenOn(QDBusConnection bus);

    std::optional<QDBusConnection> bus_;
    // What the server can do, asked until it answered once.
    std::optional<QStringList> capabilities_;
    std::map<uint, ActionHandler> handlers_;
};
