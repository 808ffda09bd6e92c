#pragma once

#include "ServeOptions.h"

#include <string>
#include <vector>

// `zupd admin ...`: acts on the database, also while the service runs. Returns the exit code.
int runAdmin(const ServeOptions& options, const std::vector<std::string>& args,
             const std::string& defaultKeyDir);
