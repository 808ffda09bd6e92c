#pragma once

#include "core/String.h"

#include <cstdint>
#include <string_view>
#include <utility>

// The name of a tree node. Answers repeat a handful of names thousands of times, so each name is
// kept once for the whole process and nodes point at it. Past a limit on how many names are
// kept, a node holds a copy of its own, so that answers of endless new names cannot grow the
// shared table without bound.
class NodeName {
public:
    NodeName() = default;
    explicit NodeName(std::string_view name) : bits_(name.empty() ? 0 : bitsOf(name)) {}
    NodeName(const NodeName& other);
    NodeName(NodeName&& other) noexcept : bits_(std::exchange(other.bits_, 0)) {}
    NodeName& operator=(NodeName other) noexcept {
        std::swap(bits_, other.bits_);
        return *this;
    }
    ~NodeName() {
        if (ownsText())
            delete textPointer();
    }

    const String& str() const { return bits_ ? *textPointer() : emptyText(); }

private:
    static const String& emptyText();
    // The shared String of a name, or a copy of its own past the table's limits.
    static std::uintptr_t bitsOf(std::string_view name);
    bool ownsText() const { return bits_ & ownedBit; }
    const String* textPointer() const { return reinterpret_cast<const String*>(bits_ & ~ownedBit); }

    static constexpr std::uintptr_t ownedBit = 1;
    // A shared or owned String's address, the low bit telling which; 0 for the empty name.
    std::uintptr_t bits_ = 0;
};
