/*
 * Pops up a small window near the lower right corner of the screen when sent messages have new
 * delivery reports. Showing it gathers the outbox entries flagged as new, builds the text, clears
 * the flags and starts the hide timer. A click or the timer hides it, and noticeShown_ keeps a
 * second request from disturbing a notice already up.
 */
#include "messaging/DeliveryNotice.h"

#include "core/MessageStores.h"
#include "core/XmlNode.h"
#include "messaging/MessagesPanel.h"
#include "messaging/MessagingHost.h"
#include "shell/Controls.h"
#include "shell/Messages.h"
#include "shell/PanelOwner.h"
#include "shell/Skin.h"
#include "window/Canvas.h"
#include "window/WindowApplication.h"

#include <QMouseEvent>

namespace {

constexpr int quotedLength = 20;

} // namespace

DeliveryNotice::DeliveryNotice(PanelOwner& owner, MessagingHost& host)
    : Panel(owner, templateId, 0, nullptr), host_(host) {
    // Appearing must not take the keyboard focus from the window the user is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The label's original position serves as the margin on all four sides when showPanel() sizes
    // it.
    if (QWidget* label = control(textId))
        textOffset_ = label->pos();
}

String DeliveryNotice::reportText(const XmlNode& newReport) {
    // The flag node's parent is the recipient entry, so newReport must not be a root.
    const XmlNode* recipient = newReport.parent();
    const XmlNode* status = recipient->find("smsStatus");
    const bool delivered = status && status->childText("status") == "0";
    String start;
    const String id = recipient->childText("msgID");
    // Finds the sent message by its id to quote its beginning; if none matches, the quote stays
    // empty.
    for (const XmlNode* msgId : host_.messageStores().outbox().findAll("msgID")) {
        if (msgId->textRef() == id) {
            if (const XmlNode* message = msgId->findAncestor("Message"))
                start = message->textRef().leftChars(quotedLength);
            break;
        }
    }
    return formatted("%s%s%s\n''%s...''", delivered ? "delivered" : "error",
                     recipient->childText("device") == "pc" ? "::" : ":",
                     host_.nameByNumberTail(*recipient, true).text(), start.text());
}

void DeliveryNotice::showPanel(bool show) {
    if (!show) {
        hideNotice();
        return;
    }
    // Reports that arrive while a notice is up keep their flag and wait for a later call.
    if (noticeShown_)
        return;
    const SortedNodeList reports = host_.messageStores().outbox().findAll("NewDR", "TRUE");
    if (reports.isEmpty())
        return;
    const Screen* screen =
        WindowApplication::instance() ? WindowApplication::instance()->platform().screen : nullptr;
    const int screenWidth = screen ? screen->width() : 1024;
    const int screenHeight = screen ? screen->height() : 768;
    // Without a known screen the 1024 by 768 fallback puts the corner at 814, 678.
    setGeometry(screenWidth - 210, screenHeight - 90, width, height);
    if (QWidget* label = control(textId))
        label->setGeometry(textOffset_.x(), textOffset_.y(), width - 2 * textOffset_.x(),
                           height - 2 * textOffset_.y());
    text_ = reports.count() == 1
                ? reportText(*reports.first())
                : formatted("%u messages\ndelivered", static_cast<unsigned>(reports.count()));
    // Clearing the flag keeps the next notice from announcing the same report again.
    for (XmlNode* report : reports)
        report->parent()->setChildText("NewDR", "FALSE");
    setMask(roundRegion(QSize(width + 1, height + 1), 6, 6));
    refresh();
    setTimer(hideTimer, hideMs);
    Panel::showPanel(true);
    QWidget::show();
    raise();
    noticeShown_ = true;
}

void DeliveryNotice::refresh() {
    Panel::refresh();
    if (QWidget* label = control(textId))
        setControlText(label, QString::fromUtf8(text_.text()));
    update();
}

void DeliveryNotice::hideNotice() {
    hide();
    // The base version is named explicitly, because this class's own showPanel(false) calls
    // hideNotice() and would recurse.
    Panel::showPanel(false);
    noticeShown_ = false;
}

void DeliveryNotice::onTimer(unsigned id) {
    if (id != hideTimer) {
        Panel::onTimer(id);
        return;
    }
    // Stopping the timer makes it fire once for each notice.
    killTimer(hideTimer);
    hideNotice();
}

void DeliveryNotice::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    host_.showSentMessages();
    // Qt delivers the release to the widget where the button went down, even when the pointer has
    // left it. The messages panel opens only for a release inside.
    if (rect().contains(event->position().toPoint()))
        owner().ownerWindow()->post(MSG_SHOW_PANEL, MessagesPanel::templateId, 0);
    hideNotice();
}

void DeliveryNotice::paintEvent(QPaintEvent*) {
    Canvas canvas(this);
    canvas.fill(rect(), skin::skinColour());
    // The lines run along the client area shrunk by 2 pixels, its right and bottom edges
    // exclusive, so the 4-pixel pen reaches the window's last column and row.
    const int left = 2;
    const int right = rect().width() - 2;
    const int bottom = rect().height() - 2;
    const Pen pen{skin::black(), 4};
    canvas.line(QPoint(right, 0), QPoint(right, bottom), pen);
    canvas.line(QPoint(right, bottom), QPoint(left, bottom), pen);
    canvas.line(QPoint(left, bottom), QPoint(left, 0), pen);
    // Centred on row 2, the 4-pixel pen covers rows 0 to 3.
    canvas.line(QPoint(left, 2), QPoint(right, 2), pen);
}
