#pragma once

#include <vector>

// The tables of the service's database, created when missing.
const char* schemaSql();

struct ColumnUpgrade {
    const char* table;
    const char* column;
    const char* definition;
};
const std::vector<ColumnUpgrade>& columnUpgrades();
