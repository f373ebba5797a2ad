#pragma once

// The file menu, as data: every item in order, its text, its shortcut and which front ends show
// it, so that an item is added once and appears in the window's menu and in the page's. What an
// item does is the program's (form/form.h); the front ends only show the menu and report the
// item chosen.

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace design {

enum class MenuAction {
    Open,
    // To the melody's own file where it has one, as editors save; else as SaveAs.
    Save,
    // Under a name the pupil chooses (the page downloads, and browsers name their downloads).
    SaveAs,
    // The window's one export dialog, which asks for the kind of file.
    Export,
    // The page's exports, an item each: it has no dialog to choose a kind in.
    ExportSound,
    ExportPicture,
    ExportLargePicture,
    Print,
    Undo,
    Redo,
    CopyCode,
    PasteCode,
    // A code typed in (from the blackboard, say) in a small dialog.
    TypeCode,
    CopyLink,
    OpenLast,
    // The melodies of the sessions before the last, to choose from by their time.
    OpenEarlier,
    // The page's choice of arrangement (arrangement.h): large buttons for fingers, or as
    // designed; it shows the one it is not showing.
    LargeButtons,
    AsDesigned,
    // The pupil's name, 組 and 番号, asked once and kept on the device.
    Pupil,
    // The device is shared by pupils (one login for a class): the name is asked at every start
    // and kept for that session only. Kept on the device.
    SharedComputer,
    // Whether the exports and the printout carry the note names under the notes.
    NoteNames,
    // Whether they carry how to play each note on the sound's instrument (fingering.h).
    Fingering,
    // The sound the melody is played in (sounds.h), and whether the playbacks go slowly.
    Sound,
    Slow,
    // The teacher's overview of a class's melodies.
    ClassOverview,
};

enum class FrontEnd { Window, Page };

// A shortcut: the letter with Ctrl (⌘ on a Mac), and Shift where it says so.
struct Shortcut {
    char key = 0;
    bool shift = false;
    constexpr bool operator==(const Shortcut &) const = default;
};

struct MenuItem {
    MenuAction action;
    // A name without spaces, for the page's element ids and its events: "open".
    std::string_view id;
    std::string_view text;
    // Up to two; an empty one (key 0) is none.
    std::array<Shortcut, 2> shortcuts {};
    // Items of one group stand together, a separator between groups: in the window and in the
    // page, where the exports are items of their own; -1 where the item is not shown.
    int windowGroup = 0;
    int pageGroup = 0;
    // An item that is on or off (form::Form::isChecked says which), shown with a check mark.
    bool checkable = false;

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
