/*
 * Keeps sent messages, their recipients and the accounts' inboxes in SQL tables and turns rows
 * into XML elements. A recipient's row waits for its report until dueReports() finds it;
 * completeReport() then writes the status and raises report_waiting, reports() reads it for a
 * poll, and handedOut() lowers the flag. Inbox rows go a similar way from deliver() through
 * arrivals(), their mo_waiting flag being cleared by handedOut() or by loading the inbox. Erasing
 * only sets a deleted flag, so a query that must not show erased messages has to filter on it.
 */
#include "MessageStore.h"

#include "Clock.h"
#include "Secrets.h"

#include <map>

namespace {

// The id is the letter M and up to 20 characters of a fresh key. It is not checked against the ids
// already stored, so its uniqueness rests on the key.
std::string newMessageId() {
    return "M" + secrets::newKey().substr(0, 20);
}

// readReceived() reads these columns by position, so a change of order here needs the same change
// there. The closing space lets a WHERE clause be appended.
const char* const receivedColumns = "SELECT sender, body, sci, mdt, msg_id, read, id FROM inbox ";

ReceivedMessage readReceived(const Statement& s) {
    return {s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), s.integer(5) != 0, s.integer(6)};
}

// Ends before FROM so that a query can add columns of its own: these nine take positions 0 to 8,
// and outbox() reads its added sent_id at 9.
const char* const recipientColumns = "SELECT r.msisdn, r.name, r.msg_id, r.status, "
                                     "r.status_text, r.status_date, r.err_short, r.device, r.id ";

RecipientState readRecipient(const Statement& s) {
    return {s.text(0), s.text(1), s.text(2),   static_cast<int>(s.integer(3)), s.text(4), s.text(5),
            s.text(6), s.text(7), s.integer(8)};
}

} // namespace

// The body is handed to the element itself and the message attribute stays empty, whereas
// SentMessage::element() fills both. A read message is written as -1, an unread one as 0.
XmlElement ReceivedMessage::element() const {
    XmlElement e("Message", body);
    e.set("msisdn", sender)
        .set("mdt", mdt)
        .set("msgID", msgId)
        .set("readInd", read ? "-1" : "0")
        .set("sci", sci)
        .set("message", "");
    return e;
}

XmlElement RecipientState::smsStatus() const {
    XmlElement e("smsStatus");
    e.set("status", status).set("smsStatusText", statusText).set("smsStatusDate", statusDate);
    // The error text goes out only with a status above 0; a recipient still waiting at -2, or one
    // at 0, has no such attribute.
    if (status > 0)
        e.set("errShortText", errShort);
    return e;
}

XmlElement RecipientState::report() const {
    // The client matches a report by msgID and by the recipient's own mdt, which no recipient
    // carries, so the report's mdt is empty too.
    XmlElement e("Report");
    e.set("msgID", msgId).set("mdt", "").set("device", device).add(smsStatus());
    return e;
}

XmlElement RecipientState::element() const {
    XmlElement e("Recipient");
    e.set("msisdn", msisdn).set("msisdnName", name).set("msgID", msgId);
    if (!device.empty())
        e.set("device", device);
    e.add(smsStatus());
    return e;
}

XmlElement SentMessage::element() const {
    XmlElement e("Message", body);
    e.set("mdt", mdt).set("message", body);
    for (const auto& r : recipients)
        e.add(r.element());
    return e;
}

// With 12:00:05 and 12:00:06 taken and 12:00:05 wanted, MAX finds 12:00:06 and the result is
// 12:00:07. With nothing at or after the wanted second, MAX is NULL and COALESCE gives the wanted
// time itself. Gaps are not filled: if only 12:00:09 is taken, the result is 12:00:10. Erased rows
// do not count, so their times can be given again. A table name cannot be bound as a parameter, so
// it is pasted into the SQL and must be one of the class's own constants.
std::string MessageStore::freeMdt(const char* table, int64_t accountId, int64_t ms) {
    // Times are texts that sort as they run: one after the latest taken from this second on.
    std::string sql = std::string("SELECT COALESCE(strftime('%Y-%m-%d %H:%M:%S', MAX(mdt), "
                                  "'+1 second'), ?2) FROM ") +
                      table + " WHERE account_id = ?1 AND mdt >= ?2 AND deleted = 0";
    return db_.text("", sql.c_str(), accountId, clock_text::mdt(ms));
}

