/*
 * Fits the font on a twin compose panel, then gives the shown panel the same font index.
 */
#include "messaging/ComposeFonts.h"

#include "messaging/ComposePanel.h"
#include "shell/DynEdit.h"
#include "shell/Frame.h"
#include "shell/Messages.h"

void fitComposeFonts(Frame& frame) {
    const bool power = frame.displayMode() == 2;
    auto* twin = dynamic_cast<ComposePanel*>(frame.findPanel(power ? 180 : 183));
    auto* shown = dynamic_cast<ComposePanel*>(frame.findPanel(power ? 118 : 115));
    if (!twin || !shown || !twin->edit() || !shown->edit())
        return;
    twin->refresh();
    if (power) {
        const int size = frame.powerComposeSize();
        const int fitted = twin->growToFit(size);
        // Only a changed size is stored and followed by a layout message.
        if (fitted != size) {
            frame.setPowerComposeSize(fitted);
            frame.post(MSG_LAYOUT, 0, 0);
        }
    }
    // Read after growToFit, so that it carries the fitted font.
    shown->edit()->setFontIndex(twin->edit()->fontIndex());
}
