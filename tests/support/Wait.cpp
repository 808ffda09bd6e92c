/*
 * Polls a condition against a steady clock and reports a timeout at the caller's own line.
 */
#include "Wait.h"

#include <gtest/gtest.h>

#include <thread>

bool waitUntil(const std::function<bool()>& condition, std::string_view what,
               std::chrono::milliseconds limit, const std::function<void()>& between,
               std::source_location where) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Checking before looking at the clock gives even a zero limit one try, and a late success
        // still counts.
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        if (between)
            between();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "gave up after " << limit.count() << " ms waiting for " << what;
    return false;
}
