/*
 * Keeps the panel table as a compile-time constant and hands out a read-only view of it.
 */
#include "app/PanelCatalogue.h"

std::span<const CatalogueEntry> panelCatalogue() {
    // Static storage keeps the span valid after return; 133 and 134 precede the panels placed in
    // their containers.
    static constexpr CatalogueEntry entries[] = {
        {133, 1, true},  {131, 1, false}, {115, 1, false}, {183, 1, false}, {181, 1, false},
        {182, 1, false}, {132, 1, false}, {136, 1, false}, {129, 1, false}, {130, 1, false},
        {141, 1, false}, {142, 1, false}, {170, 1, false}, {172, 1, false}, {174, 1, false},
        {175, 1, false}, {134, 2, true},  {118, 2, false}, {180, 2, false}, {138, 2, false},
        {111, 0, false},
    };
    return entries;
}
