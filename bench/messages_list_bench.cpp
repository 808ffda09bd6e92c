// Filling the messages list: every message of a large outbox becomes a row, newest first, with
// its name, text and status icon, and the list is painted.
#include "RatioReporter.h"
#include "core/MessageStores.h"
#include "core/SessionRecord.h"
#include "messaging/MessagesPanel.h"
#include "messaging/MessagingHost.h"
#include "messaging/RecipientNames.h"
#include "net/EndpointSettings.h"
#include "net/NetworkState.h"
#include "net/RequestContext.h"
#include "shell/BrandingImage.h"
#include "shell/PanelOwner.h"
#include "shell/SkinListView.h"
#include "window/Window.h"

#include <QApplication>
#include <QListView>
#include <QStringListModel>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Gives the panel fixed answers for display mode and session state, so the runs differ in row
// count alone.
class BenchOwner : public PanelOwner {
public:
    Window* ownerWindow() override { return &window; }
    int displayMode() const override { return 1; }
    int sessionState() const override { return 1; }
    int powerComposeSize() const override { return 0; }
    void skinColourChanged() override {}
    BrandingImage& brandingImage() override { return branding; }
    Window window;
    BrandingImage branding;
};

// Names come from a contact list, as in the program; nothing else is reached.
class BenchHost : public MessagingHost {
public:
    // The context takes the window, network and endpoint of this same object, which therefore have
    // to be constructed before it.
    BenchHost() : context(owner.window, network, endpoint), session_("127.0.0.1") {}

    MessageStores& messageStores() override { return stores; }
    SessionRecord& session() override { return session_; }
    RequestContext& requestContext() override { return context; }
    bool processAnswer(const XmlNode&, bool) override { return true; }
    void showError(const String&) override {}
    void reportSystemError() override {}
    SavePathDialog* saveDialog() override { return nullptr; }
    void playNewMessageSound() override {}
    void setComposeText(const String&) override {}
    void setOnlyRecipient(const String&, const String&) override {}
    const XmlNode* contacts() override { return &contactsRoot; }
    String nameByNumberTail(const XmlNode& element, bool shortForm) override {
        // The leading :: selects the free function; without it the name would find this member,
        // which takes other arguments.
        return ::nameByNumberTail(contactsRoot, element, shortForm);
    }
    String nameByNationalNumber(const XmlNode& element, bool shortForm) override {
        return ::nameByNationalNumber(contactsRoot, element, shortForm);
    }
    String recipientsSummary(const XmlNode& message, bool shortForm) override {
        return ::recipientsSummary(contactsRoot, message, shortForm);
    }
    void openViewer(XmlNode&) override {}
    void showDeliveryStatus(XmlNode&) override {}
    void refreshMessages() override {}
    void showSentMessages() override {}

    // Members are constructed in the order declared here, so owner, network and endpoint must stay
    // above context.
    BenchOwner owner;
    NetworkState network;
    EndpointSettings endpoint;
    RequestContext context;
    MessageStores stores;
    XmlNode contactsRoot{nullptr, "contacts"};

private:
    SessionRecord session_;
};

// Message i was sent i seconds into 2002, as a store holds them: in time order.
std::string mdtOf(int i) {
    char text[32];
    // For i = 90061 this gives day 1 + 1, hour 25 % 24 = 1, minute 1501 % 60 = 1 and second 1:
    // "2002-01-02 01:01:01". The day stays within January for i below 2678400, far above the
    // largest run here.
    std::snprintf(text, sizeof text, "2002-01-%02d %02d:%02d:%02d", 1 + i / 86400, i / 3600 % 24,
                  i / 60 % 60, i % 60);
    return text;
}

// Builds the outbox as an XML answer and hands it to the store, the same way the store bench does.
// Numbers repeat after 10000 messages, and the status cycles through -1, 0 and 1 so that rows do
// not all carry the same one.
void fillOutbox(BenchHost& host, int count) {
    std::string text = "<Response>";
    for (int i = 0; i < count; ++i) {
        text += "<Message mdt=\"" + mdtOf(i) + "\"><Recipient msisdn=\"2782111" +
                std::to_string(i % 10000) + "\" msgID=\"" + std::to_string(i) +
                "\"><smsStatus status=\"" + std::to_string(i % 3 - 1) +
                "\"/></Recipient>a sent message of some length, " + std::to_string(i) +
                "</Message>";
    }
    text += "</Response>";
    XmlNode answer;
    String body(text);
    // A failed parse ends the process, since timing an empty or partial list would give a
    // misleading figure.
    if (!answer.parse(body))
        std::abort();
    host.stores.replaceOutbox(answer);
}

// The contacts, the outbox and the panel are made once, outside the timing; an iteration is one
// refresh and one paint.
void listFill(benchmark::State& state) {
    BenchHost host;
    for (int i = 0; i < 50; ++i) {
        XmlNode& contact = host.contactsRoot.addChild("Contact");
        // The numbers end in 0, 7, 14 up to 343, so 50 of every 10000 messages carry exactly a
        // contact's number.
        contact.addChild("msisdn", "2782111" + std::to_string(i * 7));
        contact.addChild("displayName", "Contact " + std::to_string(i));
    }
    fillOutbox(host, static_cast<int>(state.range(0)));
    MessagesPanel panel(host.owner, host, nullptr);
    // The panel has to be visible, because Qt ignores repaint() on a hidden widget.
    panel.show();
    panel.showSentView();
    for (auto _ : state) {
        panel.refresh();
        // repaint() paints before it returns, where update() would leave the work to the event
        // loop and outside the measurement.
        panel.list()->viewport()->repaint();
        benchmark::DoNotOptimize(panel.list()->count());
    }
}

// The peer: a plain list view given the same number of rows of text, then painted.
void plainListFill(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    std::vector<std::string> texts;
    for (int i = 0; i < rows; ++i)
        texts.push_back("#1234\ta sent message of some length, " + std::to_string(i));
    QStringListModel model;
    QListView view;
    // Lets the view take one row's size for all rows rather than measure them one by one, which
    // keeps the peer cheap at 100000 rows.
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(288, 144);
    view.show();
    for (auto _ : state) {
        // The conversion to QString is timed on purpose with the fill, while building the source
        // texts above is not. A fresh list is handed over in each iteration and resets the model.
        QStringList shown;
        shown.reserve(rows);
        for (const std::string& text : texts)
            shown.push_back(QString::fromStdString(text));
        model.setStringList(shown);
        view.viewport()->repaint();
        benchmark::DoNotOptimize(model.rowCount());
    }
}

} // namespace

// The reporter finds results by name and argument, such as "listFill/10000". A size or name
// changed here must change in main's table too, or that line is left out of the report.
BENCHMARK(listFill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(plainListFill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Must be set before QApplication is constructed, which is when Qt picks its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Suppose the list takes 40 ms and 440 ms and the plain view 20 ms and 200 ms. The second line
    // then shows 440 / 200 = 2.20, within 3.0, and the growth line shows 11 against 10, a ratio of
    // 1.10, within 1.25.
    return runBenchmarks(
        argc, argv,
        {
            {"list fill / plain list view, 10000", "listFill/10000", "plainListFill/10000", 3.0},
            {"list fill / plain list view, 100000", "listFill/100000", "plainListFill/100000", 3.0},
            // Linear: ten times the rows cost ten times as much, as they do the plain view on this
            // machine (past the caches, both grow a little more).
            {"list fill growth / plain view's, 10x the rows", "listFill/100000", "listFill/10000",
             1.25, "", "", "plainListFill/100000", "plainListFill/10000"},
        });
}
