#pragma once

#include "Database.h"
#include "XmlElement.h"

#include <string>
#include <vector>

struct ReceivedMessage {
    std::string sender;
    std::string body;
    std::string sci;
    std::string mdt;
    std::string msgId;
    bool read = false;
    int64_t id = 0;

    XmlElement element() const;
};

struct RecipientState {
    std::string msisdn;
    std::string name;
    std::string msgId;
    int status = -2;
    std::string statusText;
    std::string statusDate;
    std::string errShort;
    std::string device;
    int64_t id = 0;

    XmlElement smsStatus() const;
    // The delivery report of the poll's `MT`.
    XmlElement report() const;
    // The recipient as the outbox lists it.
    XmlElement element() const;
};

struct SentMessage {
    int64_t id = 0;
    std::string body;
    std::string mdt;
    std::vector<RecipientState> recipients;

    XmlElement element() const;
};

// A recipient whose delivery report is due.
struct DueReport {
    int64_t recipientId = 0;
    int64_t senderId = 0;
    std::string msisdn;
    std::string body;
    int outcome = 0;
};

struct ForwardedMessage {
    std::string cn;
    std::string sender;
    std::string mdt;
    std::string body;
};

// Sent messages with one row per recipient and its delivery state, and every account's inbox.
class MessageStore {
public:
    explicit MessageStore(Database& db) : db_(db) {}

    // Messages are erased by their time text, so each account's times are kept distinct: a
    // message that would share one goes a second later.
    struct Stamp {
        int64_t id = 0;
        std::string mdt;
    };
    Stamp recordSent(int64_t accountId, const std::string& body, const std::string& sci,
                     int64_t ms);
    // Returns the recipient's message id. outcome is the status the report will carry.
    std::string addRecipient(int64_t sentId, const std::string& msisdn, const std::string& name,
                             int outcome, const std::string& device, int64_t reportDueMs);
    Stamp deliver(int64_t receiverId, const std::string& sender, const std::string& body,
                  const std::string& sci, int64_t ms, bool forwarded);

    // Messages and reports that arrived since the account's last poll. They come again with every
    // poll until handedOut() records that an answer carrying them reached the client.
    std::vector<ReceivedMessage> arrivals(int64_t accountId);
    std::vector<RecipientState> reports(int64_t accountId);
    void handedOut(int64_t accountId, const std::vector<ReceivedMessage>& arrivals,
                   const std::vector<RecipientState>& reports);

    // The inbox as loaded: every message not erased; afterwards all count as read.
    std::vector<ReceivedMessage> inbox(int64_t accountId);
    std::vector<SentMessage> outbox(int64_t accountId);
    int eraseReceived(int64_t accountId, const std::string& mdt);
    int eraseSent(int64_t accountId, const std::string& mdt);

    std::vector<DueReport> dueReports(int64_t nowMs);
    void completeReport(int64_t recipientId, int status, const std::string& statusText,
                        const std::string& errShort, const std::string& date);

    std::vector<ForwardedMessage> forwarded(const std::string& cn);

private:
    // Call inside a transaction; table is "sent" or "inbox".
    std::string freeMdt(const char* table, int64_t accountId, int64_t ms);

    Database& db_;
};
