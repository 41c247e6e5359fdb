#pragma once
#include "Pellucor/screens/VQPellucorSourceSwitchViewController.h"

#include "Platform/Foundation/Weak.h"
#include "Platform/UI/PopoverController.h"

#include <cstdint>
#include <string>

class VQPellucorViewController;

/// The way from a screen's source button to another source: "Choose Library" in a popover over
/// the button, the source picked there made current and the popover closed. Main thread.
class VQMediaSourceSwitchPresenter final : public platform::Object, public VQPellucorSourceSwitchViewControllerDelegate {
    QB_OBJECT(VQMediaSourceSwitchPresenter)
public:
    /// Shows the chooser of `library`'s active sources over `anchor`; false when `anchor` is in
    /// no window or there is no library.
    bool present(VQPellucorViewController* library, platform::View& anchor);
    /// The shown name of source `tag` among `library`'s active sources; empty for another.
    static std::string titleForSource(const VQPellucorViewController* library, std::int64_t tag);
    const platform::Ref<platform::PopoverController>& popover() const noexcept { return _popover; }
    void librarySourceSwitchViewControllerItemWasSelected(VQPellucorSourceSwitchViewController& chooser,
                                                          const platform::Ref<VQPellucorSourceSwitchItem>& item) override;

private:
    platform::Weak<VQPellucorViewController> _library;
    platform::Ref<platform::PopoverController> _popover;
};
