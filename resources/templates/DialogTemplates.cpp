/*
 * Joins the template tables of four groups into one list and searches it by number. The list is
 * built on first use and not changed afterwards, so the spans and pointers handed out stay valid.
 */
#include "DialogTemplate.h"
#include "templates/TemplateGroups.h"

#include <vector>

namespace {

std::vector<DialogTemplate> gatherTemplates() {
    std::vector<DialogTemplate> all;
    for (auto group :
         {sessionTemplates(), messagingTemplates(), accountTemplates(), shellTemplates()})
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

} // namespace

std::span<const DialogTemplate> allDialogTemplates() {
    static const std::vector<DialogTemplate> all = gatherTemplates();
    return all;
}

const DialogTemplate* findDialogTemplate(int id) {
    for (const DialogTemplate& t : allDialogTemplates())
        if (t.id == id)
            return &t;
    return nullptr;
}
