#include "MessagesView.h"
#include "MessagingFixture.h"
#include "shell/BusyButton.h"
#include "shell/Controls.h"
#include "shell/SkinList.h"
#include "shell/SkinListView.h"
#include "shell/TipWindow.h"

#include <QTemporaryDir>

#include "support/FileText.h"

namespace {

// Dates rise from the first message to the last, so a list that shows the newest first must turn
// the order round. The deleted message has the latest date and would be the top row if it were not
// left out.
const char* const receivedAnswer =
    "<Response><rc>0</rc>"
    "<Message msisdn=\"27821110002\" mdt=\"2002-03-04 14:05:33\" msgID=\"1\">first</Message>"
    "<Message msisdn=\"27821110003\" mdt=\"2002-03-05 09:00:00\" msgID=\"2\">second</Message>"
    "<Message msisdn=\"27821110004\" mdt=\"2002-03-06 09:00:00\" msgID=\"3\" "
    "deleted=\"True\">gone</Message>"
    "</Response>";

// Pending to one; delivered to one; failed to one; three recipients, of which two carry the
// date the status panel sorts by.
const char* const sentAnswer =
    "<Response><rc>0</rc>"
    "<Message mdt=\"2002-04-01 10:00:00\" message=\"pending one\">"
    "<Recipient msisdn=\"27821110002\" msgID=\"11\"><smsStatus status=\"-2\"/></Recipient>"
    "pending one</Message>"
    "<Message mdt=\"2002-04-02 10:00:00\">"
    "<Recipient msisdn=\"27821110002\" msgID=\"12\"><smsStatus status=\"0\"/></Recipient>"
    "delivered one</Message>"
    "<Message mdt=\"2002-04-03 10:00:00\">"
    "<Recipient msisdn=\"27821110002\" msgID=\"13\"><smsStatus status=\"17\" "
    "errShortText=\"no route\"/></Recipient>failed one</Message>"
    "<Message mdt=\"2002-04-04 10:00:00\" message=\"a message to three people\">"
    "<Recipient msisdn=\"27821110005\" msisdnName=\"c\" msgID=\"14\" "
    "smsStatusDate=\"2002-04-04 10:05:00\"><smsStatus status=\"0\" "
    "smsStatusDate=\"2002-04-04 10:05:00\" smsStatusText=\"delivered\"/></Recipient>"
    "<Recipient msisdn=\"27821110006\" msisdnName=\"a\" msgID=\"15\" "
    "smsStatusDate=\"2002-04-04 10:01:00\"><smsStatus status=\"\" "
    "smsStatusDate=\"2002-04-04 10:01:00\"/></Recipient>"
    "<Recipient msisdn=\"27821110007\" msisdnName=\"b\" msgID=\"16\"/>"
    "to three</Message></Response>";

// Reads through the model, so it serves both panels' list classes. A tab in a row's text separates
// its columns.
std::vector<std::string> rowTexts(const QAbstractItemView& list) {
    std::vector<std::string> rows;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        rows.push_back(list.model()->index(row, 0).data().toString().toStdString());
    return rows;
}

class MessagesPanelTest : public MessagingFixture {
protected:
    void showReceived() {
        loadInbox(receivedAnswer);
        showMessagesView(*messages, false);
    }
    void showSent() {
        loadOutbox(sentAnswer);
        showMessagesView(*messages, true);
    }
    // Clicks the row as a person selects it.
    void clickRow(int row) {
        SkinListView* list = messages->list();
        click(list->viewport(), list->rowRect(row).center());
        pump();
    }
    QString caption() { return messages->button()->caption(); }
};

} // namespace

TEST_F(MessagesPanelTest, ReceivedViewListsNewestFirstWithoutDeletedMessages) {
    showReceived();
    EXPECT_FALSE(messages->sentView());
    // A number is shown by its last four digits, so 27821110003 becomes #0003. The message of
    // March 5 stands above that of March 4.
    EXPECT_EQ(rowTexts(*messages->list()),
              (std::vector<std::string>{"#0003\tsecond", "#0002\tfirst"}));
    EXPECT_EQ(caption(), "back");
    // A received message selected alone can be erased.
    clickRow(0);
    EXPECT_EQ(caption(), "erase");
}

