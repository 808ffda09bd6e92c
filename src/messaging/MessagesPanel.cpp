/*
 * Shows the sent or the received messages of the stores in one list and carries out what is done
 * with them: erase, save, forward, status and tips. Two request workers, one per store, fetch and
 * erase at the service; their completions come back as MSG_REQUEST_DONE, pass through
 * requestDone() and readAnswer() into the stores, and refresh() then rebuilds the rows. The rows
 * hold bare pointers into the stores, so forget() has to be called before a message is freed. The
 * selection survives a refill as "Selected" marks written by storeSelection(), and selectedOnly_
 * narrows the list to the marked messages. An erase whose outcome is in doubt is followed by a
 * fresh list from the service, which settles what really went.
 */
#include "messaging/MessagesPanel.h"

#include "core/FormEncode.h"
#include "core/MessageStores.h"
#include "core/SessionRecord.h"
#include "core/XmlNode.h"
#include "messaging/MessageListModel.h"
#include "messaging/MessageTexts.h"
#include "messaging/MessagingHost.h"
#include "shell/BusyButton.h"
#include "shell/Control.h"
#include "shell/MenuWindow.h"
#include "shell/Messages.h"
#include "shell/PanelOwner.h"
#include "shell/SkinListView.h"
#include "shell/TipWindow.h"
#include "window/Resources.h"
#include "window/SavePathDialog.h"

#include <QCursor>
#include <QItemSelection>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

QString qt(const String& text) {
    return QString::fromUtf8(text.text(), text.length());
}

String bodyWithSession(const SessionRecord& session) {
    // Both values are form encoded, so that an & or = inside them cannot split the body; callers
    // append further fields starting with &.
    return formatted("cn=%s&skey=%s", formEncode(String(session.profile.cn.view())).text(),
                     formEncode(session.skey).text());
}

// The page that loads and erases the received or the sent messages.
String storePage(const SessionRecord& session, bool inbox) {
    return session.serverBase + session.serverDirectory + (inbox ? "/inbox.asp" : "/outbox.asp");
}

} // namespace

// The panel opens in the sent view, as sent_ starts at 1. Each worker gets the host's request
// context, and the two can run at the same time.
MessagesPanel::MessagesPanel(PanelOwner& owner, MessagingHost& host, QWidget* parent)
    : Panel(owner, templateId, 1, parent), host_(host),
      rows_(std::make_unique<MessageListModel>(host)), inboxWorker_(host.requestContext()),
      outboxWorker_(host.requestContext()), tip_(std::make_unique<TipWindow>()) {
    // Binds sent_ and received_ to the two check controls; command() reads the controls back into
    // them through the same map.
    controlMap().check(sentId, &sent_).check(receivedId, &received_);
    nameControl(listId, QStringLiteral("messages"));
    menu() = {MenuItem::command("erase", CMD_ITEM_ERASE),
              MenuItem::command("file", fileCommand),
              MenuItem::command("fwd", forwardCommand),
              MenuItem::gap(),
              MenuItem::rule(),
              MenuItem::gap(),
              MenuItem::post("mobiles", MSG_SHOW_PANEL, 129),
              MenuItem::post("help...", MSG_HELP)};
    if (SkinListView* rows = list()) {
        rows->setModel(rows_.get());
        rows->setColumns({84});
        // The hover message carries no position that is used here, so eventFilter() notes the
        // pointer from the viewport's mouse moves.
        rows->viewport()->installEventFilter(this);
    }
}

MessagesPanel::~MessagesPanel() {
    // The list goes with the panel's children, after the rows.
    if (SkinListView* rows = list())
        rows->setModel(nullptr);
}

SkinListView* MessagesPanel::list() const {
    // Null when the template has no such control or it is of another class, which is why most
    // callers test the result.
    return qobject_cast<SkinListView*>(control(listId));
}

