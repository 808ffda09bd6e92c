/*
 * Builds the query string of a poll: the account part or the program version alone, then the
 * library version and broadcast time when they are set.
 */
#include "session/PollQuery.h"

#include "core/FormEncode.h"
#include "core/SessionRecord.h"
#include "core/TimeText.h"

namespace {

constexpr const char* kOldProgramVersion = "2.0.0.0";

} // namespace

String PollQuery::text(const SessionRecord& session) const {
    const ProfileRecord& profile = session.profile;
    const bool withSession = !profile.status.isEmpty() && (profile.statusBits() & 1) != 0;
    String query;
    if ((sessionState == 0 || sessionState == 1) && withSession) {
        query = formatted("?cn=%s&skey=%s&av=%s", formEncode(profile.cn.str()).text(),
                          session.skey.text(),
                          announceOldVersion ? kOldProgramVersion : kProgramVersion);
        if (reportColour)
            query += formatted("&color=%i", colour);
    } else {
        // The bare "?&" lets the optional parts below start with "&" after either branch; the
        // colour is left out here.
        query = formatted("?&av=%s", kProgramVersion);
    }
    if (!idleLibraryVersion.isEmpty())
        query += "&d1v=" + idleLibraryVersion;
    if (!lastBroadcastTime.isEmpty())
        query += "&lbcmdt=" + formEncode(lastBroadcastTime);
    return query;
}
