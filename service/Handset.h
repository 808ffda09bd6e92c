#pragma once

#include <string>

// The simulated handsets' side of the PIN text: the database keeps only a hash of the PIN, so the
// code sent reaches its owner through a file of the data folder that only the service's user
// reads, as a text message would.
namespace handset {

void sendPin(const std::string& dataDir, const std::string& cn, const std::string& pin);
// The last PIN sent to the account of that login name; empty when none was.
std::string lastPin(const std::string& dataDir, const std::string& cn);

} // namespace handset
