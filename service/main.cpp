/*
 * Runs the command line of the program: help goes to standard output, `serve` starts the service
 * and `admin` runs the administration with the arguments that option parsing left in rest.
 * Failures end as one line on standard error and an exit status, 2 for a wrong command line and 1
 * for other exceptions.
 */
#include "Admin.h"
#include "Secrets.h"
#include "ServeOptions.h"
#include "Service.h"
#include "Usage.h"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

int main(int argc, char** argv) {
    // Everything zupd creates (database, keys, PIN texts) is for its own user only.
    umask(077);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::fputs(usageText(), stdout);
        // A bare call prints the same help but counts as a usage error, hence 2.
        return args.empty() ? 2 : 0;
    }
    try {
        secrets::init();
        std::string command = args[0];
        std::vector<std::string> rest;
        ServeOptions options =
            parseServeOptions(std::vector<std::string>(args.begin() + 1, args.end()), rest);
        if (command == "serve") {
            if (!rest.empty())
                throw std::invalid_argument("unknown option " + rest[0]);
            return runService(options);
        }
        if (command == "admin")
            return runAdmin(options, rest, ZUPD_DEFAULT_KEY_DIR);
        throw std::invalid_argument("unknown command " + command + " (see zupd --help)");
    } catch (const std::invalid_argument& e) {
        // invalid_argument is itself a std::exception, so its handler has to stand before the
        // general one.
        std::fprintf(stderr, "zupd: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zupd: %s\n", e.what());
        return 1;
    }
}
