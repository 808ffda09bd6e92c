#pragma once

#include "core/String.h"

class BrandingOwner;
class RequestWorker;
class XmlNode;

// The service's branding of the session: the product name, the picture behind the panels and
// the part of each message the service keeps for its own signature.
class Branding {
public:
    static constexpr int kBrandingKind = 15;
    static constexpr int kImageDownloadType = 4;
    static constexpr int defaultMaxMessageLength = 160;

    explicit Branding(BrandingOwner& main) : main_(main) {}

    // Asks the service for the branding; nothing while the branding worker is busy.
    void request();
    // The answer to the branding request, after the common checks.
    void answerArrived(const XmlNode& root);
    // The branding picture's download finished on worker.
    void imageDownloaded(RequestWorker& worker);

private:
    void fetchImage();
    void pictureChanged();

    BrandingOwner& main_;
    String imageUrl_;
};
