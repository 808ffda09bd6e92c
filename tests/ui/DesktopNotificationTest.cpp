/*
 * Runs the program against a recording notification server on a private session bus and checks
 * what is shown, what a click on it does and when nothing may be shown. The fixture starts the
 * server, then the program with its notifier, logs in and moves the focus to another window,
 * because messages are told only while the main window is not active. Tests feed in a poll answer,
 * wait for the server's record to grow and send action signals back. Since an absent notification
 * cannot be waited for, those tests send a later message that must appear.
 */
#include "AppFixture.h"
#include "PrivateBus.h"
#include "core/XmlNode.h"
#include "messaging/MessageViewer.h"
#include "messaging/MessageWindows.h"
#include "shell/MenuWindow.h"
#include "support/Wait.h"
#include "window/DesktopNotifier.h"

#include <QDBusConnection>
#include <QVariantMap>

#include <memory>
#include <string>
#include <vector>

namespace {

// The standard bus name and path of the desktop notification service. The class info on the server
// gives the matching interface name; without it Qt would export the object under a name made from
// the class.
const QString kServiceName = QStringLiteral("org.freedesktop.Notifications");
const QString kObjectPath = QStringLiteral("/org/freedesktop/Notifications");

// A notification server that records what it is asked to show.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        uint id;
        QString appName, icon, summary, body;
        QStringList actions;
        QVariantMap hints;
    };

    explicit NotificationServer(QStringList capabilities)
        : capabilities_(std::move(capabilities)) {}

    const std::vector<Shown>& shown() const { return shown_; }

public slots:
    QStringList GetCapabilities() { return capabilities_; }
    // The unnamed arguments, the id to replace and the timeout, are not recorded. Ids count up
    // from 1 as records are only added, so the first notification is 1 and the second 2, the
    // numbers the tests click on.
    uint Notify(const QString& appName, uint, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int) {
        const uint id = uint(shown_.size()) + 1;
        shown_.push_back({id, appName, icon, summary, body, actions, hints});
        return id;
    }
    void CloseNotification(uint) {}

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    const QStringList capabilities_;
    std::vector<Shown> shown_;
};

// The program with its desktop notifications on a private session bus, served by the recording
// server.
class DesktopNotificationTest : public AppFixture {
protected:
    explicit DesktopNotificationTest(QStringList capabilities = {QStringLiteral("actions"),
                                                                 QStringLiteral("body")})
        : server(std::move(capabilities)) {}

