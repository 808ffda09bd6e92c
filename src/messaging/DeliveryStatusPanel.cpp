/*
 * Fills a list with one row for each recipient of a single outbox message, and keeps the row
 * pictures and the hover tip in step with it. A new message sets the title and rebuilds the rows;
 * letting go of it empties them, because each row carries its recipient's address as item data.
 * While rebuilding, the panel writes a "dispStatus" attribute into each recipient, and the icon
 * pass reads it back to choose the picture. Mouse moves only record the pointer position, which
 * the later hover message uses to find the row.
 */
#include "messaging/DeliveryStatusPanel.h"

#include "core/TimeText.h"
#include "core/XmlNode.h"
#include "messaging/MessageTexts.h"
#include "messaging/MessagesPanel.h"
#include "messaging/MessagingHost.h"
#include "shell/Control.h"
#include "shell/Messages.h"
#include "shell/SkinList.h"
#include "shell/TipWindow.h"

#include <QMouseEvent>

namespace {

constexpr int selectedBitmap = 142;
constexpr int titleQuoteLength = 12;

// The item data is the address that refresh stored, so it is valid only as long as the message's
// recipients live.
XmlNode* recipientOf(const SkinList& list, int row) {
    return reinterpret_cast<XmlNode*>(list.itemData(row));
}

// 1 submitted, 2 delivered, 4 failed: an empty code reads as failed here, and a pending code
// other than "-2" as nothing.
unsigned recipientStatus(const String& code) {
    // "-2" gives 1 and "0" gives 2. "17" has no minus sign and gives 4, while "-5" meets no test
    // and gives 0.
    unsigned value = code == "-2" ? 1 : 0;
    if (code == "0")
        value += 2;
    else if (code.findChar('-') < 0)
        value += 4;
    return value;
}

} // namespace

DeliveryStatusPanel::DeliveryStatusPanel(PanelOwner& owner, MessagingHost& host, QWidget* parent)
    : Panel(owner, templateId, 1, parent), host_(host), tip_(std::make_unique<TipWindow>()) {
    nameControl(listId, QStringLiteral("delivery status"));
    menu() = {MenuItem::post("back", MSG_SHOW_PANEL, MessagesPanel::templateId),
              MenuItem::gap(),
              MenuItem::rule(),
              MenuItem::gap(),
              MenuItem::command("erase", CMD_ITEM_ERASE),
              MenuItem::command("file", MessagesPanel::fileCommand),
              MenuItem::command("fwd", MessagesPanel::forwardCommand),
              MenuItem::gap(),
              MenuItem::rule(),
              MenuItem::gap(),
              MenuItem::post("mobiles", MSG_SHOW_PANEL, 129),
              MenuItem::post("help...", MSG_HELP)};
    if (SkinList* rows = list()) {
        rows->setColumns({120, 240});
        // The rows are drawn on the list's viewport, which receives the mouse moves in place of
        // the list itself, so the filter has to sit there.
        rows->viewport()->installEventFilter(this);
    }
}

DeliveryStatusPanel::~DeliveryStatusPanel() = default;

SkinList* DeliveryStatusPanel::list() const {
    return qobject_cast<SkinList*>(control(listId));
}

void DeliveryStatusPanel::takeMessage(XmlNode& message) {
    message_ = &message;
    String quoted = message.childText("message");
    // A text of 12 characters stays whole; one of 13 is cut to its first 12 and gets "...".
    if (characterCount(quoted.view()) > titleQuoteLength)
        quoted = quoted.leftChars(titleQuoteLength) + "...";
    setTitle(QString::fromUtf8(formatted(" ''%s'' ", quoted.text()).text()));
    refresh();
}

void DeliveryStatusPanel::forget(const XmlNode& message) {
    if (&message != message_)
        return;
    // Cleared before refresh, which then empties the rows and stops, so no row keeps the address
    // of a recipient about to be destroyed.
    message_ = nullptr;
    hideTip();
    refresh();
}

void DeliveryStatusPanel::refresh() {
    Panel::refresh();
    SkinList* rows = list();
    if (!rows)
        return;
    rows->clear();
    if (!message_)
        return;
    for (XmlNode* recipient : message_->findAll("Recipient", "*", "smsStatusDate")) {
        const XmlNode* status = recipient->find("smsStatus");
        // A recipient without an smsStatus gets an empty code, and so status 4.
        const String code = status ? status->childText("status") : String();
        const String date = shortDateText(status ? status->childText("smsStatusDate") : String());
        const String text =
            formatted("%s\t%s\t", host_.nameByNumberTail(*recipient, false).text(), date.text());
        rows->addItem(QString::fromUtf8(text.text()), reinterpret_cast<std::intptr_t>(recipient));
        // Must be written before updateRowIcons runs, which takes the picture from it.
        recipient->setAttribute("dispStatus", formatted("%u", recipientStatus(code)).view());
    }
    updateRowIcons();
}

// A selected row shows its own bitmap in place of the status picture, so this has to run again
// when the selection changes as well as after a refill.
void DeliveryStatusPanel::updateRowIcons() {
    SkinList* rows = list();
    for (int row = 0; row < rows->count(); ++row) {
        const int bitmap =
            rows->item(row)->isSelected()
                ? selectedBitmap
                : MessagesPanel::statusBitmap(recipientOf(*rows, row)->childText("dispStatus"));
        rows->setRowBitmap(row, MessagesPanel::rowImage(bitmap));
    }
}

void DeliveryStatusPanel::hideTip() {
    tip_->hideTip();
    // -1 stands for no row, so hovering over the same row again builds its tip anew.
    tipRow_ = -1;
}

void DeliveryStatusPanel::hoverAt(QPoint point) {
    SkinList* rows = list();
    const QListWidgetItem* item = rows->itemAt(point);
    if (!item) {
        hideTip();
        return;
    }
    const int row = rows->row(item);
    // Repeated hovers over one row leave its tip alone, but a tip that is no longer visible is
    // shown again.
    if (row == tipRow_ && tip_->isVisible())
        return;
    tipRow_ = row;
    const QRect rect = rows->visualItemRect(item);
    // The item's rectangle is relative to the viewport, while the tip is placed in screen
    // coordinates. A row 300 wide starting at screen x 100 passes 160 and 420.
    const QPoint topLeft = rows->viewport()->mapToGlobal(rect.topLeft());
    tipText_ = messageTexts::recipientTip(*recipientOf(*rows, row));
    tip_->showTip(topLeft.x() + 60, topLeft.y(), topLeft.x() + rect.width() + 20,
                  QString::fromUtf8(tipText_.text()));
}

bool DeliveryStatusPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove)
        pointer_ = static_cast<QMouseEvent*>(event)->position().toPoint();
    return Panel::eventFilter(watched, event);
}

std::intptr_t DeliveryStatusPanel::onMessage(unsigned message, std::intptr_t wParam,
                                             std::intptr_t lParam) {
    switch (message) {
    case MSG_LIST_HOVER:
        hoverAt(pointer_);
        return 0;
    case MSG_CTRL_LEAVE:
        if (wParam == listId)
            hideTip();
        return 0;
    default:
        return Panel::onMessage(message, wParam, lParam);
    }
}

void DeliveryStatusPanel::command(std::intptr_t wParam) {
    switch (controlIdOf(wParam)) {
    case backId:
        post(MSG_SHOW_PANEL, MessagesPanel::templateId, 0);
        break;
    case listId:
        updateRowIcons();
        break;
    default:
        break;
    }
}
