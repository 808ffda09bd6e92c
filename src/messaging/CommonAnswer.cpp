#include "messaging/CommonAnswer.h"

#include "core/XmlNode.h"

#include <cstdlib>

bool commonAnswer(MainWindow&, const XmlNode& root, bool) {
    // The result code alone; the session and account data wait for the main window's own
    // answer processing.
    const XmlNode* response = root.find("Response");
    return response && std::atoi(response->childText("rc").text()) == 0;
}
