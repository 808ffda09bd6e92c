/*
 * Turns the command line into the service's settings and prepares the folder they point to.
 * Arguments it does not know are passed back in rest for the caller. Defaults that depend on other
 * options are filled in after the loop, so the order of the options does not matter.
 * prepareDataDir relies on the finished paths and therefore comes after parsing.
 */
#include "ServeOptions.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

// The whole text must be a number: for "80x" stol reads two characters of three, so it is refused.
// Text that stol rejects leaves used at 0 and ends in the same error, which names the option and
// its range.
int number(const std::string& option, const std::string& text, int low, int high) {
    size_t used = 0;
    long value = 0;
    try {
        value = std::stol(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || text.empty() || value < low || value > high)
        throw std::invalid_argument(option + " needs a number from " + std::to_string(low) +
                                    " to " + std::to_string(high));
    return static_cast<int>(value);
}

// A variable that is set but empty counts as missing. The last resort is a folder relative to the
// working directory.
std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/zupd";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/zupd";
    return "zupd-data";
}

} // namespace

ServeOptions parseServeOptions(const std::vector<std::string>& args,
                               std::vector<std::string>& rest) {
    ServeOptions o;
    bool hostGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i past the value, so the loop does not take it for an option. Whatever follows is
        // taken as it is: in "--data --db" the folder is named "--db".
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw std::invalid_argument(a + " needs a value");
            return args[++i];
        };
        if (a == "--data")
            o.dataDir = value();
        else if (a == "--db")
            o.dbPath = value();
        else if (a == "--bind")
            o.bindAddress = value();
        else if (a == "--host") {
            o.publicHost = value();
            hostGiven = true;
        } else if (a == "--http-port")
            o.httpPort = number(a, value(), 0, 65535);
        else if (a == "--https-port")
            o.httpsPort = number(a, value(), 0, 65535);
        else if (a == "--cert")
            o.certFile = value();
        else if (a == "--key")
            o.keyFile = value();
        else if (a == "--ca")
            o.caFile = value();
        else if (a == "--report-delay")
            o.reportDelayMs = number(a, value(), 0, 3600000);
        else if (a == "--poll-period")
            o.pollSeconds = number(a, value(), 1, 3600);
        else if (a == "--trace-sql")
            o.traceSqlFile = value();
        else if (a == "--stop-on-eof")
            o.stopOnStdinEof = true;
        else if (a == "--pay-delay")
            o.payDelayMs = number(a, value(), 0, 600000);
        else
            rest.push_back(a);
    }
    if (!hostGiven && o.bindAddress != "0.0.0.0")
        o.publicHost = o.bindAddress;
    if (o.certFile.empty() != o.keyFile.empty())
        throw std::invalid_argument("--cert and --key go together");
    // With only --db given, its folder is used: "/srv/a/my.db" gives "/srv/a", while a bare
    // "my.db" has no parent and ends up as ".". dbPath is filled in last because its default needs
    // dataDir.
    if (o.dataDir.empty())
        o.dataDir = o.dbPath.empty() ? defaultDataDir()
                                     : std::filesystem::path(o.dbPath).parent_path().string();
    if (o.dataDir.empty())
        o.dataDir = ".";
    if (o.dbPath.empty())
        o.dbPath = o.dataDir + "/zupd.db";
    return o;
}

void prepareDataDir(ServeOptions& options) {
    namespace fs = std::filesystem;
    // A folder that cannot be created throws and ends the start; the permission changes below
    // ignore their errors.
    fs::create_directories(options.dataDir);
    // Only zupd's own user reads its data, whatever umask it was started with. A shared folder
    // (sticky, like /tmp) or one of another user is left as it is: the files in it are closed.
    std::error_code denied;
    // Setting permissions follows links, so a symlinked folder is skipped to leave its target
    // unchanged.
    if (!fs::is_symlink(options.dataDir) &&
        (fs::status(options.dataDir).permissions() & fs::perms::sticky_bit) == fs::perms::none)
        fs::permissions(options.dataDir, fs::perms::owner_all, fs::perm_options::replace, denied);
    // The database and the two side files SQLite keeps in WAL mode, which may not exist yet.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code absent;
        fs::permissions(options.dbPath + suffix, fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace, absent);
    }
}
