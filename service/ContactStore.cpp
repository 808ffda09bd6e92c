/*
 * Keeps contacts in a table where erasing only sets a flag on the row. Every statement names the
 * account, so a guid from another account matches nothing. Reads run inside read() and writes
 * inside transaction(), and update and erase learn from changes() whether a row matched.
 */
#include "ContactStore.h"

#include "Secrets.h"

XmlElement Contact::element() const {
    XmlElement e("Contact");
    e.set("ctGUID", guid).set("displayName", displayName).set("msisdn", msisdn).set("mail", mail);
    return e;
}

std::vector<Contact> ContactStore::list(int64_t accountId) {
    std::vector<Contact> contacts;
    db_.read([&] {
        // Names sort without regard to ASCII case, and the id settles ties so that equal names
        // keep a steady order.
        auto s = db_.query(
            "SELECT guid, display_name, msisdn, mail FROM contacts "
            "WHERE account_id = ?1 AND erased = 0 ORDER BY display_name COLLATE NOCASE, id",
            accountId);
        while (s.step())
            contacts.push_back({s.text(0), s.text(1), s.text(2), s.text(3)});
    });
    return contacts;
}

std::optional<Contact> ContactStore::find(int64_t accountId, const std::string& guid,
                                          bool includeErased) {
    std::optional<Contact> found;
    db_.read([&] {
        // With includeErased the third parameter is 1, which makes the last condition true for
        // erased rows as well.
        auto s = db_.query("SELECT guid, display_name, msisdn, mail FROM contacts "
                           "WHERE account_id = ?1 AND guid = ?2 AND (erased = 0 OR ?3)",
                           accountId, guid, includeErased ? 1 : 0);
        if (s.step())
            found = Contact{s.text(0), s.text(1), s.text(2), s.text(3)};
    });
    return found;
}

Contact ContactStore::add(int64_t accountId, const std::string& displayName,
                          const std::string& msisdn, const std::string& mail) {
    std::string hex = secrets::newKey();
    // Cuts the key's text at 8, 12, 16 and 20 into the braced GUID form, the rest being the last
    // group. substr throws if the text is shorter than 20 characters.
    Contact contact{"{" + hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) +
                        "-" + hex.substr(16, 4) + "-" + hex.substr(20) + "}",
                    displayName, msisdn, mail};
    db_.transaction([&] {
        db_.run("INSERT INTO contacts (account_id, guid, display_name, msisdn, mail) "
                "VALUES (?1, ?2, ?3, ?4, ?5)",
                accountId, contact.guid, displayName, msisdn, mail);
    });
    return contact;
}

bool ContactStore::update(int64_t accountId, const Contact& c) {
    bool changed = false;
    db_.transaction([&] {
        // An erased row is left alone, so an update cannot bring a contact back.
        db_.run("UPDATE contacts SET display_name = ?1, msisdn = ?2, mail = ?3 "
                "WHERE account_id = ?4 AND guid = ?5 AND erased = 0",
                c.displayName, c.msisdn, c.mail, accountId, c.guid);
        // SQLite counts a matched row even if its values stay the same, so false means that no
        // live contact has this guid.
        changed = db_.changes() > 0;
    });
    return changed;
}

bool ContactStore::erase(int64_t accountId, const std::string& guid) {
    bool erased = false;
    db_.transaction([&] {
        db_.run("UPDATE contacts SET erased = 1 WHERE account_id = ?1 AND guid = ?2 AND "
                "erased = 0",
                accountId, guid);
        // Erasing the same contact again matches no row and gives false.
        erased = db_.changes() > 0;
    });
    return erased;
}
