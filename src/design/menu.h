#pragma once

// The file menu, as data: every item in order, its text, its shortcut and which front ends show
// it, so that an item is added once and appears in the window's menu and in the page's. What an
// item does is the program's (form/form.h); the front ends only show the menu and report the
// item chosen.

#include <cstddef>
#include <string_view>
#include <vector>

namespace design {

enum class MenuAction {
    Open,
    Save,
    // The window's one export dialog, which asks for the kind of file.
    Export,
    // The page's exports, an item each: it has no dialog to choose a kind in.
    ExportSound,
    ExportPicture,
    ExportLargePicture,
    Print,
    CopyCode,
    PasteCode,
    CopyLink,
    OpenLast,
    // The page's choice of arrangement (arrangement.h): large buttons for fingers, or as
    // designed; it shows the one it is not showing.
    LargeButtons,
    AsDesigned,
};

enum class FrontEnd { Window, Page };

struct MenuItem {
    MenuAction action;
    // A name without spaces, for the page's element ids and its events: "open".
    std::string_view id;
    std::string_view text;
    // The shortcut's letter with Ctrl (⌘ on a Mac), or 0 where the item has none.
    char key = 0;
    // Items of one group stand together, a separator between groups: in the window and in the
    // page, where the exports are items of their own; -1 where the item is not shown.
    int windowGroup = 0;
    int pageGroup = 0;

    constexpr int groupIn(FrontEnd frontEnd) const
    {
        return frontEnd == FrontEnd::Window ? windowGroup : pageGroup;
    }
};

// The items a front end shows, in order.
std::vector<MenuItem> menuItems(FrontEnd frontEnd);
// Whether a separator goes before the item at `index` of menuItems(frontEnd).
bool startsGroup(FrontEnd frontEnd, std::size_t index);
// The item of that id, or null.
const MenuItem *menuItem(std::string_view id);

} // namespace design
