#pragma once

#include "window/WindowApplication.h"

#include <memory>

class MainWindow;

// The program: builds the skin and the main window with its login panel, shows that panel
// and runs the message loop.
class Application : public WindowApplication {
public:
    explicit Application(const Platform& platform);
    ~Application() override;

    // The start-up steps up to the message loop.
    void start();
    // start() in parts, for a start that paints the window first: the window with the login
    // panel; then the idle library (loaded, or downloaded where it is missing); then, once the
    // protection key is settled, the logins that stored credentials start.
    void open();
    void loadIdleLibrary();
    void logInWithStoredCredentials();
    // Runs the message loop; the exit code.
    int run();

    MainWindow* mainWindow() const { return mainWindow_.get(); }
    // Another start of the program asked for the window: shown and raised as a tray click does.
    void showWindowAgain();

private:
    // The restart parameters of an upgrade carry the session's login name and password.
    void logInWithHandedOverCredentials();

    std::unique_ptr<MainWindow> mainWindow_;
};
