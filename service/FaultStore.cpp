/*
 * Keeps requested failures in the faults table, one row per page, and hands them out one request
 * at a time. inject() writes the row with a count, and take() lowers that count until the row is
 * deleted.
 */
#include "FaultStore.h"

#include <array>
#include <utility>

namespace {

// These names are stored in the database, so renaming one makes rows already saved under it
// unrecognisable. The size must match the entries, since an unfilled one would have a null name.
const std::array<std::pair<const char*, Fault::Kind>, 7> kinds = {{
    {"html", Fault::Kind::html},
    {"empty", Fault::Kind::empty},
    {"no-response", Fault::Kind::noResponse},
    {"broken-xml", Fault::Kind::brokenXml},
    {"delay", Fault::Kind::delay},
    {"reset", Fault::Kind::reset},
    {"http500", Fault::Kind::http500},
}};

} // namespace

std::optional<Fault::Kind> faultKindFromName(const std::string& name) {
    for (const auto& [text, kind] : kinds)
        if (name == text)
            return kind;
    return std::nullopt;
}

const char* faultKindName(Fault::Kind kind) {
    for (const auto& [text, k] : kinds)
        if (k == kind)
            return text;
    return "";
}

void FaultStore::inject(const std::string& page, Fault fault, int count) {
    db_.transaction([&] {
        // A new fault replaces the page's old one and the counts do not add up: 2 injected over a
        // remaining 3 leaves 2.
        db_.run("INSERT INTO faults (page, kind, millis, remaining) VALUES (?1, ?2, ?3, ?4) "
                "ON CONFLICT(page) DO UPDATE SET kind = excluded.kind, millis = excluded.millis, "
                "remaining = excluded.remaining",
                page, std::string(faultKindName(fault.kind)), fault.millis, count);
    });
}

void FaultStore::clear() {
    db_.transaction([&] { db_.run("DELETE FROM faults"); });
}

std::optional<Fault> FaultStore::take(const std::string& page) {
    // Nearly every request finds none: only a fault that is there takes the write lock.
    bool any = false;
    db_.read([&] {
        any = db_.integer(0, "SELECT COUNT(*) FROM faults WHERE page = ?1 AND remaining > 0",
                          page) > 0;
    });
    std::optional<Fault> found;
    if (!any)
        return found;
    // Looks again under the write lock, as another request may have used the last one since the
    // read.
    db_.transaction([&] {
        auto s =
            db_.query("SELECT kind, millis FROM faults WHERE page = ?1 AND remaining > 0", page);
        if (!s.step())
            return;
        auto kind = faultKindFromName(s.text(0));
        if (kind)
            found = Fault{*kind, static_cast<int>(s.integer(1))};
        // The count drops even when the kind is unknown and nothing is returned. From 2 it goes to
        // 1 and the row stays; from 1 it goes to 0 and the row is deleted.
        db_.run("UPDATE faults SET remaining = remaining - 1 WHERE page = ?1", page);
        db_.run("DELETE FROM faults WHERE remaining <= 0");
    });
    return found;
}
