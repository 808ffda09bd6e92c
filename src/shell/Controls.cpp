/*
 * Turns dialog template entries into Qt widgets and gives their texts, check states and selections
 * one set of accessors, whatever the widget class. The factory carries the current radio group and
 * the last label from one control to the next, so create() has to be called in template order on a
 * single factory. Signals of edits, check boxes, radio buttons and combo boxes become commands to
 * the surrounding window. The accessors pick the class by qobject_cast, and a derived class has to
 * be tested before its base where the two are treated differently.
 */
#include "shell/Controls.h"

#include "shell/BusyButton.h"
#include "shell/CharacterLimit.h"
#include "shell/Control.h"
#include "shell/DynEdit.h"
#include "shell/SkinButton.h"
#include "shell/SkinList.h"
#include "shell/SkinListView.h"
#include "window/DialogUnits.h"
#include "window/Resources.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace {

QWidget* makeEdit(QWidget* parent, const ControlTemplate& control) {
    const unsigned style = control.style;
    if (style & ControlStyle::MultiLine) {
        auto* edit = new QPlainTextEdit(parent);
        edit->setReadOnly(style & ControlStyle::ReadOnly);
        edit->setFrameShape(QFrame::NoFrame);
        edit->setTabChangesFocus(true);
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
                         [edit] { notifyParent(edit, NOTIFY_CHANGE); });
        return edit;
    }
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setReadOnly(style & ControlStyle::ReadOnly);
    if (style & ControlStyle::Masked)
        edit->setEchoMode(QLineEdit::Password);
    // The validator filters typing and pasting, but setText from code passes it. The pattern also
    // matches an empty text, so the edit can be cleared.
    if (style & ControlStyle::DigitsOnly)
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    // Connected before the notification below: Qt runs slots in the order they were connected, so
    // the edit already holds the shortened text when the window hears of the change.
    if (control.textLimit > 0)
        limitCharacters(edit, control.textLimit);
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [edit] { notifyParent(edit, NOTIFY_CHANGE); });
    return edit;
}

QWidget* makeCheck(QWidget* parent, const ControlTemplate& control, const QString& text) {
    QAbstractButton* button = nullptr;
    if (control.kind == ControlKind::CheckBox)
        button = new QCheckBox(text, parent);
    else
        button = new QRadioButton(text, parent);
    // clicked comes from use of the button and not from setChecked, so check states loaded by code
    // send no command.
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [button] { notifyParent(button, NOTIFY_CLICKED); });
    return button;
}

// Tab reaches a group of radio buttons at its checked one, also when code checked it; the
// arrows move inside the group.
void tabToCheckedRadio(QAbstractButton* radio) {
    // toggled also fires for setChecked. Only the newly checked button acts, and it sets the
    // policy for the whole group: of A, B and C, checking B gives B StrongFocus and leaves A and C
    // reachable by click or arrows. Until one is checked, the buttons keep the policy Qt gave
    // them.
    QObject::connect(radio, &QAbstractButton::toggled, radio, [radio](bool checked) {
        if (!checked || !radio->group())
            return;
        for (QAbstractButton* other : radio->group()->buttons())
            other->setFocusPolicy(other == radio ? Qt::StrongFocus : Qt::ClickFocus);
    });
}

} // namespace

QWidget* ControlFactory::create(const ControlTemplate& control) {
    const QString text = QString::fromUtf8(control.text ? control.text : "");
    const unsigned style = control.style;
    QWidget* widget = nullptr;
    switch (control.kind) {
    case ControlKind::PushButton:
        widget = new SkinButton(parent_, control.id, text, 2);
        break;
    case ControlKind::LinkButton:
        widget = new SkinButton(parent_, control.id, text, 3);
        break;
    case ControlKind::BusyButton:
        widget = new BusyButton(parent_, control.id, text);
        break;
    case ControlKind::ImageButton: {
        auto* button = new SkinButton(parent_, control.id, text, 2, ButtonLook::Image);
        if (control.imageId != 0)
            button->setPicture(loadGifResource(control.imageId));
        widget = button;
        break;
    }
    case ControlKind::BitmapButton: {
        auto* button = new SkinButton(parent_, control.id, text, 2, ButtonLook::Bitmap);
        if (control.imageId != 0)
            button->setPicture(loadBitmapResource(control.imageId));
        widget = button;
        break;
    }
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
        widget = makeCheck(parent_, control, text);
        if (control.kind == ControlKind::RadioButton) {
            // The first radio button opens a group even without GroupStart, and later ones join it
            // until the next GroupStart. Four radio buttons marked start, none, start, none make
            // two groups of two, each exclusive by QButtonGroup's default.
            if (!radioGroup_ || (style & ControlStyle::GroupStart))
                radioGroup_ = new QButtonGroup(parent_);
            radioGroup_->addButton(static_cast<QAbstractButton*>(widget));
            tabToCheckedRadio(static_cast<QAbstractButton*>(widget));
        }
        break;
    case ControlKind::Edit:
        widget = makeEdit(parent_, control);
        break;
    case ControlKind::DynEdit:
        widget = new DynEdit(parent_, control.id, style & ControlStyle::ReadOnly);
        break;
    case ControlKind::List:
    case ControlKind::StatusList:
        if (style & ControlStyle::OwnerData)
            widget = new SkinListView(parent_, control.id, style & ControlStyle::MultipleSelection,
                                      control.kind == ControlKind::StatusList);
        else
            widget =
                new SkinList(parent_, control.id, style & ControlStyle::MultipleSelection,
                             style & ControlStyle::Sorted, control.kind == ControlKind::StatusList);
        break;
    case ControlKind::Combo: {
        auto* combo = new QComboBox(parent_);
        // activated fires for a choice by the user and not for setCurrentIndex, so setting the
        // selection by code sends no command.
        QObject::connect(combo, &QComboBox::activated, combo,
                         [combo] { notifyParent(combo, NOTIFY_SELECTION); });
        widget = combo;
        break;
    }
    case ControlKind::Static: {
        auto* label = new QLabel(text, parent_);
        label->setWordWrap(style & ControlStyle::MultiLine);
        if (style & ControlStyle::Centred)
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        widget = label;
        break;
    }
    case ControlKind::Group:
        widget = new QGroupBox(text, parent_);
        break;
    }
    // Set here for all kinds alike, since the plain Qt widgets have no constructor argument for an
    // id.
    setControlId(widget, control.id);
    widget->setGeometry(dialogRect(control.x, control.y, control.width, control.height));
    // Called for each control, not just inputs, because any other kind must end the reach of the
    // last label.
    nameByLabel(control, widget);
    return widget;
}

