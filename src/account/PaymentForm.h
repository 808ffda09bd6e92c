#pragma once

#include "core/FixedText.h"
#include "core/String.h"

#include <cstdint>
#include <string>

// The card details of a payment. They live only here, in memory: never in settings, files or
// traces, and wiped, not just emptied, whenever the form is cleared.
struct PaymentForm {
    std::int32_t creditCard = 1;
    FixedText<50> ccName;
    FixedText<17> ccNum;
    FixedText<7> ccExpiry;
    FixedText<4> ccCVV2;
    FixedText<6> package; // the code of the package being bought

    PaymentForm() = default;
    PaymentForm(const PaymentForm&) = delete;
    PaymentForm& operator=(const PaymentForm&) = delete;
    ~PaymentForm() { clear(); }

    // Overwrites the name, card number, expiry, CVV and package.
    void clear();
    // Every byte of the form's texts is zero.
    bool wiped() const;
};

// Overwrites the bytes of a text that held card data before it goes.
void wipe(std::string& bytes);
void wipe(String& text);