TEST_F(MessagesPanelTest, SentViewNamesRecipientsAndOffersTheStatusOfAGroupMessage) {
    showSent();
    // A message to several recipients shows [...] in place of a number. The dates run from April 4
    // in row 0 down to April 1 in row 3.
    EXPECT_EQ(rowTexts(*messages->list()),
              (std::vector<std::string>{"[...]\tto three", "#0002\tfailed one",
                                        "#0002\tdelivered one", "#0002\tpending one"}));
    clickRow(0);
    EXPECT_EQ(caption(), "status");
    messages->button()->click();
    pump();
    // Compares node pointers: the status panel works on the message in the store itself, which
    // ties it to that node's lifetime.
    EXPECT_EQ(status->message(), stores().outbox().children().last());
    EXPECT_FALSE(messages->button()->isEnabled());
    clickRow(1);
    EXPECT_EQ(caption(), "erase");
}

TEST_F(MessagesPanelTest, RowsLetGoOfMessagesThatLeaveTheStoreBeforeAnyRedraw) {
    showSent();
    messages->showPanel(true);
    pump();
    clickRow(1);
    // Taken before the stores are cleared, because row 1 has no rectangle afterwards and the click
    // still has to land where it was.
    const QRect shownRow = messages->list()->rowRect(1);
    // Emptied as a logout empties it, with nothing drawn in between: the rows go at once, and
    // pointing, clicking and keys on the list reach no destroyed message.
    stores().clear();
    // Checked before the next pump, so the removal cannot depend on a queued event.
    EXPECT_EQ(messages->list()->count(), 0);
    messages->hoverAt(shownRow.topLeft() + QPoint(10, 2));
    click(messages->list()->viewport(), shownRow.center());
    QTest::keyClick(messages->list(), Qt::Key_Space);
    pump();
    EXPECT_EQ(messages->list()->count(), 0);
    EXPECT_EQ(caption(), "back");
}

struct BitmapCase {
    // Kept as text, since the state may be empty or no number at all.
    const char* dispStatus;
    int bitmap;
};

TEST(MessagesPanelIcons, DispStatusChoosesTheBitmap) {
    // Some states share a bitmap: empty and 0 both give 160, 6 and 7 both give 149. A state
    // outside the known ones, such as 8 or x, gives 0.
    const BitmapCase cases[] = {{"", 160},  {"0", 160}, {"1", 147}, {"2", 150},
                                {"4", 146}, {"3", 148}, {"6", 149}, {"7", 149},
                                {"5", 159}, {"8", 0},   {"x", 0}};
    for (const BitmapCase& c : cases)
        EXPECT_EQ(MessagesPanel::statusBitmap(c.dispStatus), c.bitmap) << c.dispStatus;
}

TEST_F(MessagesPanelTest, SavingTwoReceivedMessagesWritesBothBlocksNewestFirst) {
    showReceived();
    clickRow(0);
    clickRow(1);
    QTemporaryDir dir;
    const std::string base = dir.filePath("saved").toStdString();
    writeFile(base + ".txt", std::string(2000, 'x'));
    saveDialog.answer = String(base);
    messages->sendCommand(MessagesPanel::fileCommand);
    pump();
    EXPECT_EQ(saveDialog.lastOptions.title, "pelmix : save message");
    EXPECT_EQ(saveDialog.lastOptions.filterName, "Text file (*.txt)");
    EXPECT_EQ(saveDialog.lastOptions.defaultExtension, "txt");
    EXPECT_EQ(
        fileText(base + ".txt"),
        "from 27821110003 @ 2002-03-05 09:00:00\r\n\r\nMessage:\r\n========\r\nsecond\r\n\r\n"
        "from 27821110002 @ 2002-03-04 14:05:33\r\n\r\nMessage:\r\n========\r\nfirst\r\n\r\n");
    EXPECT_EQ(shownError(), "");
}

