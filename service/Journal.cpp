/*
 * Appends notices and received requests to two database tables and reads them back, oldest first,
 * as JournalEntry rows. Each method opens its own transaction or read, which joins one the caller
 * already has open.
 */
#include "Journal.h"

#include "Clock.h"

void Journal::notice(const std::string& cn, const std::string& kind, const std::string& text) {
    db_.transaction([&] {
        db_.run("INSERT INTO notices (cn, kind, text, mdt) VALUES (?1, ?2, ?3, ?4)", cn, kind, text,
                clock_text::nowMdt());
    });
}

std::vector<JournalEntry> Journal::notices(const std::string& cn) {
    std::vector<JournalEntry> list;
    db_.read([&] {
        // An empty cn selects the notices of every account; otherwise the match ignores ASCII
        // case.
        auto s = db_.query("SELECT mdt, cn, kind, text FROM notices WHERE ?1 = '' OR "
                           "cn = ?1 COLLATE NOCASE ORDER BY id",
                           cn);
        while (s.step())
            list.push_back({s.text(0), s.text(1), s.text(2), s.text(3)});
    });
    return list;
}

void Journal::request(const std::string& method, const std::string& scheme, const std::string& page,
                      const std::string& fields) {
    // Insert and trim commit together: with 7000 as the highest id, rows up to 2000 go.
    db_.transaction([&] {
        db_.run("INSERT INTO requests (mdt, method, scheme, page, fields) VALUES (?1, ?2, ?3, ?4, "
                "?5)",
                clock_text::nowMdt(), method, scheme, page, fields);
        // Only the recent past is of interest.
        db_.run("DELETE FROM requests WHERE id <= (SELECT MAX(id) FROM requests) - 5000");
    });
}

std::vector<JournalEntry> Journal::requests(const std::string& page, int limit) {
    std::vector<JournalEntry> list;
    db_.read([&] {
        // The inner query takes the newest rows, the outer one restores ascending order: ids 1 to
        // 9 with limit 3 give 7, 8, 9.
        auto s = db_.query("SELECT mdt, method, page, fields, scheme FROM (SELECT * FROM "
                           "requests WHERE ?1 = '' OR page = ?1 ORDER BY id DESC LIMIT ?2) "
                           "ORDER BY id",
                           page, limit);
        // The page goes into kind and the fields into text.
        while (s.step())
            list.push_back({s.text(0), s.text(1) + " " + s.text(4), s.text(2), s.text(3)});
    });
    return list;
}
