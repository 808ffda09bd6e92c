#pragma once

#include <fstream>
#include <sstream>
#include <string>

// The bytes of a file as a program wrote it; empty when it cannot be read.
inline std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
