/*
 * Holds a list of bindings from control ids to fields and copies values across in either
 * direction. A panel builds the list by chaining text, check, selection and scheme; load, store
 * and applySchemes then look the controls up by id on every call. The map keeps plain pointers, so
 * the bound fields must outlive its use.
 */
#include "shell/ControlMap.h"

#include "shell/Control.h"
#include "shell/Controls.h"
#include "shell/SkinButton.h"

#include <QWidget>

// Looks at direct children only, skips child windows and returns the first match. Children without
// an id count as 0, so 0 is no usable id.
QWidget* findControl(QWidget* panel, int id) {
    for (QObject* child : panel->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow() && controlId(widget) == id)
            return widget;
    }
    return nullptr;
}

ControlMap& ControlMap::text(int controlId, String* field, int capacity) {
    entries_.push_back({Kind::Text, controlId, field, nullptr, capacity});
    return *this;
}

ControlMap& ControlMap::check(int controlId, int* field) {
    entries_.push_back({Kind::Check, controlId, nullptr, field, 0});
    return *this;
}

ControlMap& ControlMap::selection(int controlId, int* field) {
    entries_.push_back({Kind::Selection, controlId, nullptr, field, 0});
    return *this;
}

// The scheme number travels in the entry's capacity.
ControlMap& ControlMap::scheme(int controlId, int schemeNumber) {
    entries_.push_back({Kind::Scheme, controlId, nullptr, nullptr, schemeNumber});
    return *this;
}

// A capacity of 50 keeps at most 49 characters; 0 or less means no limit.
static String fitted(const String& text, int capacity) {
    return capacity > 0 ? text.leftChars(capacity - 1) : text;
}

void ControlMap::load(QWidget* panel) const {
    for (const Entry& entry : entries_) {
        QWidget* control = findControl(panel, entry.controlId);
        if (!control)
            continue;
        switch (entry.kind) {
        case Kind::Text:
            setControlText(control, QString::fromUtf8(fitted(*entry.text, entry.capacity).text()));
            break;
        case Kind::Check:
            setControlChecked(control, *entry.number != 0);
            break;
        case Kind::Selection:
            setControlSelection(control, *entry.number);
            break;
        case Kind::Scheme:
            break;
        }
    }
}

void ControlMap::store(QWidget* panel) const {
    for (const Entry& entry : entries_) {
        // A field whose control is not found keeps its old value.
        QWidget* control = findControl(panel, entry.controlId);
        if (!control)
            continue;
        switch (entry.kind) {
        case Kind::Text:
            *entry.text = fitted(String(controlText(control).toStdString()), entry.capacity);
            break;
        case Kind::Check:
            *entry.number = controlChecked(control) ? 1 : 0;
            break;
        case Kind::Selection:
            *entry.number = controlSelection(control);
            break;
        case Kind::Scheme:
            break;
        }
    }
}

void ControlMap::applySchemes(QWidget* panel) const {
    for (const Entry& entry : entries_) {
        if (entry.kind != Kind::Scheme)
            continue;
        // A missing control and one that is no SkinButton both give null here and are skipped.
        if (auto* button = qobject_cast<SkinButton*>(findControl(panel, entry.controlId)))
            button->setScheme(entry.capacity);
    }
}
