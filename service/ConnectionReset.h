#pragma once

#include <httplib.h>

// Drops the request's TCP connection with a reset, so that the client sees "connection reset"
// instead of an answer. The socket stays open for the server, whose later writes fail.
void resetConnection(const httplib::Request& request);
