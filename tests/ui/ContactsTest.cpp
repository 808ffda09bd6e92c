#include "ServiceFixture.h"
#include "messaging/ContactEditorPanel.h"
#include "messaging/ContactsPanel.h"
#include "session/ErrorPanel.h"
#include "shell/Controls.h"
#include "shell/MenuWindow.h"
#include "shell/SkinButton.h"
#include "shell/SkinList.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

class ContactsTest : public LoggedInFixture {
protected:
    void SetUp() override {
        LoggedInFixture::SetUp();
        // A failed ASSERT in the base class only returns from its own SetUp. Without this check
        // the lines below would go on with a program that is not logged in.
        if (HasFatalFailure())
            return;
        contacts = dynamic_cast<ContactsPanel*>(main().findPanel(ContactsPanel::templateId));
        editor =
            dynamic_cast<ContactEditorPanel*>(main().findPanel(ContactEditorPanel::templateId));
        ASSERT_NE(contacts, nullptr);
        ASSERT_NE(editor, nullptr);
        // The login asked for the contacts.
        ASSERT_TRUE(settled(contacts->worker()));
        showPanel(ContactsPanel::templateId);
    }

    QStringList rows() {
        QStringList texts;
        for (int row = 0; row < contacts->list()->count(); ++row)
            texts << contacts->list()->item(row)->text();
        return texts;
    }
    void select(const QString& row) {
        QListWidgetItem* item = contacts->list()->findItems(row, Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr) << row.toStdString();
        click(contacts->list()->viewport(), contacts->list()->visualItemRect(item).center());
        pump();
    }
    void fill(int id, const char* text) {
        auto* edit = qobject_cast<QLineEdit*>(editor->control(id));
        ASSERT_NE(edit, nullptr);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // Fills the editor opened by "new" and saves, waiting for the answer.
    void addThroughEditor(const char* name, const char* mobile) {
        contacts->sendCommand(CMD_ITEM_NEW);
        pump();
        ASSERT_EQ(shownPanel(), ContactEditorPanel::templateId);
        fill(ContactEditorPanel::nameId, name);
        fill(ContactEditorPanel::mobileId, mobile);
        save();
    }
    void save() {
        static_cast<SkinButton*>(editor->control(ContactEditorPanel::saveId))->click();
        pump();
        ASSERT_TRUE(settled(contacts->worker()));
        pump();
    }
    std::string serviceList() {
        return zupd->post("/app/contacts.asp", sessionOf(demo::ann, main().session().skey.str()))
            .body;
    }

    ContactsPanel* contacts = nullptr;
    ContactEditorPanel* editor = nullptr;
};

TEST_F(ContactsTest, ListedWithTheUsersOwnDialCodeAsNational) {
    // Numbers under the user's own dial code are listed with a 0 in its place. One of another
    // country keeps its plus and code, like the +44 number further down.
    EXPECT_EQ(rows(), (QStringList{"Ben\t0821110002", "Echo\t0820000001"}));
    EXPECT_EQ(main().contactsRoot().findAll("Contact").count(), 2);
}

TEST_F(ContactsTest, NewContactNeedsAName) {
    contacts->sendCommand(CMD_ITEM_NEW);
    pump();
    fill(ContactEditorPanel::mobileId, "831234567");
    static_cast<SkinButton*>(editor->control(ContactEditorPanel::saveId))->click();
    pump();
    EXPECT_EQ(main().errorPanel()->text(), "please enter a contact name");
    // The missing name is found before anything is sent, so the worker has nothing to do and the
    // list stays as it was.
    EXPECT_FALSE(contacts->busy());
    EXPECT_EQ(rows().size(), 2);
}

TEST_F(ContactsTest, AddEditAndEraseThree) {
    // Typed without the 0, as the dial code has a field of its own; the list then shows
    // 0831234567.
    addThroughEditor("Cleo", "831234567");
    addThroughEditor("Dora", "831234568");
    addThroughEditor("Abe", "831234569");
    EXPECT_EQ(shownPanel(), ContactsPanel::templateId);
    // Added as Cleo, Dora, Abe but listed by name, which makes Cleo row 2, counted from 0, for the
    // edit below.
    EXPECT_EQ(rows(), (QStringList{"Abe\t0831234569", "Ben\t0821110002", "Cleo\t0831234567",
                                   "Dora\t0831234568", "Echo\t0820000001"}));

    // Editing keeps the contact's id and shows the national part with the country's code.
    contacts->send(MSG_LIST_ACTIVATE, 1001,
                   reinterpret_cast<std::intptr_t>(contacts->contactAt(2)));
    pump();
    EXPECT_EQ(editor->title(), " edit ");
    EXPECT_EQ(controlText(editor->control(ContactEditorPanel::mobileId)), "831234567");
    EXPECT_EQ(controlText(editor->control(ContactEditorPanel::dialCodeId)), "+27");
    EXPECT_EQ(editor->countryList()->currentText(), "South Africa (27)");
    fill(ContactEditorPanel::nameId, "Cleo B");
    save();
    EXPECT_EQ(rows()[2], "Cleo B\t0831234567");

    // Each id is sent percent-encoded; ";" joins them in row order.
    std::vector<std::string> ids;
    // The ids were given out by the service, so they are read back from the rows. Selecting in row
    // order gives the order expected in the request.
    for (const QString row : {"Abe\t0831234569", "Cleo B\t0831234567", "Dora\t0831234568"}) {
        select(row);
        ids.push_back(
            formEncode(contacts->contactAt(rows().indexOf(row))->childText("ctGUID").str()));
    }
    contacts->sendCommand(CMD_ITEM_ERASE);
    pump();
    const String expected =
        formatted("&action=delete&ct=%s;%s;%s", ids[0].c_str(), ids[1].c_str(), ids[2].c_str());
    // Only the end of the body is compared, from the action on.
    EXPECT_EQ(contacts->worker().body().right(expected.length()), expected);
    ASSERT_TRUE(settled(contacts->worker()));
    pump();
    EXPECT_EQ(rows(), (QStringList{"Ben\t0821110002", "Echo\t0820000001"}));
    EXPECT_EQ(serviceList().find("Cleo"), std::string::npos);
    // With no row selected the button leads back; with a selection it reads "sms".
    EXPECT_EQ(controlText(contacts->control(ContactsPanel::buttonId)), "back");
}

TEST_F(ContactsTest, EraseWithOneRowRefusedRemovesTheOther) {
    // Echo goes at the service behind the client's back, so the client's erase of it fails.
    const String echoId = contacts->contactAt(1)->childText("ctGUID");
    zupd->post("/app/contacts.asp", sessionOf(demo::ann, main().session().skey.str()) +
                                        "&action=delete&ct=" + echoId.str());
    select("Ben\t0821110002");
    select("Echo\t0820000001");
    contacts->sendCommand(CMD_ITEM_ERASE);
    pump();
    ASSERT_TRUE(settled(contacts->worker()));
    pump();
    EXPECT_EQ(main().errorPanel()->text(), "error deleting contact\r\n");
    EXPECT_EQ(main().errorPanel()->code(), "1");
    EXPECT_EQ(rows(), (QStringList{"Echo\t0820000001"}));
}

TEST_F(ContactsTest, UnreadableListShowsTheReadError) {
    zupd->admin({"fault", "contacts.asp", "broken-xml", "--count", "4"});
    main().post(MSG_LOGGED_IN, 0, 0);
    ASSERT_TRUE(
        waitFor([this] { return main().errorPanel()->text() == "error reading contacts\r\n"; },
                "the contacts' read error"));
    // The contacts the user had stay.
    EXPECT_EQ(rows(), (QStringList{"Ben\t0821110002", "Echo\t0820000001"}));
}

TEST_F(ContactsTest, EditorKeepsANumberOfNoCountryWhole) {
    // Put straight into the client's tree, so the service knows nothing of it. No dial code
    // matches 999, so the editor has nothing to split off and leaves the code field empty.
    XmlNode& local = main().contactsRoot().addChild("Contact");
    local.addChild("ctGUID", "x1");
    local.addChild("displayName", "Zed");
    local.addChild("msisdn", "9991234567");
    contacts->refresh();
    contacts->send(MSG_LIST_ACTIVATE, 1001, reinterpret_cast<std::intptr_t>(&local));
    pump();
    EXPECT_EQ(controlText(editor->control(ContactEditorPanel::mobileId)), "9991234567");
    EXPECT_EQ(controlText(editor->control(ContactEditorPanel::dialCodeId)), "");
    static_cast<SkinButton*>(editor->control(ContactEditorPanel::saveId))->click();
    pump();
    // With an empty dial code the number goes out just as it was shown, with nothing put in front.
    EXPECT_NE(contacts->worker().body().find("&action=update&ct=x1&displayName=Zed&msisdn="
                                             "9991234567&mail="),
              -1)
        << contacts->worker().body().text();
    // Read before the worker has settled: the button shows this while the request is under way.
    EXPECT_EQ(controlText(editor->control(ContactEditorPanel::saveId)), "saving");
    ASSERT_TRUE(settled(contacts->worker()));
}

TEST_F(ContactsTest, ChoosingACountryShowsItsDialCode) {
    contacts->sendCommand(CMD_ITEM_NEW);
    pump();
    EXPECT_EQ(editor->title(), " new ");
    QComboBox* countries = editor->countryList();
    const int uk = countries->findText("United Kingdom (44)");
    ASSERT_GE(uk, 0);
    countries->setCurrentIndex(uk);
    // Qt emits activated() only for a person's choice and not for setCurrentIndex(), so the test
    // emits it itself.
    emit countries->activated(uk);
    pump();
    EXPECT_EQ(controlText(editor->control(ContactEditorPanel::dialCodeId)), "+44");
    fill(ContactEditorPanel::nameId, "Uma");
    fill(ContactEditorPanel::mobileId, "7700900123");
    save();
    // The code and the typed number are joined, +44 and 7700900123, and the code stays visible
    // because it is not the user's own.
    EXPECT_TRUE(rows().contains("Uma\t+447700900123")) << rows().join("|").toStdString();
}

TEST_F(ContactsTest, ContextMenuOffersEditAndEraseOnlyForASelection) {
    std::vector<std::vector<std::string>> menus;
    MenuWindow::setOpenedHook([&](MenuWindow& menu) {
        std::vector<std::string> texts;
        for (const MenuItem& item : menu.items())
            if (!item.separator())
                texts.push_back(item.text.str());
        menus.push_back(texts);
        menu.closeMenu();
    });
    // Opened once with nothing selected and once with Ben, so that the two recorded menus differ
    // only by the selection.
    contacts->sendCommand(CMD_LIST_MENU);
    select("Ben\t0821110002");
    contacts->sendCommand(CMD_LIST_MENU);
    // The hook writes to a local vector, so it is removed before that goes out of scope.
    MenuWindow::setOpenedHook(nullptr);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0], (std::vector<std::string>{"select all", "deselect all", "new", "back"}));
    EXPECT_EQ(menus[1], (std::vector<std::string>{"select all", "deselect all", "edit", "erase",
                                                  "new", "back"}));

    contacts->sendCommand(CMD_SELECT_ALL);
    pump();
    EXPECT_EQ(contacts->list()->selectedItems().size(), 2);
    EXPECT_EQ(controlText(contacts->control(ContactsPanel::buttonId)), "sms");
}

