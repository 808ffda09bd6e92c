#include "MessagingFixture.h"
#include "shell/Controls.h"

namespace {

class NoticeTest : public MessagingFixture {
protected:
    void SetUp() override {
        MessagingFixture::SetUp();
        loadThreeSent();
    }
    // Three sent messages, each to one recipient, none reported yet.
    void loadThreeSent() {
        loadOutbox("<Response>"
                   "<Message mdt=\"1\"><Recipient msisdn=\"27821110002\" msgID=\"1\">"
                   "<smsStatus status=\"-2\"/></Recipient>the first twenty characters and more"
                   "</Message>"
                   "<Message mdt=\"2\"><Recipient msisdn=\"27821110003\" msgID=\"2\"/>short"
                   "</Message>"
                   "<Message mdt=\"3\"><Recipient msisdn=\"27821110004\" msgID=\"3\"/>third"
                   "</Message></Response>");
    }
    void report(const std::string& reports) {
        stores().applyDeliveryReports(*tree("<MT>" + reports + "</MT>"));
    }
    static std::string delivery(const char* id, const char* status, const char* device = "") {
        return std::string("<Report msgID=\"") + id + "\" mdt=\"\" device=\"" + device +
               "\"><smsStatus status=\"" + status + "\"/></Report>";
    }
    // The report's device goes with the recipient, as the poll answer's recipient would carry it.
    void setDevice(int message, const char* device) {
        stores()
            .outbox()
            .children()
            .items()
            .at(message)
            ->find("Recipient")
            ->setAttribute("device", device);
    }
    std::string shownText() { return controlText(notice->control(1030)).toStdString(); }
};

} // namespace

struct NoticeCase {
    const char* what;
    const char* pcDevice; // the device of the first message's recipient, when any
    std::string reports;
    const char* text;
};

TEST_F(NoticeTest, TheNoticeSaysWhatTheReportsSay) {
    const NoticeCase cases[] = {
        {"one delivered to a pc names the recipient and quotes the start", "pc", delivery("1", "0"),
         "delivered::#0002\n''the first twenty cha...''"},
        {"one failed without a device, with a short text", nullptr, delivery("2", "17"),
         "error:#0003\n''short...''"},
        {"several are counted", nullptr,
         delivery("1", "0") + delivery("2", "5") + delivery("3", "0"), "3 messages\ndelivered"},
    };
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.what);
        loadThreeSent();
        if (c.pcDevice)
            setDevice(0, c.pcDevice);
        report(c.reports);
        notice->showPanel(true);
        EXPECT_TRUE(notice->noticeShown());
        EXPECT_EQ(notice->noticeText(), c.text);
        EXPECT_EQ(shownText(), c.text);
        EXPECT_EQ(notice->geometry(), QRect(790, 710, 200, 60));
        EXPECT_EQ(notice->timerPeriod(DeliveryNotice::hideTimer), 6000);
        EXPECT_EQ(stores().outbox().find("NewDR")->text(), "FALSE");
        EXPECT_TRUE(notice->fireTimer(DeliveryNotice::hideTimer));
    }
}

TEST_F(NoticeTest, ReportsArrivingWhileShownWaitForTheNextNotice) {
    report(delivery("1", "0"));
    notice->showPanel(true);
    report(delivery("2", "0"));
    notice->showPanel(true);
    EXPECT_EQ(notice->noticeText(), "delivered:#0002\n''the first twenty cha...''");
    EXPECT_TRUE(notice->fireTimer(DeliveryNotice::hideTimer));
    EXPECT_FALSE(notice->noticeShown());
    EXPECT_FALSE(notice->isVisible());
    report(delivery("3", "0"));
    notice->showPanel(true);
    EXPECT_EQ(notice->noticeText(), "2 messages\ndelivered");
}

TEST_F(NoticeTest, NothingNewShowsNothingAndALaterReportIsStillAnnounced) {
    report(delivery("99", "0"));
    notice->showPanel(true);
    EXPECT_FALSE(notice->noticeShown());
    EXPECT_FALSE(notice->isVisible());
    report(delivery("3", "0"));
    notice->showPanel(true);
    EXPECT_EQ(notice->noticeText(), "delivered:#0004\n''third...''");
}

TEST_F(NoticeTest, AClickOpensTheSentMessages) {
    setControlChecked(messages->control(MessagesPanel::receivedId), true);
    messages->sendCommand(MessagesPanel::receivedId);
    report(delivery("1", "0"));
    notice->showPanel(true);
    click(notice, QPoint(20, 20));
    pump();
    EXPECT_FALSE(notice->noticeShown());
    EXPECT_TRUE(messages->sentView());
    EXPECT_EQ(shownPanel(), MessagesPanel::templateId);
}