BusyButton* MessagesPanel::button() const {
    return qobject_cast<BusyButton*>(control(buttonId));
}

XmlNode& MessagesPanel::viewRoot() {
    MessageStores& stores = host_.messageStores();
    return sentView() ? stores.outbox() : stores.inbox();
}

// Maps a status text to its icon: "3" gives 148, an empty text gives 160 just as "0" does, and
// anything outside "0" to "7" gives 0.
int MessagesPanel::statusBitmap(const String& dispStatus) {
    if (dispStatus.isEmpty())
        return 160;
    static constexpr int bitmaps[] = {160, 147, 150, 148, 146, 159, 149, 149};
    const int value = std::atoi(dispStatus.text());
    // Printing the number back rejects texts that atoi accepts only in part: "abc" reads as 0 but
    // prints as "0", and "07" prints as "7", so both give no icon.
    if (value < 0 || value > 7 || !(formatted("%d", value) == dispStatus))
        return 0;
    return bitmaps[value];
}

const QImage& MessagesPanel::rowImage(int bitmapId) {
    // Shared by all panels and kept until the program ends. A std::map does not move its entries
    // on insertion, so a reference returned earlier stays valid when other bitmaps are added.
    static std::map<int, QImage> decoded;
    auto found = decoded.find(bitmapId);
    if (found == decoded.end())
        found = decoded.emplace(bitmapId, bitmapId ? loadBitmapResource(bitmapId) : QImage()).first;
    return found->second;
}

void MessagesPanel::showPanel(bool show) {
    // Only the change from hidden to shown starts afresh: the selection is dropped first, so that
    // storeSelection() then marks each message of the view "FALSE". Showing a panel that is
    // already visible keeps the selection.
    if (show && !isShown()) {
        selectedOnly_ = false;
        if (SkinListView* rows = list())
            rows->clearSelection();
        storeSelection();
    }
    Panel::showPanel(show);
}

void MessagesPanel::showSentView() {
    // The two fields are kept opposite by hand here; sentView() reads sent_ alone.
    sent_ = 1;
    received_ = 0;
    refresh();
}

namespace {

// What the list needs of one message, read in one pass over its children.
struct ShownMessage {
    // A view into the message's own text, not a copy: it is good only while the store stays
    // unchanged, which holds within one refresh().
    std::string_view mdt;
    XmlNode* message;
    bool selected;
};

// The last child of that name wins, as for childText.
ShownMessage readShown(XmlNode& message, bool& deleted) {
    ShownMessage shown{{}, &message, false};
    deleted = false;
    for (const XmlNode* child : message.children()) {
        const String& name = child->nameRef();
        // Values are compared exactly, and the two flags differ in case: "TRUE" for Selected, as
        // storeSelection() writes it, but "True" for deleted.
        if (name == "mdt")
            shown.mdt = child->textRef().view();
        else if (name == "Selected")
            shown.selected = child->textRef() == "TRUE";
        else if (name == "deleted")
            deleted = child->textRef() == "True";
    }
    return shown;
}

// Parses the worker's answer into tree. The bytes go once read, before the stores take the
// messages: a large answer is then never held beside both the tree and the stores.
bool parseAnswer(RequestWorker& worker, XmlNode& tree) {
    String text(worker.takeAnswer());
    return tree.parse(text);
}

} // namespace

