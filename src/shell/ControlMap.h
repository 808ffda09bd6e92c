#pragma once

#include "core/String.h"

#include <vector>

class QWidget;

// Binds a panel's controls to the fields of its record: texts of fixed capacity (at most
// capacity - 1 characters), check states, selections, and the colour scheme of a button.
class ControlMap {
public:
    ControlMap& text(int controlId, String* field, int capacity);
    ControlMap& check(int controlId, int* field);
    ControlMap& selection(int controlId, int* field);
    ControlMap& scheme(int controlId, int schemeNumber);

    // Fields into the controls of the panel (on slide-in and on demand).
    void load(QWidget* panel) const;
    // Controls into the fields (on slide-out and on demand).
    void store(QWidget* panel) const;
    // Gives the bound buttons their schemes (once, when the panel is made).
    void applySchemes(QWidget* panel) const;

private:
    enum class Kind { Text, Check, Selection, Scheme };
    struct Entry {
        Kind kind;
        int controlId;
        String* text = nullptr;
        int* number = nullptr;
        int capacity = 0;
    };
    std::vector<Entry> entries_;
};

// The child control with that id, or null.
QWidget* findControl(QWidget* panel, int controlId);
