#pragma once

#include "shell/Panel.h"

class Canvas;

// A panel without a menu whose small "<" tab in the bottom-left corner leads back.
class BackTabPanel : public Panel {
    Q_OBJECT
public:
    using Panel::Panel;

    // Pixel rectangle of the tab.
    QRect backTab() const { return QRect(0, height() - 14, 20, 14); }

protected:
    // The tab was clicked.
    virtual void back() = 0;

    void paintBody(Canvas& canvas) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Alt+Left is the tab from the keyboard, as Back is elsewhere on the desktop.
    void keyPressEvent(QKeyEvent* event) override;
};
