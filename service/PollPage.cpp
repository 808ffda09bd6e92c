/*
 * Answers the client's regular poll with whatever is new for it. With a session it records the
 * poll, collects incoming messages and delivery reports and adds the account; without one the
 * answer holds only general notices. Broadcasts and newer versions are added in both cases.
 * Messages are marked as handed out through a callback that goes along with the answer, not while
 * the answer is being built.
 */
#include "PollPage.h"

#include "Answer.h"
#include "Page.h"
#include "TextRules.h"

namespace {

void addNotices(ServiceContext& context, const httplib::Request& request, XmlElement& answer) {
    SettingsStore& settings = context.stores.settings;
    if (auto broadcast = settings.broadcastAfter(field(request, "lbcmdt")))
        answer.add(
            XmlElement("Broadcast").set("mdt", broadcast->mdt).set("sysMsg", broadcast->text));
    // The space in the folder name is already written as %20, because this text goes into the
    // answer as a URL.
    std::string downloads = context.baseUrl() + "/app/down/ver%201.1/";
    std::string clientVersion = settings.get(setting::clientVersion);
    std::string av = field(request, "av");
    // A version is announced only when the service has one set and the client named its own. A
    // client that leaves out av or d1v is not told of that update.
    if (!clientVersion.empty() && !av.empty() && text_rules::versionOlder(av, clientVersion))
        answer.add(XmlElement("newAVerURL", downloads + settings.get(setting::clientFile)));
    std::string moduleVersion = settings.get(setting::moduleVersion);
    std::string d1v = field(request, "d1v");
    if (!moduleVersion.empty() && !d1v.empty() && text_rules::versionOlder(d1v, moduleVersion))
        answer.add(
            XmlElement("newD1VerURL", downloads + "modules/" + settings.get(setting::moduleFile)));
}

void poll(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    XmlElement answer = okAnswer();
    answer.set("pt", context.options.pollSeconds);
    std::function<void()> delivered;
    // Either field alone is enough to make this a session poll, which must then pass
    // requireSession. With both empty the poll goes on without an account.
    if (!field(request, "cn").empty() || !field(request, "skey").empty()) {
        auto account = requireSession(context, request, response);
        if (!account)
            return;
        std::string colour = field(request, "color");
        context.stores.db.transaction([&] {
            context.stores.accounts.notePoll(field(request, "skey"));
            // At most 11 bytes are stored. A longer or empty colour is skipped without failing the
            // poll, and the old one stays.
            if (!colour.empty() && colour.size() < 12)
                context.stores.accounts.setText(account->id, "colour", colour);
        });
        MessageStore& messages = context.stores.messages;
        auto arrivals = messages.arrivals(account->id);
        auto reports = messages.reports(account->id);
        XmlElement mo("MO");
        for (const auto& message : arrivals)
            mo.add(message.element());
        // An empty MO or MT element is left out of the answer altogether.
        if (mo.hasChildren())
            answer.add(mo);
        XmlElement mt("MT");
        for (const auto& report : reports)
            mt.add(report.report());
        if (mt.hasChildren())
            answer.add(mt);
        // Takes the id, not the account loaded above, which was read before the new colour was
        // stored.
        answer.add(currentAccount(context, account->id));
        // An answer lost on the way brings the same messages again with the next poll.
        if (!arrivals.empty() || !reports.empty())
            delivered = [&messages, id = account->id, arrivals = std::move(arrivals),
                         reports = std::move(reports)] {
                // The lists and the id are held by value because the locals are gone once poll
                // returns; the message store is held by reference and belongs to the context.
                messages.handedOut(id, arrivals, reports);
            };
    }
    addNotices(context, request, answer);
    if (delivered)
        sendAnswerThen(response, answer, std::move(delivered));
    else
        sendAnswer(response, answer);
}

} // namespace

void registerPollPage(httplib::Server& server, ServiceContext& context) {
    server.Get("/app/poll.asp",
               page(context, "poll.asp", [&context](const auto& request, auto& response) {
                   poll(context, request, response);
               }));
}