void MessagesPanel::refresh() {
    Panel::refresh();
    // This fill also serves a refill that forget() has queued; the timer finds the flag down and
    // does nothing.
    refillPending_ = false;
    SkinListView* rows = list();
    if (!rows)
        return;
    std::vector<ShownMessage> shown;
    for (XmlNode* message : viewRoot().children()) {
        bool deleted = false;
        const ShownMessage row = readShown(*message, deleted);
        // A message marked deleted stays in the store but gets no row. With selectedOnly_ set, the
        // marks decide, not the list's present selection.
        if (!(message->nameRef() == "Message") || deleted || (selectedOnly_ && !row.selected))
            continue;
        shown.push_back(row);
    }
    // Stores mostly come in time order already; a message keeps its place among equal times.
    auto byTime = [](const ShownMessage& a, const ShownMessage& b) { return a.mdt < b.mdt; };
    // The times are compared as text. With times 5, 3, 5 in store order the sort gives 3, 5, 5,
    // and after the reversal the later of the two equal ones is on top.
    if (!std::is_sorted(shown.begin(), shown.end(), byTime))
        std::stable_sort(shown.begin(), shown.end(), byTime);
    // Newest first: the last in time order goes on top.
    std::reverse(shown.begin(), shown.end());
    std::vector<XmlNode*> messages;
    messages.reserve(shown.size());
    for (const ShownMessage& row : shown)
        messages.push_back(row.message);
    // The new rows must be in the model before the indexes below are made, since those refer to
    // positions in the new order.
    rows_->setMessages(std::move(messages), sentView());
    // The rows of messages marked selected, in runs, as one change of selection.
    QItemSelection selected;
    // With rows 0, 1 and 4 marked, the first run covers 0 to 1 and the second 4 alone, so two
    // ranges are selected instead of three rows. Setting first to last makes the loop go on behind
    // the run.
    for (std::size_t first = 0; first < shown.size(); ++first) {
        if (!shown[first].selected)
            continue;
        std::size_t last = first;
        while (last + 1 < shown.size() && shown[last + 1].selected)
            ++last;
        selected.select(rows_->index(static_cast<int>(first)),
                        rows_->index(static_cast<int>(last)));
        first = last;
    }
    if (!selected.isEmpty())
        rows->selectionModel()->select(selected, QItemSelectionModel::Select);
    // pressButton() leaves the button disabled; with nothing selected it must be usable again, as
    // it then leads back.
    if (BusyButton* push = button(); push && !rows->selectionModel()->hasSelection())
        push->setEnabled(true);
    updateButtonCaption();
}

void MessagesPanel::forget(const XmlNode&) {
    // Removing many messages in a row calls this once for each, but one queued refill is enough.
    // When clear() reports false there is no refill to ask for.
    if (!rows_->clear() || refillPending_)
        return;
    refillPending_ = true;
    // Runs from the event loop, after the caller has finished removing, so refresh() does not pick
    // up a message that is about to go. With this as context, the timer is dropped if the panel is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (refillPending_)
            refresh();
    });
}

// The pointers belong to the stores. They must not be kept across anything that can free messages,
// such as a nested event loop.
std::vector<XmlNode*> MessagesPanel::selectedMessages() const {
    std::vector<XmlNode*> selected;
    if (const SkinListView* rows = list()) {
        for (int row : rows->selectedRows()) {
            if (XmlNode* message = rows_->message(row))
                selected.push_back(message);
        }
    }
    return selected;
}

// Writes the list's selection into the current store, where it outlives a refill of the rows. The
// old marks are wiped across the whole store first, so messages without a row lose theirs too.
// Returns whether anything is selected.
bool MessagesPanel::storeSelection() {
    for (XmlNode* message : viewRoot().findAll("Message"))
        message->setAttribute("Selected", "FALSE");
    const std::vector<XmlNode*> selected = selectedMessages();
    for (XmlNode* message : selected)
        message->setAttribute("Selected", "TRUE");
    return !selected.empty();
}

void MessagesPanel::updateButtonCaption() {
    BusyButton* push = button();
    // While an erase runs the caption stays "erasing", whatever the selection does.
    if (!push || erasing_)
        return;
    // The three cases must match those of pressButton(), which decides again from the selection
    // when the button is pressed and does not look at the caption.
    const std::vector<XmlNode*> selected = selectedMessages();
    if (selected.empty())
        push->setCaption("back");
    else if (selected.size() == 1 && messageTexts::recipientCount(*selected.front()) >= 2)
        push->setCaption("status");
    else
        push->setCaption("erase");
}

