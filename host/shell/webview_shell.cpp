#include "shell/webview_shell.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "shell/assets.hpp"
#include "shell/bridge.hpp"
#include "shell/compositing.hpp"
#include "shell/mime.hpp"
#include "shell/shell_commands.hpp"
#include "shell/webview_downloads.hpp"

namespace quill {

std::string application_origin(const ShellSettings& settings) { return settings.scheme + "://localhost"; }

namespace {

struct Shell {
  const ShellSettings& settings;
  const InvokeHandler& invoke_handler;
  TaskPool& pool;
  std::string origin;
  std::string key;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  bool view_handed_to_automation = false;
  bool closed = false;            // the window has been destroyed
  std::vector<Command> commands;  // the shell's own, over the window
};

// ---- Replies: built on any thread, delivered to WebKit on the main loop. ----

struct Response {
  int status = 200;
  std::string content_type;
  std::string body;
  std::map<std::string, std::string> headers;
};

struct PendingDelivery {
  WebKitURISchemeRequest* request;  // owned reference
  Response response;
};

gboolean deliver_on_main(gpointer data) {
  std::unique_ptr<PendingDelivery> d(static_cast<PendingDelivery*>(data));
  auto* body = new std::string(std::move(d->response.body));
  const gint64 length = static_cast<gint64>(body->size());
  // The bytes live until WebKit has read the stream.
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(d->response.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, d->response.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // fetch() sees only these headers, not the response's MIME type.
  soup_message_headers_replace(headers, "Content-Type", d->response.content_type.c_str());
  for (const auto& [name, value] : d->response.headers)
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(d->request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_object_unref(d->request);
  return G_SOURCE_REMOVE;
}

// Safe from any thread: the reply waits for the main loop.
void deliver(WebKitURISchemeRequest* request, Response response) {
  auto* d = new PendingDelivery{request, std::move(response)};
  g_idle_add_full(G_PRIORITY_DEFAULT, deliver_on_main, d, nullptr);
}

// Runs on the thread that answers: for a command, its worker, so a large reply is
// compressed off the main loop.
Response reply_response(CommandReply reply, bool accepts_deflate = false) {
  bridge::WireReply wire = bridge::write_reply(std::move(reply), accepts_deflate);
  Response r;
  r.content_type = wire.content_type;
  r.body = std::move(wire.body);
  r.headers.emplace(std::string(bridge::kReplyHeader), wire.kind);
  if (!wire.encoding.empty()) r.headers.emplace(std::string(bridge::kEncodingHeader), wire.encoding);
  r.headers.emplace("Cache-Control", "no-store");
  return r;
}

// The responder handed to a command: answers once; if the task ends without
// answering, the page still gets a failure instead of waiting forever.
struct ReplySlot {
  WebKitURISchemeRequest* request;  // owned reference until answered
  std::string name;
  bool accepts_deflate = false;
  std::once_flag once;
  void answer(CommandReply&& reply) {
    std::call_once(once, [&] { deliver(request, reply_response(std::move(reply), accepts_deflate)); });
  }
  ~ReplySlot() { answer(CommandReply::fail("Command " + name + " ended without a reply")); }
};

Responder make_responder(WebKitURISchemeRequest* request, const std::string& name, bool accepts_deflate) {
  auto slot = std::make_shared<ReplySlot>();
  slot->request = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request));
  slot->name = name;
  slot->accepts_deflate = accepts_deflate;
  return [slot](CommandReply reply) { slot->answer(std::move(reply)); };
}

void reply_now(WebKitURISchemeRequest* request, const CommandReply& reply) {
  deliver(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), reply_response(reply));
}

// ---- Request parts. ----

std::map<std::string, std::string> request_headers(WebKitURISchemeRequest* request) {
  std::map<std::string, std::string> out;
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  if (!headers) return out;
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, headers);
  const char* name;
  const char* value;
  while (soup_message_headers_iter_next(&iter, &name, &value)) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    out[lower] = value;
  }
  return out;
}

