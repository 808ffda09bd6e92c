/*
 * Reads the size of Qt's primary screen on each call, 0 without a screen, and hands addresses to
 * the desktop.
 */
#include "window/QtScreen.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

int QtScreen::width() const {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

int QtScreen::height() const {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

void DesktopBrowser::openUrl(const String& url) {
    // Strict parsing makes a malformed address an invalid URL instead of repairing it.
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(url.text()), QUrl::StrictMode));
}
