/*
 * Builds a complete HTML help page from a fixed table of titles and bodies, with a general page
 * for ids that the table lacks.
 */
#include "HelpPages.h"

#include <map>

namespace {

// Both fields go into the page unescaped, so the texts must already be valid HTML. The title must
// suit the title element as well as the heading.
struct Help {
    const char* title;
    const char* body;
};

const std::map<std::string, Help>& pages() {
    // Built once, on the first call; C++ makes that initialisation thread-safe, and the const
    // table can then be read by several threads without a lock.
    static const std::map<std::string, Help> table = {
        {"1027",
         {"terms and conditions",
          "<p>zup sends your messages as SMS to the numbers you choose. Each message to each "
          "recipient costs one zup. Messages that reach you while you are away from your "
          "computer are forwarded to your mobile.</p><p>Do not send messages that the "
          "recipient does not want. Your account may be closed when you do.</p><p>Submitting "
          "your pin code means that you accept these terms.</p>"}},
        {"1051",
         {"what's this?",
          "<p>The card verification value (cvv) is the three-digit number printed on the "
          "back of your card, on the signature strip. It shows that you hold the card.</p>"}},
        {"115",
         {"writing a message", "<p>Type a number and a space before your text, or pick "
                               "recipients under mobiles, then press sms.</p>"}},
        {"129",
         {"mobiles", "<p>Your contacts. Select some and press sms to send to them; use "
                     "the menu to add, edit or erase contacts.</p>"}},
        {"142",
         {"messages", "<p>Sent and received messages. The square shows the delivery "
                      "state: grey pending, green delivered, red failed.</p>"}},
        {"181",
         {"setup", "<p>Your e-mail address, mobile number, follow-when-away time, name, "
                   "password, auto login and sound.</p>"}},
    };
    return table;
}

} // namespace

std::string helpPage(const std::string& id) {
    // Ids are compared as text, so "0115" does not find "115". An empty or unknown id gets the
    // general page, and the id itself is not written into the HTML.
    auto found = pages().find(id);
    Help help = found != pages().end()
                    ? found->second
                    : Help{"zup help", "<p>zup sends SMS messages from your computer. Log in, "
                                       "write a message, pick recipients and press sms.</p>"};
    // For "129" the title is "zup: mobiles" and the heading "mobiles".
    return std::string("<html><head><title>zup: ") + help.title + "</title></head><body><h1>" +
           help.title + "</h1>" + help.body + "</body></html>";
}
