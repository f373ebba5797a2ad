#include "menu.h"

#include "texts.h"

namespace design {

namespace {

constexpr int hidden = -1;

// Where a browser cannot do what the window does, the page has items of its own: it exports an
// item a kind, with no dialog to choose a kind in, and copies its own address.
constexpr MenuItem items[] = {
    { MenuAction::Open, "open", menu::open, 'O', 0, 0 },
    { MenuAction::Save, "save", menu::save, 'S', 0, 0 },
    { MenuAction::Export, "export", menu::exportAs, 'E', 0, hidden },
    { MenuAction::ExportSound, "sound", menu::exportSound, 0, hidden, 1 },
    { MenuAction::ExportPicture, "picture", menu::exportPicture, 0, hidden, 1 },
    { MenuAction::ExportLargePicture, "largePicture", menu::exportLargePicture, 0, hidden, 1 },
    { MenuAction::Print, "print", menu::print, 'P', 0, 1 },
    { MenuAction::CopyCode, "copyCode", menu::copyCode, 'C', 1, 2 },
    { MenuAction::PasteCode, "pasteCode", menu::pasteCode, 'V', 1, 2 },
    { MenuAction::CopyLink, "copyLink", menu::copyLink, 0, hidden, 2 },
    { MenuAction::OpenLast, "openLast", menu::openLast, 0, 2, 3 },
    // The window keeps the designed arrangement.
    { MenuAction::LargeButtons, "largeButtons", menu::largeButtons, 0, hidden, 4 },
    { MenuAction::AsDesigned, "asDesigned", menu::asDesigned, 0, hidden, 4 },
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

bool startsGroup(FrontEnd frontEnd, std::size_t index)
{
    const std::vector<MenuItem> shown = menuItems(frontEnd);
    return index > 0 && index < shown.size()
        && shown[index].groupIn(frontEnd) != shown[index - 1].groupIn(frontEnd);
}

const MenuItem *menuItem(std::string_view id)
{
    for (const MenuItem &i : items)
        if (i.id == id)
            return &i;
    return nullptr;
}

} // namespace design
