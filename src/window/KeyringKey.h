#pragma once

class DataProtection;

// The data-protection key in the desktop's keyring (the Secret Service, through QtKeychain).
// Settled once at start, before any window exists, since the keyring answers through the event
// loop: the key is read from the keyring, else moved there from the key file, else made there.
// Where no keyring answers (no session bus, none running, locked), the key file serves.
namespace keyring_key {

enum class Where { Keyring, KeyFile };

Where settle(const DataProtection& protection);

} // namespace keyring_key