void MessagesPanel::startLoads() {
    const SessionRecord& session = host_.session();
    // A busy worker is left to finish; an idle one may still hold an earlier answer, which is
    // dropped before the new request.
    if (!inboxWorker_.busy()) {
        inboxWorker_.discardAnswer();
        inboxWorker_.start(storePage(session, true), this, MSG_REQUEST_DONE, loadKind, 0,
                           bodyWithSession(session), 0, 1);
    }
    if (!outboxWorker_.busy()) {
        outboxWorker_.discardAnswer();
        outboxWorker_.start(storePage(session, false), this, MSG_REQUEST_DONE, loadKind, 0,
                            bodyWithSession(session), 0, 1);
    }
}

// Nothing selected goes back to panel 115, a single message with two or more recipients opens the
// delivery status, and any other selection is erased.
void MessagesPanel::pressButton() {
    const std::vector<XmlNode*> selected = selectedMessages();
    if (selected.empty()) {
        post(MSG_SHOW_PANEL, 115, 0);
        return;
    }
    if (selected.size() == 1 && messageTexts::recipientCount(*selected.front()) >= 2) {
        host_.showDeliveryStatus(*selected.front());
        post(MSG_SHOW_PANEL, 141, 0);
    } else {
        postCommand(CMD_ITEM_ERASE);
    }
    button()->setEnabled(false);
}

void MessagesPanel::erase() {
    const std::vector<XmlNode*> selected = selectedMessages();
    // Each store has its own worker, so an erase in one view is not held up by a load of the
    // other.
    RequestWorker& worker = sentView() ? outboxWorker_ : inboxWorker_;
    // A load still running on the same worker goes first; the user may erase once it is in.
    if (selected.empty() || worker.busy())
        return;
    String list;
    std::vector<String> mdts;
    for (const XmlNode* message : selected) {
        // Messages are named to the service by their mdt. Each one is encoded, but the ";" between
        // them is not: two messages give "a;b".
        if (!list.isEmpty())
            list += ";";
        mdts.push_back(message->childText("mdt"));
        list += formEncode(mdts.back());
    }
    // The check must know the mdts before the request starts, so that it can later judge an erase
    // whose answer was lost.
    eraseCheckOf(worker).started(mdts);
    const SessionRecord& session = host_.session();
    // Set before the caption changes, so that a queued list command cannot put another caption
    // over "erasing".
    erasing_ = true;
    button()->setCaption("erasing");
    button()->setBusy();
    worker.discardAnswer();
    worker.start(storePage(session, !sentView()), this, MSG_REQUEST_DONE, eraseKind, 0,
                 bodyWithSession(session) + "&deleteMsgs=" + list, 0, 1);
}

void MessagesPanel::saveToFile() {
    const std::vector<XmlNode*> selected = selectedMessages();
    if (selected.empty())
        return;
    // The dialog runs an event loop of its own, in which an answer or a logout may free the
    // selected messages: their text is taken before it opens.
    String text;
    for (const XmlNode* message : selected) {
        text += sentView() ? messageTexts::sentFileBlock(host_, *message)
                           : messageTexts::receivedFileBlock(host_, *message);
    }
    SavePathOptions options;
    options.title = "pelmix : save message";
    options.filterName = "Text file (*.txt)";
    options.filterPattern = "*.txt";
    options.defaultExtension = "txt";
    options.owner = this;
    // The panel itself may be gone when the dialog returns. Until self has been tested, only this
    // reference and locals are used, so the file is still written in that case.
    MessagingHost& host = host_;
    const QPointer<MessagesPanel> self(this);
    SavePathDialog* dialog = host.saveDialog();
    const String path = dialog ? dialog->askSavePath(options) : String();
    // An empty path, from a cancelled or missing dialog, writes nothing and reports no error.
    if (!path.isEmpty() &&
        !messageTexts::writeWholeFile(messageTexts::withTextExtension(path), text))
        host.reportSystemError();
    if (!self)
        return;
    selectedOnly_ = false;
    refresh();
}

