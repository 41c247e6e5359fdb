#pragma once
#include "Classes/decks/automix/QBAutomixController.h"

#include "Platform/Foundation/Object.h"
#include "Platform/Media/MediaLibrary.h"

#include <string_view>

/// Tells the user why automix does not start, one alert each with an "OK" button, and gives
/// automix the music library's songs as its list when the user picked none. Made by the object
/// factory; installs itself as the shared automix controller's delegate. Main thread.
class DJTAutomixControllerDelegate : public platform::Object, public QBAutomixControllerDelegate {
    QB_OBJECT(DJTAutomixControllerDelegate)
public:
    /// For the shared automix controller and the default music library.
    DJTAutomixControllerDelegate();
    /// For `controller`, taking the songs of `library` (the default one when null).
    explicit DJTAutomixControllerDelegate(QBAutomixController& controller, platform::Ref<platform::MediaLibrary> library = nullptr);

    bool automixHasDefaultTracks() override;
    /// All songs of the library that are not cloud items, as the list "Music".
    void automixSetDefaultTracks() override;
    void automixHasNoTracks() override;
    void automixMatchNotAvailable() override;
    void automixMatchCanNotStart() override;
    void automixMatchNoResults() override;
    void automixMatchError(const platform::Error& error) override;

private:
    void showAlert(std::string_view titleKey, std::string_view messageKey);

    platform::Weak<QBAutomixController> _controller;
    platform::Ref<platform::MediaLibrary> _library;
};
