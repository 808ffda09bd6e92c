/*
 * Fills a combo box with the table's country texts in case-blind order and picks one by the start
 * of its text, so the sort order decides which of several matches wins.
 */
#include "shell/CountryCombo.h"

#include "core/CountryTable.h"

#include <QComboBox>
#include <QStringList>

#include <algorithm>

void fillCountryCombo(QComboBox& combo) {
    QStringList texts;
    for (const CountryEntry& entry : CountryTable::rows())
        texts.append(QString::fromUtf8(CountryTable::countryText(entry).text()));
    std::stable_sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // Appends, so filling the same combo twice would list the countries twice.
    combo.addItems(texts);
}

bool selectCountry(QComboBox& combo, const QString& text) {
    if (text.isEmpty()) {
        combo.setCurrentIndex(-1);
        return false;
    }
    for (int i = 0; i < combo.count(); ++i) {
        if (combo.itemText(i).startsWith(text, Qt::CaseInsensitive)) {
            combo.setCurrentIndex(i);
            return true;
        }
    }
    combo.setCurrentIndex(-1);
    return false;
}
