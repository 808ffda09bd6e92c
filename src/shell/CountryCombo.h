#pragma once

class QComboBox;
class QString;

// Fills a country list with "name (code)" for every country of the table, sorted.
void fillCountryCombo(QComboBox& combo);
// Selects the first item that begins with text, ignoring case; an empty text or
// none that fits leaves nothing selected.
bool selectCountry(QComboBox& combo, const QString& text);
