/*
 * Keeps the process's tray icons on the GTK display thread and shows their balloons as libnotify
 * notifications from a separate worker thread. Callers on any thread reach the icons through
 * OnDisplayThread, which runs each GTK call on the default main context and blocks until it
 * returns. Add tries a StatusNotifierItem first and falls back to a polled XEmbed GtkStatusIcon.
 * Icons are kept in a map keyed by (hwnd, id) under a mutex, while the ShownIcon objects
 * themselves are read, changed and deleted only on the display thread. Mouse clicks on XEmbed
 * icons are turned into window messages and delivered with DeliverTrayMouse.
 */
#include "platform/user/gtk/gtk_tray.h"

#include "platform/user/gtk/icon_pixels.h"
#include "platform/user/gtk/serial_worker.h"
#include "platform/user/gtk/status_notifier_item.h"
#include "platform/user/messages.h"
#include "platform/user/shell_tray.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <libnotify/notify.h>

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zv::user::gtk {
namespace {

// Runs a job on the display thread (GTK's main loop on the default context) and waits for it.
template <class Result>
Result OnDisplayThread(std::function<Result()> job)
{
    // The task lives on this stack frame, which is safe only because result.get() below blocks
    // until the main loop has run it.
    std::packaged_task<Result()> task(std::move(job));
    std::future<Result> result = task.get_future();
    // A null context means the default main context; if the calling thread already owns that
    // context, GLib runs the callback at once rather than queueing it.
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        +[](gpointer data) -> gboolean {
            (*static_cast<std::packaged_task<Result()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        &task, nullptr);
    // Blocks the caller, and rethrows any exception the job threw.
    return result.get();
}

// GtkStatusIcon is deprecated in GTK 3, so its warnings are silenced up to the matching end macro.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

// An icon is a StatusNotifierItem where the desktop has a watcher for them, else an XEmbed icon.
struct ShownIcon {
    GtkStatusIcon* embedded = nullptr;
    std::unique_ptr<StatusNotifierItem> item;
};

class GtkTray final : public TrayArea {
public:
    bool Add(const TrayIconState& state) override
    {
        // Register yields null when no StatusNotifierItem watcher is available, and that null
        // leads to the XEmbed path below.
        ShownIcon* shown = OnDisplayThread<ShownIcon*>([state]() -> ShownIcon* {
            std::unique_ptr<StatusNotifierItem> item = StatusNotifierItem::Register(state);
            return item ? new ShownIcon{nullptr, std::move(item)} : nullptr;
        });
        if (!shown) {
            GtkStatusIcon* embedded = AddEmbedded(state);
            if (!embedded)
                return false;
            shown = new ShownIcon{embedded, nullptr};
        }
        std::lock_guard lock(m_mutex);
        // The lock guards only the map; the ShownIcon is used only through display-thread jobs.
        m_icons[{state.hwnd, state.id}] = shown;
        return true;
    }

    void Change(const TrayIconState& state) override
    {
        // An unknown (hwnd, id) is ignored.
        if (ShownIcon* shown = Find(state.hwnd, state.id))
            OnDisplayThread<bool>([shown, state] {
                if (shown->item)
                    shown->item->Change(state);
                else
                    Show(shown->embedded, state);
                return true;
            });
    }

    void Remove(HWND hwnd, UINT id) override
    {
        ShownIcon* shown = nullptr;
        {
            std::lock_guard lock(m_mutex);
            const auto found = m_icons.find({hwnd, id});
            if (found == m_icons.end())
                return;
            shown = found->second;
            // The entry is erased under the lock before deletion is queued, so Find no longer
            // returns a pointer that is about to be freed.
            m_icons.erase(found);
        }
        OnDisplayThread<bool>([shown] {
            if (shown->embedded) {
                gtk_status_icon_set_visible(shown->embedded, FALSE);
                // Drops the reference taken by gtk_status_icon_new; finalising the icon also frees
                // its "zv-tray-key" pair.
                g_object_unref(shown->embedded);
            }
            // Deleting here also destroys any StatusNotifierItem on the display thread.
            delete shown;
            return true;
        });
    }

    void ShowBalloon(const TrayIconState& state) override
    {
        // Every field is captured by value because the job runs later on the worker thread; an
        // empty balloon title falls back to the tip.
        m_notifier.Post([title = state.balloonTitle.empty() ? state.tip : state.balloonTitle,
                         text = state.balloonText, flags = state.balloonFlags, timeout = state.balloonTimeout] {
            Notify(title, text, flags, timeout);
        });
    }

    void Flush()
    {
        std::promise<void> done;
        // A marker job: according to the header, returning means every balloon posted before it
        // has been delivered or dropped.
        m_notifier.Post([&done] { done.set_value(); });
        done.get_future().wait();
    }

private:
    // Whether the screen has an XEmbed system tray: a client owns its manager selection.
    static bool HasXEmbedTray()
    {
        GdkScreen* screen = gdk_screen_get_default();
        if (!screen || !GDK_IS_X11_SCREEN(screen))
            return false;
        Display* display = GDK_SCREEN_XDISPLAY(screen);
        // The selection is named after the screen number, e.g. screen 0 gives
        // "_NET_SYSTEM_TRAY_S0"; non-X11 screens such as Wayland return false above.
        const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(gdk_x11_screen_get_screen_number(screen));
        return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != None;
    }

    // Null when the desktop's XEmbed tray did not take the icon in time, or at once when there is
    // none (the caller, a window's minimise, should not hang for nothing).
    static GtkStatusIcon* AddEmbedded(const TrayIconState& state)
    {
        if (!OnDisplayThread<bool>(&HasXEmbedTray))
            return nullptr;
        GtkStatusIcon* icon = OnDisplayThread<GtkStatusIcon*>([state] {
            GtkStatusIcon* made = gtk_status_icon_new();
            Show(made, state);
            // The pair is owned by the icon's data slot and freed with it, so the same pointer
            // stays valid as signal data for the icon's whole life.
            auto* key = new std::pair<HWND, UINT>(state.hwnd, state.id);
            g_object_set_data_full(G_OBJECT(made), "zv-tray-key", key,
                                    +[](gpointer data) { delete static_cast<std::pair<HWND, UINT>*>(data); });
            g_signal_connect(made, "button-press-event", G_CALLBACK(&GtkTray::OnButton), key);
            g_signal_connect(made, "button-release-event", G_CALLBACK(&GtkTray::OnButton), key);
            return made;
        });
        // The desktop's tray takes the icon asynchronously; without one it never does.
        const auto deadline = std::chrono::steady_clock::now() + kTrayEmbedWait;
        // Each check runs on the display thread while the caller sleeps 50 ms between checks,
        // which gives about 30 polls within 1500 ms. Calling this from the display thread would
        // block its loop, so the embed could never be processed.
        while (!OnDisplayThread<bool>([icon] { return gtk_status_icon_is_embedded(icon) != FALSE; })) {
            if (std::chrono::steady_clock::now() >= deadline) {
                OnDisplayThread<bool>([icon] {
                    g_object_unref(icon);
                    return true;
                });
                return nullptr;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return icon;
    }

    static void Show(GtkStatusIcon* icon, const TrayIconState& state)
    {
        if (GdkPixbuf* pixels = PixbufOfIcon(state.icon)) {
            // The icon takes its own reference to the pixbuf, so the one from PixbufOfIcon is
            // released right after.
            gtk_status_icon_set_from_pixbuf(icon, pixels);
            g_object_unref(pixels);
        } else {
            gtk_status_icon_set_from_icon_name(icon, "application-x-executable");
        }
        gtk_status_icon_set_tooltip_text(icon, state.tip.c_str());
        gtk_status_icon_set_visible(icon, TRUE);
    }

    static gboolean OnButton(GtkStatusIcon*, GdkEventButton* event, gpointer data)
    {
        const auto* key = static_cast<std::pair<HWND, UINT>*>(data);
        UINT message = 0;
        // GDK numbers buttons from 1: 1 is left and 3 is right. Other buttons map to 0 and deliver
        // nothing.
        const bool left = event->button == 1;
        const bool right = event->button == 3;
        if (event->type == GDK_2BUTTON_PRESS)
            message = left ? WM_LBUTTONDBLCLK : right ? WM_RBUTTONDBLCLK : 0;
        else if (event->type == GDK_BUTTON_PRESS)
            message = left ? WM_LBUTTONDOWN : right ? WM_RBUTTONDOWN : 0;
        else if (event->type == GDK_BUTTON_RELEASE)
            message = left ? WM_LBUTTONUP : right ? WM_RBUTTONUP : 0;
        if (message != 0)
            DeliverTrayMouse(key->first, key->second, message);
        // TRUE stops GTK's default handling of the click.
        return TRUE;
    }

    // Worker thread only. Without a notification service the show fails and the balloon is lost.
    static void Notify(const std::string& title, const std::string& text, DWORD flags, UINT timeout)
    {
        // libnotify is set up lazily, once, on the worker thread; if that fails, the balloon is
        // dropped.
        if (!notify_is_initted() && !notify_init(g_get_prgname() ? g_get_prgname() : "zelvante"))
            return;
        // Flags other than these three show no icon.
        const char* iconName = flags == NIIF_WARNING ? "dialog-warning"
                               : flags == NIIF_ERROR ? "dialog-error"
                               : flags == NIIF_INFO  ? "dialog-information"
                                                     : nullptr;
        NotifyNotification* note = notify_notification_new(title.c_str(), text.c_str(), iconName);
        // A zero timeout keeps the notification server's default.
        if (timeout > 0)
            notify_notification_set_timeout(note, static_cast<gint>(timeout));
        GError* error = nullptr;
        if (!notify_notification_show(note, &error) && error)
            g_error_free(error);
        g_object_unref(note);
    }

    ShownIcon* Find(HWND hwnd, UINT id)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_icons.find({hwnd, id});
        return found == m_icons.end() ? nullptr : found->second;
    }

    std::mutex m_mutex;
    std::map<std::pair<HWND, UINT>, ShownIcon*> m_icons;
    SerialWorker m_notifier;
};

G_GNUC_END_IGNORE_DEPRECATIONS

GtkTray& TheTray()
{
    // Never destroyed: its icons belong to the display thread, which outlives static objects.
    static GtkTray* const tray = new GtkTray();
    return *tray;
}

} // namespace

TrayArea& Tray()
{
    return TheTray();
}

void FlushBalloons()
{
    TheTray().Flush();
}

} // namespace zv::user::gtk
