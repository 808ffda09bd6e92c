#pragma once

// What the session bench and its child agree on.
namespace session_bench {

inline constexpr int receivedMessages = 10000;
inline constexpr int relogins = 10;

} // namespace session_bench
