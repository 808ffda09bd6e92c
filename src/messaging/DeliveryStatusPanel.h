#pragma once

#include "shell/Panel.h"

#include <QPoint>

#include <memory>

class MessagingHost;
class SkinList;
class TipWindow;
class XmlNode;

// The recipients of one sent message with their delivery states.
class DeliveryStatusPanel : public Panel {
    Q_OBJECT
public:
    static constexpr int templateId = 141;
    static constexpr int listId = 1001;
    static constexpr int backId = 1036;

    DeliveryStatusPanel(PanelOwner& owner, MessagingHost& host, QWidget* parent);
    ~DeliveryStatusPanel() override;

    // Shows the recipients of this outbox message.
    void takeMessage(XmlNode& message);
    // The message is about to be destroyed: the panel lets go of it.
    void forget(const XmlNode& message);
    const XmlNode* message() const { return message_; }
    void refresh() override;
    SkinList* list() const;
    const TipWindow& tip() const { return *tip_; }
    // The text of the tip last shown.
    const String& tipText() const { return tipText_; }
    void hoverAt(QPoint point);

protected:
    std::intptr_t onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;
    void command(std::intptr_t wParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateRowIcons();
    void hideTip();

    MessagingHost& host_;
    XmlNode* message_ = nullptr;
    std::unique_ptr<TipWindow> tip_;
    int tipRow_ = -1;
    String tipText_;
    QPoint pointer_{-1, -1};
};
