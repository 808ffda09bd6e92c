/*
 * Hands the answer to processAnswer unchanged and returns its result.
 */
#include "messaging/CommonAnswer.h"

#include "session/AnswerProcessor.h"
#include "session/MainWindow.h"

bool commonAnswer(MainWindow& main, const XmlNode& root, bool showErrors) {
    return processAnswer(main, root, showErrors);
}
