// Login and error panels.
#include "templates/TemplateGroups.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// The two edit fields differ in their ids and in S::Masked, which only the password carries. Ids
// repeat between panels: 1027 is a link button here and the text box in error, so an id identifies
// a control only together with its panel.
constexpr ControlTemplate login[] = {
    {K::Static, NoControlId, 12, 26, 52, 10, "email:"},
    {K::Edit, 1004, 68, 24, 86, 12, "", 0, 49},
    {K::Static, NoControlId, 12, 45, 52, 10, "password:"},
    {K::Edit, 1006, 68, 43, 86, 12, "", S::Masked, 49},
    {K::BusyButton, 1034, 34, 66, 100, 16, "zup in"},
    {K::LinkButton, 1027, 24, 84, 120, 14, "mail my password"},
    {K::LinkButton, 1037, 34, 100, 100, 14, "register new"},
    {K::Static, 1045, 1, 124, 166, 10, "2.2.5.1", S::Centred},
};

constexpr ControlTemplate error[] = {
    {K::DynEdit, 1027, 20, 20, 127, 80, "", S::MultiLine | S::ReadOnly, 255},
    {K::Static, 1005, 136, 114, 31, 12, "", 0, 5},
    {K::PushButton, 1026, 33, 112, 100, 16, "ok"},
};

constexpr DialogTemplate templates[] = {
    {131, 168, 135, WindowKind::ChildPanel, Border::None, " login ", login},
    {136, 168, 135, WindowKind::ChildPanel, Border::None, " error ", error},
};

} // namespace

// The span points at an array with static storage, so it stays valid for the whole run.
std::span<const DialogTemplate> sessionTemplates() {
    return templates;
}