TEST_F(ContactsTest, PointingAtEditListsOnlyTheChosenContacts) {
    select("Ben\t0821110002");
    // Stands for the pointer moving onto the menu's edit entry; the leave message below restores
    // the whole list.
    contacts->send(MSG_CTRL_ENTER, CMD_ITEM_EDIT, 1);
    EXPECT_EQ(rows(), (QStringList{"Ben\t0821110002"}));
    contacts->send(MSG_CTRL_LEAVE, CMD_ITEM_EDIT, 0);
    EXPECT_EQ(rows(), (QStringList{"Ben\t0821110002", "Echo\t0820000001"}));
    // The selection has to outlast the narrowing, or the command would have nothing to work on.
    EXPECT_EQ(contacts->list()->selectedItems().size(), 1);
    // With nothing chosen the list stays whole.
    select("Ben\t0821110002");
    contacts->send(MSG_CTRL_ENTER, CMD_ITEM_ERASE, 1);
    EXPECT_EQ(rows().size(), 2);
}

// The lines of zupd's request log for contacts.asp that contain text.
int loggedRequests(Zupd& zupd, const std::string& text) {
    const std::string log = zupd.admin({"requests", "contacts.asp"});
    int count = 0;
    // Counts occurrences, which is the number of lines as long as the text appears once in each.
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

TEST_F(ContactsTest, AnUnreadableAddIsTriedTwiceAndAListFourTimes) {
    // Two tries of the add and four of the list make six, so ten faults are enough to spoil them
    // all.
    zupd->admin({"fault", "contacts.asp", "broken-xml", "--count", "10"});
    addThroughEditor("Cleo", "831234567");
    EXPECT_EQ(loggedRequests(*zupd, "action=add"), 2);
    EXPECT_EQ(
        main().errorPanel()->text(),
        "error saving contact\r\ncould not connect to zup service...\r\nplease try again\r\n");

    // The session key also appears in requests made earlier, so only the growth from here on is
    // counted.
    const int listsBefore = loggedRequests(*zupd, "skey=");
    main().post(MSG_LOGGED_IN, 0, 0);
    pump();
    ASSERT_TRUE(settled(contacts->worker()));
    EXPECT_EQ(loggedRequests(*zupd, "skey=") - listsBefore, 4);
}

} // namespace
