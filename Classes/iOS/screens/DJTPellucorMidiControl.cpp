/*
 * Passes library browse steps from the control model straight to the application's shared media
 * library and keeps no state of its own. Opening the track chooser is the one step that does work
 * here: it settles which deck to load, finds the root screen and its library button, and only then
 * presents.
 */
#include "Classes/iOS/screens/DJTPellucorMidiControl.h"

#include "Classes/decks/Turntable.h"
#include "Classes/iOS/app/QBTAppDelegate.h"
#include "Classes/iOS/screens/DJTContentViewController.h"
#include "Classes/iOS/screens/DJTPellucor.h"
#include "Classes/model/DJModel.h"

namespace {

// Every arrow direction the chooser's popover may take.
constexpr std::uint64_t kAnyArrowDirection = 15;

DJTPellucor& library()
{
    return DJTPellucor::defaultLibrary();
}

}  // namespace

const platform::ClassInfo& DJTPellucorMidiControl::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJTPellucorMidiControl>("DJTPellucorMidiControl", platform::Object::staticClassInfo());
    return info;
}

void DJTPellucorMidiControl::install()
{
    // The static reference keeps the instance alive for the process, so the pointer handed over
    // below stays valid. A second call makes nothing new and installs the same object again.
    static const platform::Ref<DJTPellucorMidiControl> control = platform::make<DJTPellucorMidiControl>();
    QBMidiLibraryControl::shared() = control.get();
}

bool DJTPellucorMidiControl::isShowingLibrary() const
{
    return library().isShowingLibrary();
}

void DJTPellucorMidiControl::dismissLibrary()
{
    library().dismissLibrary();
}

void DJTPellucorMidiControl::externalControlUp()
{
    library().externalControlUp();
}

void DJTPellucorMidiControl::externalControlDown()
{
    library().externalControlDown();
}

void DJTPellucorMidiControl::externalControlPreviousSection()
{
    library().externalControlPreviousSection();
}

void DJTPellucorMidiControl::externalControlNextSection()
{
    library().externalControlNextSection();
}

void DJTPellucorMidiControl::externalControlPreviousSource()
{
    library().externalControlPreviousSource();
}

void DJTPellucorMidiControl::externalControlNextSource()
{
    library().externalControlNextSource();
}

void DJTPellucorMidiControl::externalControlBack()
{
    library().externalControlBack();
}

void DJTPellucorMidiControl::externalControlTogglePreview()
{
    library().externalControlTogglePreview();
}

void DJTPellucorMidiControl::externalControlSelectWithTurntable(platform::Ref<Turntable> deck)
{
    library().externalControlSelectWithTurntable(std::move(deck));
}

void DJTPellucorMidiControl::chooseTrack(std::int32_t number, platform::Ref<Turntable> deck)
{
    // A deck passed in wins over the number. The number still picks the button further down, so a
    // caller giving both should have them name the same deck.
    if (!deck) deck = DJModel::sharedDJModel().turntableNumber(number);
    QBTAppDelegate* application = QBTAppDelegate::sharedAppDelegate();
    // Without a deck or a root screen to present from, the request is dropped silently.
    if (!deck || !application || !application->rootViewController()) return;
    platform::ViewController& root = *application->rootViewController();
    auto* layout = dynamic_cast<DJTLibraryButtonRectProvider*>(&root);
    // A root screen that provides no button position yields an empty rectangle at the origin, and
    // the chooser is still asked to open.
    const platform::Rect button = layout ? layout->libraryButtonRectForTurntableNrInView(number, root.view().get()) : platform::Rect{};
    library().chooseTrack(root, button, kAnyArrowDirection, *deck, DJTPellucor::kMediaTypeAny);
}
