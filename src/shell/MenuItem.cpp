/*
 * Builds menu entries; the other kinds all go through post, and check only adds the tick box to a
 * command.
 */
#include "shell/MenuItem.h"

#include "window/Window.h"

MenuItem MenuItem::post(const char* text, unsigned message, std::intptr_t wParam) {
    MenuItem item;
    item.text = text;
    item.message = message;
    item.wParam = wParam;
    return item;
}

// The owner gets MSG_COMMAND with commandId as its wParam.
MenuItem MenuItem::command(const char* text, unsigned commandId) {
    return post(text, MSG_COMMAND, commandId);
}

MenuItem MenuItem::check(const char* text, unsigned commandId, bool checked) {
    MenuItem item = command(text, commandId);
    item.checkable = true;
    item.checked = checked;
    return item;
}

MenuItem MenuItem::gap() {
    return post("", gapMessage);
}

MenuItem MenuItem::rule() {
    return post("-", 0);
}
