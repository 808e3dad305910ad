// The tray menu as dbusmenu describes it: labels with their mnemonics, item numbers in depth-first
// order, layouts below any item to any depth, and the properties a host asks for.
#include "platform/user/gtk/dbus_menu_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zv::user::MenuItemView;
using zv::user::MenuView;
using namespace zv::user::gtk;

// One menu text as the program gives it, and the label DbusMenuLabel must turn it into.
struct LabelCase {
    const char* text;
    const char* label;
};

// From the cases: '&' before a character marks the mnemonic and becomes '_'. "&&" stands for one
// literal ampersand. A literal '_' is doubled so that it is not read as a mnemonic. Everything
// from a tab on (the shortcut text) is dropped. A trailing '&' still becomes '_', and empty text
// stays empty.
TEST(DbusMenuLabel, MnemonicsAndLiteralCharacters)
{
    const LabelCase cases[] = {
        {"&File", "_File"},
        {"E&xit", "E_xit"},
        {"Save && quit", "Save & quit"},
        {"snake_case", "snake__case"},
        {"&Open\tCtrl+O", "_Open"},
        {"Trailing &", "Trailing _"},
        {"", ""},
    };
    // The text is streamed with each failure, so the failing case is named in the report.
    for (const LabelCase& c : cases)
        EXPECT_EQ(DbusMenuLabel(c.text), c.label) << c.text;
}

// Builds a plain item with only text and id set. Every other field keeps what a default
// MenuItemView holds.
MenuItemView Item(const char* text, UINT id)
{
    MenuItemView item;
    item.text = text;
    item.id = id;
    return item;
}

// 1 Open, 2 More > (3 Loop, 4 Deeper > (5 Inner)), 6 separator, 7 Exit
MenuView SampleMenu()
{
    // Items that open submenus keep id 0. Their dbusmenu numbers come from their place in the
    // depth-first walk, so More is 2 and its first child, Loop, is 3.
    MenuView menu;
    menu.popup = true;
    menu.items.push_back(Item("&Open", 100));
    // More's children are copied in, so Deeper is filled before it is pushed. Changes to `deeper`
    // after the push would not reach the menu.
    MenuItemView more = Item("&More", 0);
    more.submenu = reinterpret_cast<HMENU>(0x10);
    more.children.push_back(Item("&Loop", 101));
    more.children.back().checked = true;
    MenuItemView deeper = Item("Deeper", 0);
    deeper.submenu = reinterpret_cast<HMENU>(0x20);
    deeper.children.push_back(Item("Inner", 102));
    deeper.children.back().grayed = true;
    more.children.push_back(deeper);
    menu.items.push_back(more);
    // A separator has no text or id, yet it takes a number (6) like any other item.
    MenuItemView separator;
    separator.separator = true;
    menu.items.push_back(separator);
    menu.items.push_back(Item("E&xit", 103));
    return menu;
}

// "id:label[children]" for the layout, depth first.
std::string Flatten(GVariant* layout)
{
    // The "@" formats hand back properties and children as references of their own, which the end
    // of the function releases. Label and type use "&s", so they point into `properties` and are
    // read before that release. An item without a label prints as "id:", as the root does.
    gint32 id = 0;
    GVariant* properties = nullptr;
    GVariant* children = nullptr;
    g_variant_get(layout, "(i@a{sv}@av)", &id, &properties, &children);
    const gchar* label = "";
    const gchar* type = "";
    g_variant_lookup(properties, "label", "&s", &label);
    g_variant_lookup(properties, "type", "&s", &type);
    std::string text = std::to_string(id) + ":" + (std::string(type) == "separator" ? "-" : label);
    if (g_variant_n_children(children) > 0) {
        text += "[";
        for (gsize i = 0; i < g_variant_n_children(children); ++i) {
            // Each child sits boxed in a "v" variant. Both the box and its contents are references
            // taken here, and both are released after the recursion.
            GVariant* boxed = g_variant_get_child_value(children, i);
            GVariant* child = g_variant_get_variant(boxed);
            if (i)
                text += ' ';
            text += Flatten(child);
            g_variant_unref(child);
            g_variant_unref(boxed);
        }
        text += "]";
    }
    g_variant_unref(properties);
    g_variant_unref(children);
    return text;
}

// One call of DbusMenuLayout: the item number to start from, how deep to go, and the expected
// flattened text.
struct LayoutCase {
    int parent;
    int depth;
    const char* flattened; // empty: no such item
};

