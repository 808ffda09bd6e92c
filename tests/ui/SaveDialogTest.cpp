#include "ServiceFixture.h"
#include "messaging/ComposePanel.h"
#include "messaging/MessageViewer.h"
#include "messaging/MessagesPanel.h"
#include "shell/BusyButton.h"
#include "shell/DynEdit.h"
#include "shell/SkinButton.h"
#include "shell/SkinListView.h"
#include "support/FileText.h"
#include "window/FileSaveDialog.h"
#include "window/SavePathDialog.h"
#include "window/WindowApplication.h"

#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Logged in as Ann; the save dialog ends her session at the service and lets a poll bring
// the news while it is open, so the logout frees every message the client held.
class SaveDuringLogoutTest : public LoggedInFixture {
protected:
    void SetUp() override {
        LoggedInFixture::SetUp();
        // A fatal failure in the base's SetUp() only returns from that function, so it has to be
        // looked for here before the fixture is used further.
        if (HasFatalFailure())
            return;
        path = dir.filePath("saved.txt").toStdString();
        saveDialog.answer = String(path);
        // Runs inside the dialog call, between the request for a path and its answer. The checks
        // on both boxes make sure that the messages really are gone before the caller goes on;
        // without them a save that reads a message too late could pass unnoticed.
        saveDialog.whileOpen = [this] {
            zupd->admin({"end-sessions", demo::ann});
            ASSERT_TRUE(main().poll(false, false));
            ASSERT_TRUE(waitFor([this] { return main().sessionState() == 0; }, "the logout"));
            ASSERT_TRUE(main().outbox().children().isEmpty());
            ASSERT_TRUE(main().inbox().children().isEmpty());
        };
    }

    QTemporaryDir dir;
    std::string path;
};

} // namespace

TEST_F(SaveDuringLogoutTest, MessagesPanelSavesTheTextItTookBeforeTheDialog) {
    showPanel(115);
    auto* compose = dynamic_cast<ComposePanel*>(main().findPanel(115));
    ASSERT_NE(compose, nullptr);
    // The number in front is the recipient. What remains, with its leading space, is the message,
    // which is why the saved text below reads " see you at six".
    QTest::keyClicks(compose->edit(), "0821110002 see you at six");
    compose->button()->click();
    ASSERT_TRUE(settled({&main().worker(MainWindow::SendWorker)}));

    showPanel(MessagesPanel::templateId);
    auto* messages = qobject_cast<MessagesPanel*>(main().findPanel(MessagesPanel::templateId));
    ASSERT_NE(messages, nullptr);
    ASSERT_TRUE(messages->sentView());
    ASSERT_EQ(messages->list()->count(), 1);
    click(messages->list()->viewport(), messages->list()->rowRect(0).center());
    pump();
    // Posted, so the command runs in the pump() that follows, and the dialog, the logout and the
    // save all happen within that call.
    messages->postCommand(MessagesPanel::fileCommand);
    pump();

    ASSERT_EQ(saveDialog.asked.size(), 1u);
    EXPECT_EQ(saveDialog.lastOptions.owner, messages);
    const std::string saved = fileText(path);
    EXPECT_EQ(saved.rfind("@ ", 0), 0u) << saved;
    EXPECT_NE(saved.find("to:\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Message:\r\n========\r\n see you at six\r\n\r\n"), std::string::npos)
        << saved;
    // The list was emptied by the logout, yet the file above is complete: the text had been taken
    // before the dialog opened.
    EXPECT_EQ(messages->list()->count(), 0);
}

TEST_F(SaveDuringLogoutTest, ViewerClosedByTheLogoutSavesNothing) {
    const std::string skey = zupd->login(demo::ben, demo::benPassword);
    ASSERT_EQ(zupd->post("/app/dsms.asp", sessionOf(demo::ben, skey) +
                                              "&msg=hello+ann&sci=0&toNRs=" + demo::annNumber)
                  .status,
              200);
    ASSERT_TRUE(main().poll(false, false));
    ASSERT_TRUE(waitFor([] { return openViewers().size() == 1; }, "the viewer of ben's message"));
    // The guarded pointer turns null when the viewer is destroyed, which is how its end is noticed
    // below.
    QPointer<MessageViewer> viewer = openViewers().front();
    // Kept for comparing addresses only. The viewer is gone by the time it is used, so it must not
    // be dereferenced.
    const QWidget* opener = viewer.data();
    auto* file = qobject_cast<SkinButton*>(viewer->control(MessageViewer::fileId));
    ASSERT_NE(file, nullptr);
    file->click();
    pump();

    ASSERT_EQ(saveDialog.asked.size(), 1u);
    EXPECT_EQ(saveDialog.lastOptions.owner, opener);
    EXPECT_TRUE(viewer.isNull());
    // The dialog did answer with this path; no file there means the save was given up once its
    // viewer had gone.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The desktop's dialog: its filter, and its place above the window that opened it.
TEST(FileSaveDialogTest, ShowsTheFilterOnceAndStaysAboveItsOwner) {
    struct Case {
        const char* name;
        bool topmostOwner;
        bool ownerClosesMeanwhile;
    } cases[] = {
        {"a plain owner", false, false},
        {"a topmost owner", true, false},
        {"an owner closed while the dialog is open", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        auto* owner =
            new QWidget(nullptr, c.topmostOwner ? Qt::WindowStaysOnTopHint : Qt::WindowFlags());
        owner->show();
        SavePathOptions options;
        options.title = "pelmix";
        options.filterName = "Text file (*.txt)";
        options.filterPattern = "*.txt";
        options.defaultExtension = "txt";
        options.owner = owner;
        const QString chosen = dir.filePath("kept.txt");
        QStringList filters;
        QWidget* parent = nullptr;
        bool staysOnTop = false;
        // askSavePath() blocks in the dialog's own event loop, so the timer is set beforehand and
        // fires once that loop runs. An ASSERT in here leaves only the lambda, not the test.
        QTimer::singleShot(0, [&] {
            auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            filters = shown->nameFilters();
            parent = shown->parentWidget();
            staysOnTop = shown->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            if (c.ownerClosesMeanwhile) {
                // Deleting the owner takes a dialog that is its child with it, so shown must not
                // be touched afterwards, hence the return. The null makes the delete at the end of
                // the loop harmless.
                delete owner;
                owner = nullptr;
                return;
            }
            shown->selectFile(chosen);
            // accept() is protected in QFileDialog but public in QDialog; the call through the
            // base is virtual and still reaches the file dialog's own version.
            static_cast<QDialog*>(shown)->accept();
        });
        const String path = FileSaveDialog().askSavePath(options);
        // The name already contains the pattern, so the list must hold this one entry, without
        // "*.txt" added a second time.
        EXPECT_EQ(filters, QStringList{"Text file (*.txt)"});
        EXPECT_EQ(staysOnTop, c.topmostOwner);
        if (c.ownerClosesMeanwhile) {
            // An owner that closes counts as no choice: the path comes back empty.
            EXPECT_EQ(path, "");
        } else {
            EXPECT_EQ(parent, owner);
            EXPECT_EQ(path.str(), chosen.toStdString());
        }
        delete owner;
    }
}
