// A stand-in for the desktop's notification service on a private session bus: owns
// org.freedesktop.Notifications and answers as a real one would, showing nothing. WebKit
// asks for the service's capabilities before it sends Notify, so without an answer no
// notification would be sent at all. Prints "ready" once it owns the name; runs until the
// bus goes away or it is killed.
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr const char* kInterface = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg direction="out" type="as"/></method>
    <method name="Notify">
      <arg direction="in" type="s"/><arg direction="in" type="u"/><arg direction="in" type="s"/>
      <arg direction="in" type="s"/><arg direction="in" type="s"/><arg direction="in" type="as"/>
      <arg direction="in" type="a{sv}"/><arg direction="in" type="i"/><arg direction="out" type="u"/>
    </method>
    <method name="CloseNotification"><arg direction="in" type="u"/></method>
    <method name="GetServerInformation">
      <arg direction="out" type="s"/><arg direction="out" type="s"/><arg direction="out" type="s"/><arg direction="out" type="s"/>
    </method>
  </interface>
</node>)";

guint32 lastId = 0;

void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
            GDBusMethodInvocation* invocation, gpointer) {
  const std::string_view name(method);
  if (name == "GetCapabilities") {
    const gchar* caps[] = {"body", "actions", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
  } else if (name == "Notify") {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", ++lastId));
  } else if (name == "GetServerInformation") {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "test", "orbisk", "1", "1.2"));
  } else {
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

}  // namespace

int main() {
  GError* error = nullptr;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, &error);
  GDBusConnection* bus = node ? g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error) : nullptr;
  if (!bus) {
    std::fprintf(stderr, "fake notification service: %s\n", error ? error->message : "no bus");
    return 1;
  }
  g_dbus_connection_set_exit_on_close(bus, TRUE);
  static const GDBusInterfaceVTable vtable = {onCall, nullptr, nullptr, {}};
  if (!g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", node->interfaces[0], &vtable, nullptr,
                                         nullptr, &error)) {
    std::fprintf(stderr, "fake notification service: %s\n", error->message);
    return 1;
  }
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_bus_own_name_on_connection(
      bus, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, gpointer) {
        std::printf("ready\n");
        std::fflush(stdout);
      },
      [](GDBusConnection* connection, const gchar*, gpointer) {
        if (connection && !g_dbus_connection_is_closed(connection)) {
          std::fprintf(stderr, "fake notification service: the name is taken\n");
          std::exit(1);
        }
        std::exit(0);  // the bus has gone away
      },
      nullptr, nullptr);
  g_main_loop_run(loop);
  return 0;
}
