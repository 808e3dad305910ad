#include "platform/user/gtk/inlaid_popups.h"

#include "platform/user/gtk/desktop_window.h"

#include <algorithm>

namespace zv::user::gtk {
namespace {

bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom && inner.right > inner.left && inner.bottom > inner.top;
}

bool Overlap(const RECT& a, const RECT& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

} // namespace

std::map<HWND, Inlay> InlaidPopUps(const std::vector<TopLevelPlacement>& topFirst, const std::map<HWND, Inlay>& before)
{
    std::map<HWND, const TopLevelPlacement*> byWindow;
    for (const TopLevelPlacement& placement : topFirst)
        byWindow[placement.hwnd] = &placement;
    std::map<HWND, Inlay> inlaid;
    // Bottom first: an owner lies below the windows it owns, so its own host is known by then.
    for (auto it = topFirst.rbegin(); it != topFirst.rend(); ++it) {
        const TopLevelPlacement& popUp = *it;
        const auto owner = byWindow.find(popUp.owner);
        // A topmost pop-up (a menu, a tooltip) stays above every window, which one drawn inside
        // its owner cannot; one with a system menu (a skinned browser window) is a window the
        // user minimises, moves and closes as such.
        if (!popUp.visible || popUp.captioned || popUp.topmost || popUp.systemMenu || owner == byWindow.end())
            continue;
        // A minimised owner keeps its pop-ups inside: they hide with it.
        if (!owner->second->visible && !owner->second->minimised)
            continue;
        const auto ownersHost = inlaid.find(popUp.owner);
        const HWND host = ownersHost != inlaid.end() ? ownersHost->second.host : popUp.owner;
        const RECT& hostRect = byWindow.at(host)->rect;
        const auto was = before.find(popUp.hwnd);
        // The host moved and the pop-up not yet: it stays in, until the program moves it along.
        const bool stays = was != before.end() && was->second.host == host && SameRect(was->second.rect, popUp.rect) &&
                           Overlap(popUp.rect, hostRect);
        if (stays || Inside(popUp.rect, hostRect))
            inlaid[popUp.hwnd] = Inlay{host, popUp.rect};
    }
    return inlaid;
}

} // namespace zv::user::gtk
