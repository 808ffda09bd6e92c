#pragma once

#include <string>

// The HTML help page for a help id (a panel's template number, 1027 terms, 1051 card code).
std::string helpPage(const std::string& id);