TEST_F(MessagesPanelTest, SavingASentMessageListsRecipientsByName) {
    showSent();
    clickRow(0);
    QTemporaryDir dir;
    // An answer that already has an extension is used as it is, with no .txt added.
    const std::string path = dir.filePath("sent.msg").toStdString();
    saveDialog.answer = String(path);
    messages->sendCommand(MessagesPanel::fileCommand);
    // The recipients are sorted by msisdnName (a, b, c) but written as numbers, so 27821110006
    // comes first although the answer lists 27821110005 first.
    EXPECT_EQ(fileText(path), "@ 2002-04-04 10:00:00\r\nto:\r\n27821110006\r\n27821110007\r\n"
                              "27821110005\r\n\r\nMessage:\r\n========\r\nto three\r\n\r\n");
}

TEST_F(MessagesPanelTest, AFileThatCannotBeWrittenReportsTheSystemError) {
    showReceived();
    clickRow(0);
    // The parent folder does not exist, so opening the file fails with ENOENT, whose system text
    // is expected below.
    saveDialog.answer = "/nonexistent-folder/x.txt";
    messages->sendCommand(MessagesPanel::fileCommand);
    pump();
    EXPECT_EQ(shownError(), "No such file or directory");
}

TEST_F(MessagesPanelTest, ForwardPutsTheTextIntoTheComposeText) {
    showReceived();
    clickRow(1);
    messages->sendCommand(MessagesPanel::forwardCommand);
    pump();
    // The text gets a ">> " prefix and no recipient is filled in: the sender of the forwarded
    // message is not taken over.
    EXPECT_EQ(composeText(), ">> first");
    EXPECT_TRUE(onlyRecipient().empty());
}

TEST_F(MessagesPanelTest, HighlightingEraseListsOnlyTheSelectedUntilThePointerLeavesTheButton) {
    showReceived();
    clickRow(1);
    // The enter message carries the command the button stands for, while the leave message below
    // carries the button's own id. Between the two the list is narrowed to the selection, and then
    // both rows return.
    messages->send(MSG_CTRL_ENTER, CMD_ITEM_ERASE, 1);
    EXPECT_TRUE(messages->selectedOnly());
    EXPECT_EQ(rowTexts(*messages->list()), std::vector<std::string>{"#0002\tfirst"});
    messages->send(MSG_CTRL_LEAVE, MessagesPanel::buttonId, 0);
    EXPECT_FALSE(messages->selectedOnly());
    EXPECT_EQ(messages->list()->count(), 2);
}

TEST_F(MessagesPanelTest, EraseSendsTheSelectedMdtsInRowOrder) {
    showReceived();
    clickRow(0);
    clickRow(1);
    // The space in the key and the @ in the name are there to show that both values are encoded in
    // the request, as %20 and %40.
    main().session().skey = "k 1";
    main().session().profile.cn.set("ann@zup.test");
    messages->sendCommand(CMD_ITEM_ERASE);
    EXPECT_EQ(caption(), "erasing");
    EXPECT_EQ(messages->inboxWorker().path(), "/app/inbox.asp");
    // Messages are named to the service by their dates. Each date is encoded, but the semicolon
    // between two of them stays plain.
    EXPECT_EQ(messages->inboxWorker().body(),
              "cn=ann%40zup.test&skey=k%201&deleteMsgs=2002-03-05%2009%3A00%3A00;"
              "2002-03-04%2014%3A05%3A33");
    // The request is only inspected, so it is called off here and not left running into the
    // teardown.
    messages->inboxWorker().cancel();
}

TEST_F(MessagesPanelTest, ContextMenuFollowsTheSelection) {
    showSent();
    // Asks for the items anew at each call, because they depend on the selection at that moment.
    auto texts = [&] {
        std::vector<std::string> out;
        for (const MenuItem& item : messages->contextMenuItems())
            out.push_back(item.text.str());
        return out;
    };
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"select all", "deselect all", "", "-", "", "back"}));
    clickRow(1);
    EXPECT_EQ(texts(), (std::vector<std::string>{"select all", "deselect all", "", "-", "",
                                                 "forward", "erase", "back"}));
    // The second click on row 1 deselects it, leaving the group message alone. The menu then
    // offers status where it offered forward for a single recipient.
    clickRow(1);
    clickRow(0);
    EXPECT_EQ(texts(), (std::vector<std::string>{"select all", "deselect all", "", "-", "",
                                                 "status", "erase", "back"}));
}

