#pragma once

#include "shell/Panel.h"
#include "window/Picture.h"

#include <memory>

class BrandingOwner;
class TipWindow;

// The about panel (template 132): the logo, name and version, a line of live diagnostics, "ok"
// back to composing and the "credits" link whose tip names what the program is built with.
class AboutPanel : public Panel {
    Q_OBJECT
public:
    static constexpr int templateId = 132;
    static constexpr int okId = 1024;
    static constexpr int creditsId = 1017;
    static constexpr int diagnosticsId = 1045;
    static constexpr int logoGif = 172;
    static constexpr unsigned diagnosticsTimer = 4;
    static constexpr int diagnosticsPeriodMs = 500;
    static constexpr QPoint logoAt{74, 40};
    // Where a click on the logo sends a poll that reports an old version.
    static constexpr QRect logoClickArea{QPoint(74, 40), QPoint(173, 59)};
    static const char* const creditsText;

    AboutPanel(BrandingOwner& main, QWidget* parent);
    ~AboutPanel() override;

    void showPanel(bool show) override;
    // "2.2.5.1/d1v.../p.../i.../h...": version, idle library, poll period, seconds until away,
    // hook installs.
    QString diagnosticsLine() const;
    const TipWindow& tip() const { return *tip_; }

protected:
    std::intptr_t onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;
    void command(std::intptr_t wParam) override;
    void onTimer(unsigned id) override;
    void paintBody(Canvas& canvas) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showCredits();

    BrandingOwner& main_;
    Picture logo_;
    std::unique_ptr<TipWindow> tip_;
};
