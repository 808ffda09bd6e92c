/*
 * Builds the Response envelopes: rc sits on the root element, and a refusal repeats its code in a
 * nested Result next to the description.
 */
#include "Answer.h"

XmlElement okAnswer() {
    XmlElement response("Response");
    response.set("rc", 0);
    return response;
}

XmlElement refusal(int code, const std::string& description) {
    XmlElement response("Response");
    response.set("rc", code);
    response.add(XmlElement("Result").set("description", description).set("code", code));
    return response;
}

XmlElement notice(int code, const std::string& description) {
    return refusal(code, description);
}
