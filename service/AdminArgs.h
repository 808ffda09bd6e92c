#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The words and options of one admin command, taken in order; finish() refuses leftovers.
class AdminArgs {
public:
    explicit AdminArgs(std::vector<std::string> args);

    std::string word(const char* what);
    std::string optionalWord();
    int64_t integerWord(const char* what);
    bool has(const char* option) const;
    std::string option(const char* option, const std::string& fallback);
    int64_t integerOption(const char* option, int64_t fallback);
    void finish() const;

private:
    std::vector<std::string> args_;
};
