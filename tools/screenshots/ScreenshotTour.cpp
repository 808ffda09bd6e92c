// Takes the README's screenshots of the real window on a real X server: the large frame with
// the login panel, the power frame, the open status menu, the error panel, the registration and
// PIN panels, the compose panel, the setup tabs, the contacts, then the messages panel, a message
// viewer and the delivery notice, and last the service's branding picture tiled and centred, and
// the about panel with its credits.
#include "app/Application.h"
#include "app/MainWindow.h"
#include "branding/AboutPanel.h"
#include "core/SessionRecord.h"
#include "core/XmlNode.h"
#include "messaging/DeliveryNotice.h"
#include "messaging/MessageViewer.h"
#include "messaging/MessageWindows.h"
#include "messaging/MessagesPanel.h"
#include "messaging/RecipientPicker.h"
#include "net/EndpointSettings.h"
#include "net/NetworkState.h"
#include "shell/BrandingImage.h"
#include "shell/MenuWindow.h"
#include "shell/Messages.h"
#include "shell/Skin.h"
#include "shell/SkinList.h"
#include "shell/TipWindow.h"
#include "window/Platform.h"
#include "window/QtScreen.h"
#include "window/WindowApplication.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

namespace {

QString outputFolder;

void settle() {
    for (int i = 0; i < 30; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// The screen around a rectangle, as the X server shows it.
bool shoot(const char* name, QRect area) {
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(),
                                                                      area.width(), area.height());
    const QString path = QDir(outputFolder).filePath(QString::fromLatin1(name) + ".png");
    const bool saved = shot.save(path);
    std::fprintf(stderr, "%s %s\n", saved ? "saved" : "could not save", qPrintable(path));
    return saved;
}

QRect around(const QWidget& window) {
    return window.frameGeometry().adjusted(-12, -12, 12, 12);
}

} // namespace

int main(int argc, char** argv) {
    QApplication qtApplication(argc, argv);
    qtApplication.setQuitOnLastWindowClosed(false);
    outputFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    EndpointSettings endpoint;
    QtScreen screen;
    DesktopBrowser browser;
    NetworkState network;
    Platform platform;
    platform.endpoint = &endpoint;
    platform.network = &network;
    platform.screen = &screen;
    platform.browser = &browser;
    // Each shot shows its panels where they come to rest.
    platform.slideStepMs = 0;
    Application application(platform);
    application.start();
    MainWindow& main = *application.mainWindow();
    main.move(40, 40);
    settle();
    bool ok = shoot("large-login", around(main));

    main.showError("unable 2 contact zup service\r\nplease try again later", "12029", 0);
    settle();
    ok = shoot("error-panel", around(main)) && ok;

    // A newcomer's entries, then the PIN panel that completes the registration.
    ProfileRecord& profile = main.session().profile;
    profile.mail.set("uma@zup.test");
    profile.givenName.set("Uma");
    profile.mobile.set("821110003");
    main.post(MSG_SHOW_PANEL, 170, 0);
    settle();
    ok = shoot("registration", around(main)) && ok;
    main.post(MSG_SHOW_PANEL, 172, 0);
    settle();
    ok = shoot("pin", around(main)) && ok;

    // A signed-in account, as the login will leave it.
    main.session().profile.status.set("1");
    main.setSessionState(1);
    main.post(MSG_NETWORK_STATE, 1, 0);
    main.post(MSG_SHOW_PANEL, 115, 0);
    settle();
    MenuWindow::setOpenedHook([&](MenuWindow& menu) {
        settle();
        const QRect both = around(main).united(menu.frameGeometry().adjusted(-12, -12, 12, 12));
        ok = shoot("status-menu", both) && ok;
        menu.closeMenu();
    });
    main.post(MSG_CTRL_ENTER, MainWindow::statusButtonId, 1);
    settle();
    MenuWindow::setOpenedHook(nullptr);

    // A message to a typed number, then the contacts to pick from.
    main.setComposeText("0821110002 see you at 8?");
    main.post(MSG_SHOW_PANEL, 115, 0);
    settle();
    ok = shoot("compose", around(main)) && ok;
    profile.country.set("South Africa (27)");
    profile.dialCode.set("+27");
    profile.password.set("uma-secret");
    profile.sound = 1;
    main.post(MSG_SHOW_PANEL, 181, 0);
    settle();
    ok = shoot("setup-zup", around(main)) && ok;
    main.post(MSG_SHOW_PANEL, 182, 0);
    settle();
    ok = shoot("setup-personal", around(main)) && ok;
    main.session().profile.dialCode.set("+27");
    String contacts("<Response rc=\"0\">"
                    "<Contact ctGUID=\"1\" displayName=\"Ben\" msisdn=\"27821110002\"/>"
                    "<Contact ctGUID=\"2\" displayName=\"Echo\" msisdn=\"27820000001\"/>"
                    "<Contact ctGUID=\"3\" displayName=\"Uma\" msisdn=\"447700900123\"/>"
                    "</Response>");
    main.contactsRoot().parse(contacts);
    main.post(MSG_SHOW_PANEL, 129, 0);
    settle();
    // One contact picked, as a person picks a recipient: its row is ticked.
    if (auto* picker = dynamic_cast<RecipientPicker*>(main.findPanel(129));
        picker && picker->list()) {
        picker->list()->item(0)->setSelected(true);
        picker->sendCommand(RecipientPicker::listId);
        settle();
    }
    ok = shoot("contacts", around(main)) && ok;

    main.post(MSG_MODE_POWER, 0, 0);
    settle();
    main.move(40, 40);
    settle();
    ok = shoot("power", around(main)) && ok;

    // Messages: a received one in its viewer, a sent one whose report the notice announces.
    main.post(MSG_MODE_LARGE, 0, 0);
    settle();
    main.move(40, 40);
    XmlNode poll;
    String answer(
        "<Response><MO><Message msisdn=\"27821110002\" mdt=\"2026-12-18 10:05:33\" "
        "msgID=\"7\">see you at the station at six?</Message></MO>"
        "<MT><Report msgID=\"21\" mdt=\"\" device=\"pc\"><smsStatus status=\"0\"/></Report></MT>"
        "</Response>");
    XmlNode& sent = main.outbox().addChild("Message", "on my way, ten minutes");
    sent.addChild("mdt", "2026-12-18 10:02:00");
    XmlNode& recipient = sent.addChild("Recipient");
    recipient.addChild("msisdn", "27821110002");
    recipient.addChild("msgID", "21");
    recipient.addChild("device", "pc");
    if (poll.parse(answer))
        main.messageWindows().pollAnswer(poll, MessageWindows::takeReceived(poll));
    // The viewer opens over the main window; it goes aside for the panel's picture.
    for (Window* dialog : WindowApplication::instance()->dialogs()) {
        if (auto* viewer = qobject_cast<MessageViewer*>(dialog))
            viewer->move(400, 40);
    }
    main.post(MSG_SHOW_PANEL, MessagesPanel::templateId, 0);
    settle();
    ok = shoot("messages", around(main)) && ok;
    for (Window* dialog : WindowApplication::instance()->dialogs()) {
        if (auto* viewer = qobject_cast<MessageViewer*>(dialog))
            ok = shoot("viewer", around(*viewer)) && ok;
    }
    if (Panel* notice = main.findFloating(DeliveryNotice::templateId))
        ok = shoot("notice", around(*notice)) && ok;
    for (Window* dialog : WindowApplication::instance()->dialogs()) {
        if (auto* viewer = qobject_cast<MessageViewer*>(dialog))
            viewer->close();
    }
    if (Panel* notice = main.findFloating(DeliveryNotice::templateId))
        notice->hide();

    // The branding as a service sends it: its picture behind the panels, tiled, then centred,
    // in the bare container (every panel slid out).
    BrandingImage& branding = main.brandingImage();
    branding.picture().loadFromResource(AboutPanel::logoGif);
    main.post(MSG_SHOW_PANEL, 0, 0);
    settle();
    for (bool tiled : {true, false}) {
        branding.setPlacement(tiled, true);
        branding.render(skin::skinColour());
        main.repaintAll();
        settle();
        ok = shoot(tiled ? "branding-tiled" : "branding-centred", around(main)) && ok;
    }

    // The about panel with the credits tip, as pointing at "credits" shows it.
    branding.picture().release();
    branding.render(skin::skinColour());
    main.post(MSG_SHOW_PANEL, AboutPanel::templateId, 0);
    settle();
    if (Panel* about = main.findPanel(AboutPanel::templateId)) {
        about->fireTimer(AboutPanel::diagnosticsTimer);
        about->post(MSG_CTRL_ENTER, AboutPanel::creditsId, 1);
        settle();
        const QRect tip = static_cast<AboutPanel*>(about)->tip().frameGeometry();
        ok = shoot("about", around(main).united(tip.adjusted(-12, -12, 12, 12))) && ok;
    }
    return ok ? 0 : 1;
}
