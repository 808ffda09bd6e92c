#pragma once

#include "GifBytes.h"
#include "ServiceFixture.h"

#include "session/LoginPanel.h"
#include "shell/BrandingImage.h"
#include "shell/Skin.h"
#include "window/Canvas.h"

#include <fstream>
#include <string>
#include <vector>

inline const QColor red(255, 51, 51);
inline const QColor navy(0, 0, 128);

// Ann's own branding at the service; each login asks for it anew.
class BrandingFixture : public ServiceFixture {
protected:
    void SetUp() override {
        skin::reset();
        ServiceFixture::SetUp();
    }
    void brand(std::vector<std::string> options) {
        options.insert(options.begin(), {"branding", "--account", demo::ann});
        zupd->admin(options);
    }
    // Serves the bytes as Ann's branding picture.
    void brandPicture(const QByteArray& gif, std::vector<std::string> options) {
        const std::string path = home.path() + "/brand.gif";
        std::ofstream(path, std::ios::binary).write(gif.constData(), gif.size());
        options.insert(options.end(), {"--img", path});
        brand(options);
    }
    // Logs in (again) through the login panel and waits until the branding has arrived.
    void logInAndWaitForBranding() {
        logOut();
        ASSERT_TRUE(logInAs(demo::ann, demo::annPassword));
        ASSERT_TRUE(settled(main().worker(MainWindow::BrandingWorker)));
        pump();
    }
    // Shows the login panel, which ends a session, and waits for the logout exchange: a login
    // is not started while it runs.
    void logOut() {
        if (main().sessionState() != 0)
            showPanel(131);
        ASSERT_TRUE(settled(loginPanel().worker()));
    }
    BrandingImage& image() { return main().brandingImage(); }
    // What a container draws of its own, without the panels in it.
    QImage containerPixels() {
        PanelContainer* container = main().container(1);
        QImage pixels(container->size(), QImage::Format_RGB32);
        container->render(&pixels, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return pixels;
    }
    QColor skinColour() { return toQColor(skin::skinColour()); }
};
