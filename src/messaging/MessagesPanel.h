#pragma once

#include "messaging/EraseCheck.h"
#include "net/RequestWorker.h"
#include "shell/Panel.h"

#include <QImage>
#include <QPoint>

#include <memory>
#include <vector>

class BusyButton;
class MessageListModel;
class MessagingHost;
class SkinListView;
class TipWindow;
class XmlNode;

// The " sms " panel: the sent or the received messages, newest first, with erase at the
// service, save to a file, forward, the context menu and hover tips.
class MessagesPanel : public Panel {
    Q_OBJECT
public:
    static constexpr int templateId = 142;
    static constexpr int listId = 1001;
    static constexpr int sentId = 1010;
    static constexpr int receivedId = 1011;
    static constexpr int buttonId = 1012;
    static constexpr int fileCommand = 1034;
    static constexpr int forwardCommand = 1035;
    static constexpr int loadKind = 10;
    static constexpr int eraseKind = 12;
    // The store's list asked for after an erase whose answer may have been lost.
    static constexpr int eraseCheckKind = 13;

    MessagesPanel(PanelOwner& owner, MessagingHost& host, QWidget* parent);
    ~MessagesPanel() override;

    void showPanel(bool show) override;
    // Fills the list again from the store of the current view.
    void refresh() override;
    // Switches to the sent view (the delivery notice's click).
    void showSentView();
    // A message is about to leave its store: the rows let go of every message at once and fill
    // again from the stores afterwards.
    void forget(const XmlNode& message);

    bool sentView() const { return sent_ != 0; }
    bool selectedOnly() const { return selectedOnly_; }
    SkinListView* list() const;
    BusyButton* button() const;
    RequestWorker& inboxWorker() { return inboxWorker_; }
    RequestWorker& outboxWorker() { return outboxWorker_; }
    const TipWindow& tip() const { return *tip_; }
    // The text of the tip last shown.
    const String& tipText() const { return tipText_; }
    // The hover tip for a pointer at a point of the list's viewport.
    void hoverAt(QPoint point);
    // The context menu's items for the present selection.
    MenuItems contextMenuItems() const;

    // The icon bitmap of a dispStatus text; 0 when none.
    static int statusBitmap(const String& dispStatus);
    // A row's bitmap, decoded once; the empty image for 0.
    static const QImage& rowImage(int bitmapId);

protected:
    std::intptr_t onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;
    void command(std::intptr_t wParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    XmlNode& viewRoot();
    std::vector<XmlNode*> selectedMessages() const;
    bool storeSelection();
    void updateButtonCaption();
    void startLoads();
    void pressButton();
    void erase();
    void saveToFile();
    void forward();
    void runContextMenu();
    void requestDone(RequestWorker& worker);
    void answerFailed(RequestWorker& worker, const char* text);
    void readAnswer(RequestWorker& worker);
    EraseCheck& eraseCheckOf(const RequestWorker& worker);
    // The erase on the worker is over: when it is in doubt, the store's list is asked for.
    void checkErase(RequestWorker& worker);
    void eraseChecked(RequestWorker& worker);
    void hideTip();

    MessagingHost& host_;
    std::unique_ptr<MessageListModel> rows_;
    bool refillPending_ = false;
    int sent_ = 1;
    int received_ = 0;
    bool selectedOnly_ = false;
    bool erasing_ = false;
    RequestWorker inboxWorker_;
    RequestWorker outboxWorker_;
    EraseCheck inboxErase_;
    EraseCheck outboxErase_;
    std::unique_ptr<TipWindow> tip_;
    int tipRow_ = -1;
    String tipText_;
    QPoint pointer_{-1, -1};
};
