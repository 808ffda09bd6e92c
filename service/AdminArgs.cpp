/*
 * Takes a command line apart by removing each argument as it is read, so that finish() can report
 * what nobody asked for. Plain words are read in order, options by name from any position. An
 * argument that starts with "--" is assumed to have a value after it.
 */
#include "AdminArgs.h"

#include <stdexcept>

namespace {

int64_t toInteger(const std::string& text, const std::string& what) {
    size_t used = 0;
    int64_t value = 0;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stoll stops at the first character that does not fit: "12x" gives 12 with used at 2, not 3,
    // and is refused.
    if (used == 0 || used != text.size())
        throw std::invalid_argument(what + " must be a number");
    return value;
}

} // namespace

AdminArgs::AdminArgs(std::vector<std::string> args) : args_(std::move(args)) {}

std::string AdminArgs::word(const char* what) {
    for (size_t i = 0; i < args_.size(); ++i) {
        if (args_[i].rfind("--", 0) == 0) {
            // Steps over the option's value as well: in "--last 5 login" the first word is
            // "login".
            ++i;
            continue;
        }
        std::string w = args_[i];
        args_.erase(args_.begin() + static_cast<long>(i));
        return w;
    }
    throw std::invalid_argument(std::string("missing ") + what);
}

std::string AdminArgs::optionalWord() {
    for (size_t i = 0; i < args_.size(); ++i) {
        if (args_[i].rfind("--", 0) == 0) {
            ++i;
            continue;
        }
        return word("word");
    }
    return {};
}

int64_t AdminArgs::integerWord(const char* what) {
    return toInteger(word(what), what);
}

bool AdminArgs::has(const char* option) const {
    for (const auto& a : args_)
        if (a == option)
            return true;
    return false;
}

std::string AdminArgs::option(const char* option, const std::string& fallback) {
    for (size_t i = 0; i < args_.size(); ++i) {
        if (args_[i] == option) {
            // An option at the very end has no value to take.
            if (i + 1 >= args_.size())
                throw std::invalid_argument(std::string(option) + " needs a value");
            std::string value = args_[i + 1];
            args_.erase(args_.begin() + static_cast<long>(i),
                        args_.begin() + static_cast<long>(i) + 2);
            return value;
        }
    }
    return fallback;
}

int64_t AdminArgs::integerOption(const char* option, int64_t fallback) {
    std::string value = this->option(option, "");
    // An empty value counts as not given and yields the fallback.
    return value.empty() ? fallback : toInteger(value, option);
}

void AdminArgs::finish() const {
    if (!args_.empty())
        throw std::invalid_argument("unexpected " + args_[0]);
}
