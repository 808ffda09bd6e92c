#pragma once

class BrandingImage;
class Window;

// What a panel needs of the main window it belongs to.
class PanelOwner {
public:
    virtual ~PanelOwner() = default;
    virtual Window* ownerWindow() = 0;
    // 0 before the first panel is shown, 1 large, 2 power.
    virtual int displayMode() const = 0;
    // 0 logged out, 1 logged in, -1 away.
    virtual int sessionState() const = 0;
    // Size level 0..2 of the power-mode compose panel.
    virtual int powerComposeSize() const = 0;
    // The skin colour changed: repaint everything and tell whoever reports it.
    virtual void skinColourChanged() = 0;
    // The service's picture that containers and message viewers draw behind their panels.
    virtual BrandingImage& brandingImage() = 0;
};
