// Registration, PIN entry, the two setup tabs, packages and payment.
#include "templates/TemplateGroups.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// Forms: labels in a column on the left, fields from x = 64 to the right margin, rows far enough
// apart that the outlines drawn around edits and lists stay clear of each other.
constexpr ControlTemplate registration[] = {
    {K::Static, NoControlId, 8, 12, 52, 10, "email:"},
    {K::Edit, 1004, 64, 10, 94, 12, "", 0, 49},
    {K::Static, NoControlId, 8, 31, 52, 10, "name:"},
    {K::Edit, 1001, 64, 29, 94, 12, "", 0, 49},
    {K::Static, NoControlId, 8, 50, 52, 10, "country:"},
    {K::Combo, 1002, 64, 48, 94, 12, "", S::Sorted},
    {K::Static, NoControlId, 8, 69, 52, 10, "mobile:"},
    {K::Static, 1005, 64, 69, 26, 10, "+", 0, 9},
    {K::Edit, 1003, 96, 67, 62, 12, "", S::DigitsOnly, 21},
    {K::Static, NoControlId, 8, 88, 52, 10, "password:"},
    {K::Edit, 1006, 64, 86, 94, 12, "", S::Masked, 49},
    {K::Static, NoControlId, 8, 102, 52, 21, "verify password:", S::MultiLine},
    {K::Edit, 1007, 64, 105, 94, 12, "", S::Masked, 49},
    {K::BusyButton, 1037, 12, 128, 70, 16, "submit"},
    {K::PushButton, 1038, 86, 128, 70, 16, "cancel"},
};

// Control ids have a meaning only within their own panel: 1037 is the code field here, the submit
// button in registration and the card check box in payment, while 1035 is the back button here and
// the balance field in packages. The text of 1021 starts empty, and its id lets code fill it in;
// at 21 units high it has room for two lines, like the prompt below it. The "i accept" label ends
// at 8 + 44 = 52, exactly where its link starts, so the two read as one sentence; widening the
// label would push it under the link.
constexpr ControlTemplate pin[] = {
    {K::Static, 1021, 8, 14, 152, 21, "", S::MultiLine | S::Centred},
    {K::LinkButton, 1041, 24, 36, 120, 14, "resend pin"},
    {K::Static, NoControlId, 8, 54, 152, 21, "please enter pin code\nto complete registration",
     S::MultiLine | S::Centred},
    {K::Static, NoControlId, 26, 82, 30, 10, "code:"},
    {K::Edit, 1037, 62, 80, 50, 12, "", 0, 6},
    {K::Static, NoControlId, 8, 99, 44, 10, "i accept"},
    {K::LinkButton, 1027, 52, 97, 108, 14, "terms & conditions"},
    {K::BusyButton, 1035, 34, 116, 100, 16, "back"},
};

// The two setup tabs are radio buttons at the top of both panels.
constexpr ControlTemplate setupService[] = {
    {K::RadioButton, 1048, 12, 16, 40, 10, "zup", S::GroupStart},
    {K::RadioButton, 1049, 56, 16, 64, 10, "personal"},
    {K::Static, NoControlId, 8, 34, 52, 10, "email:"},
    {K::Edit, 1004, 64, 32, 94, 12, "", 0, 49},
    {K::Static, NoControlId, 8, 53, 52, 10, "country:"},
    {K::Combo, 1002, 64, 51, 94, 12, "", S::Sorted},
    {K::Static, NoControlId, 8, 72, 52, 10, "mobile:"},
    {K::Static, 1005, 64, 72, 26, 10, "+", 0, 9},
    {K::Edit, 1003, 96, 70, 62, 12, "", S::DigitsOnly, 21},
    {K::Static, NoControlId, 8, 91, 86, 10, "follow when away:"},
    {K::Combo, 1047, 100, 89, 58, 12, ""},
    {K::BusyButton, 1000, 34, 112, 100, 16, "save"},
};

