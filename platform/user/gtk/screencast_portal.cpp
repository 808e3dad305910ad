/*
 * Asks the desktop's ScreenCast portal for a one-monitor screen cast on a private session bus
 * connection, and hands back the PipeWire connection and the stream's node. Open runs the steps in
 * a fixed order: connect, read the portal's version, CreateSession, SelectSources, Start, then
 * OpenPipeWireRemote. Each Request step subscribes to its Response signal at a path built from the
 * connection's unique name and a token, makes the call, then runs the session's own main context
 * until the answer comes, the deadline passes or the abandon flag is set. The Session holds the
 * connection, the context and the portal's session handle, and destroying it closes the portal
 * session.
 */
#include "platform/user/gtk/screencast_portal.h"

#include "platform/user/gtk/session_bus.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace zv::user::gtk {
namespace {

// The portal's bus name, object path and ScreenCast interface; every call here goes to this name,
// and all but the session's Close go to this path.
constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kScreenCast = "org.freedesktop.portal.ScreenCast";

// What SelectSources asks for.
constexpr guint32 kMonitorSource = 1;
// The cursor_mode value sent to hide the pointer; Open sends it only when the portal's version is
// 2 or more.
constexpr guint32 kCursorHidden = 1;
// The persist_mode value sent so the grant lasts until revoked; Open sends it, with any restore
// token, only from version 4.
constexpr guint32 kPersistUntilRevoked = 2;

// A call the desktop answers by itself; the picker (Start) waits for a person instead.
constexpr auto kCallTime = std::chrono::seconds(25);
// Start's wait, long enough for a person to choose in the picker.
constexpr auto kChoiceTime = std::chrono::minutes(5);

// Granted, Refused and Failed come from Response codes 0, 1 and any other; Abandoned means
// `abandon` was set first, Late that the deadline passed with no Response.
enum class Answer { Granted, Refused, Failed, Abandoned, Late };

// One Request's Response signal, waited for on the asking thread's own main context.
struct Response {
    bool arrived = false;
    guint32 code = 2;
    // A reference taken by the @ format in g_variant_get and released in the destructor; strings
    // looked up in it with &s stay valid only while this Response lives.
    GVariant* results = nullptr;
    ~Response()
    {
        if (results)
            g_variant_unref(results);
    }

    static void OnSignal(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                         gpointer data)
    {
        auto* self = static_cast<Response*>(data);
        // Only the first signal counts; a second Response on the same path would otherwise leak
        // the first results.
        if (self->arrived)
            return;
        self->arrived = true;
        g_variant_get(parameters, "(u@a{sv})", &self->code, &self->results);
    }
};

} // namespace

struct ScreenCastPortal::Session {
    // A context of the session's own, so the waits in Await dispatch only this session's sources
    // and none of the thread's other work.
    GMainContext* context = g_main_context_new();
    GDBusConnection* bus = nullptr;
    std::string sender; // our unique name as request paths spell it
    unsigned tokens = 0;
    std::string handle; // the portal's session object, once created
    std::string parentWindow; // what the picker belongs to

