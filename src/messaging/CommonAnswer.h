#pragma once

class MainWindow;
class XmlNode;

// The main window's common processing of one parsed answer, as the messaging panels call it:
// true when the answer is usable and its result code says success.
bool commonAnswer(MainWindow& main, const XmlNode& root, bool showErrors);
