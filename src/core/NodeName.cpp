#include "core/NodeName.h"

#include <array>
#include <mutex>
#include <unordered_map>

namespace {

constexpr std::size_t kMaxSharedNames = 4096;
constexpr std::size_t kMaxSharedLength = 64;

struct SharedNames {
    std::mutex lock;
    // Keys view the Strings they map to; neither is ever freed, so any thread may hold them.
    std::unordered_map<std::string_view, const String*> byText;
};

SharedNames& sharedNames() {
    // Never destroyed: nodes anywhere point at its Strings until the process ends.
    static auto* names = new SharedNames;
    return *names;
}

constexpr std::size_t kRecentSlots = 256;

// Cheap rather than thorough: the few names of an answer seldom share a slot even so.
std::size_t recentSlot(std::string_view name) {
    const auto at = [&](std::size_t i) { return static_cast<std::size_t>(name[i]); };
    return (name.size() * 37 + at(0) * 7 + at(name.size() / 2) * 3 + at(name.size() - 1)) &
           (kRecentSlots - 1);
}

// The shared String of name, or null when the table holds no more.
const String* sharedName(std::string_view name) {
    // The names a thread met last, so that reading an answer seldom takes the lock.
    thread_local std::array<const String*, kRecentSlots> recent{};
    const String*& slot = recent[recentSlot(name)];
    if (slot && sameShortText(slot->view(), name))
        return slot;
    SharedNames& names = sharedNames();
    std::lock_guard<std::mutex> guard(names.lock);
    auto found = names.byText.find(name);
    if (found == names.byText.end()) {
        if (names.byText.size() >= kMaxSharedNames)
            return nullptr;
        const auto* text = new String(name);
        found = names.byText.emplace(text->view(), text).first;
    }
    return slot = found->second;
}

} // namespace

std::uintptr_t NodeName::bitsOf(std::string_view name) {
    const String* shared = name.size() <= kMaxSharedLength ? sharedName(name) : nullptr;
    return shared ? reinterpret_cast<std::uintptr_t>(shared)
                  : reinterpret_cast<std::uintptr_t>(new String(name)) | ownedBit;
}

NodeName::NodeName(const NodeName& other)
    : bits_(other.ownsText()
                ? reinterpret_cast<std::uintptr_t>(new String(*other.textPointer())) | ownedBit
                : other.bits_) {}

const String& NodeName::emptyText() {
    static const String empty;
    return empty;
}