    ~Session()
    {
        if (bus) {
            // Close is sent without waiting for a reply; the flush below makes sure it leaves
            // before the connection closes.
            if (!handle.empty())
                g_dbus_connection_call(bus, kPortalName, handle.c_str(), "org.freedesktop.portal.Session", "Close",
                                       nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        // Whatever the connection queued for this context goes with it.
        while (g_main_context_iteration(context, FALSE)) {
        }
        // The context is drained first, so sources the connection queued on it are released before
        // the context is.
        g_main_context_unref(context);
    }

    // A private connection: the session ends when it closes, whatever else the program has open.
    bool Connect(std::string& error)
    {
        std::string why;
        bus = OpenSessionBus(why);
        if (!bus) {
            error = "the desktop's session bus cannot be reached: " + why;
            return false;
        }
        // A unique name such as ":1.42" loses its leading colon and has its dots turned into
        // underscores, giving "1_42" for request paths.
        sender = g_dbus_connection_get_unique_name(bus) + 1;
        for (char& c : sender) {
            if (c == '.')
                c = '_';
        }
        return true;
    }

    // Tokens run zv1, zv2 and so on per session: Open takes zv1 for the session, then
    // CreateSession's request gets zv2, SelectSources zv3 and Start zv4.
    std::string NextToken() { return "zv" + std::to_string(++tokens); }

    // The portal's ScreenCast version; 0 when there is no portal to ask.
    guint32 Version(std::string& error)
    {
        GError* failure = nullptr;
        // Reads the ScreenCast interface's version property; a missing portal or a bus error gives
        // no reply. The timeout is kCallTime in milliseconds, 25000.
        GVariant* reply = g_dbus_connection_call_sync(bus, kPortalName, kPortalPath, "org.freedesktop.DBus.Properties",
                                                      "Get", g_variant_new("(ss)", kScreenCast, "version"),
                                                      G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
                                                      static_cast<int>(std::chrono::milliseconds(kCallTime).count()),
                                                      nullptr, &failure);
        if (!reply) {
            // The bus's own words go to the log; the person reads what they mean.
            std::fprintf(stderr, "ScreenCast portal: %s\n", failure ? failure->message : "no answer");
            error = "the desktop offers no screen sharing (no ScreenCast portal)";
            g_clear_error(&failure);
            return 0;
        }
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        // A value of any type but uint32 counts as version 0, which Open handles the same way as
        // having no portal.
        const guint32 version = g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(value) : 0;
        g_variant_unref(value);
        g_variant_unref(reply);
        if (version == 0)
            error = "the desktop's screen sharing portal does not say its version";
        return version;
    }

    // Calls a ScreenCast method that answers through a Request, and waits for the answer. The
    // options get the request's handle_token; `arguments` are the others, before the options.
    Answer Request(const char* method, GVariant* (*arguments)(const Session&, GVariant* options),
                   GVariantBuilder* options, std::chrono::milliseconds time, const std::atomic<bool>& abandon,
                   Response& response, std::string& error)
    {
        const std::string token = NextToken();
        // With handle_token set, the request path is known before the call; with sender 1_42 and
        // token zv3 it is /org/freedesktop/portal/desktop/request/1_42/zv3.
        g_variant_builder_add(options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
        const std::string path = std::string(kPortalPath) + "/request/" + sender + "/" + token;
        // Subscribed before the call, so no answer can come first.
        const guint subscription = g_dbus_connection_signal_subscribe(
            bus, kPortalName, "org.freedesktop.portal.Request", "Response", path.c_str(), nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, &Response::OnSignal, &response, nullptr);
        GError* failure = nullptr;
        // `arguments` gets the finished options; g_variant_builder_end leaves `options` needing a
        // new init, which is why Open initialises it before each Request. The object path the call
        // returns is dropped, so the wait relies on the path built above.
        GVariant* reply = g_dbus_connection_call_sync(
            bus, kPortalName, kPortalPath, kScreenCast, method, arguments(*this, g_variant_builder_end(options)),
            G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, static_cast<int>(std::chrono::milliseconds(kCallTime).count()),
            nullptr, &failure);
        Answer answer = Answer::Failed;
        if (!reply) {
            if (failure)
                g_dbus_error_strip_remote_error(failure);
            error = std::string("the desktop's screen sharing portal failed (") + method + ": " +
                    (failure ? failure->message : "") + ")";
            g_clear_error(&failure);
        } else {
            g_variant_unref(reply);
            answer = Await(response, time, abandon);
            if (answer == Answer::Late)
                error = std::string("the desktop did not answer (") + method + ")";
            else if (answer == Answer::Refused)
                error = "the desktop did not allow sharing the screen";
            else if (answer == Answer::Failed)
                error = std::string("the desktop could not share the screen (") + method + ")";
        }
        // Unsubscribed on every outcome, so no later Response can write into a Response object
        // that has gone out of scope.
        g_dbus_connection_signal_unsubscribe(bus, subscription);
        return answer;
    }

    Answer Await(Response& response, std::chrono::milliseconds time, const std::atomic<bool>& abandon)
    {
        const auto deadline = std::chrono::steady_clock::now() + time;
        // Wakes the loop now and then to look at `abandon` and the deadline.
        GSource* tick = g_timeout_source_new(100);
        // The callback does nothing; it only makes the blocking iteration below return, so the
        // loop's checks run at least every 100 ms.
        g_source_set_callback(tick, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
        g_source_attach(tick, context);
        Answer answer = Answer::Late;
        // `abandon` and the deadline are checked before each blocking iteration; a Response
        // dispatched during an iteration ends the loop at the next check.
        while (!response.arrived) {
            if (abandon) {
                answer = Answer::Abandoned;
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            g_main_context_iteration(context, TRUE);
        }
        g_source_destroy(tick);
        g_source_unref(tick);
        // Only an arrived Response turns Late into an answer: code 0 gives Granted, 1 gives
        // Refused, and any other gives Failed.
        if (response.arrived)
            answer = response.code == 0 ? Answer::Granted : response.code == 1 ? Answer::Refused : Answer::Failed;
        return answer;
    }

    // The PipeWire connection that shows the session's streams; -1 when refused.
    int OpenRemote(std::string& error)
    {
        GUnixFDList* fds = nullptr;
        GError* failure = nullptr;
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        // The descriptor comes back in a separate fd list; the reply's h value is an index into
        // that list.
        GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
            bus, kPortalName, kPortalPath, kScreenCast, "OpenPipeWireRemote",
            g_variant_new("(oa{sv})", handle.c_str(), &options), G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE,
            static_cast<int>(std::chrono::milliseconds(kCallTime).count()), nullptr, &fds, nullptr, &failure);
        int remote = -1;
        if (reply) {
            gint32 index = -1;
            g_variant_get(reply, "(h)", &index);
            // g_unix_fd_list_get returns a duplicate of the descriptor, so unreffing the list
            // below leaves `remote` open for the caller to close.
            remote = fds ? g_unix_fd_list_get(fds, index, &failure) : -1;
            g_variant_unref(reply);
        }
        if (remote < 0)
            error = std::string("the screen cast cannot be reached (") + (failure ? failure->message : "no connection") + ")";
        g_clear_error(&failure);
        if (fds)
            g_object_unref(fds);
        return remote;
    }
};

std::unique_ptr<ScreenCastPortal> ScreenCastPortal::Open(const std::string& restoreToken, const std::string& parentWindow,
                                                         const std::atomic<bool>& abandon, ScreenCastGrant& grant,
                                                         std::string& error)
{
    auto session = std::make_unique<Session>();
    // The answers' signals are dispatched on this thread, in the session's own context.
    struct ThreadContext {
        GMainContext* context;
        explicit ThreadContext(GMainContext* c) : context(c) { g_main_context_push_thread_default(context); }
        ~ThreadContext() { g_main_context_pop_thread_default(context); }
    } threadContext(session->context);
    if (!session->Connect(error))
        return nullptr;
    session->parentWindow = parentWindow;
    const guint32 version = session->Version(error);
    // Version 0 means no usable portal, and Version has already written `error`.
    if (version == 0)
        return nullptr;

    // One builder serves all three Requests; each block initialises it again.
    GVariantBuilder options;
    {
        Response response;
        const std::string sessionToken = session->NextToken();
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        // session_handle_token fixes the last element of the session's path, but the handle itself
        // is read from the Response.
        g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(sessionToken.c_str()));
        if (session->Request("CreateSession", [](const Session&, GVariant* o) { return g_variant_new("(@a{sv})", o); },
                             &options, kCallTime, abandon, response, error) != Answer::Granted)
            return nullptr;
        const char* handle = nullptr;
        // `handle` points into response.results, so it is copied into the session before the
        // Response goes out of scope.
        if (!response.results || !g_variant_lookup(response.results, "session_handle", "&s", &handle)) {
            error = "the desktop's screen sharing portal made no session";
            return nullptr;
        }
        session->handle = handle;
    }
    // SelectSources takes the session handle before the options.
    auto withSession = [](const Session& s, GVariant* o) { return g_variant_new("(o@a{sv})", s.handle.c_str(), o); };
    {
        Response response;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(kMonitorSource));
        // One monitor only: `multiple` is false, and only kMonitorSource is asked for.
        g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(FALSE));
        if (version >= 2)
            g_variant_builder_add(&options, "{sv}", "cursor_mode", g_variant_new_uint32(kCursorHidden));
        if (version >= 4) {
            g_variant_builder_add(&options, "{sv}", "persist_mode", g_variant_new_uint32(kPersistUntilRevoked));
            if (!restoreToken.empty())
                g_variant_builder_add(&options, "{sv}", "restore_token", g_variant_new_string(restoreToken.c_str()));
        }
        if (session->Request("SelectSources", withSession, &options, kCallTime, abandon, response, error) !=
            Answer::Granted)
            return nullptr;
    }
    {
        Response response;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        if (session->Request("Start", [](const Session& s, GVariant* o) {
                return g_variant_new("(os@a{sv})", s.handle.c_str(), s.parentWindow.c_str(), o);
            }, &options, kChoiceTime, abandon, response, error) != Answer::Granted)
            return nullptr;
        // Only the first stream is used. Its node always fills `grant`, and its size does so only
        // when reported; otherwise width and height keep the values they had.
        GVariant* streams = response.results ? g_variant_lookup_value(response.results, "streams", G_VARIANT_TYPE("a(ua{sv})"))
                                             : nullptr;
        if (!streams || g_variant_n_children(streams) == 0) {
            if (streams)
                g_variant_unref(streams);
            error = "the desktop shared no screen";
            return nullptr;
        }
        GVariant* properties = nullptr;
        g_variant_get_child(streams, 0, "(u@a{sv})", &grant.node, &properties);
        gint32 width = 0;
        gint32 height = 0;
        if (g_variant_lookup(properties, "size", "(ii)", &width, &height)) {
            grant.width = width;
            grant.height = height;
        }
        g_variant_unref(properties);
        g_variant_unref(streams);
        const char* token = nullptr;
        // A returned restore token is copied for the next Open; when none comes back,
        // grant.restoreToken stays as it was.
        if (g_variant_lookup(response.results, "restore_token", "&s", &token))
            grant.restoreToken = token;
    }
    // The remote is taken last; if it fails, `session` is destroyed on return, which closes the
    // portal session.
    grant.remote = session->OpenRemote(error);
    if (grant.remote < 0)
        return nullptr;
    // Only Open builds a ScreenCastPortal. The object owns the Session, and its default destructor
    // runs the Session's teardown.
    return std::unique_ptr<ScreenCastPortal>(new ScreenCastPortal(std::move(session)));
}

ScreenCastPortal::ScreenCastPortal(std::unique_ptr<Session> session) : m_session(std::move(session)) {}

ScreenCastPortal::~ScreenCastPortal() = default;

} // namespace zv::user::gtk
