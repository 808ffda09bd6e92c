// Takes arbitrary bytes the way an answer of the service is taken: parsed, passed through the
// common answer processing, then applied to the message stores as a poll, an inbox or outbox
// load and an erase answer would be. Whatever a removed message leaves behind is read again, so
// that a store keeping a destroyed node is caught.

#include "core/AnswerHost.h"
#include "core/AnswerProcessor.h"
#include "core/MessageStores.h"
#include "core/SessionRecord.h"
#include "core/XmlNode.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// The main window's part in the answer processing, keeping only what it was told.
class HostStandIn : public AnswerHost {
public:
    SessionRecord& session() override { return record_; }
    void setSessionState(int state) override { state_ = state; }
    void setPollInterval(int seconds) override { pollSeconds_ = seconds; }
    int followThresholdSeconds() const override { return threshold_; }
    void setFollowThresholdSeconds(int seconds) override { threshold_ = seconds; }
    void startSubscriptionCountdown() override {}
    void setColourScheme(int scheme) override { scheme_ = scheme; }
    void showError(const String& text, const String& code, int) override { shown_ = text + code; }
    void showNotice(const String& text) override { shown_ = text; }
    void logout() override { record_.endSession(); }
    void requestLogin() override {}
    void showPanel(int) override {}
    void storeAutoLoginKey(const String& akey) override { key_ = akey; }
    void forgetAutoLoginKey() override { key_ = String(); }

private:
    SessionRecord record_{"zup.test"};
    int state_ = 0;
    int pollSeconds_ = 10;
    int threshold_ = -300;
    int scheme_ = 0;
    String shown_;
    String key_;
};

// What a viewer or the status panel reads of a message it was told about.
void touch(const XmlNode& message) {
    message.childText("msgID");
    message.childText("mdt");
    message.childText("dispStatus");
    for (const XmlNode* recipient : message.findAll("Recipient"))
        MessageStores::recipientCode(*recipient);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    String text(std::string_view(reinterpret_cast<const char*>(data), size));
    XmlNode root;
    if (!root.parse(text))
        return 0;

    HostStandIn host;
    processAnswer(host, root, (size & 1) != 0);

    MessageStores stores;
    std::vector<const XmlNode*> opened;
    stores.setRemovalListener([&opened](const XmlNode& message) {
        touch(message);
        std::erase(opened, &message);
    });
    const auto open = [&opened](XmlNode& message) {
        touch(message);
        opened.push_back(&message);
    };

    // Each load takes the messages out of an answer of its own, as each request has one.
    const auto answer = [&root] {
        auto copy = std::make_unique<XmlNode>();
        copy->copyFrom(root);
        return copy;
    };
    // The loads first, so that the poll's reports and the erase find something to act on.
    stores.replaceOutbox(*answer());
    stores.mergeInbox(*answer(), open);
    // The poll's messages wait, taken out of the answer as a poll takes them; a few go in, and
    // the second load below takes in the rest first.
    if (const XmlNode* received = root.find("MO")) {
        auto taken = std::make_unique<XmlNode>();
        taken->copyFrom(*received);
        stores.queueIncoming(std::move(taken));
        for (int i = 0; i < 2; ++i) {
            if (XmlNode* added = stores.addNextIncoming())
                open(*added);
        }
    }
    if (const XmlNode* reports = root.find("MT"))
        stores.applyDeliveryReports(*reports);
    // A second inbox answer replaces what the first one and the poll brought.
    stores.mergeInbox(*answer(), open);
    for (const XmlNode* message : stores.outbox().children())
        touch(*message);

    stores.removeErased(stores.inbox(), root);
    stores.removeErased(stores.outbox(), root);
    for (const XmlNode* message : opened)
        touch(*message);
    if (XmlNode* first = stores.inbox().children().first())
        stores.destroy(*first);
    stores.clear();
    // Every message a window was given must have been announced before it went.
    if (!opened.empty())
        __builtin_trap();
    return 0;
}
