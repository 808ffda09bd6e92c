#pragma once

#include "shell/Panel.h"

// The container of one display mode: a panel without title or menu that draws the branding
// image and, along its top, the colour strip the user picks the skin colour from.
class PanelContainer : public Panel {
    Q_OBJECT
public:
    static constexpr int stripHeight = 8;

    PanelContainer(PanelOwner& owner, int templateId, int mode, QWidget* parent);

    // Left edge of swatch i (0..8), halves rounded up.
    int swatchLeft(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintBody(Canvas& canvas) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
