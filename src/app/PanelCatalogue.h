#pragma once

#include <span>

// The panels of the program in the order they are made, with their container
// (1 large, 2 power, 0 floating; containers are made by their own entries).
struct CatalogueEntry {
    int templateId;
    int containerMode;
    bool isContainer;
};

std::span<const CatalogueEntry> panelCatalogue();