void MessagesPanel::forward() {
    const std::vector<XmlNode*> selected = selectedMessages();
    if (selected.empty())
        return;
    // Only the first selected message is forwarded, however many are selected.
    host_.setComposeText(String(">> ") + selected.front()->textRef());
    post(MSG_SHOW_PANEL, owner().displayMode() == 1 ? 115 : 118, 0);
    selectedOnly_ = false;
    refresh();
}

MenuItems MessagesPanel::contextMenuItems() const {
    MenuItems items = {MenuItem::command("select all", CMD_SELECT_ALL),
                       MenuItem::command("deselect all", CMD_DESELECT_ALL), MenuItem::gap(),
                       MenuItem::rule(), MenuItem::gap()};
    const std::vector<XmlNode*> selected = selectedMessages();
    if (selected.size() == 1) {
        if (messageTexts::recipientCount(*selected.front()) < 2)
            items.push_back(MenuItem::command("forward", forwardCommand));
        else
            items.push_back(MenuItem::command("status", buttonId));
    }
    if (!selected.empty())
        items.push_back(MenuItem::command("erase", CMD_ITEM_ERASE));
    items.push_back(MenuItem::post("back", MSG_SHOW_PANEL, 115));
    return items;
}

void MessagesPanel::runContextMenu() {
    MenuItems items = contextMenuItems();
    const QPoint at = QCursor::pos() + QPoint(-40, 1);
    if (!showMenu(this, items, at.x(), at.y(), false))
        return;
    // Forgets which row the tip belongs to, so that the next hover builds it again even over the
    // same row.
    tipRow_ = -1;
    update();
}

void MessagesPanel::hideTip() {
    tip_->hideTip();
    tipRow_ = -1;
}

void MessagesPanel::hoverAt(QPoint point) {
    const SkinListView* rows = list();
    const int row = rows->rowAt(point);
    const XmlNode* message = rows_->message(row);
    const QRect rect = rows->rowRect(row);
    // The tip belongs to the first 80 pixels of a row: with the row starting at 0, x = 79 shows it
    // and x = 80 hides it. A point without a message hides it too.
    if (!message || point.x() - rect.left() >= 80) {
        hideTip();
        return;
    }
    // Further moves over the same row keep the tip as it is instead of building its text again.
    if (row == tipRow_ && tip_->isVisible())
        return;
    tipRow_ = row;
    tipText_ = sentView() ? messageTexts::sentTip(host_, *message)
                          : messageTexts::receivedTip(host_, *message);
    const QPoint topLeft = rows->viewport()->mapToGlobal(rect.topLeft());
    tip_->showTip(topLeft.x() + 60, topLeft.y(), topLeft.x() + 246, qt(tipText_));
}

bool MessagesPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove)
        pointer_ = static_cast<QMouseEvent*>(event)->position().toPoint();
    // The event is only looked at and goes on its normal way.
    return Panel::eventFilter(watched, event);
}

void MessagesPanel::answerFailed(RequestWorker& worker, const char* text) {
    // A true result means another attempt is on its way: the button stays busy and nothing is
    // shown until the last attempt has failed.
    if (worker.retry())
        return;
    erasing_ = false;
    button()->clearBusy();
    postCommand(listId);
    // The failure text is read from the worker before checkErase() may start a new request on it.
    host_.showError(worker.failureText(text));
    if (worker.kind() == eraseKind)
        checkErase(worker);
}

