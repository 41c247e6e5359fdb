#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/UI/Rect.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class Button;
class Control;
class Label;
class Slider;
class View;
}  // namespace platform
class DJTBPMLabel;

/// The controls both looks of a deck share: the tempo column (BPM, tempo in per cent, the
/// tempo slider in the skin's track) on the deck's outer side and the CUE, PLAY and SYNC
/// buttons along its bottom. Each acts only as a control-model value of its deck, and
/// `followDeckState` shows the deck's state in them. Main thread.
class DJTDeckTransportControls final : public platform::Object {
    QB_OBJECT(DJTDeckTransportControls)
public:
    /// The tags code finds the controls by.
    struct Tags {
        std::int64_t bpmLabel, tempoSlider, play, cue, sync;
        /// The per-cent label and the slider's track, in a deck made from an interface file.
        std::int64_t tempoLabel = 0, tempoTrack = 0;
    };
    /// The width of the tempo column, in points.
    static constexpr double kColumnWidth = 72.0;

    /// Puts the controls of deck `turntableNumber` into `view`: the column at `columnX`, the
    /// three buttons from `buttonsX` at `buttonsY`.
    DJTDeckTransportControls(std::int32_t turntableNumber, platform::View& view, double columnX, double buttonsX, double buttonsY,
                    const Tags& tags);

    /// Takes the controls of deck `turntableNumber` from `view`, made from an interface file,
    /// by their tags and gives them the skin's look; the file sends their actions to its owner,
    /// which passes them on here.
    DJTDeckTransportControls(std::int32_t turntableNumber, platform::View& view, const Tags& tags);

    /// A button in the skin's blank look with a bold title.
    static platform::Ref<platform::Button> deckButton(const std::string& title, platform::Rect frame, std::int64_t tag);
    /// A centred white label on no background.
    static platform::Ref<platform::Label> deckLabel(platform::Rect frame, double size, bool bold);
    static void styleDeckButton(platform::Button& button);
    static void styleDeckLabel(platform::Label& label, double size, bool bold);
    /// A deck's BPM label: white system font of 20 points (16 for its alternate text), centred,
    /// opening deck `turntableNumber`'s BPM panel.
    static void styleBPMLabel(DJTBPMLabel& label, std::int32_t turntableNumber);

    /// The buttons' selection, the BPM and the tempo as the deck has them now.
    void followDeckState();

    void a_playPause(platform::Control& sender);
    void a_cue(platform::Control& sender, bool down);
    void a_sync(platform::Control& sender);
    void a_tempoChanged(platform::Control& sender);

private:
    std::string keyPath(std::string_view key) const;
    void configureTempoSlider();
    void showBPM(const std::string& text);

    std::int32_t m_turntableNumber;
    platform::Ref<platform::Slider> m_tempoSlider;
    /// A plain label or the kit's BPM label: either shows its "text".
    platform::Ref<platform::View> m_bpmLabel;
    std::string m_bpmText;
    platform::Ref<platform::Label> m_tempoLabel;
    platform::Ref<platform::Button> m_playButton;
    platform::Ref<platform::Button> m_cueButton;
    platform::Ref<platform::Button> m_syncButton;
};
