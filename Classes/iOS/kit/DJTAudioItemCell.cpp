#include "Classes/iOS/kit/DJTAudioItemCell.h"

#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Classes/tracks/QBSongLoaderCommands.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/URL.h"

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
    if (!loader || !loader->copyAudioFile(m_libraryItem->path())) platform::log("Error copying audio.");
}

void DJTAudioItemCell::loadItem()
{
    if (!m_libraryItem) return;
    const auto loader = QBSongLoaderCommands::applicationLoader().lock();
    const platform::Ref<Turntable> deck = DJModel::sharedDJModel().inactiveTurntable();
    if (!loader || !deck) return;
    loader->loadMediaObjectOnTurntableShowingErrors(platform::Value(platform::URL::fileURL(m_libraryItem->path())), *deck,
                                                    /*showingErrors=*/true);
}
