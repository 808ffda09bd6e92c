/*
 * Asks the session bus how long the user has been idle. openDbusIdleSource walks a table of
 * interfaces in order, opening a fresh private connection for each and making one trial call; the
 * first source that answers is returned and keeps its connection until destroyed. Later queries
 * are single blocking calls whose reply is read by the type the table gives. Failures end as an
 * empty optional or a null pointer.
 */
#include "IdleSource.h"

#include <dbus/dbus.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

// Each call runs on the host's user-interface thread: a bus that does not answer soon is treated
// as no answer this time.
constexpr int kCallTimeoutMs = 200;

struct IdleInterface {
    const char* service;
    const char* path;
    const char* interface;
    const char* method;
    int replyType; // DBUS_TYPE_UINT64 or DBUS_TYPE_UINT32, milliseconds either way
};

// The compositor's own monitor first: it sees every input of the session.
constexpr IdleInterface kInterfaces[] = {
    {"org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
     "org.gnome.Mutter.IdleMonitor", "GetIdletime", DBUS_TYPE_UINT64},
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
     "GetSessionIdleTime", DBUS_TYPE_UINT32},
};

class DbusIdleSource : public IdleSource {
public:
    DbusIdleSource(DBusConnection* connection, const IdleInterface& interface)
        : connection_(connection), interface_(interface) {}
    // libdbus wants a private connection closed before its last reference is dropped.
    ~DbusIdleSource() override {
        dbus_connection_close(connection_);
        dbus_connection_unref(connection_);
    }
    DbusIdleSource(const DbusIdleSource&) = delete;
    DbusIdleSource& operator=(const DbusIdleSource&) = delete;

    std::optional<std::uint64_t> idleMilliseconds() override {
        DBusMessage* call = dbus_message_new_method_call(interface_.service, interface_.path,
                                                         interface_.interface, interface_.method);
        if (!call)
            return std::nullopt;
        DBusError error;
        dbus_error_init(&error);
        DBusMessage* reply =
            dbus_connection_send_with_reply_and_block(connection_, call, kCallTimeoutMs, &error);
        // Sending leaves our own reference to the call in place, so it is dropped whether or not a
        // reply came.
        dbus_message_unref(call);
        std::optional<std::uint64_t> idle;
        if (reply) {
            // The variable must match the width of the D-Bus type; a reply of another type makes
            // dbus_message_get_args fail and idle stays empty.
            if (interface_.replyType == DBUS_TYPE_UINT64) {
                dbus_uint64_t value = 0;
                if (dbus_message_get_args(reply, &error, DBUS_TYPE_UINT64, &value,
                                          DBUS_TYPE_INVALID))
                    idle = value;
            } else {
                dbus_uint32_t value = 0;
                if (dbus_message_get_args(reply, &error, DBUS_TYPE_UINT32, &value,
                                          DBUS_TYPE_INVALID))
                    idle = value;
            }
            dbus_message_unref(reply);
        }
        // Set after a timeout, an error reply or a type mismatch; freeing an unset error does
        // nothing.
        dbus_error_free(&error);
        return idle;
    }

private:
    DBusConnection* connection_;
    // Refers to an element of kInterfaces, which has static storage; a temporary passed to the
    // constructor would dangle.
    const IdleInterface& interface_;
};

// The session bus's address; empty when the session has none. Never starts a bus of its own.
std::string sessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return std::string();
    const std::string socket = std::string(runtime) + "/bus";
    struct stat status {};
    // Only an existing socket counts: XDG_RUNTIME_DIR=/run/user/1000 gives
    // unix:path=/run/user/1000/bus.
    if (stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode))
        return std::string();
    return "unix:path=" + socket;
}

DBusConnection* openSessionBus() {
    const std::string address = sessionBusAddress();
    if (address.empty())
        return nullptr;
    DBusError error;
    dbus_error_init(&error);
    // A private connection, so that closing it never disturbs the host's own.
    DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
    if (connection) {
        // Losing the bus must not make libdbus exit the host process.
        dbus_connection_set_exit_on_disconnect(connection, FALSE);
        // A connection opened by address has no bus name until it registers, which must come
        // before other calls.
        if (!dbus_bus_register(connection, &error)) {
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
            connection = nullptr;
        }
    }
    dbus_error_free(&error);
    return connection;
}

} // namespace

std::unique_ptr<IdleSource> openDbusIdleSource() {
    for (const IdleInterface& interface : kInterfaces) {
        DBusConnection* connection = openSessionBus();
        if (!connection)
            return nullptr;
        auto source = std::make_unique<DbusIdleSource>(connection, interface);
        // Tests the optional, not its value, so an idle time of 0 counts as an answer. A silent
        // source is destroyed here, closing its connection before the next pass.
        if (source->idleMilliseconds())
            return source;
    }
    return nullptr;
}
