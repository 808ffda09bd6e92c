#pragma once

#include "Doubles.h"
#include "shell/Controls.h"
#include "shell/SkinButton.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

// Input as a person gives it: typing replaces what an edit held, a list item is chosen by
// typing its first letters, buttons and boxes are clicked.

// Types the text at the widget's cursor, key by key.
inline void typeKeys(QWidget* widget, const std::string& text) {
    for (const QChar c : QString::fromStdString(text)) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            // A character that the keyboard composes: it arrives as text without a key code.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
        }
    }
    pump();
}

inline void typeInto(QWidget* control, const std::string& text) {
    auto* edit = qobject_cast<QLineEdit*>(control);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    if (text.empty())
        QTest::keyClick(edit, Qt::Key_Delete);
    typeKeys(edit, text);
}

// Opens the list and clicks the first item that begins with the text.
inline void chooseItem(QWidget* control, const std::string& beginning) {
    auto* list = qobject_cast<QComboBox*>(control);
    ASSERT_NE(list, nullptr);
    int index = -1;
    for (int i = 0; i < list->count() && index < 0; ++i) {
        if (list->itemText(i).startsWith(QString::fromStdString(beginning)))
            index = i;
    }
    ASSERT_GE(index, 0) << beginning;
    list->showPopup();
    pump();
    QAbstractItemView* view = list->view();
    const QModelIndex item = view->model()->index(index, 0);
    view->scrollTo(item);
    const QPoint at = view->visualRect(item).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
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
