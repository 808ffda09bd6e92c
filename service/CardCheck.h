#pragma once

#include <ctime>
#include <string>

struct Card {
    std::string holder;
    std::string number;
    std::string expiry; // mmyy
    std::string cvv;
};

// Test card numbers: this one is always declined; every other valid number pays.
constexpr const char* declinedTestCard = "4000000000000002";

// Empty when the card can be charged at time now, else the reason for the user.
std::string cardProblem(const Card& card, time_t now);
// The payment status a confirmed charge ends in: 0 paid, 5 declined.
int declineStatus(const Card& card);
