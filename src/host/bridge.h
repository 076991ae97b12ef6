// The page's script-message bridge: messages {command, args} from the page, answered
// with the JSON text {"result": …} or {"error": {code, message}}. Core commands run on
// worker threads; the three native commands run on the GTK thread (dialogs), with the
// file write itself on a worker.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "api/command_table.h"

namespace orbisk::host {

// Only pages served from this origin may use the bridge.
inline constexpr const char* kAppOrigin = "orbisk://app/";

struct SaveRequest;

class Bridge {
 public:
  Bridge(const api::CommandTable& table, GtkWindow* window, WebKitWebView* view);
  ~Bridge();  // waits for running commands
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Connects to the content manager's "orbisk" handler.
  void attach(WebKitUserContentManager* manager);

 public:
  struct Call;  // one message awaiting its reply (public for the pool's thread function)

 private:
  static gboolean onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer self);
  void handle(Call* call, const api::Json& message);
  void startSave(Call* call, const api::Json& args, bool pdf);
  void startSave(Call* call, SaveRequest* request);  // takes the request
  void runOnWorker(Call* call, std::function<api::Json()> work, bool asksModel = false);

  const api::CommandTable& table_;
  GtkWindow* window_;
  WebKitWebView* view_;
  GThreadPool* pool_;       // core commands and file writes
  GThreadPool* modelPool_;  // askModel
};

}  // namespace orbisk::host