void MessagesPanel::requestDone(RequestWorker& worker) {
    // An answer that arrives after the logout belongs to no session: the stores stay empty.
    if (owner().sessionState() == 0) {
        erasing_ = false;
        button()->clearBusy();
        postCommand(listId);
        return;
    }
    // Handled ahead of the failure tests below, so a check that fails brings up no error and is
    // not retried here.
    if (worker.kind() == eraseCheckKind) {
        eraseChecked(worker);
        return;
    }
    // Told of each attempt, also of one that answerFailed() is about to retry, because any of them
    // may have reached the service.
    if (worker.kind() == eraseKind)
        eraseCheckOf(worker).attemptEnded(worker);
    if (worker.failed()) {
        answerFailed(worker, "could not connect to zup service...\r\nplease try again\r\n");
        return;
    }
    const char* answer = worker.answer();
    // An answer without a "<Response" element, such as an error page, counts as a failed request
    // and may be retried, before any parsing.
    if (!answer || !std::strstr(answer, "<Response")) {
        answerFailed(worker,
                     "error reading messages\r\ncould not connect to zup service...\r\nplease "
                     "try again\r\n");
        return;
    }
    erasing_ = false;
    button()->clearBusy();
    postCommand(listId);
    readAnswer(worker);
    refresh();
}

void MessagesPanel::readAnswer(RequestWorker& worker) {
    // The worker, not the current view, tells which store the answer is for: the view may have
    // been switched while the request ran.
    const bool inbox = &worker == &inboxWorker_;
    const bool erase = worker.kind() == eraseKind;
    MessageStores& stores = host_.messageStores();
    XmlNode tree;
    if (!parseAnswer(worker, tree)) {
        if (!erase) {
            host_.showError(inbox ? "error reading inbox\r\n" : "error reading outbox\r\n");
            return;
        }
        // An erase that cannot be read is tried again, and after the last attempt the store's list
        // is asked for. An unreadable load above just reports its error.
        if (!worker.retry()) {
            host_.showError(inbox ? "error deleting inbox messages\r\n"
                                  : "error deleting outbox messages\r\n");
            checkErase(worker);
        }
        return;
    }
    // Called without its own error display, since the texts below say which store and which action
    // failed.
    const bool usable = host_.processAnswer(tree, false);
    if (erase) {
        if (!usable)
            host_.showError(inbox ? "error deleting inbox messages\r\n"
                                  : "error deleting outbox messages\r\n");
        stores.removeErased(inbox ? stores.inbox() : stores.outbox(), tree);
        // The narrowed view served the erase; the refresh() in requestDone() now shows the whole
        // store again.
        selectedOnly_ = false;
        checkErase(worker);
        return;
    }
    if (!usable)
        host_.showError(inbox ? "error reading inbox\r\n" : "error reading outbox\r\n");
    if (inbox)
        stores.mergeInbox(tree, [this](XmlNode& message) { host_.openViewer(message); });
    else
        stores.replaceOutbox(tree);
}

EraseCheck& MessagesPanel::eraseCheckOf(const RequestWorker& worker) {
    return &worker == &inboxWorker_ ? inboxErase_ : outboxErase_;
}

void MessagesPanel::checkErase(RequestWorker& worker) {
    const bool inbox = &worker == &inboxWorker_;
    MessageStores& stores = host_.messageStores();
    // The check decides from the store's present content whether anything is still in doubt; if
    // not, no request is made.
    if (!eraseCheckOf(worker).needed(inbox ? stores.inbox() : stores.outbox()))
        return;
    const SessionRecord& session = host_.session();
    worker.discardAnswer();
    // Asks for the same list as a load, but the separate kind sends the answer to eraseChecked()
    // instead of merging it into the store.
    worker.start(storePage(session, inbox), this, MSG_REQUEST_DONE, eraseCheckKind, 0,
                 bodyWithSession(session), 0, 1);
}

