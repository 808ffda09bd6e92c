#pragma once

#include <QString>

class QLineEdit;

// Edits limit their texts in characters (code points), where Qt counts UTF-16 units: an emoji
// is one character, not two.
int characterCount(const QString& text);

// The first maxChars characters of text, never half of a surrogate pair.
QString leftCharacters(const QString& text, int maxChars);

// What an edit with the limit holds after a change from before to after that went past it: the
// text around the change, with as much of what the change put in as fits, as typing and pasting
// into a full edit behave. caret comes in as where the change ends in after (the edit's caret
// after typing or pasting) and goes out as where what was kept of it ends.
QString withinCharacterLimit(const QString& before, const QString& after, int limit, int& caret);

// Holds the line edit to at most limit characters, typed, pasted or set by code.
void limitCharacters(QLineEdit* edit, int limit);
