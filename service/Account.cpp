/*
 * Turns an account into the XML element sent to the client, with the subscription's end given as
 * seconds left from now.
 */
#include "Account.h"

#include <ctime>

XmlElement accountElement(const Account& account, int maxMsgLen) {
    XmlElement element("Account");
    element.set("status", account.status)
        .set("cn", account.cn)
        .set("givenName", account.givenName)
        .set("subExpiry", account.subscriptionSecondsLeft(time(nullptr)))
        .set("sendExpiry", "0")
        .set("receiveExpiry", "0")
        .set("canPay", account.canPay)
        .set("credits", account.credits)
        .set("mail", account.mail)
        .set("msisdn", account.msisdn)
        .set("ss", account.sound)
        .set("it", account.followSeconds);
    // An account without a colour gets no cs attribute, while empty signatures are still set below
    // as s0 and s1.
    if (!account.colour.empty())
        element.set("cs", account.colour);
    element.add(XmlElement("Signatures")
                    .set("s0", account.s0)
                    .set("s1", account.s1)
                    .set("maxMsgLen", maxMsgLen));
    return element;
}
