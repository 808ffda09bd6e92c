// Panel containers, the about panel, and the tip and text windows.
#include "templates/TemplateGroups.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// Control 1045 has the same place and size here as in the login panel, but starts with an empty
// text instead of a version.
constexpr ControlTemplate about[] = {
    {K::Static, NoControlId, 27, 50, 113, 27, "pelmix (ver2.2)\nsms from your desktop",
     S::Centred | S::MultiLine},
    {K::LinkButton, 1017, 60, 81, 47, 16, "credits"},
    {K::PushButton, 1024, 34, 100, 100, 16, "ok"},
    {K::Static, 1045, 1, 124, 166, 10, ""},
};

constexpr ControlTemplate tip[] = {
    {K::Edit, 1030, 9, 6, 83, 24, "", S::MultiLine | S::ReadOnly},
};

constexpr ControlTemplate textWindow[] = {
    {K::DynEdit, 1007, 11, 23, 119, 80, "", S::MultiLine | S::ReadOnly, 159},
    {K::PushButton, 1036, 21, 113, 100, 18, "close"},
};

// The two Container entries have no controls of their own, hence the empty lists. The other
// entries point at the arrays above, which must therefore stand before this table.
constexpr DialogTemplate templates[] = {
    {133, 168, 152, WindowKind::Container, Border::None, "", {}},
    {134, 79, 64, WindowKind::Container, Border::None, "", {}},
    {132, 168, 135, WindowKind::ChildPanel, Border::None, " about ", about},
    {176, 102, 35, WindowKind::ToolWindow, Border::None, "", tip},
    {179, 142, 138, WindowKind::ToolWindow, Border::Thin, "", textWindow},
};

} // namespace

// Callers get a view of the static table, not a copy.
std::span<const DialogTemplate> shellTemplates() {
    return templates;
}
