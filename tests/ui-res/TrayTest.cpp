/*
 * Checks the tray that takes icons by resource number: which calls it accepts in which state,
 * which numbers it can load, and how Qt's activation reasons map to clicks. As the presence of a
 * desktop tray is supplied by a function, the outcome does not depend on the machine.
 */
#include "window/Tray.h"

#include <gtest/gtest.h>

namespace {

TEST(Tray, WithoutATrayOnTheDesktopEveryChangeIsRefused) {
    Tray tray([] { return false; });
    EXPECT_FALSE(tray.add(150, "pelmix"));
    EXPECT_FALSE(tray.modify(155, "pelmix"));
    EXPECT_FALSE(tray.remove());
}

TEST(Tray, AddModifyAndDeleteFollowTheShellsRules) {
    Tray tray([] { return true; });
    // One tray goes through all steps in order. The refused calls matter for what follows: after
    // the failed modify to 999 the icon must still be there, or the delete after it would be
    // refused.
    struct Step {
        const char* what;
        std::function<bool()> call;
        bool accepted;
    } steps[] = {
        {"modify before any add", [&] { return tray.modify(155, "pelmix"); }, false},
        {"delete before any add", [&] { return tray.remove(); }, false},
        {"add an icon the program lacks", [&] { return tray.add(151, "pelmix"); }, false},
        {"add", [&] { return tray.add(150, "pelmix"); }, true},
        {"add a second icon", [&] { return tray.add(157, "pelmix"); }, false},
        {"modify", [&] { return tray.modify(155, "zup"); }, true},
        {"modify to an icon the program lacks", [&] { return tray.modify(999, "zup"); }, false},
        {"delete what the refused modify left", [&] { return tray.remove(); }, true},
        {"delete twice", [&] { return tray.remove(); }, false},
        {"modify after delete", [&] { return tray.modify(156, "pelmix"); }, false},
        {"add again", [&] { return tray.add(169, "pelmix"); }, true},
    };
    for (Step& s : steps)
        EXPECT_EQ(s.call(), s.accepted) << s.what;
}

TEST(Tray, LoadsTheProgramsIconsOnly) {
    Tray tray([] { return true; });
    // No icon has been added here, so canLoad must answer from the number alone.
    for (int id : {150, 155, 156, 157, 168, 169})
        EXPECT_TRUE(tray.canLoad(id)) << id;
    // 153 is a resource of the program, but a sound; being carried under another kind is not
    // enough.
    for (int id : {0, 151, 153, -1})
        EXPECT_FALSE(tray.canLoad(id)) << id;
}

TEST(Tray, ActivationsReportTheButton) {
    using C = TrayIcon::Click;
    EXPECT_EQ(Tray::clickFor(QSystemTrayIcon::Trigger), C::Left);
    EXPECT_EQ(Tray::clickFor(QSystemTrayIcon::Context), C::Right);
    EXPECT_EQ(Tray::clickFor(QSystemTrayIcon::MiddleClick), C::Middle);
    EXPECT_EQ(Tray::clickFor(QSystemTrayIcon::DoubleClick), C::Double);
    // An unknown reason must give no click at all, not a default button.
    EXPECT_EQ(Tray::clickFor(QSystemTrayIcon::Unknown), std::nullopt);
}

} // namespace
