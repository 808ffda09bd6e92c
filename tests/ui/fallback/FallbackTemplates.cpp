// Templates for the window tests while the program's own table is not part of the build.
#include "resources/DialogTemplate.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

constexpr ControlTemplate login[] = {
    {K::Edit, 1004, 70, 22, 84, 12, "", 0, 49},
    {K::Edit, 1006, 70, 40, 84, 12, "", S::Masked, 49},
    {K::BusyButton, 1034, 34, 62, 100, 16, "zup in"},
};

constexpr ControlTemplate error[] = {
    {K::DynEdit, 1027, 20, 20, 127, 80, "", S::MultiLine | S::ReadOnly, 255},
    {K::Static, 1005, 142, 114, 20, 12, "", 0, 5},
    {K::PushButton, 1026, 33, 112, 100, 16, "ok"},
};

// Used by both templates 115 and 183, so a change here alters two panels.
constexpr ControlTemplate compose[] = {
    {K::DynEdit, 1007, 10, 16, 148, 80, "", S::MultiLine, 159},
    {K::BusyButton, 1032, 34, 104, 100, 16, "sms"},
};

// Shared by templates 118 and 180. It reuses ids 1007 and 1032 from compose, so code that finds
// controls by id can work with either layout.
constexpr ControlTemplate powerCompose[] = {
    {K::DynEdit, 1007, 9, 9, 62, 30, "", S::MultiLine, 159},
    {K::BusyButton, 1032, 11, 43, 57, 16, "sms"},
};

// The last value is left out here, so the field takes its default.
constexpr ControlTemplate tip[] = {
    {K::Edit, 1030, 9, 6, 83, 24, "", S::MultiLine | S::ReadOnly},
};

// Id 1007 is read-only here, whereas the compose layouts let the user type in it.
constexpr ControlTemplate textWindow[] = {
    {K::DynEdit, 1007, 11, 23, 119, 80, "", S::MultiLine | S::ReadOnly, 159},
    {K::PushButton, 1036, 21, 113, 100, 18, "close"},
};

// Rows with empty braces have no controls, but the lookup still finds them. Child panels come in
// two sizes, 168 by 135 and 79 by 62, whose first numbers match containers 133 and 134. The
// control arrays must be defined above this table, which names them.
constexpr DialogTemplate templates[] = {
    {133, 168, 152, WindowKind::Container, Border::None, "", {}},
    {134, 79, 64, WindowKind::Container, Border::None, "", {}},
    {131, 168, 135, WindowKind::ChildPanel, Border::None, " login ", login},
    {115, 168, 135, WindowKind::ChildPanel, Border::None, "", compose},
    {183, 168, 135, WindowKind::ChildPanel, Border::None, "", compose},
    {181, 168, 135, WindowKind::ChildPanel, Border::None, " setup ", {}},
    {182, 168, 135, WindowKind::ChildPanel, Border::None, " setup ", {}},
    {132, 168, 135, WindowKind::ChildPanel, Border::None, " about ", {}},
    {136, 168, 135, WindowKind::ChildPanel, Border::None, " error ", error},
    {129, 168, 135, WindowKind::ChildPanel, Border::None, " mobiles ", {}},
    {130, 168, 135, WindowKind::ChildPanel, Border::None, " new ", {}},
    {141, 168, 135, WindowKind::ChildPanel, Border::None, " ", {}},
    {142, 168, 135, WindowKind::ChildPanel, Border::None, " sms ", {}},
    {170, 168, 135, WindowKind::ChildPanel, Border::None, "", {}},
    {172, 168, 135, WindowKind::ChildPanel, Border::None, "", {}},
    {174, 168, 135, WindowKind::ChildPanel, Border::None, "", {}},
    {175, 168, 135, WindowKind::ChildPanel, Border::None, "", {}},
    {118, 79, 62, WindowKind::ChildPanel, Border::None, "", powerCompose},
    {180, 79, 62, WindowKind::ChildPanel, Border::None, "", powerCompose},
    {138, 79, 62, WindowKind::ChildPanel, Border::None, "", {}},
    {111, 100, 40, WindowKind::ToolWindow, Border::Thin, "", {}},
    {176, 102, 35, WindowKind::ToolWindow, Border::None, "", tip},
    {179, 142, 138, WindowKind::ToolWindow, Border::Thin, "", textWindow},
};

} // namespace

// Scans the table from the top and returns the first match, so ids must be unique: a second row
// with the same id would never be reached. The pointer refers to the static table, stays valid for
// the whole run and must not be freed.
const DialogTemplate* findDialogTemplate(int id) {
    for (const DialogTemplate& dialog : templates) {
        if (dialog.id == id)
            return &dialog;
    }
    // An id without a row, such as 999, ends here, so callers must allow for null.
    return nullptr;
}
