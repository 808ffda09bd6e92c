#pragma once

#include "shell/Panel.h"

class DynEdit;

// A window with a longer text (broadcasts, terms, "what's this?"), cascaded from the last one.
class TextWindow : public Panel {
    Q_OBJECT
public:
    static constexpr int templateId = 179;
    static constexpr int editId = 1007;
    static constexpr int closeId = 1036;

    TextWindow(PanelOwner& owner, const String& text);

    // Shows it at the next cascade position, on top, without taking the focus.
    void open();
    const String& text() const { return text_; }
    DynEdit* edit() const;

protected:
    void command(std::intptr_t wParam) override;

private:
    String text_;
};