// Reads the whole body. Runs on a worker, as GIO's own asynchronous reads do; the
// stream is used by that one thread only and released on the main loop.
bool read_body(GInputStream* stream, std::string& out) {
  if (!stream) return true;
  std::vector<char> buffer(1 << 20);
  for (;;) {
    GError* error = nullptr;
    gssize n = g_input_stream_read(stream, buffer.data(), buffer.size(), nullptr, &error);
    if (n < 0) {
      g_error_free(error);
      return false;
    }
    if (n == 0) break;
    out.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return true;
}

void drop(WebKitURISchemeRequest* request, const std::string& why) {
  std::cerr << "hostBridge: " << why << '\n';
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "request dropped");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// ---- The custom scheme: files on GET, bridge calls on POST. ----

void serve_file(Shell& shell, WebKitURISchemeRequest* request, std::string_view path_and_query) {
  const EmbeddedFile* file = resolve_asset(*shell.settings.files, path_and_query);
  auto* owned = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request));
  // Decompressing the larger files takes a few milliseconds: keep it off the main loop.
  shell.pool.spawn([file, owned] {
    Response r;
    std::optional<std::string> bytes = file ? decompress(*file) : std::nullopt;
    if (!bytes) {
      r.status = 404;
      r.content_type = mime::kText;
      r.body = "not found";
    } else {
      r.content_type = content_type_for(file->key, *bytes);
      r.body = std::move(*bytes);
    }
    deliver(owned, std::move(r));
  });
}

// A bridge call between its arrival and its dispatch. Reading the body and parsing
// its JSON take time that grows with the body, so they run on a worker; everything
// that touches WebKit, the window or the dispatcher runs on the main loop.
struct PendingCall {
  Shell* shell;
  WebKitURISchemeRequest* request;  // owned reference
  GInputStream* body;               // owned reference, or null
  std::string path_and_query;
  std::map<std::string, std::string> headers;
  bool body_read = false;
  std::optional<bridge::Call> call;
  std::string why;
  ~PendingCall() {
    if (body) g_object_unref(body);
    g_object_unref(request);
  }
};

void dispatch_call(PendingCall& pending) {
  Shell& shell = *pending.shell;
  WebKitURISchemeRequest* request = pending.request;
  if (!pending.body_read) return drop(request, "request body could not be read");
  if (!pending.call) return drop(request, pending.why);
  std::optional<bridge::Call>& call = pending.call;
  const auto& headers = pending.headers;

  // The calling page is the view's page; a page on another origin is refused
  // before its command name is looked at.
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* page = view ? webkit_web_view_get_uri(view) : nullptr;
  auto origin_header = headers.find("origin");
  const bool own = page && is_own_origin(page, shell.origin) &&
                   (origin_header == headers.end() || origin_header->second == shell.origin);
  if (!own) return reply_now(request, CommandReply::fail("Command " + call->name + " not allowed by ACL"));

  const bool shell_command = call->name.rfind("plugin:", 0) == 0;
  if (shell_command && !is_granted(shell.settings.capabilities, shell.settings.window.label, own, call->name))
    return reply_now(request, CommandReply::fail("Command " + call->name + " not allowed by ACL"));

  Invoke invoke{std::move(call->request), shell.settings.window.label,
                make_responder(request, call->name, call->accepts_deflate)};
  // Only the responder knows the request; answering through it releases it.
  if (shell_command) {
    if (!dispatch(shell.commands, invoke, shell.pool))
      invoke.responder(CommandReply::fail(call->name + " is not available in this shell"));
  } else if (!shell.invoke_handler(invoke)) {
    invoke.responder(CommandReply::fail("Command " + call->name + " not found"));
  }
}

