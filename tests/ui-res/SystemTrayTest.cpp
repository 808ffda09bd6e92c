/*
 * Drives the Qt tray wrapper through adding, modifying and deleting its icon and checks which
 * calls it accepts. The constructor takes a function that tells whether the desktop has a tray, so
 * the tests decide that themselves and need no real one.
 */
#include "platform/qt/SystemTray.h"

#include "ResourceFiles.h"

#include <gtest/gtest.h>

namespace {

QIcon programIcon(int id) {
    return QIcon(resourcePath(ResourceKind::Icon, id));
}

TEST(SystemTray, WithoutATrayOnTheDesktopEveryChangeIsRefused) {
    SystemTray tray([] { return false; });
    EXPECT_FALSE(tray.addIcon(programIcon(150), "pelmix"));
    EXPECT_FALSE(tray.modifyIcon(programIcon(155), "pelmix"));
    EXPECT_FALSE(tray.deleteIcon());
}

TEST(SystemTray, AddModifyAndDeleteFollowTheShellsRules) {
    SystemTray tray([] { return true; });
    // The steps share one tray and depend on their order, each starting from the state the last
    // one left. They are lambdas so that the calls happen in the loop and not while the table is
    // built.
    struct Step {
        const char* what;
        std::function<bool()> call;
        bool accepted;
    } steps[] = {
        {"modify before any add", [&] { return tray.modifyIcon(programIcon(155), "pelmix"); },
         false},
        {"delete before any add", [&] { return tray.deleteIcon(); }, false},
        {"add no icon", [&] { return tray.addIcon(QIcon(), "pelmix"); }, false},
        {"add", [&] { return tray.addIcon(programIcon(150), "pelmix"); }, true},
        {"add a second icon", [&] { return tray.addIcon(programIcon(157), "pelmix"); }, false},
        {"modify", [&] { return tray.modifyIcon(programIcon(155), "zup"); }, true},
        {"modify to no icon", [&] { return tray.modifyIcon(QIcon(), "zup"); }, false},
        {"delete what the refused modify left", [&] { return tray.deleteIcon(); }, true},
        {"delete twice", [&] { return tray.deleteIcon(); }, false},
        {"modify after delete", [&] { return tray.modifyIcon(programIcon(156), "pelmix"); }, false},
        {"add again", [&] { return tray.addIcon(programIcon(169), "pelmix"); }, true},
    };
    // A wrong answer does not stop the loop, so one failure can bring on others in later steps;
    // look at the first one.
    for (Step& s : steps)
        EXPECT_EQ(s.call(), s.accepted) << s.what;
}

TEST(SystemTray, ActivationsReportTheButton) {
    using C = SystemTray::Click;
    // The mapping is static and needs no tray. A reason that is no click gives an empty optional.
    EXPECT_EQ(SystemTray::clickFor(QSystemTrayIcon::Trigger), C::Left);
    EXPECT_EQ(SystemTray::clickFor(QSystemTrayIcon::Context), C::Right);
    EXPECT_EQ(SystemTray::clickFor(QSystemTrayIcon::MiddleClick), C::Middle);
    EXPECT_EQ(SystemTray::clickFor(QSystemTrayIcon::DoubleClick), C::Double);
    EXPECT_EQ(SystemTray::clickFor(QSystemTrayIcon::Unknown), std::nullopt);
}

} // namespace
