#include "app/DesktopPlatform.h"

#include <utility>

DesktopPlatform::DesktopPlatform(const EndpointSettings& endpoint,
                                 std::vector<std::string> arguments) {
    platform_.endpoint = &endpoint;
    platform_.network = &network_;
    platform_.screen = &screen_;
    platform_.browser = &browser_;
    platform_.tray = &tray_;
    platform_.sound = &sound_;
    platform_.credentialsPrompt = &credentials_;
    platform_.saveDialog = &saveDialog_;
    platform_.notifier = &notifier_;
    platform_.arguments = std::move(arguments);
}