gboolean dispatch_on_main(gpointer data) {
  std::unique_ptr<PendingCall> pending(static_cast<PendingCall*>(data));
  // Once the window has closed there is no page to answer; the call is only released.
  if (gtk_main_level() > 0 && !pending->shell->closed) dispatch_call(*pending);
  return G_SOURCE_REMOVE;
}

void handle_call(Shell& shell, WebKitURISchemeRequest* request, std::string_view path_and_query) {
  auto* pending = new PendingCall{&shell, WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)),
                                  webkit_uri_scheme_request_get_http_body(request), std::string(path_and_query),
                                  request_headers(request)};
  shell.pool.spawn([pending, key = shell.key] {
    std::string body;
    pending->body_read = read_body(pending->body, body);
    if (pending->body_read)
      pending->call = bridge::read_call(pending->path_and_query, pending->headers, std::move(body), key, &pending->why);
    g_idle_add_full(G_PRIORITY_DEFAULT, dispatch_on_main, pending, nullptr);
  });
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  if (uri.rfind(shell.origin, 0) != 0 || (uri.size() > shell.origin.size() && uri[shell.origin.size()] != '/')) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown host");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const std::string_view rest = std::string_view(uri).substr(shell.origin.size());
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method && std::strcmp(method, "POST") == 0)
    handle_call(shell, request, rest);
  else
    serve_file(shell, request, rest);
}

// ---- Host events. ----

struct PendingEvent {
  EventChannel* channel;
  std::string script;
};

// Runs on the emitting thread; the script reaches the page on the main loop.
void post_event(EventChannel& channel, std::string script) {
  auto* pending = new PendingEvent{&channel, std::move(script)};
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        std::unique_ptr<PendingEvent> p(static_cast<PendingEvent*>(data));
        if (auto* view = static_cast<WebKitWebView*>(p->channel->page))
          webkit_web_view_evaluate_javascript(view, p->script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
        return G_SOURCE_REMOVE;
      },
      pending, nullptr);
}

// ---- Links that ask for a new window. ----

// The program has one window: a page's "open in a new window" goes to the user's
// browser (web and mail addresses only; nothing else leaves the program).
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;  // WebKit's default
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri && is_external_link(uri)) {
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(uri), nullptr};
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &error)) {
      std::cerr << "cannot open " << uri << ": " << error->message << '\n';
      g_error_free(error);
    }
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// ---- The page's alert, confirm and prompt. ----

// The dialog command that stands for a page dialog, or empty where none does.
std::string_view dialog_command(WebKitScriptDialogType type) {
  switch (type) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      return "plugin:dialog|message";
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      return "plugin:dialog|confirm";
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      return "plugin:dialog|prompt";  // the extension has none: never granted
    default:
      return {};
  }
}

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  const Shell& shell = *static_cast<const Shell*>(data);
  if (!shell.settings.dialog_extension) return FALSE;  // WebKit's own dialog
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  const std::string_view command = dialog_command(type);
  if (command.empty()) return FALSE;  // leaving the page: WebKit's own question
  if (is_granted(shell.settings.capabilities, shell.settings.window.label, true, command)) return FALSE;
  // Refused: nothing is shown. A prompt left without text answers null.
  if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
  return TRUE;
}

// ---- Automation (WebKitWebDriver). ----

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  if (shell.view_handed_to_automation) return nullptr;  // one window only
  shell.view_handed_to_automation = true;
  return shell.view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, shell.settings.app_name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  std::sscanf(shell.settings.app_version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, major, minor, micro);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), data);
}

// ---- Window. ----

void set_window_icon(GtkWindow* window, const std::function<void(cairo_t*, int)>& paint) {
  if (!paint) return;
  GList* icons = nullptr;
  for (int size : {16, 24, 32, 48, 64, 256}) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    paint(cr, size);
    cairo_destroy(cr);
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, size, size);
    cairo_surface_destroy(surface);
    if (pixbuf) icons = g_list_append(icons, pixbuf);
  }
  gtk_window_set_icon_list(window, icons);
  g_list_free_full(icons, g_object_unref);
}

