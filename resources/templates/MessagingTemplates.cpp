// Compose panels and recipient pickers, contacts, messages, the viewer and the delivery notice.
#include "templates/TemplateGroups.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// The fitting twins (183, 180) share their visible panel's layout so that a font fitted in the
// twin fits the visible edit too.
constexpr ControlTemplate composeLarge[] = {
    {K::DynEdit, 1007, 12, 20, 144, 84, "", S::MultiLine, 159},
    {K::BusyButton, 1032, 34, 112, 100, 16, "sms"},
};

// Power panels start at size level 0 (an edit of 93 x 49 and a button of 86 x 26 pixels).
constexpr ControlTemplate composePower[] = {
    {K::DynEdit, 1007, 9, 9, 62, 30, "", S::MultiLine, 159},
    {K::BusyButton, 1032, 11, 43, 57, 16, "sms"},
};

constexpr ControlTemplate pickerPower[] = {
    {K::List, 1001, 6, 9, 67, 30, "", S::MultipleSelection | S::Sorted | S::OwnerDrawn},
    {K::PushButton, 1022, 11, 43, 57, 16, "back"},
};

constexpr ControlTemplate contacts[] = {
    {K::List, 1001, 12, 20, 144, 84, "", S::MultipleSelection | S::Sorted | S::OwnerDrawn},
    {K::PushButton, 1022, 34, 112, 100, 16, "back"},
};

constexpr ControlTemplate contactEditor[] = {
    {K::Static, NoControlId, 8, 24, 52, 10, "name:"},
    {K::Edit, 1001, 64, 22, 94, 12, "", 0, 49},
    {K::Static, NoControlId, 8, 43, 52, 10, "country:"},
    {K::Combo, 1002, 64, 41, 94, 12, "", S::Sorted},
    {K::Static, NoControlId, 8, 62, 52, 10, "mobile:"},
    {K::Static, 1005, 64, 62, 26, 10, "+", 0, 9},
    {K::Edit, 1003, 96, 60, 62, 12, "", 0, 20},
    {K::Static, NoControlId, 8, 82, 52, 10, "email:"},
    {K::Edit, 1004, 64, 80, 94, 12, "", 0, 49},
    {K::PushButton, 1000, 34, 108, 100, 16, "save"},
};

constexpr ControlTemplate deliveryStatus[] = {
    {K::StatusList, 1001, 12, 20, 144, 84, "", S::OwnerDrawn},
    {K::PushButton, 1036, 34, 112, 100, 16, "back"},
};

constexpr ControlTemplate messages[] = {
    {K::RadioButton, 1010, 24, 18, 50, 10, "sent", S::GroupStart},
    {K::RadioButton, 1011, 80, 18, 64, 10, "received"},
    {K::StatusList, 1001, 12, 32, 144, 72, "", S::MultipleSelection | S::OwnerDrawn | S::OwnerData},
    {K::BusyButton, 1012, 34, 112, 100, 16, "back"},
};

// The top band (22 pixels) is the viewer's caption: the close button sits in it.
constexpr ControlTemplate viewer[] = {
    {K::BitmapButton, 1019, 156, 2, 12, 10, "", 0, 0, 145},
    {K::DynEdit, 1007, 10, 20, 150, 56, "", S::MultiLine | S::ReadOnly, 255},
    {K::PushButton, 1033, 57, 82, 56, 16, "reply"},
    {K::CheckBox, 1025, 14, 102, 10, 10, ""},
    {K::LinkButton, 1032, 25, 100, 38, 14, "erase"},
    {K::Static, NoControlId, 64, 102, 5, 10, "|", S::Centred},
    {K::LinkButton, 1034, 70, 100, 28, 14, "file"},
    {K::Static, NoControlId, 99, 102, 5, 10, "|", S::Centred},
    {K::LinkButton, 1035, 105, 100, 52, 14, "forward"},
};

// Shown as 200 x 60 pixels; the text keeps its offset from the top-left corner.
constexpr ControlTemplate notice[] = {
    {K::Static, 1030, 6, 5, 121, 27, "", S::MultiLine},
};

constexpr DialogTemplate templates[] = {
    {115, 168, 135, WindowKind::ChildPanel, Border::None, "", composeLarge},
    {183, 168, 135, WindowKind::ChildPanel, Border::None, "", composeLarge},
    {118, 79, 61, WindowKind::ChildPanel, Border::None, "", composePower},
    {180, 79, 61, WindowKind::ChildPanel, Border::None, "", composePower},
    {138, 79, 61, WindowKind::ChildPanel, Border::None, "", pickerPower},
    {129, 168, 135, WindowKind::ChildPanel, Border::None, " mobiles ", contacts},
    {130, 168, 135, WindowKind::ChildPanel, Border::None, " new ", contactEditor},
    {141, 168, 135, WindowKind::ChildPanel, Border::None, " ", deliveryStatus},
    {142, 168, 135, WindowKind::ChildPanel, Border::None, " sms ", messages},
    {128, 170, 120, WindowKind::ToolWindow, Border::Thin, "", viewer},
    {111, 133, 37, WindowKind::ToolWindow, Border::None, "", notice},
};

} // namespace

std::span<const DialogTemplate> messagingTemplates() {
    return templates;
}
