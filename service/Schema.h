#pragma once

// The tables of the service's database, created when missing.
const char* schemaSql();
