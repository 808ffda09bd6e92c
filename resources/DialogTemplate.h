#pragma once

#include <span>

// Dialog templates: panels and windows laid out in dialog units, as C++ tables.

enum class WindowKind {
    ChildPanel, // a panel inside a container
    ToolWindow, // a top-level tool window (viewer, notice)
    Container,  // a panel container of the main window
};

enum class Border { None, Thin };

enum class ControlKind {
    PushButton,
    LinkButton,
    BusyButton,
    ImageButton,
    BitmapButton,
    CheckBox,
    RadioButton,
    Edit,
    DynEdit, // auto-fitting edit
    List,
    StatusList,
    Combo,
    Static,
    Group,
};

namespace ControlStyle {
inline constexpr unsigned MultiLine = 1u << 0;
inline constexpr unsigned ReadOnly = 1u << 1;
inline constexpr unsigned Masked = 1u << 2;
inline constexpr unsigned DigitsOnly = 1u << 3;
inline constexpr unsigned Sorted = 1u << 4;
inline constexpr unsigned MultipleSelection = 1u << 5;
inline constexpr unsigned OwnerDrawn = 1u << 6;
inline constexpr unsigned GroupStart = 1u << 7;
inline constexpr unsigned Centred = 1u << 8; // text centred horizontally
// A list whose rows come from a model of its panel's own instead of items it holds.
inline constexpr unsigned OwnerData = 1u << 9;
} // namespace ControlStyle

// Id of a control that nothing addresses (labels, separators).
inline constexpr int NoControlId = -1;

struct ControlTemplate {
    ControlKind kind;
    int id;
    int x, y, width, height; // dialog units
    const char* text;
    unsigned style = 0;
    int textLimit = 0; // characters an edit accepts; 0 = no limit
    int imageId = 0;   // bitmap of a bitmap button, GIF of an image button; 0 = none
};

// A combo box's height is its closed height; the window layer sizes the drop-down list.
struct DialogTemplate {
    int id;
    int width, height; // dialog units
    WindowKind kind;
    Border border;
    const char* title;
    std::span<const ControlTemplate> controls;
};

// The template with that number, or null.
const DialogTemplate* findDialogTemplate(int id);

// Every template the program carries, in no particular order.
std::span<const DialogTemplate> allDialogTemplates();
