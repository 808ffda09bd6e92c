#pragma once

#include "Doubles.h"
#include "shell/MenuWindow.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

// What a person does with the keys in the next menu that opens, once it runs its own loop and
// has the focus; a menu left open fails and is closed. Counts the menus that open into opened
// (a second one is left alone). The caller clears the hook afterwards.
inline void whenMenuOpens(std::function<void(MenuWindow&)> act, int& opened) {
    opened = 0;
    MenuWindow::setOpenedHook([act, &opened](MenuWindow& menu) {
        if (++opened > 1)
            return;
        QPointer<MenuWindow> shown(&menu);
        QTimer::singleShot(0, &menu, [shown, act] {
            if (!waitFor([&] { return shown && QApplication::focusWidget() == shown; },
                         "the menu to take the focus"))
                return;
            act(*shown);
            if (shown && shown->isOpen()) {
                ADD_FAILURE() << "the keys left the menu open";
                shown->closeMenu();
            }
        });
    });
}
