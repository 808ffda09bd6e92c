#pragma once

#include "Doubles.h"
#include "TemporaryHome.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/PanelCatalogue.h"
#include "messaging/MessageViewer.h"
#include "messaging/RecipientList.h"
#include "net/EndpointSettings.h"
#include "net/NetworkState.h"
#include "session/ErrorPanel.h"
#include "shell/MenuItem.h"
#include "shell/Messages.h"
#include "shell/Panel.h"
#include "shell/PanelContainer.h"
#include "support/LoopbackPort.h"
#include "window/WindowApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class BusyButton;
class LoginPanel;
class QLineEdit;

// The whole program offscreen: started as at a real start, with recording doubles. Until a
// test points it elsewhere, the service is a loopback port that refuses every connection, so
// that nothing the test does reaches whatever else listens on this machine.
class AppFixture : public testing::Test {
protected:
    AppFixture() {
        endpoint.homeHost = "127.0.0.1";
        endpoint.plainPort = static_cast<unsigned>(refusing.port());
        endpoint.securePort = static_cast<unsigned>(refusing.port());
        // Run as from a folder that takes no new file (a packaged install): without an idle
        // library beside it, the program then fetches none at start. The upgrade tests give
        // it a folder of their own.
        platform.programFolder = "/proc";
    }
    void SetUp() override { startApplication(); }
    void startApplication() {
        platform.screen = &screen;
        platform.browser = &browser;
        platform.tray = &tray;
        platform.sound = &sound;
        platform.endpoint = &endpoint;
        platform.network = &network;
        platform.saveDialog = &saveDialog;
        platform.slideStepMs = slideStepMs;
        platform.helpPlacementDelayMs = 0;
        application = std::make_unique<Application>(platform);
        application->start();
        pump();
    }
    void TearDown() override { endApplication(); }
    void endApplication() {
        for (MessageViewer* viewer : openViewers())
            viewer->close();
        pump();
        application.reset();
        pump();
    }
    // The program ended and started again; what it stored stays.
    void restartApplication() {
        endApplication();
        startApplication();
    }

    MainWindow& main() { return *application->mainWindow(); }
    // Every panel of the program in a container, each made now if it was not yet.
    std::vector<Panel*> everyPanel() {
        std::vector<Panel*> all;
        for (const CatalogueEntry& entry : panelCatalogue()) {
            if (!entry.isContainer && entry.containerMode != 0)
                all.push_back(main().findPanel(entry.templateId));
        }
        return all;
    }
    // The one panel shown, or 0.
    int shownPanel() {
        int shown = 0;
        for (Panel* panel : main().panels()) {
            if (panel->isShown()) {
                EXPECT_EQ(shown, 0) << "two panels shown";
                shown = panel->templateId();
            }
        }
        return shown;
    }
    // What the error panel shows, when it is the panel shown; empty otherwise.
    std::string shownError() {
        if (shownPanel() != ErrorPanel::templateId)
            return std::string();
        return main().errorPanel()->text().str();
    }
    // The message viewers a person sees, oldest first.
    static std::vector<MessageViewer*> openViewers() {
        std::vector<MessageViewer*> open;
        const WindowApplication* app = WindowApplication::instance();
        if (!app)
            return open;
        for (Window* dialog : app->dialogs()) {
            auto* viewer = qobject_cast<MessageViewer*>(dialog);
            if (viewer && viewer->isVisible() && viewer->message())
                open.push_back(viewer);
        }
        return open;
    }
    // A message saying "hi", received from 27821110002 and opened in its viewer; null when no
    // viewer opened.
    MessageViewer* openReceivedMessage();
    std::string composeText() { return main().composeBuffer().str(); }
    // The one recipient the compose panel addresses, as "msisdn/ctGUID"; empty when there is
    // none, "several" when there are more.
    std::string onlyRecipient() {
        const RecipientList& recipients = main().recipients();
        if (recipients.isEmpty())
            return std::string();
        if (recipients.count() > 1)
            return "several";
        const XmlNode& entry = *recipients.entries().first();
        return entry.childText("msisdn").str() + "/" + entry.childText("ctGUID").str();
    }
    // Picks the status menu's entry with this text, as a person does.
    void chooseStatusMenu(const char* text) {
        for (const MenuItem& item : main().statusMenuItems()) {
            if (item.text == text) {
                main().post(item.message, item.wParam, 0);
                pump();
                return;
            }
        }
        ADD_FAILURE() << "no menu entry " << text;
    }
    LoginPanel& loginPanel();
    QLineEdit* emailEdit();
    QLineEdit* passwordEdit();
    BusyButton* loginButton();
    // Types into the two edits as a person does (what was there is selected and replaced).
    void typeLogin(const std::string& cn, const std::string& password);
    void pressLogin();
    // Enter with the focus in the password edit.
    void pressEnterInPassword();
    void logIn(const char* status = "1") {
        main().session().profile.status.set(status);
        main().setSessionState(1);
        main().post(MSG_NETWORK_STATE, 1, 0);
        pump();
    }
    void showPanel(int id) {
        main().post(MSG_SHOW_PANEL, id, 0);
        pump();
    }

    // Panels take their place at once unless a test watches them slide.
    int slideStepMs = 0;
    TemporaryHome home;
    LoopbackPort refusing{LoopbackPort::Refusing};
    EndpointSettings endpoint;
    NetworkState network;
    FixedScreen screen;
    RecordingBrowser browser;
    RecordingTray tray;
    RecordingSound sound;
    ScriptedSaveDialog saveDialog;
    Platform platform;
    std::unique_ptr<Application> application;
};
