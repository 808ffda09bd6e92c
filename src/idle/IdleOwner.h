#pragma once

// What the idle monitor needs of the main window that owns it.
class IdleOwner {
public:
    virtual ~IdleOwner() = default;

    // 0 logged out, 1 logged in, -1 away.
    virtual int sessionState() const = 0;
    virtual bool paymentOpen() const = 0;
    // Idle seconds before going away; its absolute value counts (-300 is "never").
    virtual int followThresholdSeconds() const = 0;
    // Ends the session with the service and drops the session key; the notice says "following".
    virtual void startAway(bool withNotice) = 0;
    // The library was loaded or released: its version text and the status prefix follow.
    virtual void idleLibraryChanged() = 0;
};
