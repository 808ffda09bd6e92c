#pragma once

#include "account/WorkerPanel.h"
#include "core/XmlNode.h"

#include <memory>
#include <string_view>

class AccountOwner;
class BusyButton;

// The packages panel: the balance with the subscription's countdown, up to four packages the
// service offers, and the purchase, which ends in the payment panel once the payment site has
// accepted the transaction key.
class PackagesPanel : public WorkerPanel {
    Q_OBJECT
public:
    static constexpr int templateId = 174;
    static constexpr int balanceId = 1035;
    static constexpr int firstOptionId = 1022;
    static constexpr int purchaseId = 1012;
    static constexpr int messageId = 1038;
    static constexpr int balanceCapacity = 20;
    static constexpr unsigned balanceTimer = 10;

    // Request kinds of the panel's worker.
    static constexpr int kPackagesKind = 10;
    static constexpr int kBuyKind = 11;
    static constexpr int kValidateKind = 13;

    PackagesPanel(AccountOwner& main, QWidget* parent);

    const String& balance() const { return balance_; }
    // The balance text of a profile's credits and subscription seconds left.
    static String balanceText(std::string_view credits, std::string_view subExpiry);

    void showPanel(bool show) override;
    // Buys the package of the chosen option (the purchase button).
    void purchase();

protected:
    void onCommand(unsigned wParam) override;
    void onTimer(unsigned id) override;
    void back() override;

private:
    void reset();
    void refreshDisplay();
    void updateBalance();
    // The order (1..4) of the chosen option, 0 for none.
    int chosenOrder() const;
    const XmlNode* packageOfOrder(int order) const;
    void startRequest(const String& url, int kind, const String& body, int secure);
    void requestDone(int kind) override;
    void bought(const XmlNode& root);
    BusyButton* purchaseButton() const;

    std::unique_ptr<XmlNode> packages_;
    String balance_;
    int options_[4] = {};
};
