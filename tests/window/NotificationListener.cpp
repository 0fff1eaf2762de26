// A desktop notification server for the tests, on the session bus that
// DBUS_SESSION_BUS_ADDRESS names: it owns org.freedesktop.Notifications,
// answers Notify as a server does, and appends each call to a file, one
// line "app name<TAB>icon<TAB>summary<TAB>body".  Once it owns the name, it
// writes "ready" into the file named second.
//   tessal2_notification_listener RECORD READY

#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>

namespace {

// GDBus checks incoming calls against this description before OnCall sees them, so the handler
// unpacks arguments by position with no type checks of its own. Notify's children count from 0:
// the name is 0, the icon 2, the summary 3 and the body 4.
const char kInterface[] =
    "<node><interface name='org.freedesktop.Notifications'>"
    " <method name='Notify'>"
    "  <arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "  <arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "  <arg type='s' direction='in'/><arg type='as' direction='in'/>"
    "  <arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
    "  <arg type='u' direction='out'/>"
    " </method>"
    " <method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    " <method name='GetServerInformation'>"
    "  <arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "  <arg type='s' direction='out'/><arg type='s' direction='out'/>"
    " </method>"
    "</interface></node>";

// Both point into argv, and main sets them before the loop can run a callback.
const char* record = nullptr;
const char* ready = nullptr;
guint32 next = 1;

void OnCall(GDBusConnection* /*connection*/, const gchar* /*sender*/, const gchar* /*path*/,
            const gchar* /*interface*/, const gchar* method, GVariant* parameters,
            GDBusMethodInvocation* invocation, gpointer /*data*/) {
  if (g_strcmp0(method, "Notify") == 0) {
    const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    // "&s" borrows the string from parameters, so nothing is freed here, but the pointers must be
    // used before the reply, which gives up the invocation that holds them.
    g_variant_get_child(parameters, 0, "&s", &app);
    g_variant_get_child(parameters, 2, "&s", &icon);
    g_variant_get_child(parameters, 3, "&s", &summary);
    g_variant_get_child(parameters, 4, "&s", &body);
    // Opened and closed for each call, so the line is in the file before the caller has its
    // answer, and a test may read it while this process runs on.
    if (FILE* out = std::fopen(record, "a")) {
      std::fprintf(out, "%s\t%s\t%s\t%s\n", app, icon, summary, body);
      std::fclose(out);
    }
    // The reply takes over the invocation, so each branch answers exactly once. The first Notify
    // gets id 1, the next 2.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", next++));
  } else if (g_strcmp0(method, "GetCapabilities") == 0) {
    const gchar* none[] = {"body", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", none));
  } else {
    // Only GetServerInformation is left: GDBus refuses methods that kInterface does not declare.
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(ssss)", "test", "tessal2", "1", "1.2"));
  }
}

// Runs once the bus is connected but before the name is asked for, so the object is in place when
// the first call to the name arrives. data is the parsed kInterface from main.
void OnBus(GDBusConnection* connection, const gchar* /*name*/, gpointer data) {
  static const GDBusInterfaceVTable vtable = {OnCall, nullptr, nullptr, {}};
  auto* info = static_cast<GDBusNodeInfo*>(data);
  g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications",
                                    info->interfaces[0], &vtable, nullptr, nullptr, nullptr);
}

// The test waits for this file to exist, so it must not be made before the name is held.
void OnName(GDBusConnection* /*connection*/, const gchar* /*name*/, gpointer /*data*/) {
  if (FILE* out = std::fopen(ready, "w")) {
    std::fputs("ready\n", out);
    std::fclose(out);
  }
}

// Also called when no bus can be reached or another process has the name. Exiting here leaves no
// ready file unless the name was held earlier.
void OnLost(GDBusConnection* /*connection*/, const gchar* /*name*/, gpointer /*data*/) {
  std::fputs("tessal2_notification_listener: the name was lost or not had\n", stderr);
  std::exit(1);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fputs("usage: tessal2_notification_listener RECORD READY\n", stderr);
    return 2;
  }
  record = argv[1];
  ready = argv[2];
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kInterface, nullptr);
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
                 OnBus, OnName, OnLost, info, nullptr);
  // Nothing quits this loop: the process ends through OnLost or by a signal, such as the SIGTERM
  // from the test's Process object.
  g_main_loop_run(g_main_loop_new(nullptr, FALSE));
  return 0;
}
