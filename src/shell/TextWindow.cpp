#include "shell/TextWindow.h"

#include "shell/Control.h"
#include "shell/DynEdit.h"
#include "shell/Skin.h"
#include "window/Canvas.h"

TextWindow::TextWindow(PanelOwner& owner, const String& text)
    : Panel(owner, templateId, 0, nullptr), text_(text.leftChars(159)) {
    makeToolWindow(this, true);
    setAttribute(Qt::WA_DeleteOnClose);
    controlMap().text(editId, &text_, 160).scheme(closeId, 2);
    nameControl(editId, QStringLiteral("text"));
    controlMap().applySchemes(this);
    refresh();
}

DynEdit* TextWindow::edit() const {
    return qobject_cast<DynEdit*>(control(editId));
}

void TextWindow::open() {
    move(pos() + skin::nextCascadePosition());
    show();
    if (DynEdit* dynEdit = edit())
        dynEdit->fit();
}

void TextWindow::command(std::intptr_t wParam) {
    const int id = controlIdOf(wParam);
    if (id == closeId && notificationOf(wParam) == NOTIFY_CLICKED)
        close();
    else if (id == editId && notificationOf(wParam) == NOTIFY_CHANGE)
        if (DynEdit* dynEdit = edit())
            dynEdit->fit();
}
