/*
 * Builds the form bodies of the two setup saves from the edited profile copy and the live session,
 * and sends them on the main window's profile worker. The worker reports to the frame, and
 * answered() is called once the answer has been handled there. Between the two, sentPassword_
 * holds the password under way, so both saves must set or clear it before they call start().
 */
#include "account/ProfileSaver.h"

#include "account/AccountOwner.h"
#include "core/FollowTime.h"
#include "core/FormEncode.h"
#include "core/ServicePages.h"
#include "core/SessionRecord.h"
#include "net/RequestWorker.h"
#include "shell/Frame.h"
#include "shell/Messages.h"

#include <algorithm>

// A session without a server base yet falls back to the home host and "/app".
void ProfileSaver::start(const String& body, bool secure) {
    const SessionRecord& session = main_.session();
    String url = session.serverBase.isEmpty()
                     ? pages::profile(session.homeHost, "/app")
                     : pages::profile(session.serverBase, session.serverDirectory);
    if (secure)
        url = pages::overTls(url);
    RequestWorker& worker = main_.profileSaveWorker();
    worker.discardAnswer();
    worker.start(url, &main_.frame(), MSG_REQUEST_DONE, kSaveKind, 0, body, secure ? 1 : 0, 1);
}

void ProfileSaver::saveFollow() {
    // Returning before anything is touched keeps sentPassword_ matched to the save still waiting
    // for its answer.
    if (main_.profileSaveWorker().answerPending())
        return;
    const SessionRecord& session = main_.session();
    const ProfileRecord& copy = main_.editedProfile();
    // A negative result is sent as 0.
    const int seconds = std::max(followTimeSeconds(copy.followTime.view()), 0);
    // The number is sent without its plus sign: "+44" and "7700" become "447700".
    String number = copy.dialCode.str();
    if (number.charAt(0) == '+')
        number = number.mid(1);
    number += copy.mobile.str();
    // This save carries no password, so answered() must not find one left here.
    sentPassword_ = String();
    start(formatted("cn=%s&skey=%s&action=save&followTime=%i",
                    formEncode(session.profile.cn.str()).text(), session.skey.text(), seconds) +
              "&mail=" + formEncode(copy.mail.str()) + "&msisdn=" + formEncode(number),
          false);
}

void ProfileSaver::savePersonal() {
    if (main_.profileSaveWorker().answerPending())
        return;
    SessionRecord& session = main_.session();
    ProfileRecord& live = session.profile;
    const ProfileRecord& copy = main_.editedProfile();
    String body = formatted("cn=%s&skey=%s&action=save", formEncode(live.cn.str()).text(),
                            session.skey.text());
    // An empty new password means no change, and the parameter is left out.
    sentPassword_ = copy.newPassword.str();
    if (!sentPassword_.isEmpty())
        body += "&password=" + formEncode(sentPassword_);
    body += "&givenName=" + formEncode(copy.givenName.str());
    body += formatted("&ss=%i", copy.sound != 0 ? 1 : 0);
    // The key parameter is sent when the setting changes: on to off asks for "delete", off to on
    // for "new", and equal values send neither. Comparing with != 0 makes differing non-zero
    // values count as equal.
    const bool turningOff = live.autoLogin != 0 && copy.autoLogin == 0;
    if ((live.autoLogin != 0) != (copy.autoLogin != 0))
        body += turningOff ? "&akey=delete" : "&akey=new";
    // A new password, and the auto-login key that the answer may bring, travel only over TLS.
    start(body, true);
    // The sound setting and the removal of the local key take effect at once, without waiting for
    // the answer.
    live.sound = copy.sound;
    if (turningOff) {
        main_.forgetAutoLoginKey();
        session.akey = String();
    }
}

void ProfileSaver::answered(bool accepted) {
    // An answer that arrives after its session ended changes nothing.
    if (main_.frame().sessionState() == 0)
        return;
    // The live password changes after acceptance; a refused save leaves the old one in use.
    if (accepted && !sentPassword_.isEmpty())
        main_.session().profile.password.set(sentPassword_.view());
    sentPassword_ = String();
    main_.setProductNameStatus();
    // A refusal stays on the error panel, which leads back to the tab.
    if (accepted)
        main_.frame().post(MSG_SHOW_PANEL, 115, 0);
}
