#pragma once

#include "core/String.h"

#include <QRect>

#include <cstdint>
#include <vector>

// One entry of a menu: a text and the message posted to the owner when it is chosen.
// "" is a gap (message all bits set: chosen, it only closes the menu), "-" a horizontal and
// "|" a vertical rule (message 0: never highlighted or chosen).
struct MenuItem {
    static constexpr unsigned gapMessage = ~0u;

    String text;
    unsigned message = 0;
    std::intptr_t wParam = 0;
    bool changed = false;   // set by an owner that changed the text; cleared when drawn
    bool checkable = false; // drawn with a box, ticked while checked
    bool checked = false;
    std::vector<MenuItem> subMenu;
    QRect rect; // inside the menu window

    static MenuItem post(const char* text, unsigned message, std::intptr_t wParam = 0);
    static MenuItem command(const char* text, unsigned commandId);
    static MenuItem check(const char* text, unsigned commandId, bool checked);
    static MenuItem gap();
    static MenuItem rule();

    bool selectable() const { return message != 0; }
    bool separator() const { return text.isEmpty() || text == "-" || text == "|"; }
};

using MenuItems = std::vector<MenuItem>;