// Remembers the last fixed label that ends in a colon and names the inputs after it. "email:"
// followed by an edit names that edit, but with a check box between them the edit gets no name
// from here. A fixed label without a colon also clears the memory.
void ControlFactory::nameByLabel(const ControlTemplate& control, QWidget* widget) {
    switch (control.kind) {
    case ControlKind::Static:
        // A value shown between label and input (the dial code before the number) leaves the
        // label naming the input.
        if (control.id == NoControlId) {
            auto* label = static_cast<QLabel*>(widget);
            label_ = label->text().endsWith(QLatin1Char(':')) ? label : nullptr;
        }
        break;
    case ControlKind::Edit:
    case ControlKind::DynEdit:
    case ControlKind::Combo:
        if (!label_)
            break;
        widget->setAccessibleName(label_->text());
        // The first input is the label's own (new and verify share one).
        if (!label_->buddy())
            label_->setBuddy(widget);
        break;
    default:
        label_ = nullptr;
        break;
    }
}

// Reads the text from wherever the widget class keeps it. A DynEdit needs no case of its own, as
// it is a QPlainTextEdit and its text reads the same way.
QString controlText(const QWidget* control) {
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(control))
        return edit->toPlainText();
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    // Controls of no class above have their window title read, which is where setControlText puts
    // the text of the kinds it does not recognise.
    return control->windowTitle();
}

// DynEdit has to come before its base QPlainTextEdit: setPlainText would skip the font fitting and
// send a change notification, which setTextByCode holds back. A line edit given a different text
// here does notify its window.
void setControlText(QWidget* control, const QString& text) {
    if (auto* edit = qobject_cast<DynEdit*>(control))
        edit->setTextByCode(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
        edit->setPlainText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* busy = qobject_cast<BusyButton*>(control))
        busy->setCaption(text);
    else {
        // A new window title does not by itself repaint a child widget, hence the explicit update.
        control->setWindowTitle(text);
        control->update();
    }
}

bool controlChecked(const QWidget* control) {
    auto* button = qobject_cast<const QAbstractButton*>(control);
    return button && button->isChecked();
}

void setControlChecked(QWidget* control, bool checked) {
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (!button)
        return;
    // An exclusive group keeps its checked button checked unless it lets go for a moment.
    QButtonGroup* group = button->group();
    // True just for unchecking the checked button of an exclusive group, which is how a group gets
    // back to having none checked. Other changes leave the group exclusive throughout.
    const bool release = group && group->exclusive() && !checked && button->isChecked();
    if (release)
        group->setExclusive(false);
    button->setChecked(checked);
    if (release)
        group->setExclusive(true);
}

// Gives -1 when nothing is current, as both a combo box's index and the row of an invalid model
// index are -1, and also for controls that have no selection. In a list with multiple selection
// this is the current row, not the set of selected ones.
int controlSelection(const QWidget* control) {
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentIndex();
    if (auto* list = qobject_cast<const QListView*>(control))
        return list->currentIndex().row();
    return -1;
}

// An index of -1 clears the current item in all three cases; for a plain list view the model
// answers it with an invalid index. A view that has no model yet is left alone.
void setControlSelection(QWidget* control, int index) {
    if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setCurrentIndex(index);
    else if (auto* list = qobject_cast<QListWidget*>(control))
        list->setCurrentRow(index);
    else if (auto* view = qobject_cast<QListView*>(control); view && view->model())
        view->setCurrentIndex(view->model()->index(index, 0));
}

// DynEdit is ruled out first because it would otherwise match as a QPlainTextEdit.
bool controlHasOutline(const QWidget* control) {
    if (qobject_cast<const DynEdit*>(control))
        return false;
    return qobject_cast<const QLineEdit*>(control) ||
           qobject_cast<const QPlainTextEdit*>(control) ||
           qobject_cast<const QComboBox*>(control) || qobject_cast<const QListView*>(control);
}
