#pragma once

#include "shell/Panel.h"

class MessagingHost;
class XmlNode;

// The small notice near the bottom-right corner that announces new delivery reports; it goes
// after six seconds or a click, and the click opens the sent messages.
class DeliveryNotice : public Panel {
    Q_OBJECT
public:
    static constexpr int templateId = 111;
    static constexpr int textId = 1030;
    static constexpr unsigned hideTimer = 5;
    static constexpr int hideMs = 6000;
    static constexpr int width = 200;
    static constexpr int height = 60;

    DeliveryNotice(PanelOwner& owner, MessagingHost& host);

    // Show collects the reports not yet announced; with none the notice stays hidden.
    void showPanel(bool show) override;
    void refresh() override;
    bool noticeShown() const { return noticeShown_; }
    const String& noticeText() const { return text_; }

protected:
    void onTimer(unsigned id) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    String reportText(const XmlNode& newReport);
    void hideNotice();

    MessagingHost& host_;
    String text_;
    bool noticeShown_ = false;
    QPoint textOffset_;
};
