/*
 * Checks that the PELMIX_DEBUG variable decides whether a trace category reaches the sink. Its
 * value is changed between cases in one process, so it cannot be read once and remembered. List
 * entries match whole: "network" does not turn on "net".
 */
#include "core/DebugTrace.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

TEST(DebugTrace, OffUnlessTheUserNamesTheCategory) {
    struct Case {
        const char* setting; // null: not set
        bool net;
    } cases[] = {
        {nullptr, false}, {"", false},   {"0", false},     {"ui", false},      {"1", true},
        {"all", true},    {"net", true}, {"ui,net", true}, {"network", false},
    };
    for (const Case& c : cases) {
        if (c.setting)
            setenv("PELMIX_DEBUG", c.setting, 1);
        else
            unsetenv("PELMIX_DEBUG");
        std::vector<String> written;
        DebugTrace::setSink([&](const char*, const String& text) { written.push_back(text); });
        DebugTrace::write("net", "trace\r\n");
        EXPECT_EQ(DebugTrace::enabled("net"), c.net) << (c.setting ? c.setting : "unset");
        EXPECT_EQ(written.size(), c.net ? 1u : 0u) << (c.setting ? c.setting : "unset");
    }
    unsetenv("PELMIX_DEBUG");
    // The last sink refers to a vector that died with its loop pass, so it must be removed before
    // anything else writes a trace.
    DebugTrace::setSink(nullptr);
}
