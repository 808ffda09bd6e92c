// Registration, PIN entry, the two setup tabs, packages and payment.
#include "templates/TemplateGroups.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// Forms: labels in a column on the left, fields from x = 68 to the right margin.
constexpr ControlTemplate registration[] = {
    {K::Static, NoControlId, 8, 16, 58, 10, "email:"},
    {K::Edit, 1004, 68, 14, 90, 12, "", 0, 49},
    {K::Static, NoControlId, 8, 30, 58, 10, "name:"},
    {K::Edit, 1001, 68, 28, 90, 12, "", 0, 49},
    {K::Static, NoControlId, 8, 44, 58, 10, "country:"},
    {K::Combo, 1002, 68, 42, 90, 12, "", S::Sorted},
    {K::Static, NoControlId, 8, 58, 58, 10, "mobile:"},
    {K::Static, 1005, 68, 58, 26, 10, "+", 0, 9},
    {K::Edit, 1003, 96, 56, 62, 12, "", S::DigitsOnly, 21},
    {K::Static, NoControlId, 8, 72, 58, 10, "password:"},
    {K::Edit, 1006, 68, 70, 90, 12, "", S::Masked, 49},
    {K::Static, NoControlId, 8, 84, 58, 21, "verify password:", S::MultiLine},
    {K::Edit, 1007, 68, 88, 90, 12, "", S::Masked, 49},
    {K::BusyButton, 1037, 12, 110, 70, 16, "submit"},
    {K::PushButton, 1038, 86, 110, 70, 16, "cancel"},
};

constexpr ControlTemplate pin[] = {
    {K::Static, 1021, 8, 14, 152, 21, "", S::MultiLine | S::Centred},
    {K::LinkButton, 1041, 24, 36, 120, 14, "resend pin"},
    {K::Static, NoControlId, 8, 56, 152, 21, "please enter pin code\nto complete registration",
     S::MultiLine | S::Centred},
    {K::Static, NoControlId, 30, 80, 30, 10, "code:"},
    {K::Edit, 1037, 62, 78, 50, 12, "", 0, 6},
    {K::Static, NoControlId, 8, 96, 44, 10, "i accept"},
    {K::LinkButton, 1027, 52, 94, 108, 14, "terms & conditions"},
    {K::BusyButton, 1035, 34, 114, 100, 16, "back"},
};

// The two setup tabs are radio buttons at the top of both panels.
constexpr ControlTemplate setupService[] = {
    {K::RadioButton, 1048, 12, 16, 40, 10, "zup", S::GroupStart},
    {K::RadioButton, 1049, 56, 16, 64, 10, "personal"},
    {K::Static, NoControlId, 8, 34, 58, 10, "email:"},
    {K::Edit, 1004, 68, 32, 90, 12, "", 0, 49},
    {K::Static, NoControlId, 8, 48, 58, 10, "country:"},
    {K::Combo, 1002, 68, 46, 90, 12, "", S::Sorted},
    {K::Static, NoControlId, 8, 62, 58, 10, "mobile:"},
    {K::Static, 1005, 68, 62, 26, 10, "+", 0, 9},
    {K::Edit, 1003, 96, 60, 62, 12, "", S::DigitsOnly, 21},
    {K::Static, NoControlId, 8, 80, 94, 10, "follow when away:"},
    {K::Combo, 1047, 104, 78, 54, 12, ""},
    {K::BusyButton, 1000, 34, 104, 100, 16, "save"},
};

constexpr ControlTemplate setupPersonal[] = {
    {K::RadioButton, 1048, 12, 16, 40, 10, "zup", S::GroupStart},
    {K::RadioButton, 1049, 56, 16, 64, 10, "personal"},
    {K::Static, NoControlId, 8, 34, 58, 10, "name:"},
    {K::Edit, 1001, 68, 32, 90, 12, "", 0, 49},
    {K::Static, NoControlId, 8, 48, 58, 10, "password:"},
    {K::Edit, 1041, 68, 46, 90, 12, "", S::Masked, 49},
    {K::Static, NoControlId, 8, 62, 58, 10, "new/verify:"},
    {K::Edit, 1042, 68, 60, 42, 12, "", S::Masked, 49},
    {K::Edit, 1043, 116, 60, 42, 12, "", S::Masked, 49},
    {K::CheckBox, 1045, 12, 80, 72, 10, "auto login"},
    {K::CheckBox, 1044, 90, 80, 72, 10, "zup sound"},
    {K::BusyButton, 1000, 34, 104, 100, 16, "save"},
};

// The "<" tab is drawn in the bottom-left corner (20 x 14 pixels); nothing is placed there.
constexpr ControlTemplate packages[] = {
    {K::Static, NoControlId, 8, 12, 152, 10, "zup packages", S::Centred},
    {K::Static, NoControlId, 8, 28, 68, 10, "zup balance:"},
    {K::Edit, 1035, 78, 26, 80, 12, "", S::ReadOnly | S::Centred, 19},
    {K::RadioButton, 1022, 16, 44, 140, 10, "$5", S::GroupStart},
    {K::RadioButton, 1023, 16, 56, 140, 10, "$10"},
    {K::RadioButton, 1024, 16, 68, 140, 10, "$50"},
    {K::RadioButton, 1025, 16, 80, 140, 10, "$100"},
    {K::BusyButton, 1012, 24, 94, 120, 16, "loading options..."},
    {K::Static, 1038, 16, 112, 136, 21, "", S::MultiLine | S::Centred},
};

// The seal picture is drawn at (1, 14) pixels, about 66 x 28: the card check box sits right of it.
constexpr ControlTemplate payment[] = {
    {K::CheckBox, 1037, 54, 14, 84, 10, "credit card"},
    {K::Static, NoControlId, 8, 32, 62, 10, "name:"},
    {K::Edit, 1001, 72, 30, 86, 12, "", 0, 49},
    {K::Static, NoControlId, 8, 46, 62, 10, "card nr:"},
    {K::Edit, 1017, 72, 44, 86, 12, "", S::DigitsOnly, 16},
    {K::Static, NoControlId, 8, 60, 62, 10, "expiry:"},
    {K::Edit, 1018, 72, 58, 40, 12, "", S::DigitsOnly, 6},
    {K::Static, NoControlId, 116, 60, 44, 10, "(mmyy)"},
    {K::Static, NoControlId, 8, 74, 62, 10, "3 digit cvv:"},
    {K::Edit, 1005, 72, 72, 24, 12, "", S::DigitsOnly, 3},
    {K::LinkButton, 1051, 100, 71, 66, 14, "what's this?"},
    {K::BusyButton, 1012, 34, 90, 100, 16, "pay $10.00"},
    {K::Static, 1049, 16, 107, 136, 21, "", S::MultiLine | S::Centred},
};

constexpr DialogTemplate templates[] = {
    {170, 168, 135, WindowKind::ChildPanel, Border::None, "", registration},
    {172, 168, 135, WindowKind::ChildPanel, Border::None, "", pin},
    {181, 168, 135, WindowKind::ChildPanel, Border::None, " setup ", setupService},
    {182, 168, 135, WindowKind::ChildPanel, Border::None, " setup ", setupPersonal},
    {174, 168, 135, WindowKind::ChildPanel, Border::None, "", packages},
    {175, 168, 135, WindowKind::ChildPanel, Border::None, "", payment},
};

} // namespace

std::span<const DialogTemplate> accountTemplates() {
    return templates;
}
