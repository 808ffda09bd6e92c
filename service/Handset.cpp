/*
 * Passes PINs through a text file in the data folder: sendPin() appends a line of login name, tab
 * and PIN, and lastPin() scans the file for the newest match.
 */
#include "Handset.h"

#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <strings.h>
#include <unistd.h>

namespace handset {

namespace {

std::string pinFile(const std::string& dataDir) {
    return dataDir + "/pins.txt";
}

} // namespace

void sendPin(const std::string& dataDir, const std::string& cn, const std::string& pin) {
    std::string line = cn + "\t" + pin + "\n";
    int fd = open(pinFile(dataDir).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot write " + pinFile(dataDir));
    // One write per line, so that lines of two requests never interleave.
    bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // Closed before the check, so the descriptor is not leaked when a short or failed write
    // throws.
    close(fd);
    if (!written)
        throw std::runtime_error("cannot write " + pinFile(dataDir));
}

std::string lastPin(const std::string& dataDir, const std::string& cn) {
    std::ifstream in(pinFile(dataDir));
    std::string line, pin;
    while (std::getline(in, line)) {
        size_t tab = line.rfind('\t');
        // Names match regardless of case, and later lines overwrite earlier ones. A missing file
        // yields no lines and so an empty PIN.
        if (tab != std::string::npos && strcasecmp(line.substr(0, tab).c_str(), cn.c_str()) == 0)
            pin = line.substr(tab + 1);
    }
    return pin;
}

} // namespace handset
