#include "menu.h"

#include "texts.h"

namespace design {

namespace {

// Must differ from every real group number, since menuItems drops an item on this value alone.
constexpr int hidden = -1;

constexpr std::array<Shortcut, 2> none {};
// Fills the first slot; the second keeps key 0 and so counts as no shortcut.
constexpr std::array<Shortcut, 2> ctrl(char key)
{
    return { Shortcut { key } };
}

// Where a browser cannot do what the window does, the page has items of its own: it exports an
// item a kind, with no dialog to choose a kind in, and copies its own address.
constexpr MenuItem items[] = {
    { MenuAction::Open, "open", menu::open, ctrl('O'), 0, 0 },
    { MenuAction::Save, "save", menu::save, ctrl('S'), 0, 0 },
    { MenuAction::SaveAs, "saveAs", menu::saveAs, { Shortcut { 'S', true } }, 0, hidden },
    { MenuAction::Export, "export", menu::exportAs, ctrl('E'), 0, hidden },
    { MenuAction::ExportSound, "sound", menu::exportSound, none, hidden, 1 },
    { MenuAction::ExportPicture, "picture", menu::exportPicture, none, hidden, 1 },
    { MenuAction::ExportLargePicture, "largePicture", menu::exportLargePicture, none, hidden, 1 },
    { MenuAction::Print, "print", menu::print, ctrl('P'), 0, 1 },
    { MenuAction::Undo, "undo", menu::undo, ctrl('Z'), 1, 2 },
    { MenuAction::Redo, "redo", menu::redo, { Shortcut { 'Z', true }, Shortcut { 'Y' } }, 1, 2 },
    { MenuAction::CopyCode, "copyCode", menu::copyCode, ctrl('C'), 2, 3 },
    { MenuAction::PasteCode, "pasteCode", menu::pasteCode, ctrl('V'), 2, 3 },
    { MenuAction::TypeCode, "typeCode", menu::typeCode, none, 2, 3 },
    { MenuAction::CopyLink, "copyLink", menu::copyLink, none, hidden, 3 },
    { MenuAction::OpenLast, "openLast", menu::openLast, none, 3, 4 },
    { MenuAction::OpenEarlier, "openEarlier", menu::openEarlier, none, 3, 4 },
    { MenuAction::Pupil, "pupil", menu::pupil, none, 4, 5 },
    { MenuAction::SharedComputer, "sharedComputer", menu::sharedComputer, none, 4, 5, true },
    { MenuAction::NoteNames, "noteNames", menu::noteNames, none, 4, 5, true },
    { MenuAction::Fingering, "fingering", menu::fingering, none, 4, 5, true },
    { MenuAction::Sound, "instrument", menu::sound, none, 6, 8 },
    { MenuAction::Slow, "slow", menu::slow, none, 6, 8, true },
    { MenuAction::ClassOverview, "classOverview", menu::classOverview, none, 5, 6 },
    // The window keeps the designed arrangement.
    { MenuAction::LargeButtons, "largeButtons", menu::largeButtons, none, hidden, 7 },
    { MenuAction::AsDesigned, "asDesigned", menu::asDesigned, none, hidden, 7 },
};

} // namespace

std::vector<MenuItem> menuItems(FrontEnd frontEnd)
{
    std::vector<MenuItem> shown;
    for (const MenuItem &i : items)
        if (i.groupIn(frontEnd) != hidden)
            shown.push_back(i);
    return shown;
}

// Compares neighbours in the filtered list, so hidden items cannot cause a separator. On the page,
// index 2 is the sound export, group 1 after group 0, and gives true. Index 0 and an index past
// the end give false.
bool startsGroup(FrontEnd frontEnd, std::size_t index)
{
    const std::vector<MenuItem> shown = menuItems(frontEnd);
    return index > 0 && index < shown.size()
        && shown[index].groupIn(frontEnd) != shown[index - 1].groupIn(frontEnd);
}

// Searches the whole table, including items a front end hides. The pointer leads into that
// constant table, so the caller must not free it.
const MenuItem *menuItem(std::string_view id)
{
    for (const MenuItem &i : items)
        if (i.id == id)
            return &i;
    return nullptr;
}

} // namespace design
