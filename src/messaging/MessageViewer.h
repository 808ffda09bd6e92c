#pragma once

#include "core/String.h"
#include "shell/Panel.h"

#include "window/Colour.h"

class MessagingHost;
class XmlNode;

// One received message in a small topmost window of its own, with reply, forward, save to a
// file, erase and close. A viewer whose message is destroyed closes.
class MessageViewer : public Panel {
    Q_OBJECT
public:
    static constexpr int templateId = 128;
    static constexpr int closeId = 1019;
    static constexpr int textId = 1007;
    static constexpr int eraseOnReplyId = 1025;
    static constexpr int eraseId = 1032;
    static constexpr int replyId = 1033;
    static constexpr int fileId = 1034;
    static constexpr int forwardId = 1035;
    static constexpr int textCapacity = 256;
    static constexpr int captionWidth = 260;
    static constexpr int captionHeight = 22;

    // Made and shown at once, without taking the focus; deletes itself when it closes.
    MessageViewer(PanelOwner& owner, MessagingHost& host, XmlNode& message);

    // Closes every viewer of a message about to be destroyed.
    static void closeViewersOf(const XmlNode& message);
    // The viewers open now.
    static int openCount();

    const XmlNode* message() const { return message_; }
    const String& text() const { return text_; }
    Colour viewerColour() const;
    // The viewer's controls are drawn on the viewer colour.
    Colour panelColour() const override { return viewerColour(); }

protected:
    std::intptr_t onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;
    void command(std::intptr_t wParam) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void reply();
    void forward();
    void saveToFile();
    void erase();
    void closeViewer();

    MessagingHost& host_;
    XmlNode* message_;
    bool followsSkin_;
    Colour colour_;
    String text_;
    int eraseOnReply_ = 0;
    bool dragging_ = false;
    QPoint dragOffset_;
};
