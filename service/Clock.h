#pragma once

#include <cstdint>
#include <string>

namespace clock_text {

int64_t nowMs();
// Local time in the service's date form, "2026-03-04 14:05:33".
std::string mdt(int64_t ms);
inline std::string nowMdt() {
    return mdt(nowMs());
}

} // namespace clock_text
