#include "host/desktop.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include <glib-unix.h>
#include <signal.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "ai/model_client.h"
#include "host/bridge.h"
#include "webfiles/embedded_files.h"
#include "webfiles/page_headers.h"

namespace orbisk::host {

namespace {

constexpr const char* kWindowTitle = "Orbisk — Astrologer's Client Journal";
constexpr const char* kStartPage = "orbisk://app/index.html";

bool isAppUri(const char* uri) { return uri && std::string(uri).rfind(kAppOrigin, 0) == 0; }

// Serves the embedded files for orbisk://app/<path>.
void serveEmbeddedFile(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  webfiles::File file;
  if (!isAppUri(uri) || !webfiles::findFile(webkit_uri_scheme_request_get_path(request), file)) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such file: %s", uri ? uri : "");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GInputStream* stream = g_memory_input_stream_new_from_data(file.bytes.data(), file.bytes.size(), nullptr);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, file.bytes.size());
  std::string type(file.contentType.substr(0, file.contentType.find(';')));
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  // The same policy headers as `orbisk serve` sends; WebKit applies them to the page.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& header : webfiles::kPageHeaders)
    soup_message_headers_append(headers, std::string(header.name).c_str(), std::string(header.value).c_str());
  soup_message_headers_set_content_type(headers, type.c_str(), nullptr);
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

bool openableLink(const std::string& uri) {
  return uri.rfind("https://", 0) == 0 || uri.rfind("http://", 0) == 0 || uri.rfind("mailto:", 0) == 0;
}

// Keeps the view on our own origin; links elsewhere go to the system's opener.
gboolean decidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string target = uri ? uri : "";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && (isAppUri(uri) || target == "about:blank")) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  // The smoke test waits for this instead of for a navigation that never comes.
  if (std::getenv("ORBISK_TEST_SCRIPT"))
    webkit_web_view_evaluate_javascript(view, "window.dispatchEvent(new Event('orbisk-test-navigation-refused'))", -1,
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  if (openableLink(target) && webkit_navigation_action_is_user_gesture(action))
    g_app_info_launch_default_for_uri(target.c_str(), nullptr, nullptr);
  return TRUE;
}

// Automation hook for the desktop smoke test: ORBISK_TEST_SCRIPT holds the body of an
// async function run in the page once it has loaded; its result is printed as one line
// and the window closes.
void runTestScriptWhenLoaded(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  const char* script = std::getenv("ORBISK_TEST_SCRIPT");
  if (event != WEBKIT_LOAD_FINISHED || !script || g_object_get_data(G_OBJECT(view), "test-script-ran")) return;
  g_object_set_data(G_OBJECT(view), "test-script-ran", GINT_TO_POINTER(1));
  webkit_web_view_call_async_javascript_function(
      view, script, -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value) {
          char* json = jsc_value_to_json(value, 0);
          std::cout << "ORBISK_TEST_RESULT " << (json ? json : "null") << std::endl;
          g_free(json);
          g_object_unref(value);
        } else {
          std::cout << "ORBISK_TEST_ERROR " << (error ? error->message : "unknown") << std::endl;
          g_clear_error(&error);
        }
        gtk_main_quit();
      },
      nullptr);
}

// The page is the program's own: its origin may show notifications (the outreach
// reminders) from the start. Left to the page's request alone, WebKit sometimes answers
// "denied" without asking the window at all, and no reminder would ever be shown.
void grantOwnNotifications(WebKitWebContext* context, gpointer) {
  WebKitSecurityOrigin* own = webkit_security_origin_new_for_uri(kStartPage);
  GList* allowed = g_list_append(nullptr, own);
  webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
  g_list_free(allowed);
  webkit_security_origin_unref(own);
}

// A request the page still makes is granted too. Other requests keep WebKit's default
// (denied).
gboolean allowOwnNotifications(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request) || !isAppUri(webkit_web_view_get_uri(view))) return FALSE;
  webkit_permission_request_allow(request);
  return TRUE;
}

}  // namespace

int runDesktop(const api::AppOptions& options) {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!display || !*display) && (!wayland || !*wayland)) {
    std::cerr << "No display is available for the desktop window; run `orbisk serve` to use Orbisk in a browser.\n";
    return 1;
  }
  int argc = 0;
  char** argv = nullptr;
  if (!gtk_init_check(&argc, &argv)) {
    std::cerr << "The desktop application could not run: GTK could not open the display "
              << (display && *display ? display : (wayland ? wayland : "")) << "\n";
    return 1;
  }
  g_set_prgname("orbisk");
  g_set_application_name("Orbisk");

  api::App app(options);

  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "orbisk", serveEmbeddedFile, nullptr, nullptr);
  g_signal_connect(context, "initialize-notification-permissions", G_CALLBACK(grantOwnNotifications), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "orbisk");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "orbisk");

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(window, "main");
  gtk_window_set_title(GTK_WINDOW(window), kWindowTitle);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // A logout or `kill` ends the run as closing the window does, so the database server
  // is stopped by us rather than left to stop after we are gone.
  for (int sig : {SIGINT, SIGTERM, SIGHUP})
    g_unix_signal_add(
        sig,
        +[](gpointer) -> gboolean {
          gtk_main_quit();
          return G_SOURCE_CONTINUE;
        },
        nullptr);

  auto bridge = std::make_unique<Bridge>(app.commands(), GTK_WINDOW(window), view);
  bridge->attach(content);
  g_signal_connect(view, "decide-policy", G_CALLBACK(decidePolicy), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(runTestScriptWhenLoaded), nullptr);
  g_signal_connect(view, "permission-request", G_CALLBACK(allowOwnNotifications), nullptr);

  webkit_web_view_load_uri(view, kStartPage);
  gtk_widget_show_all(window);
  gtk_main();

  ai::stopModelCalls();  // a question still waiting for the service must not hold up closing
  bridge.reset();
  g_object_unref(content);
  return 0;
}

}  // namespace orbisk::host