void MessagesPanel::eraseChecked(RequestWorker& worker) {
    const bool inbox = &worker == &inboxWorker_;
    EraseCheck& check = eraseCheckOf(worker);
    XmlNode list;
    // A list that does not come, or cannot be read, proves nothing: the messages stay.
    if (worker.failed() || !parseAnswer(worker, list) || !list.find("Response") ||
        !host_.processAnswer(list, false)) {
        // Ends the doubt without removing anything, so that nothing is carried over to the next
        // erase.
        check.clear();
        return;
    }
    MessageStores& stores = host_.messageStores();
    check.settle(stores, inbox ? stores.inbox() : stores.outbox(), list);
    refresh();
}

std::intptr_t MessagesPanel::onMessage(unsigned message, std::intptr_t wParam,
                                       std::intptr_t lParam) {
    switch (message) {
    case MSG_LOGGED_IN:
        startLoads();
        return 0;
    case MSG_CANCEL_ALL:
        inboxWorker_.cancel();
        outboxWorker_.cancel();
        // Without this, a check left over from the cancelled erase could be applied to a later
        // one.
        inboxErase_.clear();
        outboxErase_.clear();
        erasing_ = false;
        button()->clearBusy();
        return 0;
    case MSG_REQUEST_DONE:
        // The pointer is compared with the panel's own two workers before use, so a completion for
        // another one is ignored.
        if (RequestWorker* worker = RequestWorker::fromLParam(lParam);
            worker == &inboxWorker_ || worker == &outboxWorker_) {
            worker->completionArrived();
            requestDone(*worker);
        }
        return 0;
    case MSG_LIST_ACTIVATE:
        if (auto* activated = reinterpret_cast<XmlNode*>(lParam)) {
            if (!sentView())
                host_.openViewer(*activated);
            else if (messageTexts::recipientCount(*activated) >= 2) {
                // A sent message with a single recipient does nothing when activated.
                host_.showDeliveryStatus(*activated);
                post(MSG_SHOW_PANEL, 141, 0);
            }
        }
        return 0;
    case MSG_LIST_HOVER:
        hoverAt(pointer_);
        return 0;
    case MSG_CTRL_ENTER:
        // Pointing at a command that acts on the selection shows just the messages it would act
        // on. The marks are written before selectedOnly_ is set, since refresh() filters by them;
        // with nothing selected the list stays whole.
        if (!selectedOnly_ && (wParam == CMD_ITEM_ERASE || wParam == fileCommand ||
                               wParam == forwardCommand || wParam == buttonId)) {
            if (storeSelection()) {
                selectedOnly_ = true;
                refresh();
            }
        }
        return 0;
    case MSG_CTRL_LEAVE:
        if (wParam == listId) {
            hideTip();
        } else if (wParam == buttonId && selectedOnly_) {
            // Saves the selection as it is in the narrowed list before the full list returns, so
            // that the refill selects the same rows again. Leaving one of the menu commands does
            // not widen the list here.
            storeSelection();
            selectedOnly_ = false;
            refresh();
        }
        return 0;
    default:
        return Panel::onMessage(message, wParam, lParam);
    }
}

void MessagesPanel::command(std::intptr_t wParam) {
    // Must come first: the sentId and receivedId cases assign nothing themselves, and the
    // refresh() there picks the store by sent_.
    controlMap().store(this);
    switch (controlIdOf(wParam)) {
    case listId:
        updateButtonCaption();
        break;
    case sentId:
    case receivedId:
        postCommand(listId);
        refresh();
        break;
    case buttonId:
        pressButton();
        break;
    case fileCommand:
        saveToFile();
        break;
    case forwardCommand:
        forward();
        break;
    case CMD_LIST_MENU:
        runContextMenu();
        break;
    case CMD_SELECT_ALL:
    case CMD_DESELECT_ALL:
        if (wParam == CMD_SELECT_ALL)
            list()->selectAll();
        else
            list()->clearSelection();
        // Queues the list's own command, which brings the button's caption in line with the new
        // selection.
        postCommand(listId);
        break;
    case CMD_ITEM_ERASE:
        erase();
        break;
    default:
        break;
    }
}
