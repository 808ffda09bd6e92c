#include "branding/Branding.h"

#include "branding/BrandingOwner.h"
#include "core/FormEncode.h"
#include "core/ServicePages.h"
#include "core/SessionRecord.h"
#include "core/XmlNode.h"
#include "net/RequestWorker.h"
#include "net/WorkerMessages.h"
#include "shell/BrandingImage.h"
#include "shell/Frame.h"
#include "shell/Messages.h"
#include "shell/Skin.h"

#include <QByteArray>

#include <cstdlib>

void Branding::request() {
    RequestWorker& worker = main_.brandingWorker();
    if (worker.answerPending())
        return;
    const SessionRecord& session = main_.session();
    worker.discardAnswer();
    worker.start(pages::branding(session.serverBase, session.serverDirectory), &main_.frame(),
                 MSG_REQUEST_DONE, kBrandingKind, 0,
                 formatted("cn=%s&skey=%s", formEncode(session.profile.cn.str()).text(),
                           formEncode(session.skey).text()),
                 0, 0);
}

void Branding::answerArrived(const XmlNode& root) {
    if (main_.sessionState() == 0)
        return; // the session that asked has ended
    // An answer without the envelope is not the service's branding: what is shown stays.
    if (!root.find("Response"))
        return;
    if (const XmlNode* appName = root.find("appName")) {
        if (!appName->textRef().isEmpty())
            main_.setProductName(appName->textRef());
    } else {
        main_.setProductName("pelmix");
    }
    imageUrl_ = root.childText("imgURL");
    const bool tiled = !(root.childText("imgPlace") == "centre");
    const bool combined = !(root.childText("imgPaint") == "paint");
    main_.frame().brandingImage().setPlacement(tiled, combined);
    SessionRecord& session = main_.session();
    session.maxMessageLength = defaultMaxMessageLength - characterCount(session.profile.s0.view()) -
                               std::atoi(root.childText("sysSigLen").text());
    if (!imageUrl_.isEmpty()) {
        fetchImage();
    } else {
        main_.frame().brandingImage().picture().release();
        pictureChanged();
    }
}

void Branding::fetchImage() {
    RequestWorker& worker = main_.brandingWorker();
    if (worker.answerPending())
        return;
    String url = imageUrl_;
    int secure = 0;
    if (url.view().starts_with("/"))
        url = main_.session().serverBase + url;
    else if (url.view().starts_with("http://"))
        url = url.mid(7);
    else if (url.view().starts_with("https://"))
        secure = 1;
    worker.discardAnswer();
    worker.start(url, &main_.frame(), MSG_DOWNLOAD_DONE, kImageDownloadType, 1, String(), secure,
                 0);
}

void Branding::imageDownloaded(RequestWorker& worker) {
    if (main_.sessionState() == 0)
        return;
    // Nothing came: asked again while retries are left.
    if (worker.answerLength() == 0 && worker.retry())
        return;
    // A failed download leaves no picture; what was drawn stays until the next re-render.
    const QByteArray bytes(worker.answer() ? worker.answer() : "", worker.answerLength());
    if (!main_.frame().brandingImage().picture().loadFromBytes(bytes))
        return;
    pictureChanged();
}

void Branding::pictureChanged() {
    main_.frame().brandingImage().render(skin::skinColour());
    main_.frame().repaintAll();
}
