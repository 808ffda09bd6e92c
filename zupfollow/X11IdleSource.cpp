/*
 * Reads the idle time from the X screen-saver extension over its own display connection. The
 * opener hands out a source only after one query has succeeded.
 */
#include "IdleSource.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

class X11IdleSource : public IdleSource {
public:
    X11IdleSource(Display* display, XScreenSaverInfo* info) : display_(display), info_(info) {}
    ~X11IdleSource() override {
        XFree(info_);
        XCloseDisplay(display_);
    }
    X11IdleSource(const X11IdleSource&) = delete;
    X11IdleSource& operator=(const X11IdleSource&) = delete;

    std::optional<std::uint64_t> idleMilliseconds() override {
        // Each query overwrites the same info_ buffer; a zero status means it holds no fresh
        // answer.
        if (!XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info_))
            return std::nullopt;
        return info_->idle;
    }

private:
    Display* display_;
    XScreenSaverInfo* info_;
};

} // namespace

std::unique_ptr<IdleSource> openX11IdleSource() {
    // A connection of our own: the host program's is not ours to share.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    int eventBase = 0;
    int errorBase = 0;
    XScreenSaverInfo* info = nullptr;
    if (XScreenSaverQueryExtension(display, &eventBase, &errorBase))
        info = XScreenSaverAllocInfo();
    // No source owns the display yet, so it is closed by hand.
    if (!info) {
        XCloseDisplay(display);
        return nullptr;
    }
    // From here the source owns both pointers, and a failed trial query frees them through its
    // destructor.
    auto source = std::make_unique<X11IdleSource>(display, info);
    if (!source->idleMilliseconds())
        return nullptr;
    return source;
}
