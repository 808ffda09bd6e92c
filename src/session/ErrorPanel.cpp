/*
 * Holds an error or notice until the user dismisses it. setError keeps shortened copies of the
 * text and code, refresh derives the form the edit shows, and ok posts the way back and empties
 * the texts.
 */
#include "session/ErrorPanel.h"

#include "shell/Control.h"
#include "shell/Messages.h"
#include "shell/PanelOwner.h"

namespace {

// Drops a "\r" only when "\n" follows: "a\r\nb" becomes "a\nb", while a lone "\r" stays.
String withLineBreaks(const String& text) {
    String result;
    for (int i = 0; i < text.length(); ++i) {
        if (text.charAt(i) == '\r' && text.charAt(i + 1) == '\n')
            continue;
        result += text.charAt(i);
    }
    return result;
}

} // namespace

ErrorPanel::ErrorPanel(PanelOwner& owner, QWidget* parent) : Panel(owner, templateId, 1, parent) {
    controlMap()
        .text(textId, &shownText_, textCapacity)
        .text(codeId, &code_, codeCapacity)
        .scheme(okId, 2);
    controlMap().applySchemes(this);
}

void ErrorPanel::setError(const String& text, const String& code, int returnPanelId, bool notice) {
    setTitle(notice ? QStringLiteral(" info ") : QStringLiteral(" error "));
    nameControl(textId, title().trimmed());
    text_ = text.leftChars(textCapacity - 1);
    code_ = code.leftChars(codeCapacity - 1);
    // With its own id as target, "ok" would only lead here again, so the earlier target stays.
    if (returnPanelId != templateId)
        returnPanelId_ = returnPanelId;
}

void ErrorPanel::refresh() {
    shownText_ = withLineBreaks(text_);
    Panel::refresh();
}

// Each show is a new notice: "ok" has the focus, so Enter, Space and Escape all close it.
QWidget* ErrorPanel::focusOnShow() const {
    return control(okId);
}

void ErrorPanel::onCommand(unsigned wParam) {
    const int id = controlIdOf(wParam);
    if ((id == okId && notificationOf(wParam) == NOTIFY_CLICKED) || id == 1 || id == 2)
        ok();
    else
        Panel::onCommand(wParam);
}

void ErrorPanel::ok() {
    // A target of 0 means none was given; panel 115 then takes its place.
    owner().ownerWindow()->post(MSG_SHOW_PANEL, returnPanelId_ != 0 ? returnPanelId_ : 115, 0);
    text_ = "";
    code_ = "";
    shownText_ = "";
}
