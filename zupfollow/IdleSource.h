#pragma once

#include <cstdint>
#include <memory>
#include <optional>

// Where the library learns how long the desktop has seen no input.
class IdleSource {
public:
    virtual ~IdleSource() = default;
    // Milliseconds since the last key press or pointer movement; none when the desktop did not
    // answer this time.
    virtual std::optional<std::uint64_t> idleMilliseconds() = 0;
};

// The X server's screen-saver extension; none without a display or the extension.
std::unique_ptr<IdleSource> openX11IdleSource();
// The session bus's idle interfaces (the compositor's idle monitor, then the screen saver's
// session idle time); none when no bus or neither interface answers.
std::unique_ptr<IdleSource> openDbusIdleSource();
