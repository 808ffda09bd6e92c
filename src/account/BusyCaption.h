#pragma once

class QWidget;

// A request button's caption: busy (disabled, with the dots) while its request runs, usable
// again once it is over.
void setBusyCaption(QWidget* button, const char* caption, bool busy);
