#pragma once

#include "shell/Panel.h"

// The error and notice panel: the text, its code and "ok" back to the panel it came from.
class ErrorPanel : public Panel {
    Q_OBJECT
public:
    static constexpr int templateId = 136;
    static constexpr int textId = 1027;
    static constexpr int codeId = 1005;
    static constexpr int okId = 1026;
    static constexpr int textCapacity = 256;
    static constexpr int codeCapacity = 6;

    ErrorPanel(PanelOwner& owner, QWidget* parent);

    // Copies the texts ("\r\n" breaks lines) and the panel "ok" goes back to; 136 is never kept.
    // A notice of the service gets a neutral title in place of " error ".
    void setError(const String& text, const String& code, int returnPanelId, bool notice = false);
    const String& text() const { return text_; }
    const String& code() const { return code_; }
    int returnPanelId() const { return returnPanelId_; }
    void refresh() override;

protected:
    QWidget* focusOnShow() const override;
    void onCommand(unsigned wParam) override;

private:
    void ok();

    String text_;
    String shownText_; // with plain line breaks for the edit
    String code_;
    int returnPanelId_ = 0;
};
