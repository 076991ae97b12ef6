/*
 * Carries script messages from the web view to the command table and back. onMessage checks the
 * page's origin and parses the message. handle answers the save and open commands on the GTK
 * thread, where the dialogs live, and pushes every other command to one of two thread pools. Each
 * reply goes through a heap-allocated Call, which finish turns into JSON text and deletes. Work
 * done on a pool thread is passed back to the default main context before its reply is sent.
 */
#include "host/bridge.h"

#include <string>

#include "api/arguments_json.h"
#include "host/native_commands.h"

namespace orbisk::host {

using api::ErrorCode;
using api::errorReply;

// One message awaiting its reply. Replies must be sent on the GTK thread.
struct Bridge::Call {
  // Referenced for the call's lifetime so the reply can still be sent after onMessage has
  // returned; the destructor releases both references.
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  // Set by runOnWorker and run on a pool thread; result holds its answer until the main-context
  // callback sends it.
  std::function<api::Json()> work;
  api::Json result;

  Call(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  ~Call() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
  // Sends the reply and frees the call.
  static void finish(Call* call, const api::Json& result) {
    // The page receives the JSON as a string value, not as a script object.
    const std::string text = result.dump();
    JSCValue* value = jsc_value_new_string(call->context, text.c_str());
    webkit_script_message_reply_return_value(call->reply, value);
    g_object_unref(value);
    // After finish the call pointer must not be used again.
    delete call;
  }
};

namespace {
// Runs a call's work on a pool thread and sends its reply on the GTK thread.
void runCall(gpointer data, gpointer) {
  auto* call = static_cast<Bridge::Call*>(data);
  call->result = call->work();
  // With a null context this targets the default main context; from a pool thread the callback is
  // queued there, so finish runs on the GTK thread.
  g_main_context_invoke(
      nullptr,
      [](gpointer d) -> gboolean {
        auto* c = static_cast<Bridge::Call*>(d);
        Bridge::Call::finish(c, c->result);
        return G_SOURCE_REMOVE;
      },
      call);
}
}  // namespace

Bridge::Bridge(const api::CommandTable& table, GtkWindow* window, WebKitWebView* view)
    : table_(table), window_(window), view_(view) {
  // Four threads, shared rather than exclusive; pushes beyond four wait in the pool's queue.
  pool_ = g_thread_pool_new(runCall, nullptr, 4, FALSE, nullptr);
  // Questions to the model may wait minutes for an answer; they get threads of their own
  // so every other command keeps answering meanwhile.
  modelPool_ = g_thread_pool_new(runCall, nullptr, 4, FALSE, nullptr);
}

Bridge::~Bridge() {
  // Waiting is on, so each pool returns only once its queued and running calls have completed.
  g_thread_pool_free(modelPool_, FALSE, TRUE);
  g_thread_pool_free(pool_, FALSE, TRUE);
}

void Bridge::attach(WebKitUserContentManager* manager) {
  // The signal detail in the next line must match the handler name registered here.
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "orbisk", nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::orbisk", G_CALLBACK(&Bridge::onMessage), this);
}

gboolean Bridge::onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer self) {
  auto* bridge = static_cast<Bridge*>(self);
  auto* call = new Call(reply, jsc_value_get_context(value));
  const char* uri = webkit_web_view_get_uri(bridge->view_);
  // Checked against the view's current URI on every message, so a page navigated elsewhere is
  // refused before any parsing.
  if (!uri || std::string(uri).rfind(kAppOrigin, 0) != 0) {
    Call::finish(call, errorReply(ErrorCode::forbidden, "the bridge serves only the application's own page"));
    return TRUE;
  }
  char* json = jsc_value_to_json(value, 0);
  // The arguments travel one level down, inside the message.
  api::Json message = api::parseArgumentsJson(json ? json : "", api::MAX_ARGUMENT_DEPTH + 1);
  g_free(json);
  bridge->handle(call, message);
  return TRUE;
}

void Bridge::handle(Call* call, const api::Json& message) {
  if (!message.is_object() || !message.contains("command") || !message["command"].is_string()) {
    Call::finish(call, errorReply(ErrorCode::badRequest, "a message needs a command name"));
    return;
  }
  const std::string command = message["command"].get<std::string>();
  // A missing args member becomes an empty object.
  const api::Json args = message.value("args", api::Json::object());
  // The native commands' argument parsers throw ApiError, which is answered here before any dialog
  // opens.
  try {
    if (command == "save_pdf" || command == "save_text") return startSave(call, args, command == "save_pdf");
    if (command == "save_prepared_file") return startSave(call, new SaveRequest(takePreparedSave(args)));
    if (command == "open_external") {
      const std::string url = parseOpenExternal(args);
      GError* error = nullptr;
      if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
        std::string text = error ? error->message : "the link could not be opened";
        g_clear_error(&error);
        return Call::finish(call, errorReply(ErrorCode::failed, text));
      }
      return Call::finish(call, api::Json{{"result", nullptr}});
    }
  } catch (const api::ApiError& e) {
    return Call::finish(call, errorReply(e.code, e.what()));
  }
  // command and args are captured by value because the work runs after handle returns; only
  // askModel uses the model pool.
  runOnWorker(
      call, [this, command, args] { return table_.call(command, args); }, command == "askModel");
}

void Bridge::runOnWorker(Call* call, std::function<api::Json()> work, bool asksModel) {
  call->work = std::move(work);
  g_thread_pool_push(asksModel ? modelPool_ : pool_, call, nullptr);
}

void Bridge::startSave(Call* call, const api::Json& args, bool pdf) {
  startSave(call, new SaveRequest(pdf ? parseSavePdf(args) : parseSaveText(args)));
}

// Owns the request from here: the response handler wraps it in a unique_ptr, so it is freed on
// every response path.
void Bridge::startSave(Call* call, SaveRequest* request) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(nullptr, window_, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), request->defaultName.c_str());
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, request->filterName.c_str());
  const std::string pattern = "*." + request->extension;
  gtk_file_filter_add_pattern(filter, pattern.c_str());
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);

  struct Pending {
    Bridge* bridge;
    Call* call;
    SaveRequest* request;
  };
  // Carries bridge, call and request through the callback's single data pointer, and is deleted as
  // soon as they are read.
  auto* pending = new Pending{this, call, request};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer data) {
                     auto* p = static_cast<Pending*>(data);
                     std::unique_ptr<SaveRequest> req(p->request);
                     Bridge* bridge = p->bridge;
                     Call* c = p->call;
                     delete p;
                     // A cancelled or closed dialog answers result false rather than an error.
                     if (response != GTK_RESPONSE_ACCEPT) {
                       g_object_unref(d);
                       return Call::finish(c, api::Json{{"result", false}});
                     }
                     char* filename = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d));
                     g_object_unref(d);
                     // A chosen location with no local path cannot be written and is answered as a
                     // failure.
                     if (!filename)
                       return Call::finish(c, errorReply(ErrorCode::failed, "the chosen location is not a local file"));
                     std::string path = filename;
                     g_free(filename);
                     std::string bytes = std::move(req->bytes);
                     // The bytes move into the worker's closure, so the file is written off the
                     // GTK thread.
                     bridge->runOnWorker(c, [path, bytes = std::move(bytes)] {
                       std::string err = writeWholeFile(path, bytes);
                       return err.empty() ? api::Json{{"result", true}} : errorReply(ErrorCode::failed, err);
                     });
                   }),
                   pending);
  // Returns once the dialog is shown; the call stays pending until the response handler finishes
  // it.
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace orbisk::host
