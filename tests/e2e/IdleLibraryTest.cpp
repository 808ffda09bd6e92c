// The real idle-hook library, loaded as the program loads it, against a real X server and a
// session bus of the test's own.
#include "../ui/PrivateBus.h"

#include "Processes.h"
#include "platform/Clock.h"
#include "support/Wait.h"

#include <dbus/dbus.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The library's six exports, looked up by name.
class IdleLibrary {
public:
    // RTLD_NOW resolves all undefined symbols while loading, so a missing one shows in loaded()
    // and not in the middle of a test. RTLD_LOCAL keeps the library's symbols from serving
    // libraries loaded later; the tests reach them through dlsym().
    IdleLibrary() : handle_(dlopen(ZUPFOLLOW_PATH, RTLD_NOW | RTLD_LOCAL)) {}
    ~IdleLibrary() {
        if (handle_)
            dlclose(handle_);
    }
    IdleLibrary(const IdleLibrary&) = delete;
    IdleLibrary& operator=(const IdleLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    int installHooks() { return call<int>("InstallHooks"); }
    int removeHooks() { return call<int>("RemoveHooks"); }
    unsigned installCount() { return call<unsigned>("InstallCount"); }
    int majorVersion() { return call<int>("MajorVersion"); }
    int minorVersion() { return call<int>("MinorVersion"); }
    // As the program reckons it: its own tick count minus the last input's.
    std::uint32_t idleMilliseconds() {
        const std::uint32_t lastInput = call<std::uint32_t>("IdleUIGetLastInputTime");
        // Both counts must come from the same clock. The 32-bit difference stays right when the
        // count wraps: a last input at 4294967290 and a tick count of 4 give 10 ms.
        return systemClock().tickCount() - lastInput;
    }

private:
    // Result has to match the export's real signature, as dlsym() checks no types. A missing
    // export fails the test without ending it, and the caller gets a zero Result instead of a call
    // through a null pointer.
    template <typename Result> Result call(const char* name) {
        auto* function = reinterpret_cast<Result (*)()>(dlsym(handle_, name));
        EXPECT_NE(function, nullptr) << name;
        return function ? function() : Result{};
    }
    void* handle_;
};

// The environment of one kind of desktop session, restored afterwards.
class SessionEnvironment {
public:
    // Clears the variables, so the library finds only what a test sets afterwards. emptyFolder_
    // exists by now, since members are initialised before this body runs.
    SessionEnvironment() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // A variable that was not set is kept as nullopt, apart from one set to an empty text,
            // so the destructor knows to unset it again.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        // No bus socket where the library might look for one.
        setenv("XDG_RUNTIME_DIR", emptyFolder_.c_str(), 1);
    }
    ~SessionEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
        std::filesystem::remove_all(emptyFolder_);
    }
    SessionEnvironment(const SessionEnvironment&) = delete;
    SessionEnvironment& operator=(const SessionEnvironment&) = delete;

private:
    static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY",
                                             "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
    std::string emptyFolder_ = [] {
        // mkdtemp() writes the folder's name over the X characters, so the pattern must be a
        // writable array.
        char pattern[] = "/tmp/zupfollow-test-XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
};

