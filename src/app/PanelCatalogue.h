#pragma once

#include <span>

// When a panel is made: start-up builds only what the first paint shows.
enum class Made {
    AtStart,  // the containers and the login panel
    AtLogin,  // the panels that load the session's lists when it begins
    OnDemand, // the first time the panel is shown or asked for
};

// The panels of the program with their container (1 large, 2 power, 0 floating; containers are
// made by their own entries, each before the panels it holds).
struct CatalogueEntry {
    int templateId;
    int containerMode;
    bool isContainer;
    Made made;
};

std::span<const CatalogueEntry> panelCatalogue();
// The entry of that template id; null when the program has no such panel.
const CatalogueEntry* findCatalogueEntry(int templateId);