MessageStore::Stamp MessageStore::recordSent(int64_t accountId, const std::string& body,
                                             const std::string& sci, int64_t ms) {
    Stamp stamp;
    // Finding the free time and inserting the row belong in one transaction; between separate ones
    // another send of the account could take the same time.
    db_.transaction([&] {
        stamp.mdt = freeMdt("sent", accountId, ms);
        db_.run("INSERT INTO sent (account_id, body, sci, mdt) VALUES (?1, ?2, ?3, ?4)", accountId,
                body, sci, stamp.mdt);
        // Must be read before any other insert on this connection, or it names the wrong row.
        stamp.id = db_.lastInsertId();
    });
    return stamp;
}

// The outcome is only stored here. The row's status is left to the table's default, and
// completeReport() sets it later, once reportDueMs has passed.
std::string MessageStore::addRecipient(int64_t sentId, const std::string& msisdn,
                                       const std::string& name, int outcome,
                                       const std::string& device, int64_t reportDueMs) {
    std::string msgId = newMessageId();
    db_.transaction([&] {
        db_.run("INSERT INTO recipients (sent_id, msisdn, name, msg_id, outcome, device, "
                "report_due_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                sentId, msisdn, name, msgId, outcome, device, reportDueMs);
    });
    return msgId;
}

// The inbox row gets a message id of its own, not the one addRecipient() returned to the sender.
// Its mdt is made distinct within the receiver's inbox, so it can differ from the mdt on the
// sender's side.
MessageStore::Stamp MessageStore::deliver(int64_t receiverId, const std::string& sender,
                                          const std::string& body, const std::string& sci,
                                          int64_t ms, bool forwarded) {
    Stamp stamp;
    db_.transaction([&] {
        stamp.mdt = freeMdt("inbox", receiverId, ms);
        db_.run("INSERT INTO inbox (account_id, sender, body, sci, mdt, msg_id, forwarded) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                receiverId, sender, body, sci, stamp.mdt, newMessageId(), forwarded ? 1 : 0);
        stamp.id = db_.lastInsertId();
    });
    return stamp;
}

std::vector<ReceivedMessage> MessageStore::arrivals(int64_t accountId) {
    std::vector<ReceivedMessage> arrivals;
    db_.read([&] {
        // The joined string is a temporary that lives until the end of this statement, so its
        // c_str() is valid only during the call to query().
        auto s = db_.query((std::string(receivedColumns) +
                            "WHERE account_id = ?1 AND mo_waiting = 1 AND deleted = 0 ORDER BY id")
                               .c_str(),
                           accountId);
        while (s.step())
            arrivals.push_back(readReceived(s));
    });
    return arrivals;
}

// Does not look at the message's deleted flag, so a report still reaches the sender after the
// message was erased from the outbox.
std::vector<RecipientState> MessageStore::reports(int64_t accountId) {
    std::vector<RecipientState> reports;
    db_.read([&] {
        // Waiting reports are few: start from them, not from the account's messages.
        auto s = db_.query((std::string(recipientColumns) +
                            "FROM recipients r CROSS JOIN sent m ON m.id = r.sent_id "
                            "WHERE r.report_waiting = 1 AND m.account_id = ?1 ORDER BY r.id")
                               .c_str(),
                           accountId);
        while (s.step())
            reports.push_back(readRecipient(s));
    });
    return reports;
}

// Clears flags by row id, not for the whole account: a message that came in after arrivals() was
// read keeps its flag and goes out with the next poll.
void MessageStore::handedOut(int64_t accountId, const std::vector<ReceivedMessage>& arrivals,
                             const std::vector<RecipientState>& reports) {
    db_.transaction([&] {
        for (const auto& m : arrivals)
            db_.run("UPDATE inbox SET mo_waiting = 0, read = 1 WHERE id = ?1 AND account_id = ?2",
                    m.id, accountId);
        for (const auto& r : reports)
            db_.run("UPDATE recipients SET report_waiting = 0 WHERE id = ?1", r.id);
    });
}

std::vector<ReceivedMessage> MessageStore::inbox(int64_t accountId) {
    std::vector<ReceivedMessage> messages;
    // Reading and marking share one transaction, so a message that arrives in between is not
    // marked as read without having been listed.
    db_.transaction([&] {
        auto s = db_.query(
            (std::string(receivedColumns) + "WHERE account_id = ?1 AND deleted = 0 ORDER BY id")
                .c_str(),
            accountId);
        while (s.step())
            messages.push_back(readReceived(s));
        // Runs after the rows were copied, so the returned messages still show whether they were
        // unread before this load. The second condition leaves rows that need no change unwritten.
        // Clearing mo_waiting keeps the next poll from bringing the same messages again.
        db_.run("UPDATE inbox SET read = 1, mo_waiting = 0 WHERE account_id = ?1 AND "
                "(read = 0 OR mo_waiting = 1)",
                accountId);
    });
    return messages;
}

// Loads messages and recipients with two queries and joins them in memory. If the messages have
// ids 7 and 9, index maps them to positions 0 and 1, and a recipient with sent_id 9 is added to
// messages[1].
std::vector<SentMessage> MessageStore::outbox(int64_t accountId) {
    std::vector<SentMessage> messages;
    db_.read([&] {
        std::map<int64_t, size_t> index;
        auto s = db_.query("SELECT id, body, mdt FROM sent WHERE account_id = ?1 AND deleted = 0 "
                           "ORDER BY id",
                           accountId);
        while (s.step()) {
            index[s.integer(0)] = messages.size();
            messages.push_back({s.integer(0), s.text(1), s.text(2), {}});
        }
        // Must use the same account and deleted filter as the first query: index[] gives 0 for an
        // id it lacks, which would put the recipient under the first message.
        auto r = db_.query((std::string(recipientColumns) +
                            ", r.sent_id FROM recipients r JOIN sent m ON m.id = r.sent_id "
                            "WHERE m.account_id = ?1 AND m.deleted = 0 ORDER BY r.id")
                               .c_str(),
                           accountId);
        while (r.step())
            messages[index[r.integer(9)]].recipients.push_back(readRecipient(r));
    });
    return messages;
}

// Returns how many rows were marked; an unknown time, or one already erased, gives 0, which the
// page answers as rc 1.
int MessageStore::eraseReceived(int64_t accountId, const std::string& mdt) {
    int count = 0;
    db_.transaction([&] {
        db_.run("UPDATE inbox SET deleted = 1 WHERE account_id = ?1 AND mdt = ?2 AND deleted = 0",
                accountId, mdt);
        // Counts the rows of the latest statement, so nothing may run between the update and this
        // call.
        count = db_.changes();
    });
    return count;
}

// Leaves the recipients' rows alone: outbox() hides them through the message's flag, while
// dueReports() still finds them.
int MessageStore::eraseSent(int64_t accountId, const std::string& mdt) {
    int count = 0;
    db_.transaction([&] {
        db_.run("UPDATE sent SET deleted = 1 WHERE account_id = ?1 AND mdt = ?2 AND deleted = 0",
                accountId, mdt);
        count = db_.changes();
    });
    return count;
}

// A status of -2 marks a report not yet made, and a row due exactly at nowMs is included. Rows
// come back on each call until completeReport() gives them another status.
std::vector<DueReport> MessageStore::dueReports(int64_t nowMs) {
    std::vector<DueReport> due;
    db_.read([&] {
        auto s = db_.query("SELECT r.id, m.account_id, r.msisdn, m.body, r.outcome "
                           "FROM recipients r JOIN sent m ON m.id = r.sent_id "
                           "WHERE r.status = -2 AND r.report_due_ms <= ?1 ORDER BY r.id",
                           nowMs);
        while (s.step())
            due.push_back(
                {s.integer(0), s.integer(1), s.text(2), s.text(3), static_cast<int>(s.integer(4))});
    });
    return due;
}

// The status and report_waiting change in one statement, so a poll that sees the flag also sees
// the finished report.
void MessageStore::completeReport(int64_t recipientId, int status, const std::string& statusText,
                                  const std::string& errShort, const std::string& date) {
    db_.transaction([&] {
        db_.run("UPDATE recipients SET status = ?1, status_text = ?2, err_short = ?3, "
                "status_date = ?4, report_waiting = 1 WHERE id = ?5",
                status, statusText, errShort, date, recipientId);
    });
}

// Erased messages are listed as well, since the query does not filter on the deleted flag. The
// comparison of cn ignores the case of ASCII letters.
std::vector<ForwardedMessage> MessageStore::forwarded(const std::string& cn) {
    std::vector<ForwardedMessage> list;
    db_.read([&] {
        auto s = db_.query("SELECT a.cn, i.sender, i.mdt, i.body FROM inbox i JOIN accounts a "
                           "ON a.id = i.account_id WHERE i.forwarded = 1 AND "
                           "(?1 = '' OR a.cn = ?1 COLLATE NOCASE) ORDER BY i.id",
                           cn);
        while (s.step())
            list.push_back({s.text(0), s.text(1), s.text(2), s.text(3)});
    });
    return list;
}
