#include "messaging/ComposeFonts.h"

#include "messaging/ComposePanel.h"
#include "session/MainWindow.h"
#include "session/Messages.h"
#include "shell/DynEdit.h"

void fitComposeFonts(MainWindow& main) {
    const bool power = main.displayMode() == 2;
    auto* twin = dynamic_cast<ComposePanel*>(main.findPanel(power ? 180 : 183));
    auto* shown = dynamic_cast<ComposePanel*>(main.findPanel(power ? 118 : 115));
    if (!twin || !shown || !twin->edit() || !shown->edit())
        return;
    twin->refresh();
    if (power) {
        const int size = main.powerComposeSize();
        const int fitted = twin->growToFit(size);
        if (fitted != size) {
            main.setPowerComposeSize(fitted);
            main.post(MSG_LAYOUT, 0, 0);
        }
    }
    shown->edit()->setFontIndex(twin->edit()->fontIndex());
}
