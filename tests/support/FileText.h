#pragma once

#include <fstream>
#include <string>
#include <sys/stat.h>

// The bytes of a file as a program wrote it; empty when it cannot be read. Read in chunks, so
// that a file of /proc (whose size is not known before) and a program of tens of megabytes both
// come whole.
inline std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    return bytes;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The permission bits of a file, -1 when it is not there.
inline int fileMode(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}
