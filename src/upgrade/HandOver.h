#pragma once

#include <string>
#include <vector>

// The start of the upgrade copy: renamed over the program, it starts the program in its place
// with the same arguments, and this process has nothing more to do (true). Any other start
// removes a copy left over from an upgrade and goes on (false), as does a copy that could not
// take the program's place.
bool handOverUpgrade(const std::vector<std::string>& args);
