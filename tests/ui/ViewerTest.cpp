/*
 * Tests the window that shows a received message: its title, text and colour, and what its buttons
 * do to the message and to the window. Messages go into the real stores through received(), open()
 * shows one the way an arriving message is shown, and press() clicks a button and lets the events
 * run. The checks then look at the stores, the list of open viewers, the compose text or the
 * written file.
 */
#include "MessagesView.h"
#include "MessagingFixture.h"
#include "shell/Controls.h"
#include "shell/DynEdit.h"
#include "shell/Skin.h"
#include "shell/SkinButton.h"

#include "shell/SkinListView.h"
#include "support/FileText.h"

#include <QTemporaryDir>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

class ViewerTest : public MessagingFixture {
protected:
    void SetUp() override {
        MessagingFixture::SetUp();
        // The skin colour is shared by the whole process, so a colour set by one test would
        // otherwise leak into the next.
        skin::reset();
    }
    // Attributes and text are pasted into the XML unescaped, so callers must pass well-formed
    // pieces. Each message gets the same sender, time and msgID.
    XmlNode& received(const std::string& attributes, const std::string& text) {
        auto mo = tree("<Message msisdn=\"27821110002\" mdt=\"2002-03-04 14:05:33\" msgID=\"9\" " +
                       attributes + ">" + text + "</Message>");
        return stores().addIncoming(*mo);
    }
    // Opens a viewer as a received message does and returns the new one.
    MessageViewer& open(XmlNode& message) {
        // The new viewer is found by comparing the open ones before and after, which also works
        // when the message already has a viewer.
        const std::vector<MessageViewer*> before = openViewers();
        windows().openViewer(message);
        pump();
        for (MessageViewer* viewer : openViewers()) {
            if (std::find(before.begin(), before.end(), viewer) == before.end())
                return *viewer;
        }
        // A fatal gtest assertion needs a function returning void, so a missing viewer is reported
        // by throwing.
        throw std::runtime_error("no viewer opened");
    }
    void press(MessageViewer& viewer, int id) {
        auto* button = qobject_cast<SkinButton*>(viewer.control(id));
        ASSERT_NE(button, nullptr);
        button->click();
        pump();
    }
};

} // namespace

TEST_F(ViewerTest, ShowsTitleTextAndCascades) {
    XmlNode& message = received("", "hello");
    MessageViewer& first = open(message);
    MessageViewer& second = open(received("", "again"));
    // The message's time 14:05:33 appears as 14h05, without the seconds.
    EXPECT_EQ(first.windowTitle().toStdString(), "@ 14h05");
    EXPECT_EQ(first.text(), "27821110002> hello");
    auto* edit = qobject_cast<DynEdit*>(first.control(MessageViewer::textId));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text().toStdString(), "27821110002> hello");
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(first.isVisible());
    EXPECT_EQ(second.pos() - first.pos(), QPoint(12, 24));
}

// Three kinds of colour: sci="3" fixes skin choice 3, no sci follows the skin as it changes, and
// sci="-1" keeps the skin colour of the moment of opening, here choice 1 even after the skin moves
// to 5.
TEST_F(ViewerTest, SenderColourFromSci) {
    skin::setSkinColour(skin::skinChoiceColour(1));
    MessageViewer& fixed = open(received("sci=\"3\"", "a"));
    MessageViewer& following = open(received("", "b"));
    MessageViewer& kept = open(received("sci=\"-1\"", "c"));
    EXPECT_EQ(fixed.viewerColour(), skin::skinChoiceColour(3));
    skin::setSkinColour(skin::skinChoiceColour(5));
    EXPECT_EQ(following.viewerColour(), skin::skinChoiceColour(5));
    EXPECT_EQ(kept.viewerColour(), skin::skinChoiceColour(1));
    EXPECT_EQ(fixed.viewerColour(), skin::skinChoiceColour(3));
    // Only a sender colour reaches the buttons; the others keep following the skin.
    auto reply = [](MessageViewer& viewer) {
        return qobject_cast<SkinButton*>(viewer.control(MessageViewer::replyId))->skinOverride();
    };
    EXPECT_EQ(reply(fixed), std::optional<Colour>(skin::skinChoiceColour(3)));
    EXPECT_EQ(reply(following), std::nullopt);
    EXPECT_EQ(reply(kept), std::nullopt);
}

TEST_F(ViewerTest, ReplyWithEraseTickedErasesTheMessage) {
    MessageViewer& viewer = open(received("", "hi"));
    setControlChecked(viewer.control(MessageViewer::eraseOnReplyId), true);
    press(viewer, MessageViewer::replyId);
    EXPECT_TRUE(stores().inbox().children().isEmpty());
    EXPECT_TRUE(openViewers().empty());
}

TEST_F(ViewerTest, ForwardKeepsRoomForTheQuoteMark) {
    main().session().maxMessageLength = 100;
    const std::string text(150, 'w');
    MessageViewer& viewer = open(received("", text));
    press(viewer, MessageViewer::forwardId);
    // The mark ">> " takes 3 of the 100 characters allowed, so 97 of the 150 remain.
    EXPECT_EQ(composeText(), ">> " + std::string(97, 'w'));
    EXPECT_TRUE(onlyRecipient().empty());
    EXPECT_TRUE(openViewers().empty());
}

TEST_F(ViewerTest, FileReplacesALongerFileAndAddsTheExtension) {
    QTemporaryDir dir;
    const std::string base = dir.filePath("note").toStdString();
    // The 500 old characters outnumber the new text, so a write that did not truncate would leave
    // a tail of z.
    writeFile(base + ".txt", std::string(500, 'z'));
    saveDialog.answer = String(base);
    MessageViewer& viewer = open(received("", "hello"));
    press(viewer, MessageViewer::fileId);
    EXPECT_EQ(saveDialog.lastOptions.title, "pelmix");
    EXPECT_EQ(fileText(base + ".txt"),
              "from 27821110002 @ 2002-03-04 14:05:33\r\nMessage:\r\n========\r\nhello");
    EXPECT_EQ(openViewers().size(), 1u);
}

TEST_F(ViewerTest, EraseIsLocalAndClosesEveryViewerOfTheMessage) {
    XmlNode& message = received("", "hello");
    showMessagesView(*messages, false);
    ASSERT_EQ(messages->list()->count(), 1);
    open(message);
    // Both viewers show the same node. Erasing from either must close the other too, or it would
    // refer to a message that is gone.
    MessageViewer& second = open(message);
    press(second, MessageViewer::eraseId);
    EXPECT_TRUE(stores().inbox().children().isEmpty());
    EXPECT_TRUE(openViewers().empty());
    EXPECT_EQ(messages->list()->count(), 0) << "the received view no longer lists it";
}

TEST_F(ViewerTest, CancelAllClosesAndCloseKeepsTheMessage) {
    MessageViewer& first = open(received("", "one"));
    MessageViewer& second = open(received("", "two"));
    first.send(MSG_CANCEL_ALL, 0, 0);
    press(second, MessageViewer::closeId);
    EXPECT_TRUE(openViewers().empty());
    // Neither way of closing touches the store, so both messages are still there.
    EXPECT_EQ(stores().inbox().children().count(), 2);
}