// The first two rows and the save button repeat those of setupService in id, place and size, so
// the tabs and the button stay put when one panel takes the other's place; move them in both
// tables together. The two new password fields share the width of one ordinary field: 64 + 43 =
// 107, a gap of 8, then 115 + 43 = 158, the same right edge as 64 + 94. The password limits of 49
// match those in registration, so a password that could be typed there can be typed here.
constexpr ControlTemplate setupPersonal[] = {
    {K::RadioButton, 1048, 12, 16, 40, 10, "zup", S::GroupStart},
    {K::RadioButton, 1049, 56, 16, 64, 10, "personal"},
    {K::Static, NoControlId, 8, 34, 52, 10, "name:"},
    {K::Edit, 1001, 64, 32, 94, 12, "", 0, 49},
    {K::Static, NoControlId, 8, 53, 52, 10, "password:"},
    {K::Edit, 1041, 64, 51, 94, 12, "", S::Masked, 49},
    {K::Static, NoControlId, 8, 72, 52, 10, "new/verify:"},
    {K::Edit, 1042, 64, 70, 43, 12, "", S::Masked, 49},
    {K::Edit, 1043, 115, 70, 43, 12, "", S::Masked, 49},
    {K::CheckBox, 1045, 12, 90, 72, 10, "auto login"},
    {K::CheckBox, 1044, 90, 90, 72, 10, "zup sound"},
    {K::BusyButton, 1000, 34, 112, 100, 16, "save"},
};

// The "<" tab is drawn in the bottom-left corner (20 x 14 pixels); nothing is placed there.
constexpr ControlTemplate packages[] = {
    {K::Static, NoControlId, 8, 12, 152, 10, "zup packages", S::Centred},
    {K::Static, NoControlId, 8, 28, 60, 10, "zup balance:"},
    {K::Edit, 1035, 72, 26, 86, 12, "", S::ReadOnly | S::Centred, 19},
    {K::RadioButton, 1022, 16, 44, 140, 10, "$5", S::GroupStart},
    {K::RadioButton, 1023, 16, 56, 140, 10, "$10"},
    {K::RadioButton, 1024, 16, 68, 140, 10, "$50"},
    {K::RadioButton, 1025, 16, 80, 140, 10, "$100"},
    {K::BusyButton, 1012, 24, 94, 120, 16, "loading options..."},
    {K::Static, 1038, 16, 112, 136, 21, "", S::MultiLine | S::Centred},
};

// The seal picture is drawn at (1, 14) pixels, 66 x 28: the card check box sits right of it.
constexpr ControlTemplate payment[] = {
    {K::CheckBox, 1037, 54, 14, 84, 10, "credit card"},
    {K::Static, NoControlId, 8, 34, 52, 10, "name:"},
    {K::Edit, 1001, 64, 32, 94, 12, "", 0, 49},
    {K::Static, NoControlId, 8, 53, 52, 10, "card nr:"},
    {K::Edit, 1017, 64, 51, 94, 12, "", S::DigitsOnly, 16},
    {K::Static, NoControlId, 8, 72, 52, 10, "expiry:"},
    {K::Edit, 1018, 64, 70, 40, 12, "", S::DigitsOnly, 6},
    {K::Static, NoControlId, 110, 72, 40, 10, "(mmyy)"},
    {K::Static, NoControlId, 8, 91, 52, 10, "3 digit cvv:"},
    {K::Edit, 1005, 64, 89, 24, 12, "", S::DigitsOnly, 3},
    {K::LinkButton, 1051, 94, 88, 66, 14, "what's this?"},
    {K::BusyButton, 1012, 34, 110, 100, 16, "pay $10.00"},
    {K::Static, 1049, 16, 129, 136, 21, "", S::MultiLine | S::Centred},
};

// A panel must be tall enough for its lowest control: registration's buttons end at 128 + 16 = 144
// and payment's last text at 129 + 21 = 150, so both take 152, while the lowest control of
// packages ends at 112 + 21 = 133 and fits in 135. The numbers in the first column must differ
// from those of the other groups too, since the search by number stops at the first match.
constexpr DialogTemplate templates[] = {
    {170, 168, 152, WindowKind::ChildPanel, Border::None, "", registration},
    {172, 168, 135, WindowKind::ChildPanel, Border::None, "", pin},
    {181, 168, 135, WindowKind::ChildPanel, Border::None, " setup ", setupService},
    {182, 168, 135, WindowKind::ChildPanel, Border::None, " setup ", setupPersonal},
    {174, 168, 135, WindowKind::ChildPanel, Border::None, "", packages},
    {175, 168, 152, WindowKind::ChildPanel, Border::None, "", payment},
};

} // namespace

// The span looks at a table that lives as long as the program, so callers may keep it. Its length
// comes from the array, so a new row is picked up without a count to change.
std::span<const DialogTemplate> accountTemplates() {
    return templates;
}
