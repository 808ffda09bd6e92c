#include "app/PanelCatalogue.h"

#include <algorithm>

std::span<const CatalogueEntry> panelCatalogue() {
    constexpr Made start = Made::AtStart;
    constexpr Made login = Made::AtLogin;
    constexpr Made later = Made::OnDemand;
    static constexpr CatalogueEntry entries[] = {
        {133, 1, true, start},  {131, 1, false, start}, {115, 1, false, later},
        {183, 1, false, later}, {181, 1, false, later}, {182, 1, false, later},
        {132, 1, false, later}, {136, 1, false, later}, {129, 1, false, login},
        {130, 1, false, later}, {141, 1, false, later}, {142, 1, false, login},
        {170, 1, false, later}, {172, 1, false, later}, {174, 1, false, later},
        {175, 1, false, later}, {134, 2, true, start},  {118, 2, false, later},
        {180, 2, false, later}, {138, 2, false, later}, {111, 0, false, later},
    };
    return entries;
}

const CatalogueEntry* findCatalogueEntry(int templateId) {
    const std::span<const CatalogueEntry> entries = panelCatalogue();
    const auto found = std::ranges::find(entries, templateId, &CatalogueEntry::templateId);
    return found != entries.end() ? &*found : nullptr;
}