// From the cases: depth -1 goes to any depth, 1 gives only direct children, and 0 gives the parent
// alone with no children list. Number 0 is the unlabelled root. A number past the last item (8)
// gives no layout at all.
TEST(DbusMenuLayout, NumbersDepthFirstBelowAnyItemToAnyDepth)
{
    const MenuView menu = SampleMenu();
    const LayoutCase cases[] = {
        {0, -1, "0:[1:_Open 2:_More[3:_Loop 4:Deeper[5:Inner]] 6:- 7:E_xit]"},
        {0, 1, "0:[1:_Open 2:_More 6:- 7:E_xit]"},
        {0, 0, "0:"},
        {2, -1, "2:_More[3:_Loop 4:Deeper[5:Inner]]"},
        {4, -1, "4:Deeper[5:Inner]"},
        {7, -1, "7:E_xit"},
        {8, -1, ""},
    };
    for (const LayoutCase& c : cases) {
        GVariant* layout = DbusMenuLayout(menu, c.parent, c.depth, {});
        // An empty expectation means there is no such item, so the call must return null.
        if (!*c.flattened) {
            EXPECT_EQ(layout, nullptr) << c.parent;
            continue;
        }
        ASSERT_NE(layout, nullptr) << c.parent;
        // Taking ownership of the floating reference lets the single unref below free the layout.
        g_variant_ref_sink(layout);
        EXPECT_EQ(Flatten(layout), c.flattened) << c.parent << "/" << c.depth;
        g_variant_unref(layout);
    }
}

TEST(DbusMenuLayout, ItemsAndTheirProperties)
{
    const MenuView menu = SampleMenu();
    // Numbers map back to the program's items through the same depth-first count: 5 is Inner (102)
    // and 7 is Exit (103). The root 0 and the unknown 8 give null.
    EXPECT_EQ(FindDbusMenuItem(menu, 5)->id, 102u);
    EXPECT_EQ(FindDbusMenuItem(menu, 7)->id, 103u);
    EXPECT_EQ(FindDbusMenuItem(menu, 0), nullptr);
    EXPECT_EQ(FindDbusMenuItem(menu, 8), nullptr);

    // An empty list asks for every property. The checked Loop must report toggle-state 1 with type
    // "checkmark".
    GVariant* loop = g_variant_ref_sink(DbusMenuProperties(menu, 3, {}));
    gint32 state = 0;
    const gchar* toggle = "";
    EXPECT_TRUE(g_variant_lookup(loop, "toggle-state", "i", &state));
    EXPECT_TRUE(g_variant_lookup(loop, "toggle-type", "&s", &toggle));
    EXPECT_EQ(state, 1);
    EXPECT_STREQ(toggle, "checkmark");
    g_variant_unref(loop);

    // A named list limits the dictionary to those keys. The grayed Inner then reports only
    // "enabled", and it is false.
    GVariant* inner = g_variant_ref_sink(DbusMenuProperties(menu, 5, {"enabled"}));
    gboolean enabled = TRUE;
    EXPECT_TRUE(g_variant_lookup(inner, "enabled", "b", &enabled));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(g_variant_n_children(inner), 1u) << "only the property asked for";
    g_variant_unref(inner);

    // An item with a submenu says so through "children-display".
    GVariant* more = g_variant_ref_sink(DbusMenuProperties(menu, 2, {}));
    const gchar* display = "";
    EXPECT_TRUE(g_variant_lookup(more, "children-display", "&s", &display));
    EXPECT_STREQ(display, "submenu");
    g_variant_unref(more);
}

// Identical menus compare equal. A changed check mark, a changed text (items[3] is Exit, counting
// the separator) or a missing item each count as a change.
TEST(DbusMenuLayout, ChangesThatAHostWouldDraw)
{
    const MenuView menu = SampleMenu();
    EXPECT_TRUE(SameDbusMenu(menu, SampleMenu()));
    MenuView unchecked = SampleMenu();
    unchecked.items[1].children[0].checked = false;
    EXPECT_FALSE(SameDbusMenu(menu, unchecked));
    MenuView renamed = SampleMenu();
    renamed.items[3].text = "Quit";
    EXPECT_FALSE(SameDbusMenu(menu, renamed));
    MenuView shorter = SampleMenu();
    shorter.items.pop_back();
    EXPECT_FALSE(SameDbusMenu(menu, shorter));
}

} // namespace
