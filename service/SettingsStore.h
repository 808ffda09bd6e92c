#pragma once

#include "Database.h"

#include <optional>
#include <string>

// Names of the service-wide settings.
namespace setting {
constexpr const char* appName = "appName";
constexpr const char* imgURL = "imgURL";
constexpr const char* imgPlace = "imgPlace";
constexpr const char* imgPaint = "imgPaint";
constexpr const char* sysSigLen = "sysSigLen";
// "1": the answer carries appName with no text.
constexpr const char* appNameBlank = "appNameBlank";
constexpr const char* echoNumber = "echoNumber";
constexpr const char* startCredits = "startCredits";
constexpr const char* clientVersion = "clientVersion";
constexpr const char* clientFile = "clientFile";
constexpr const char* moduleVersion = "moduleVersion";
constexpr const char* moduleFile = "moduleFile";
constexpr const char* packagesMessage = "packagesMessage";
} // namespace setting

struct Broadcast {
    std::string mdt;
    std::string text;
};

// Service-wide values: branding, announced versions, the files served for download, broadcasts.
class SettingsStore {
public:
    explicit SettingsStore(Database& db) : db_(db) {}

    std::string get(const std::string& name, const std::string& fallback = {});
    std::optional<std::string> find(const std::string& name);
    void set(const std::string& name, const std::string& value);

    // A branding value: the account's own when one was set for it, else the service's.
    std::string branding(int64_t accountId, const std::string& name,
                         const std::string& fallback = {});
    void setBranding(std::optional<int64_t> accountId, const std::string& name,
                     const std::string& value);

    std::optional<std::string> file(const std::string& name);
    void putFile(const std::string& name, const std::string& bytes);

    void postBroadcast(const std::string& mdt, const std::string& text);
    // The newest broadcast, when it is newer than lastSeen (an mdt text, possibly empty).
    std::optional<Broadcast> broadcastAfter(const std::string& lastSeen);

private:
    Database& db_;
};