TEST_F(MessagesPanelTest, HoverTipsOfSentMessages) {
    showSent();
    messages->showPanel(true);
    pump();
    SkinListView* list = messages->list();
    auto tipAt = [&](int row) {
        // Ten pixels from the left edge lies within the part of the row that has tips.
        messages->hoverAt(list->rowRect(row).topLeft() + QPoint(10, 2));
        return messages->tipText().str();
    };
    // The date 2002-04-01 10:00:00 is shown without year, seconds or leading zeros in month and
    // day.
    EXPECT_EQ(tipAt(3), "pending 4/1 @ 10:00 \r\n''#0002: pending one''");
    EXPECT_EQ(tipAt(2), "delivered 4/2 @ 10:00 \r\n''#0002: delivered one''");
    EXPECT_EQ(tipAt(1), "error: no route\r\n''#0002: failed one");
    // One of three counts as delivered: the first recipient has status 0, the second an empty
    // status and the third none.
    EXPECT_EQ(tipAt(0), "sent 4/4 @ 10:00\r\ndelivered 1/3\r\n''to three''");
    // Past the first 80 pixels of a row there is no tip.
    messages->hoverAt(list->rowRect(0).topLeft() + QPoint(90, 2));
    EXPECT_FALSE(messages->tip().isVisible());
}

TEST_F(MessagesPanelTest, HoverTipOfAReceivedMessage) {
    showReceived();
    messages->showPanel(true);
    pump();
    SkinListView* list = messages->list();
    messages->hoverAt(list->rowRect(1).topLeft() + QPoint(10, 2));
    EXPECT_EQ(messages->tipText().str(), "received 3/4 @ 14:05\r\n''#0002> first''");
}

TEST_F(MessagesPanelTest, DeliveryStatusPanelSortsRecipientsAndShowsTheirStates) {
    showSent();
    XmlNode& group = *stores().outbox().children().last();
    status->takeMessage(group);
    // The title quotes the first 12 characters of the message attribute, "a message to", followed
    // by dots.
    EXPECT_EQ(status->title().toStdString(), " ''a message to...'' ");
    // Rows are sorted by status date, earliest first, and a recipient without a date comes before
    // those with one. That puts 27821110007 on top, though it is last in the answer.
    EXPECT_EQ(rowTexts(*status->list()),
              (std::vector<std::string>{"27821110007\t\t", "27821110006\t4/4 @ 10:01\t",
                                        "27821110005\t4/4 @ 10:05\t"}));
    // Read from the store in the order of the answer, not of the rows, so the first state belongs
    // to the bottom row.
    std::vector<std::string> states;
    for (const XmlNode* recipient : group.findAll("Recipient"))
        states.push_back(recipient->childText("dispStatus").str());
    // Delivered; an empty code reads as failed here; no status at all too.
    EXPECT_EQ(states, (std::vector<std::string>{"2", "4", "4"}));
    status->showPanel(true);
    pump();
    SkinList* list = status->list();
    status->hoverAt(list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(status->tipText().str(), "delivered\r\n4/4 @ 10:05");
    status->hoverAt(list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(status->tipText().str(), "pending\r\n");
}

TEST_F(MessagesPanelTest, DeliveryStatusPanelLetsGoOfAReplacedMessage) {
    showSent();
    // The panel now refers to a node that the next load destroys. It has to drop both the pointer
    // and its rows at once, as nothing is pumped before the checks.
    status->takeMessage(*stores().outbox().children().first());
    loadOutbox("<Response/>");
    EXPECT_EQ(status->message(), nullptr);
    EXPECT_EQ(status->list()->count(), 0);
}

TEST_F(MessagesPanelTest, ATitleWithoutMessageChildHasTheQuotesAlone) {
    showSent();
    status->takeMessage(*stores().outbox().children().items()[1]);
    EXPECT_EQ(status->title().toStdString(), " '''' ");
}
