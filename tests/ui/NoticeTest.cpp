#include "MessagesView.h"
#include "MessagingFixture.h"
#include "SentMessages.h"
#include "shell/Controls.h"

namespace {

class NoticeTest : public MessagingFixture {
protected:
    void SetUp() override {
        MessagingFixture::SetUp();
        loadOutbox(threeSentMessages);
    }
    void report(const std::string& reports) {
        stores().applyDeliveryReports(*tree("<MT>" + reports + "</MT>"));
    }
};

} // namespace

TEST_F(NoticeTest, ReportsArrivingWhileShownWaitForTheNextNotice) {
    report(deliveryReport("1", "0"));
    notice->showPanel(true);
    report(deliveryReport("2", "0"));
    notice->showPanel(true);
    // Message 1 reads as #0002. The second showPanel() leaves this text standing, and report 2
    // stays unannounced.
    EXPECT_EQ(notice->noticeText(), "delivered:#0002\n''the first twenty cha...''");
    EXPECT_TRUE(notice->fireTimer(DeliveryNotice::hideTimer));
    EXPECT_FALSE(notice->noticeShown());
    EXPECT_FALSE(notice->isVisible());
    report(deliveryReport("3", "0"));
    notice->showPanel(true);
    // Reports 2 and 3 were both waiting, so a count replaces the number and the excerpt.
    EXPECT_EQ(notice->noticeText(), "2 messages\ndelivered");
}

TEST_F(NoticeTest, NothingNewShowsNothingAndALaterReportIsStillAnnounced) {
    report(deliveryReport("99", "0"));
    notice->showPanel(true);
    EXPECT_FALSE(notice->noticeShown());
    EXPECT_FALSE(notice->isVisible());
    report(deliveryReport("3", "0"));
    notice->showPanel(true);
    EXPECT_EQ(notice->noticeText(), "delivered:#0004\n''third...''");
}

TEST_F(NoticeTest, AClickOpensTheSentMessages) {
    showMessagesView(*messages, false);
    report(deliveryReport("1", "0"));
    notice->showPanel(true);
    click(notice, QPoint(20, 20));
    pump();
    EXPECT_FALSE(notice->noticeShown());
    EXPECT_TRUE(messages->sentView());
    EXPECT_EQ(shownPanel(), MessagesPanel::templateId);
}
