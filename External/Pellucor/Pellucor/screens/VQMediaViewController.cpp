/*
 * Ties saving a screen's state to its life: once the view has loaded, the state is written on
 * leaving and on resigning active. Restoring is never started here, so a screen has to ask for it.
 */
#include "Pellucor/screens/VQMediaViewController.h"

#include "Pellucor/screens/VQMediaStateStore.h"
#include "Platform/UI/ApplicationNotifications.h"

const platform::ClassInfo& VQMediaViewController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQMediaViewController>("VQMediaViewController", platform::ViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaViewController);

VQMediaViewController::~VQMediaViewController() = default;

std::string VQMediaViewController::stateKey()
{
    if (_statePersistenceKey) return *_statePersistenceKey;
    // The title is read at each call, so a title changed between saving and restoring leads to
    // another key.
    return VQMediaStateStore::derivedKey(classInfo().name(), navigationItem()->title());
}

void VQMediaViewController::initiateSaveState()
{
    platform::StateArchive archive;
    const bool keep = saveState(archive);
    // A false `keep` must still reach the store, or an older archive would stay and be restored
    // later.
    VQMediaStateStore::store(stateKey(), classInfo().name(), archive, keep);
}

void VQMediaViewController::initiateRestoreState()
{
    restoreState(VQMediaStateStore::stored(stateKey(), classInfo().name()));
}

void VQMediaViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    // This runs inside the base call, before whatever a subclass does after calling it.
    layoutViews(true);
    // The handler holds a bare `this`, so the registration must not outlive the screen; its token
    // is a member for that reason.
    _resignActive = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kApplicationWillResignActiveNotification, nullptr, [this](const platform::Notification&) { initiateSaveState(); });
}

void VQMediaViewController::viewWillDisappear(bool animated)
{
    platform::ViewController::viewWillDisappear(animated);
    initiateSaveState();
}

void VQMediaViewController::traitCollectionDidChange(platform::UserInterfaceSizeClass previous)
{
    // A change that leaves the width class as it was causes no new arrangement.
    if (horizontalSizeClass() != previous) layoutViews(false);
}
