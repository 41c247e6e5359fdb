#include "Pellucor/screens/VQMediaViewController.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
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
    // A missing title reads as the platform writes a missing object.
    const std::string& title = navigationItem()->title();
    return std::string(classInfo().name()) + " - " + (title.empty() ? "(null)" : title);
}

void VQMediaViewController::initiateSaveState()
{
    platform::StateArchive archive;
    const bool keep = saveState(archive);
    platform::Defaults& defaults = platform::Defaults::standard();
    const std::string key = stateKey();
    if (!keep) {
        defaults.removeObjectForKey(key);
        return;
    }
    platform::Result<platform::Data> bytes = archive.archived();
    if (!bytes) {
        platform::log("%@: the saved state of %@ was not written: %@", classInfo().name(), key, bytes.error().description());
        return;
    }
    defaults.setObjectForKey(platform::Value(std::move(*bytes)), key);
}

void VQMediaViewController::initiateRestoreState()
{
    const std::string key = stateKey();
    const platform::Value stored = platform::Defaults::standard().objectForKey(key);
    platform::StateArchive archive;
    if (!stored.isNoneOrNull()) {
        platform::Result<platform::StateArchive> read =
            stored.kind() == platform::ValueKind::data ? platform::StateArchive::read(stored.asData())
                            : platform::Result<platform::StateArchive>(platform::Error("not an archive"));
        if (read) archive = std::move(*read);
        else platform::log("%@: the saved state under %@ does not read and is ignored: %@", classInfo().name(), key,
                           read.error().description());
    }
    restoreState(archive);
}

void VQMediaViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    layoutViews(true);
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
    if (horizontalSizeClass() != previous) layoutViews(false);
}
