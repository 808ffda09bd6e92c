#include "app/Application.h"

#include "app/MainWindow.h"
#include "platform/DataProtection.h"
#include "platform/IdleHooks.h"
#include "session/LoginPanel.h"
#include "session/TrayRecord.h"
#include "shell/Messages.h"
#include "shell/Skin.h"
#include "upgrade/RestartParameters.h"
#include "window/FontWarmUp.h"
#include "window/Platform.h"
#include "window/Resources.h"

Application::Application(const Platform& platform) : WindowApplication(platform) {}

Application::~Application() {
    // The panels go with the main window; the skin's fonts and colours are program-wide.
    mainWindow_.reset();
    skin::reset();
}

void Application::start() {
    open();
    loadIdleLibrary();
    logInWithStoredCredentials();
}

void Application::open() {
    // The upgrade copy's hand-over (handOverUpgrade) has run before: this is the program.
    skin::reset();
    mainWindow_ = std::make_unique<MainWindow>(platform());
    MainWindow& main = *mainWindow_;
    main.setWindowIcon(loadIconResource(150));
    const int screenWidth = platform().screen->width();
    const int screenHeight = platform().screen->height();
    main.move((screenWidth - main.width()) / 2, (screenHeight - main.height()) / 2);
    // The panels lay out text: the fonts a warm-up loads must be there.
    waitForFonts();
    main.sendCommand(CMD_CREATE_PANELS);
    main.update();
    // The login panel is shown before a stored key's login starts, so that the login finds the
    // window visible and goes on to the compose panel of the last mode.
    main.post(MSG_SHOW_PANEL, 131, 0);
    main.readSettingsAtStart();
}

void Application::loadIdleLibrary() {
    MainWindow& main = *mainWindow_;
    if (!main.idleMonitor().idleLibraryLoaded() && !main.idleMonitor().loadIdleHooks())
        main.send(MSG_DOWNLOAD_MODULE, 0, reinterpret_cast<std::intptr_t>(kIdleLibraryFileName));
}

void Application::logInWithStoredCredentials() {
    MainWindow& main = *mainWindow_;
    // The person may have logged in meanwhile.
    if (main.sessionState() != 0 || !main.loginPanel() || main.loginPanel()->worker().busy())
        return;
    main.logInWithStoredKey();
    logInWithHandedOverCredentials();
}

void Application::logInWithHandedOverCredentials() {
    for (const std::string& arg : platform().arguments) {
        if (!restart_parameters::looksLike(arg))
            continue;
        const auto credentials =
            restart_parameters::read(arg, DataProtection(DataProtection::defaultKeyFile()));
        if (!credentials)
            return;
        MainWindow& main = *mainWindow_;
        main.session().profile.cn.set(credentials->cn.view());
        main.session().profile.password.set(credentials->password.view());
        main.requestLogin();
        main.setStatusText("connecting...");
        return;
    }
}

void Application::showWindowAgain() {
    if (!mainWindow_)
        return;
    mainWindow_->setWindowState(mainWindow_->windowState() & ~Qt::WindowMinimized);
    mainWindow_->post(MSG_TRAY, TrayRecord::iconId, TRAY_LEFT_BUTTON_UP);
}

int Application::run() {
    const int exitCode = runLoop();
    if (mainWindow_)
        mainWindow_->idleMonitor().removeIdleHooks();
    return exitCode;
}
