/*
 * Gives a library cell its edit menu and carries out the chosen action. A long press finds the
 * cell and makes it first responder; canPerformAction then decides what applies to its item, and
 * performAction passes copying or loading to the application's song loader.
 */
#include "Classes/iOS/kit/DJTAudioItemCell.h"

#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Classes/tracks/QBSongLoaderCommands.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/TableView.h"

namespace {

constexpr std::string_view kCopy = "copy:";
constexpr std::string_view kLoad = "load:";

}  // namespace

const platform::ClassInfo& DJTAudioItemCell::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJTAudioItemCell>("DJTAudioItemCell", platform::TableViewCell::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTAudioItemCell);

std::vector<platform::MenuItem> DJTAudioItemCell::editMenuItems()
{
    // Only Load is added here, though canPerformAction and performAction answer for "copy:" too.
    return {{platform::LocalizedStrings::main().localizedString("Load"), std::string(kLoad)}};
}

bool DJTAudioItemCell::showEditMenuForLongPress(platform::TableView& table, const platform::GestureRecognizer& press)
{
    const auto row = table.indexPathForRowAtPoint(press.locationInView(&table));
    if (!row) return false;
    // Null for a cell of another class, which the test below turns into a plain false.
    const auto cell = platform::dynamicRefCast<DJTAudioItemCell>(table.cellForRowAtIndexPath(*row));
    platform::MenuController& menu = platform::MenuController::shared();
    // The visibility test comes before becomeFirstResponder, so a press during an open menu does
    // not move the responder. The cell has to be the responder before the menu shows, because menu
    // actions are directed to it.
    if (!cell || menu.isMenuVisible() || !cell->becomeFirstResponder()) return false;
    menu.setMenuItems(editMenuItems());
    menu.setArrowDirection(platform::MenuArrowDirection::automatic);
    menu.setTargetRect(cell->bounds().insetBy(8.0, 8.0), *cell);
    menu.setMenuVisible(true, true);
    // Reports what actually happened, not merely that showing was requested.
    return menu.isMenuVisible();
}

bool DJTAudioItemCell::canPerformAction(std::string_view action, platform::Object* sender) const
{
    if (action == kCopy) return m_libraryItem != nullptr;
    if (action == kLoad) return m_libraryItem && m_libraryItem->canLoad();
    return TableViewCell::canPerformAction(action, sender);
}

void DJTAudioItemCell::performAction(std::string_view action, platform::Object* sender)
{
    if (action == kCopy) copyItem();
    else if (action == kLoad) loadItem();
    else TableViewCell::performAction(action, sender);
}

void DJTAudioItemCell::copyItem()
{
    if (!m_libraryItem) return;
    const auto loader = QBSongLoaderCommands::applicationLoader().lock();
    // A loader that is gone is logged just like a failed copy; the user is shown nothing from
    // here.
    if (!loader || !loader->copyAudioFile(m_libraryItem->path())) platform::log("Error copying audio.");
}

void DJTAudioItemCell::loadItem()
{
    if (!m_libraryItem) return;
    const auto loader = QBSongLoaderCommands::applicationLoader().lock();
    // Loading targets the inactive deck, which leaves the active one alone. Without a loader or
    // such a deck, nothing happens.
    const platform::Ref<Turntable> deck = DJModel::sharedDJModel().inactiveTurntable();
    if (!loader || !deck) return;
    // The path is wrapped as a file URL, and the loader is asked to show errors itself, so no
    // result is examined here.
    loader->loadMediaObjectOnTurntableShowingErrors(platform::Value(platform::URL::fileURL(m_libraryItem->path())), *deck,
                                                    /*showingErrors=*/true);
}
