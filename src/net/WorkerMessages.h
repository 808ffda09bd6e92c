#pragma once

// The messages a request worker posts to the window that started it. Their numbers stay fixed
// because the window's handlers switch on them.
inline constexpr unsigned MSG_REQUEST_COUNT = 0x8015;
inline constexpr unsigned MSG_REQUEST_DONE = 0x8064;
inline constexpr unsigned MSG_DOWNLOAD_DONE = 0x8065;
inline constexpr unsigned MSG_NETWORK_STATE = 0x8066;
