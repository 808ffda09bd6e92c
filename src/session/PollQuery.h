#pragma once

#include "core/String.h"

struct SessionRecord;

// What a poll tells the service, beyond the page itself.
struct PollQuery {
    int sessionState = 0;
    bool announceOldVersion = false;
    // "&color=" with the skin colour number (-1 for a colour of no skin choice).
    bool reportColour = false;
    int colour = -1;
    String idleLibraryVersion;
    String lastBroadcastTime;

    // The query: with cn and skey while the account may poll with its session (status bit 1,
    // logged in or out but not away), else the versions alone.
    String text(const SessionRecord& session) const;
};
