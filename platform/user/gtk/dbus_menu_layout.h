// A menu read whole (menu_view.h) as the com.canonical.dbusmenu interface describes it: items
// numbered 0 (the root) and then 1, 2, ... in depth-first order, each with the properties a host
// draws (label with '_' for the mnemonic, enabled, type, toggle-type and -state, children-display).
#pragma once

#include "platform/user/menu_view.h"

#include <glib.h>

#include <string>
#include <vector>

namespace zv::user::gtk {

// "&File\tCtrl+F" → "_File"; a literal '_' doubled, "&&" a literal '&'.
std::string DbusMenuLabel(const std::string& text);

// The item with that number; null for the root and for numbers it does not have.
const MenuItemView* FindDbusMenuItem(const MenuView& menu, int id);

// The (ia{sv}av) layout below `parentId` to `depth` levels (-1: all), with only the named
// properties (none named: all); null when there is no such item. Floating reference.
GVariant* DbusMenuLayout(const MenuView& menu, int parentId, int depth, const std::vector<std::string>& properties);

// The item's properties as a{sv} (the root's: children-display only). Floating reference.
GVariant* DbusMenuProperties(const MenuView& menu, int id, const std::vector<std::string>& properties);

// True when both menus would be drawn the same (labels, ids, states, structure).
bool SameDbusMenu(const MenuView& a, const MenuView& b);

} // namespace zv::user::gtk
