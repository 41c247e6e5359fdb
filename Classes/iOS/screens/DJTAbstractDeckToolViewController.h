#pragma once
#include "Platform/Foundation/ValueTransformer.h"
#include "Platform/UI/ViewController.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DisplayLink;
}

/// The base of everything that belongs to one deck in one deck view mode (0 landscape decks,
/// 1 tools under a landscape waveform, 2 portrait decks, 3 tools under a portrait waveform, 4
/// the controller layout): the deck view controllers, the tool pages and the deck panels. It
/// knows its deck (1 or 2) and mode, names its interface file by the mode, and binds its
/// controls when its view has loaded; the bindings it made through `bindMidiModel` and
/// `bindModel` are undone, in the order they were made, when it goes. Main thread.
class DJTAbstractDeckToolViewController : public platform::ViewController {
    QB_OBJECT(DJTAbstractDeckToolViewController)
public:
    DJTAbstractDeckToolViewController() = default;
    /// Deck `turntableNumber` in `viewMode`, its interface file named `nibName` (empty: after
    /// the class) with the mode's suffix where the main bundle holds such a file.
    DJTAbstractDeckToolViewController(std::int32_t turntableNumber, std::int32_t viewMode, std::string nibName = {});
    ~DJTAbstractDeckToolViewController() override;

    /// For a controller made by class name: sets deck, mode and interface file before its
    /// view loads.
    void initWithTurntableNumber(std::int32_t turntableNumber, std::int32_t viewMode, std::string nibName = {});

    std::int32_t turntableNumber() const noexcept { return m_turntableNumber; }
    std::int32_t viewMode() const noexcept { return m_viewMode; }
    /// The interface file chosen for this controller.
    const std::string& nibName() const noexcept { return m_nibName; }

    /// "-waveform", "-portrait", "-portrait-waveform", "-portraitmidi" for modes 1 to 4; empty
    /// for any other mode.
    static std::string_view nameSuffixForViewMode(std::int32_t viewMode);
    /// `baseName` with the mode's suffix when the main bundle holds such an interface file,
    /// else `baseName`.
    static std::string nibNameForViewMode(const std::string& baseName, std::int32_t viewMode);

    /// Hooks: bind the controls to the model and undo it.
    virtual void bindControls() {}
    virtual void unbindControls();
    /// Per-frame hooks of the layout's display link; deck views draw in them.
    virtual void displayLinkCallback(platform::DisplayLink* link) {}
    virtual void displayLinkFlush() {}

    /// The height of a tools toolbar in this mode: 46 portrait, 51 portrait waveform, else 45.
    double toolbarHeight() const noexcept;

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

protected:
    /// "turntable<deck>." followed by `key`.
    std::string keyPath(std::string_view key) const;
    /// Binds `controlKey` of `control` (none: it only sends) to the control model's key path
    /// "turntable<deck>.<key>"; the model value shown comes from the key's metadata (its value
    /// with `blend`, its on/off state without).
    void bindMidiModel(platform::Object& control, const std::optional<std::string>& controlKey, std::string_view key, bool blend,
                       const platform::ValueDictionary& options = {});
    /// Binds `controlKey` of `control` to the shared model's `modelKeyPath`, one way.
    void bindModel(platform::Object& control, const std::string& controlKey, const std::string& modelKeyPath,
                   platform::Ref<platform::ValueTransformer> transformer = nullptr);

private:
    struct Binding {
        platform::Weak<platform::Object> control;
        std::optional<std::string> controlKey;
        bool midiModel;
    };
    void undoBindings();

    std::int32_t m_turntableNumber = 1;
    std::int32_t m_viewMode = 0;
    std::string m_nibName;
    std::vector<Binding> m_bindings;
};
