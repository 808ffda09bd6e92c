/*
 * Checks a card's fields in a fixed order, giving the first problem found as text for the user,
 * and picks the payment status by card number.
 */
#include "CardCheck.h"

#include "TextRules.h"

std::string cardProblem(const Card& card, time_t now) {
    if (card.holder.empty() || text_rules::characterCount(card.holder) > 49)
        return "please enter the card holder's name";
    if (card.number.size() < 15 || card.number.size() > 16 || !text_rules::luhnValid(card.number))
        return "invalid card number";
    if (card.expiry.size() != 4 || !text_rules::allDigits(card.expiry))
        return "invalid expiry date";
    // "0326" gives month 3 and year 2026.
    int month = std::stoi(card.expiry.substr(0, 2));
    int year = 2000 + std::stoi(card.expiry.substr(2));
    tm today{};
    gmtime_r(&now, &today);
    // tm_year counts from 1900 and tm_mon from 0. A card still passes during its expiry month, by
    // UTC.
    if (month < 1 || month > 12 || year < today.tm_year + 1900 ||
        (year == today.tm_year + 1900 && month < today.tm_mon + 1))
        return "the card has expired";
    if (card.cvv.size() != 3 || !text_rules::allDigits(card.cvv))
        return "invalid cvv code";
    return {};
}

int declineStatus(const Card& card) {
    return card.number == declinedTestCard ? 5 : 0;
}
