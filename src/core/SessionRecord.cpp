#include "core/SessionRecord.h"

#include <cstdlib>

void ProfileRecord::clear(bool keepLoginName) {
    FixedText<50> keptName = cn;
    // The defaults are the cleared state: tabs 0 and 1, followTime "0", flags off, texts empty.
    *this = ProfileRecord();
    if (keepLoginName)
        cn = keptName;
}

int ProfileRecord::statusBits() const {
    return std::atoi(status.text());
}

void SessionRecord::endSession() {
    skey = String();
    renewedKey = String();
    profile.clear(true);
}