std::string css_colour(const Rgba& c) {
  return "rgba(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
         std::to_string(c.a / 255.0) + ")";
}

// The window a second start asks for; only touched on the GTK thread.
GtkWidget* g_presented_window = nullptr;

void on_second_start(GApplication*, gpointer) {
  if (g_presented_window) gtk_window_present(GTK_WINDOW(g_presented_window));
}

// Registers the identifier on the session bus. Returns the registered application
// (kept for the program's lifetime), or null when there is no session bus to ask.
// Throws ShellForwarded when another program holds the name: that one shows its window.
GApplication* claim_single_instance(const std::string& identifier) {
  GApplication* app = g_application_new(identifier.c_str(), G_APPLICATION_FLAGS_NONE);
  GError* error = nullptr;
  if (!g_application_register(app, nullptr, &error)) {
    g_clear_error(&error);
    g_object_unref(app);
    return nullptr;
  }
  if (g_application_get_is_remote(app)) {
    g_application_activate(app);
    if (GDBusConnection* bus = g_application_get_dbus_connection(app))
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_object_unref(app);
    throw ShellForwarded{};
  }
  g_signal_connect(app, "activate", G_CALLBACK(on_second_start), nullptr);
  return app;
}

void show_refusal(const std::string& text) {
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", text.c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace

void run_shell(const ShellSettings& settings, const InvokeHandler& invoke_handler, TaskPool& pool) {
  if (!settings.files) throw ShellSetupError("no embedded files");
  if (!gtk_init_check(nullptr, nullptr))
    throw ShellBuildError("cannot open the display (is DISPLAY or WAYLAND_DISPLAY set?)");
  GApplication* instance = settings.single_instance ? claim_single_instance(settings.identifier) : nullptr;
  if (settings.before_window) {
    if (const std::optional<std::string> refusal = settings.before_window()) {
      std::cerr << *refusal << '\n';
      show_refusal(*refusal);
      if (instance) g_object_unref(instance);
      throw ShellRefused(*refusal);
    }
  }

  Shell shell{settings, invoke_handler, pool, application_origin(settings), bridge::make_key()};

  // The profile (browser storage, caches) lives in a folder named by the identifier,
  // unless the program names one of its own.
  const bool own_dir = !settings.webview_data_dir.empty();
  const std::string data_dir =
      own_dir ? settings.webview_data_dir : std::string(g_get_user_data_dir()) + "/" + settings.identifier;
  const std::string cache_dir =
      own_dir ? settings.webview_data_dir + "/cache" : std::string(g_get_user_cache_dir()) + "/" + settings.identifier;
  WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
  g_object_unref(data_manager);
  if (!context) throw ShellBuildError("the web context could not be created");

  // Secure: the page is a secure context (crypto.randomUUID, storage); CORS-enabled
  // so fetch() may reach the scheme at all.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, settings.scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, settings.scheme.c_str());
  webkit_web_context_register_uri_scheme(context, settings.scheme.c_str(), on_scheme_request, &shell, nullptr);

  if (settings.downloads) save_downloads_in_download_folder(context, settings.events);
  if (settings.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &shell);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string pattern = shell.origin + "/*";
  const char* allow[] = {pattern.c_str(), nullptr};
  const std::string script = bridge::page_script(shell.key, shell.origin, settings.bridge_name);
  WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  webkit_user_script_unref(user_script);

  shell.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, "is-controlled-by-automation", settings.automation, nullptr));
  g_object_unref(content);
  if (!shell.view) throw ShellSetupError("the web view could not be created");
  WebKitSettings* view_settings = webkit_web_view_get_settings(shell.view);
  if (compositing_for() == Compositing::off)
    webkit_settings_set_hardware_acceleration_policy(view_settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // The policy WebKit reports is the one it paints with: ours, or its own
  // WEBKIT_DISABLE_COMPOSITING_MODE. Without compositing it draws no backdrop blur, and the page
  // is told before its first script runs, so that it draws opaque what it meant to blur.
  if (webkit_settings_get_hardware_acceleration_policy(view_settings) == WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER) {
    WebKitUserScript* mark = webkit_user_script_new(kNoCompositingScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(shell.view), mark);
    webkit_user_script_unref(mark);
  }
  g_signal_connect(shell.view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(shell.view, "script-dialog", G_CALLBACK(on_script_dialog), &shell);

  const WindowSettings& w = settings.window;
  const GdkRGBA background{w.background.r / 255.0, w.background.g / 255.0, w.background.b / 255.0,
                           w.transparent ? 0.0 : w.background.a / 255.0};
  webkit_web_view_set_background_color(shell.view, &background);

  shell.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!shell.window) throw ShellSetupError("the window could not be created");
  shell.commands = shell_commands(settings, shell.window);
  GtkWindow* window = GTK_WINDOW(shell.window);
  gtk_widget_set_name(shell.window, w.label.c_str());
  gtk_window_set_title(window, w.title.c_str());
  gtk_window_set_default_size(window, w.width, w.height);
  GdkGeometry hints{};
  hints.min_width = w.min_width;
  hints.min_height = w.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window, w.resizable);
  gtk_window_set_decorated(window, w.decorated);
  if (w.transparent) {
    // An RGBA visual where the screen has one (a compositing desktop); elsewhere the
    // transparent parts show black.
    gtk_widget_set_app_paintable(shell.window, TRUE);
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(shell.window)))
      gtk_widget_set_visual(shell.window, rgba);
  }
  if (w.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  set_window_icon(window, settings.paint_icon);

  GtkCssProvider* css = gtk_css_provider_new();
  const std::string rule =
      "window { background-color: " + (w.transparent ? std::string("transparent") : css_colour(w.background)) + "; }";
  gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(shell.window), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(shell.view));
  g_signal_connect_swapped(shell.window, "destroy", G_CALLBACK(+[](Shell* s) { s->closed = true; }), &shell);
  g_signal_connect(shell.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // A close asked of the web view (the driver closing its window) closes the program.
  g_signal_connect_swapped(shell.view, "close", G_CALLBACK(gtk_widget_destroy), shell.window);
  if (w.maximized) gtk_window_maximize(window);
  if (settings.events) {
    settings.events->attach(settings.bridge_name, post_event);
    settings.events->page = shell.view;
    // Events sent after the window closed find no page.
    g_signal_connect_swapped(shell.window, "destroy", G_CALLBACK(+[](EventChannel* c) { c->page = nullptr; }),
                             settings.events);
  }
  // Loading first lets the web process start while the window is being mapped.
  webkit_web_view_load_uri(shell.view, (shell.origin + "/" + w.url).c_str());
  gtk_widget_show_all(shell.window);
  g_presented_window = shell.window;
  gtk_main();
  g_presented_window = nullptr;
  if (instance) g_object_unref(instance);
  g_object_unref(context);
}

ShellOutcome run_shell_until_closed(const ShellSettings& settings, const InvokeHandler& invoke_handler,
                                    TaskPool& pool) noexcept {
  try {
    run_shell(settings, invoke_handler, pool);
    return {ShellEnd::closed, ""};
  } catch (const ShellForwarded&) {
    return {ShellEnd::forwarded, ""};
  } catch (const ShellRefused& e) {
    return {ShellEnd::refused, e.what()};
  } catch (const ShellBuildError& e) {
    return {ShellEnd::build_failed, e.what()};
  } catch (const ShellSetupError& e) {
    return {ShellEnd::setup_failed, e.what()};
  } catch (const std::exception& e) {
    return {ShellEnd::setup_failed, e.what()};
  } catch (...) {
    return {ShellEnd::setup_failed, "unknown fault"};
  }
}

}  // namespace quill
