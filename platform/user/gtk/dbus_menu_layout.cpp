/*
 * Turns a read-out menu into the GVariants that dbusmenu calls return, using a single depth-first
 * numbering. Walk hands out the numbers; FindDbusMenuItem locates an item by its number, and
 * Layout repeats that count while it builds nested (ia{sv}av) tuples, so an id from one answer
 * names the same item in the other. A layout or properties request first resolves its number,
 * treating 0 as the root, and then builds the variant. SameDbusMenu compares two reads field by
 * field and by structure.
 */
#include "platform/user/gtk/dbus_menu_layout.h"

#include <algorithm>

namespace zv::user::gtk {
namespace {

// Walks the items depth first, counting from 1, until `visit` returns true.
template <class Visit>
bool Walk(const std::vector<MenuItemView>& items, int& next, Visit&& visit)
{
    for (const MenuItemView& item : items) {
        // A parent takes its number before its children are walked: A{A1,A2}, B numbers as A=1,
        // A1=2, A2=3, B=4.
        const int id = next++;
        if (visit(item, id) || Walk(item.children, next, visit))
            return true;
    }
    return false;
}

bool Wanted(const std::vector<std::string>& properties, const char* name)
{
    // An empty list asks for every property.
    return properties.empty() || std::find(properties.begin(), properties.end(), name) != properties.end();
}

GVariant* ItemProperties(const MenuItemView* item, const std::vector<std::string>& properties)
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    // The root (null) and any item with a submenu say children-display "submenu".
    const bool submenu = item == nullptr || item->submenu != nullptr;
    if (submenu && Wanted(properties, "children-display"))
        g_variant_builder_add(&builder, "{sv}", "children-display", g_variant_new_string("submenu"));
    // A separator carries only its type, with no label or enabled flag.
    if (item && item->separator) {
        if (Wanted(properties, "type"))
            g_variant_builder_add(&builder, "{sv}", "type", g_variant_new_string("separator"));
    } else if (item) {
        if (Wanted(properties, "label"))
            g_variant_builder_add(&builder, "{sv}", "label", g_variant_new_string(DbusMenuLabel(item->text).c_str()));
        if (Wanted(properties, "enabled"))
            g_variant_builder_add(&builder, "{sv}", "enabled", g_variant_new_boolean(!item->grayed && !item->disabled));
        // Unchecked items leave out toggle-type, so they are not drawn as toggles at all.
        if (item->checked && Wanted(properties, "toggle-type"))
            g_variant_builder_add(&builder, "{sv}", "toggle-type", g_variant_new_string("checkmark"));
        if (item->checked && Wanted(properties, "toggle-state"))
            g_variant_builder_add(&builder, "{sv}", "toggle-state", g_variant_new_int32(1));
    }
    return g_variant_builder_end(&builder);
}

// Numbers the children of an item whose own number is `id` as the depth-first walk does.
GVariant* Layout(const MenuItemView* item, const std::vector<MenuItemView>& children, int id, int firstChildId,
                 int depth, const std::vector<std::string>& properties)
{
    GVariantBuilder below;
    g_variant_builder_init(&below, G_VARIANT_TYPE("av"));
    // A depth of 0 sends no children; a negative depth stays negative as it is passed down, so it
    // never runs out.
    if (depth != 0) {
        int next = firstChildId;
        for (const MenuItemView& child : children) {
            const int childId = next++;
            g_variant_builder_add(&below, "v",
                                  Layout(&child, child.children, childId, next, depth < 0 ? depth : depth - 1,
                                         properties));
            // The next sibling's number comes after this child's whole subtree: for child 1 with
            // two children, next is 2, the walk counts 2 and 3, and the sibling gets 4.
            int skip = next;
            Walk(child.children, skip, [](const MenuItemView&, int) { return false; });
            next = skip;
        }
    }
    return g_variant_new("(i@a{sv}av)", id, ItemProperties(item, properties), &below);
}

} // namespace

std::string DbusMenuLabel(const std::string& text)
{
    std::string label;
    // The part after a tab, such as an accelerator text, is dropped.
    const std::string shown = text.substr(0, text.find('\t'));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const char c = shown[i];
        // A single '&' becomes the '_' mnemonic, "&&" becomes a literal '&', and '_' is doubled so
        // it is not read as a mnemonic.
        if (c == '&' && i + 1 < shown.size() && shown[i + 1] == '&') {
            label += '&';
            ++i;
        } else if (c == '&') {
            label += '_';
        } else if (c == '_') {
            label += "__";
        } else {
            label += c;
        }
    }
    return label;
}

const MenuItemView* FindDbusMenuItem(const MenuView& menu, int id)
{
    const MenuItemView* found = nullptr;
    // Counting starts at 1, so id 0 (the root) and ids past the end find nothing.
    int next = 1;
    Walk(menu.items, next, [&](const MenuItemView& item, int itemId) {
        if (itemId == id)
            found = &item;
        return found != nullptr;
    });
    return found;
}

GVariant* DbusMenuLayout(const MenuView& menu, int parentId, int depth, const std::vector<std::string>& properties)
{
    if (parentId == 0)
        return Layout(nullptr, menu.items, 0, 1, depth, properties);
    const MenuItemView* parent = FindDbusMenuItem(menu, parentId);
    // A parent's first child is numbered right after the parent, at parentId + 1.
    return parent ? Layout(parent, parent->children, parentId, parentId + 1, depth, properties) : nullptr;
}

GVariant* DbusMenuProperties(const MenuView& menu, int id, const std::vector<std::string>& properties)
{
    if (id == 0)
        return ItemProperties(nullptr, properties);
    const MenuItemView* item = FindDbusMenuItem(menu, id);
    return item ? ItemProperties(item, properties) : nullptr;
}

bool SameDbusMenu(const MenuView& a, const MenuView& b)
{
    // The lambda receives itself as `self` so that it can recurse into children; for submenus it
    // compares only whether each is present.
    const auto same = [](const auto& self, const std::vector<MenuItemView>& x, const std::vector<MenuItemView>& y) -> bool {
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const MenuItemView& p = x[i];
            const MenuItemView& q = y[i];
            if (p.text != q.text || p.id != q.id || p.separator != q.separator || p.checked != q.checked ||
                p.grayed != q.grayed || p.disabled != q.disabled || (p.submenu == nullptr) != (q.submenu == nullptr) ||
                !self(self, p.children, q.children))
                return false;
        }
        return true;
    };
    return same(same, a.items, b.items);
}

} // namespace zv::user::gtk
