#pragma once

#include <string>
#include <vector>

// Command-line settings of `zupd serve` (and the data location shared with `zupd admin`).
struct ServeOptions {
    std::string dataDir;
    std::string dbPath;
    std::string bindAddress = "127.0.0.1";
    std::string publicHost = "127.0.0.1";
    int httpPort = 8080;
    int httpsPort = 8443;
    std::string certFile;
    std::string keyFile;
    std::string caFile;
    int reportDelayMs = 2000;
    int pollSeconds = 10;
    int payDelayMs = 3000;
    bool stopOnStdinEof = false;
    std::string traceSqlFile; // every statement's SQL text is appended here
};

// Reads the options that follow the command word; throws std::invalid_argument with a message.
// Unknown options are left in rest for the admin command.
ServeOptions parseServeOptions(const std::vector<std::string>& args,
                               std::vector<std::string>& rest);
// Creates the data folder when needed and closes it and the database to other users.
void prepareDataDir(ServeOptions& options);
