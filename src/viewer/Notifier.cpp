#include "viewer/Notifier.h"

#if defined(TESSAL2_HAVE_GIO)
#include <gio/gio.h>

#include <sys/stat.h>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace notifier {
namespace {

// The session bus once reached, and what waits for it: a facility's state,
// as the phase counts' are.
struct State {
  enum class Bus { kNotAsked, kConnecting, kConnected, kNone } bus = Bus::kNotAsked;
  GDBusConnection* connection = nullptr;
  std::vector<std::pair<std::string, std::string>> waiting;  // summary, body
};
State state;

// Whether a session bus can be reached without starting one: GLib would
// otherwise run dbus-launch (X11 autolaunch), a process and a delay.
bool HaveSessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  struct stat st {};
  return stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

void Send(const std::string& summary, const std::string& body) {
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("tessal2"));
  // The body may be read as markup: the text stays text.
  gchar* text = g_markup_escape_text(body.c_str(), -1);
  GVariant* parameters = g_variant_new("(susssasa{sv}i)", "Tessal 2", 0u, "tessal2",
                                       summary.c_str(), text, nullptr, &hints, -1);
  g_free(text);
  // No reply asked for: the call leaves on GDBus's worker, and nothing of it
  // comes back to the loop.
  g_dbus_connection_call(state.connection, "org.freedesktop.Notifications",
                         "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                         "Notify", parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 1000, nullptr,
                         nullptr, nullptr);
}

void Connected(GObject* /*source*/, GAsyncResult* result, gpointer /*data*/) {
  GError* error = nullptr;
  state.connection = g_bus_get_finish(result, &error);
  if (state.connection == nullptr) {
    g_error_free(error);
    state.bus = State::Bus::kNone;
    state.waiting.clear();
    return;
  }
  state.bus = State::Bus::kConnected;
  for (const auto& [summary, body] : state.waiting) Send(summary, body);
  state.waiting.clear();
}

void Notify(const std::string& summary, const std::string& body) {
  switch (state.bus) {
    case State::Bus::kNotAsked:
      if (!HaveSessionBus()) {
        state.bus = State::Bus::kNone;
        return;
      }
      state.bus = State::Bus::kConnecting;
      state.waiting.emplace_back(summary, body);
      g_bus_get(G_BUS_TYPE_SESSION, nullptr, Connected, nullptr);
      return;
    case State::Bus::kConnecting:
      state.waiting.emplace_back(summary, body);
      return;
    case State::Bus::kConnected:
      Send(summary, body);
      return;
    case State::Bus::kNone:
      return;
  }
}

}  // namespace

void Saved(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  Notify("Saved " + name, "in " + folder);
}

void Failed(const std::string& reason) { Notify("The picture was not saved", reason); }

void Pump() {
  if (state.bus == State::Bus::kConnecting) g_main_context_iteration(nullptr, FALSE);
}

void Flush() {
  // The connection's answer, if it is still on its way, for at most 300 ms;
  // then the calls, which leave at once on a local socket.
  if (state.bus == State::Bus::kConnecting) {
    bool late = false;
    const guint timer = g_timeout_add(
        300,
        [](gpointer flag) -> gboolean {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_REMOVE;
        },
        &late);
    while (state.bus == State::Bus::kConnecting && !late) g_main_context_iteration(nullptr, TRUE);
    if (!late) g_source_remove(timer);
  }
  if (state.connection != nullptr) g_dbus_connection_flush_sync(state.connection, nullptr, nullptr);
}

}  // namespace notifier

#else  // no GLib: the lines on standard error only

namespace notifier {
void Saved(const std::string& /*path*/) {}
void Failed(const std::string& /*reason*/) {}
void Pump() {}
void Flush() {}
}  // namespace notifier

#endif
