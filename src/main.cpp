#include "platform/qt/Platform.h"
#include "platform/qt/PulseSoundPlayer.h"
#include "platform/qt/QtScreen.h"
#include "platform/qt/SystemTray.h"
#include "session/Application.h"

#include <QApplication>

namespace {

// The desktop's tray icon behind the platform's Tray.
class DesktopTray : public Tray {
public:
    bool addIcon(const QIcon& icon, const QString& tip) override {
        return tray_.addIcon(icon, tip);
    }
    bool modifyIcon(const QIcon& icon, const QString& tip) override {
        return tray_.modifyIcon(icon, tip);
    }
    bool deleteIcon() override { return tray_.deleteIcon(); }
    void setClickHandler(ClickHandler handler) override {
        tray_.setClickHandler(
            [handler](SystemTray::Click click) { handler(static_cast<Tray::Click>(click)); });
    }

private:
    SystemTray tray_;
};

// The session's sound server behind the platform's SoundPlayer.
class DesktopSound : public SoundPlayer {
public:
    bool playWave(std::span<const unsigned char> wave) override { return player_.play(wave); }

private:
    PulseSoundPlayer player_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication qtApplication(argc, argv);
    // The window can hide to the tray; only the exit path ends the program.
    qtApplication.setQuitOnLastWindowClosed(false);
    QtScreen screen;
    DesktopBrowser browser;
    DesktopTray tray;
    DesktopSound sound;
    Platform platform;
    platform.screen = &screen;
    platform.browser = &browser;
    platform.tray = &tray;
    platform.sound = &sound;
    Application application(platform);
    application.start();
    return application.run();
}