TEST(IdleLibrary, IdleGrowsWithoutInputAndDropsAfterAKeyOrAPointerMove) {
    // Declared first and so destroyed last: the library is unloaded and Xvfb stopped before the
    // old environment comes back.
    SessionEnvironment environment;
    std::unique_ptr<Child> xvfb;
    const std::string display = startXvfb(xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    setenv("DISPLAY", display.c_str(), 1);

    IdleLibrary library;
    ASSERT_TRUE(library.loaded()) << dlerror();
    EXPECT_EQ(library.majorVersion(), 1);
    EXPECT_EQ(library.minorVersion(), 1);
    ASSERT_EQ(library.installHooks(), 1);
    EXPECT_EQ(library.installCount(), 1u);

    auto idleAtLeast = [&](std::uint32_t ms) { return library.idleMilliseconds() >= ms; };
    auto idleUnder = [&](std::uint32_t ms) { return library.idleMilliseconds() < ms; };
    // Idle time has to pass 1.5 s before each input, so that a later value under 1 s shows a real
    // drop and not a count that had barely begun.
    ASSERT_TRUE(waitUntil([&] { return idleAtLeast(1500); }, "1.5 s of idle time"));
    // Never more than the X server itself has been up.
    EXPECT_LT(library.idleMilliseconds(), 60000u);
    ASSERT_TRUE(runXdotool(display, {"key", "shift"}));
    EXPECT_TRUE(waitUntil([&] { return idleUnder(1000); }, "the idle time to drop after input"));

    ASSERT_TRUE(waitUntil([&] { return idleAtLeast(1500); }, "1.5 s of idle time"));
    ASSERT_TRUE(runXdotool(display, {"mousemove", "200", "150"}));
    EXPECT_TRUE(waitUntil([&] { return idleUnder(1000); }, "the idle time to drop after input"));

    // Installs are counted: a second one on top of the first succeeds and raises the count to 2,
    // and a remove from there reports success.
    EXPECT_EQ(library.installHooks(), 1);
    EXPECT_EQ(library.installCount(), 2u);
    EXPECT_EQ(library.removeHooks(), 1);
}

TEST(IdleLibrary, WithoutADesktopInstallHooksFails) {
    SessionEnvironment environment;
    IdleLibrary library;
    ASSERT_TRUE(library.loaded()) << dlerror();
    EXPECT_EQ(library.installHooks(), 0);
    EXPECT_EQ(library.installCount(), 0u);
    // A display that does not exist is no desktop either.
    setenv("DISPLAY", ":9876", 1);
    EXPECT_EQ(library.installHooks(), 0);
}

// A session bus of the test's own, with a stand-in for one of the desktop's idle interfaces
// that answers with the idle time the test sets.
class StandInIdleService {
public:
    // The reply's width belongs to the imitation: D-Bus values carry their type, and a client that
    // reads arguments by type does not accept a UINT32 for a UINT64.
    struct Interface {
        std::string service, path, interface, method;
        bool uint64Reply;
    };
    static Interface mutter() {
        return {"org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                "org.gnome.Mutter.IdleMonitor", "GetIdletime", true};
    }
    static Interface screenSaver() {
        return {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                "org.freedesktop.ScreenSaver", "GetSessionIdleTime", false};
    }

    // Connects and claims the service's name before the answering thread starts. The name request
    // waits for the bus, so when it succeeds the name is there once the constructor returns.
    // Without an interface the object still connects, but owns no well-known name and answers no
    // call.
    explicit StandInIdleService(const std::string& busAddress,
                                std::optional<Interface> served = std::nullopt)
        : served_(std::move(served)) {
        DBusError error;
        dbus_error_init(&error);
        // A private connection, because the destructor closes it, which libdbus forbids for shared
        // ones. Opening it does not introduce it to the bus, so dbus_bus_register() has to come
        // before the name request.
        connection_ = dbus_connection_open_private(busAddress.c_str(), &error);
        if (connection_ && dbus_bus_register(connection_, &error) && served_)
            dbus_bus_request_name(connection_, served_->service.c_str(), 0, &error);
        dbus_error_free(&error);
        thread_ = std::thread([this] { serve(); });
    }
    ~StandInIdleService() {
        // The thread uses the connection, so it must have ended before the connection is closed.
        // It sees stop_ after at most one 50 ms wait in serve() when the bus is quiet.
        stop_ = true;
        thread_.join();
        if (connection_) {
            dbus_connection_close(connection_);
            dbus_connection_unref(connection_);
        }
    }
    StandInIdleService(const StandInIdleService&) = delete;
    StandInIdleService& operator=(const StandInIdleService&) = delete;

    // Written by the test and read by the answering thread, hence atomic. Each reply takes the
    // value of its own moment, so a test can change it between two calls.
    std::atomic<std::uint32_t> idleMs{0};

private:
    void serve() {
        // Waits at most 50 ms for traffic, so that stop_ is looked at regularly. A false result
        // means the connection is gone and also ends the loop.
        while (!stop_ && connection_ && dbus_connection_read_write(connection_, 50)) {
            while (DBusMessage* message = dbus_connection_pop_message(connection_)) {
                // Other messages, such as the bus's own signals, are dropped unanswered. The path
                // is compared last, because only a method call is sure to have one; for other
                // messages it may be null.
                if (served_ &&
                    dbus_message_is_method_call(message, served_->interface.c_str(),
                                                served_->method.c_str()) &&
                    served_->path == dbus_message_get_path(message))
                    answer(message);
                dbus_message_unref(message);
            }
        }
    }
    void answer(DBusMessage* call) {
        DBusMessage* reply = dbus_message_new_method_return(call);
        // libdbus reads the value through a pointer of the stated type, so each width needs a
        // variable of its own.
        dbus_uint64_t wide = idleMs.load();
        dbus_uint32_t narrow = idleMs.load();
        if (served_->uint64Reply)
            dbus_message_append_args(reply, DBUS_TYPE_UINT64, &wide, DBUS_TYPE_INVALID);
        else
            dbus_message_append_args(reply, DBUS_TYPE_UINT32, &narrow, DBUS_TYPE_INVALID);
        dbus_connection_send(connection_, reply, nullptr);
        dbus_connection_flush(connection_);
        dbus_message_unref(reply);
    }

    std::optional<Interface> served_;
    DBusConnection* connection_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(IdleLibrary, OnWaylandTheSessionBusInterfacesAnswerInTheirOrder) {
    SessionEnvironment environment;
    std::unique_ptr<Child> xvfb;
    const std::string display = startXvfb(xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    PrivateBus privateBus;
    const std::string bus = privateBus.address();
    ASSERT_FALSE(bus.empty()) << "dbus-daemon did not start";
    // The X server of a Wayland session sees only its own clients' input: never asked there.
    setenv("DISPLAY", display.c_str(), 1);
    setenv("WAYLAND_DISPLAY", "wayland-test", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);

    struct Case {
        std::optional<StandInIdleService::Interface> served;
        bool installs;
    };
    const Case cases[] = {{StandInIdleService::mutter(), true},
                          {StandInIdleService::screenSaver(), true},
                          {std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.served ? c.served->service : "no interface");
        StandInIdleService service(bus, c.served);
        service.idleMs = 42000;
        IdleLibrary library;
        ASSERT_TRUE(library.loaded()) << dlerror();
        ASSERT_EQ(library.installHooks(), c.installs ? 1 : 0);
        if (!c.installs)
            continue;
        const std::uint32_t idle = library.idleMilliseconds();
        EXPECT_GE(idle, 42000u);
        EXPECT_LT(idle, 43000u);
        service.idleMs = 100;
        EXPECT_LT(library.idleMilliseconds(), 1100u);
        EXPECT_EQ(library.removeHooks(), 1);
    }
}

} // namespace
