#pragma once

#include "Doubles.h"
#include "shell/Controls.h"
#include "shell/SkinButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

// Input as a person gives it: typing replaces what an edit held, a list item is chosen by
// typing its first letters, buttons and boxes are clicked.
inline void typeInto(QWidget* control, const std::string& text) {
    auto* edit = qobject_cast<QLineEdit*>(control);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    if (text.empty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, QString::fromStdString(text));
    pump();
}

inline void chooseItem(QWidget* control, const std::string& beginning) {
    auto* list = qobject_cast<QComboBox*>(control);
    ASSERT_NE(list, nullptr);
    list->setFocus();
    QTest::keyClicks(list, QString::fromStdString(beginning));
    pump();
}

inline void press(QWidget* control) {
    if (auto* button = qobject_cast<SkinButton*>(control))
        button->click();
    else if (auto* box = qobject_cast<QAbstractButton*>(control))
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    pump();
}

inline std::string textOf(const QWidget* control) {
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text().toStdString();
    if (auto* list = qobject_cast<const QComboBox*>(control))
        return list->currentText().toStdString();
    return controlText(control).toStdString();
}
