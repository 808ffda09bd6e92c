/*
 * Keeps the current application object reachable through instance() and leaves the message loop to
 * QApplication. Dialogs are held as plain pointers and not owned, so each has to be removed before
 * it is destroyed.
 */
#include "window/WindowApplication.h"

#include <QApplication>

#include <algorithm>

static WindowApplication* theApplication = nullptr;

WindowApplication::WindowApplication(const Platform& platform) : platform_(platform) {
    theApplication = this;
}

WindowApplication::~WindowApplication() {
    // A later object may have taken the place; then it stays registered.
    if (theApplication == this)
        theApplication = nullptr;
}

WindowApplication* WindowApplication::instance() {
    return theApplication;
}

void WindowApplication::addDialog(Window* dialog) {
    dialogs_.push_back(dialog);
}

void WindowApplication::removeDialog(Window* dialog) {
    dialogs_.erase(std::remove(dialogs_.begin(), dialogs_.end(), dialog), dialogs_.end());
}

int WindowApplication::runLoop() {
    return QApplication::exec();
}

void WindowApplication::quit(int exitCode) {
    QApplication::exit(exitCode);
}
