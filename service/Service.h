#pragma once

#include "ServeOptions.h"

// `zupd serve`: both servers, the delivery loop, until SIGINT or SIGTERM. Returns the exit code.
int runService(ServeOptions options);