    void SetUp() override {
        ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
        const QString address = QString::fromStdString(bus.address());
        // The server and the program each have a named connection of their own, so calls and
        // signals between them cross the bus although both live in one process.
        serverBus = QDBusConnection::connectToBus(address, QStringLiteral("server"));
        ASSERT_TRUE(serverBus.isConnected());
        // The object is exported before the service name is claimed, so whoever finds the name
        // also finds the object behind it.
        ASSERT_TRUE(serverBus.registerObject(kObjectPath, &server,
                                             QDBusConnection::ExportAllSlots |
                                                 QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(serverBus.registerService(kServiceName));
        notifier = std::make_unique<DesktopNotifier>(
            QDBusConnection::connectToBus(address, QStringLiteral("program")));
        // The platform holds a plain pointer and the fixture keeps ownership. It is set before the
        // application starts.
        platform.notifier = notifier.get();
        startApplication();
        logIn();
        // The number is the one receive() uses as sender, which is why notifications carry the
        // name Ben.
        XmlNode& ben = main().contactsRoot().addChild("Contact");
        ben.addChild("displayName", "Ben");
        ben.addChild("msisdn", "27821110002");
        other.show();
        lookElsewhere();
    }
    void TearDown() override {
        // The base fixture is torn down first, while the notifier that the platform points to
        // still exists. The notifier then goes before its connection is closed.
        AppFixture::TearDown();
        notifier.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
        serverBus.unregisterService(kServiceName);
        serverBus.unregisterObject(kObjectPath);
        // A bus connection stays open while a QDBusConnection object still refers to it, so the
        // member is replaced by an unconnected one before the disconnect.
        serverBus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(QStringLiteral("server"));
    }

    // The person works in another window.
    void lookElsewhere() {
        other.activateWindow();
        waitUntil(
            [this] {
                pump();
                return !main().isActiveWindow();
            },
            "another window active");
    }
    // The text goes into the XML as it stands, so callers must escape it: a less-than sign has to
    // be passed as &lt;.
    void receive(const std::string& msgID, const std::string& text) {
        XmlNode root;
        String answer("<Response><MO><Message msisdn=\"27821110002\" msgID=\"" + msgID + "\">" +
                      text + "</Message></MO></Response>");
        ASSERT_TRUE(root.parse(answer));
        main().messageWindows().pollAnswer(root, MessageWindows::takeReceived(root));
        pump();
    }
    bool waitForShown(std::size_t count) {
        return waitUntil(
            [&] {
                pump();
                // Compares with the total since the server was made, not with the number of new
                // ones.
                return server.shown().size() == count;
            },
            "the notification server to be asked");
    }
    // Gives the server's calls time to arrive: a later message that is told proves the earlier
    // one was not.
    void receiveAMessageThatIsTold(std::size_t shownBefore) {
        lookElsewhere();
        receive("99", "told");
        ASSERT_TRUE(waitForShown(shownBefore + 1));
        // An unwanted earlier notification could also bring the count to the expected number, so
        // the body is checked as well.
        EXPECT_EQ(server.shown().back().body, "told");
    }
    void click(uint id, const char* action) {
        // Emitted on the exported object, the signal travels over the bus and arrives later, so
        // callers have to wait for its effect.
        emit server.ActionInvoked(id, QString::fromLatin1(action));
    }
    // The tray menu's items as it opens; the one named is chosen.
    std::vector<std::string> trayMenu(const std::string& choose = std::string()) {
        std::vector<std::string> texts;
        // The hook runs when the menu opens. It notes the items, posts the chosen item's message
        // to the main window as the menu would, and closes the menu. An empty name only lists.
        MenuWindow::setOpenedHook([&](MenuWindow& menu) {
            for (const MenuItem& item : menu.items())
                texts.push_back(item.text.str() + (item.checkable && item.checked ? " [x]" : ""));
            for (const MenuItem& item : menu.items()) {
                if (!choose.empty() && item.text.str() == choose)
                    main().post(item.message, item.wParam, 0);
            }
            menu.closeMenu();
        });
        tray.clicked(TrayIcon::Click::Right);
        pump();
        // The hook refers to locals of this call and must not outlive it. The pump after it
        // delivers what is still posted.
        MenuWindow::setOpenedHook(nullptr);
        pump();
        return texts;
    }

    // Declared first, so it is destroyed last, after the connections that use it.
    PrivateBus bus;
    NotificationServer server;
    QDBusConnection serverBus{QString()};
    std::unique_ptr<DesktopNotifier> notifier;
    QWidget other;
};

// A server that can show markup but offers no actions.
class PlainNotificationServerTest : public DesktopNotificationTest {
protected:
    PlainNotificationServerTest()
        : DesktopNotificationTest({QStringLiteral("body"), QStringLiteral("body-markup")}) {}
};

} // namespace

TEST_F(DesktopNotificationTest, AMessageIsToldWithItsSenderAndItsFirst80Characters) {
    // 78 letters and two accented ones make 80 characters but 82 bytes in UTF-8. A cut at 80 bytes
    // would lose the last letter.
    const std::string text = std::string(78, 'a') + "éé and more after the cut";
    receive("7", text);
    ASSERT_TRUE(waitForShown(1));
    const NotificationServer::Shown shown = server.shown().front();
    EXPECT_EQ(shown.appName, "pelmix");
    EXPECT_EQ(shown.icon, "io.github.pelmix.Pelmix");
    EXPECT_EQ(shown.summary, "Ben");
    EXPECT_EQ(shown.body, QString(78, 'a') + QStringLiteral("éé"));
    // The list alternates keys and labels: the key "default" is a click on the notification
    // itself, followed by the reply and open buttons.
    EXPECT_EQ(shown.actions, (QStringList{"default", "open", "reply", "reply", "open", "open"}));
    EXPECT_EQ(shown.hints.value("desktop-entry").toString(), "io.github.pelmix.Pelmix");
}

TEST_F(DesktopNotificationTest, ClickingOpensTheMessageAndReplyStartsTheAnswer) {
    receive("7", "are you there");
    ASSERT_TRUE(waitForShown(1));
    // The person closed the viewer meanwhile: the click opens it again.
    for (MessageViewer* viewer : openViewers())
        viewer->close();
    pump();
    ASSERT_TRUE(openViewers().empty());
    click(1, "default");
    ASSERT_TRUE(waitUntil(
        [this] {
            pump();
            return openViewers().size() == 1;
        },
        "the viewer"));
    EXPECT_EQ(openViewers().front()->message()->childText("msgID"), "7");

    receive("8", "call me");
    ASSERT_TRUE(waitForShown(2));
    click(2, "reply");
    ASSERT_TRUE(waitUntil(
        [this] {
            pump();
            return shownPanel() == 115;
        },
        "the compose panel"));
    ASSERT_EQ(main().recipients().count(), 1);
}

TEST_F(DesktopNotificationTest, AClickAfterTheMessageIsGoneDoesNothing) {
    receive("7", "soon gone");
    ASSERT_TRUE(waitForShown(1));
    main().messageWindows().loggedOut();
    pump();
    // The server still knows id 1, but logging out has dropped the message, so the click has
    // nothing to open. The later message gives the signal time to arrive.
    click(1, "default");
    receiveAMessageThatIsTold(1);
    EXPECT_EQ(openViewers().size(), 1u); // the later message's own
}

TEST_F(DesktopNotificationTest, NothingIsToldWhileThePersonLooksAtTheWindow) {
    // Undoes the fixture's switch to the other window, so the message arrives while the main
    // window is active.
    main().activateWindow();
    ASSERT_TRUE(waitUntil(
        [this] {
            pump();
            return main().isActiveWindow();
        },
        "main active"));
    receive("7", "seen anyway");
    receiveAMessageThatIsTold(0);
    EXPECT_EQ(server.shown().size(), 1u);
}

TEST_F(DesktopNotificationTest, TheTrayMenuSwitchesThemOffAndOnAndTheSettingStays) {
    EXPECT_EQ(trayMenu(), (std::vector<std::string>{"show", "notifications [x]", "exit"}));
    trayMenu("notifications");
    EXPECT_EQ(trayMenu(), (std::vector<std::string>{"show", "notifications", "exit"}));
    receive("7", "not told");
    // A second store on the same file reads what has been written out, not what the running
    // program holds in memory.
    EXPECT_FALSE(SettingsStore(main().settings().file(), home.keyFile()).notificationsOn());

    // The next start keeps it off; switched on again, messages are told.
    for (MessageViewer* viewer : openViewers())
        viewer->close();
    pump();
    // The old program is gone before the new one starts on the same settings. The server lives on,
    // so its record spans both runs.
    application.reset();
    pump();
    startApplication();
    logIn();
    EXPECT_EQ(trayMenu(), (std::vector<std::string>{"show", "notifications", "exit"}));
    trayMenu("notifications");
    // Starting from 0 also proves that "not told" never reached the server in the first run.
    receiveAMessageThatIsTold(0);
}

TEST_F(PlainNotificationServerTest, WithoutActionsAndWithMarkupTheTextIsShownAsWritten) {
    receive("7", "1 &lt; 2 &amp;&amp; &lt;b&gt;x&lt;/b&gt;");
    ASSERT_TRUE(waitForShown(1));
    const NotificationServer::Shown shown = server.shown().front();
    EXPECT_TRUE(shown.actions.isEmpty());
    // Parsing turns the entities into plain signs. As the server reads the body as markup, they
    // must be escaped again, so the body equals the XML text that went in; unescaped, the tags
    // would be taken as formatting.
    EXPECT_EQ(shown.body.toStdString(), "1 &lt; 2 &amp;&amp; &lt;b&gt;x&lt;/b&gt;");
}

#include "DesktopNotificationTest.moc"
