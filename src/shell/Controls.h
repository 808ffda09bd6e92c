#pragma once

#include "resources/DialogTemplate.h"

#include <QString>
#include <QWidget>

class QButtonGroup;
class QLabel;

// Makes the controls of a dialog template, in template order, placed in pixels.
class ControlFactory {
public:
    explicit ControlFactory(QWidget* parent) : parent_(parent) {}
    QWidget* create(const ControlTemplate& control);

private:
    // Screen readers name an edit or combo box by the fixed label before it ("email:").
    void nameByLabel(const ControlTemplate& control, QWidget* widget);

    QWidget* parent_;
    QButtonGroup* radioGroup_ = nullptr;
    QLabel* label_ = nullptr;
};

// The value of a control of any kind, for the control maps and the tests.
QString controlText(const QWidget* control);
void setControlText(QWidget* control, const QString& text);
bool controlChecked(const QWidget* control);
void setControlChecked(QWidget* control, bool checked);
int controlSelection(const QWidget* control);
void setControlSelection(QWidget* control, int index);
// Whether the panel's outline is drawn around this control (edits, combo boxes, lists).
bool controlHasOutline(const QWidget* control);
