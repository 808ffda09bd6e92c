#pragma once

#include <functional>

class DataProtection;

// The data-protection key in the desktop's keyring (the Secret Service, through QtKeychain).
// Settled once at start, once the window is on screen: the key is read from the keyring, else
// moved there from the key file, else made there. Where no keyring answers (no session bus, none
// running, locked), the key file serves.
namespace keyring_key {

enum class Where { Keyring, KeyFile };

// Starts settling and returns; done is called on this thread, from the event loop, once it is
// known where the key is. Until then, what is protected uses the key file.
void settle(const DataProtection& protection, std::function<void(Where)> done);

} // namespace keyring_key
