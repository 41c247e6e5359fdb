#pragma once
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/UI/Point.h"
#include "Platform/UI/Size.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace platform {
class Image;
class ImageView;
class Label;
class Object;
class Slider;
class View;
}  // namespace platform
class DJTGLMeetering;
class DJTMixerSlider;
class EAGLView;
class DJTKeyDisplayView;

/// The pieces the deck layouts build their mixer and read-outs from, in the skin's look: the
/// labels, the faders and their grooves, the background the GL views paint behind them, and
/// the per-frame showing of a deck's title, remaining time, levels and key. Main thread.
class DJTDeckControls {
public:
    DJTDeckControls() = delete;

    /// A bold centred label in white of `white` brightness.
    static platform::Ref<platform::Label> label(const std::string& text, double size, double white);
    /// A fader with the skin's `knob`; `vertical` ones are turned upright, maximum at the top.
    static platform::Ref<platform::Slider> fader(platform::Point center, platform::Size size, bool vertical, const std::string& knob, float value);
    /// A fader made elsewhere (an interface file) takes the skin's `knob`; a `vertical` one is
    /// turned upright about its frame's centre, maximum at the top.
    static void styleFader(platform::Slider& slider, bool vertical, const std::string& knob);
    /// The crossfader with the skin's `knob` and `track`, in the middle; a finger that lands
    /// well away from its knob cuts ("mixer.cutCrossfade" held until the finger lifts).
    static platform::Ref<platform::Slider> crossfader(platform::Point center, platform::Size size, const std::string& knob,
                                                      const std::string& track, platform::Object& owner);
    /// A crossfader made elsewhere takes the skin's `knob` and `track`, resets to the middle,
    /// cuts and sends "mixer.crossfade" as `crossfader` makes it.
    static void styleCrossfader(DJTMixerSlider& slider, const std::string& knob, const std::string& track, platform::Object& owner);
    /// The groove a vertical fader runs in.
    static platform::Ref<platform::View> faderGroove(platform::Point center, double length);
    /// Makes `slider` set the control-model value `keyPath` (0 to 127) as it moves.
    static void sendsFraction(platform::Slider& slider, platform::Object& owner, std::string keyPath);
    /// The skin's background `file` stretched to `size` points at `scale`, a point of it a
    /// point of the screen, so that the GL views can take the part behind them.
    static platform::Ref<platform::Image> backgroundOfSize(platform::Size size, double scale, const std::string& file = "background.png");
    /// After the skin changed: `background` shows the skin's background `file` at its size, and
    /// the GL views take their part of it again and, while in a window, draw at once.
    static void repaintBackground(platform::ImageView& background, const std::string& file,
                                  std::initializer_list<EAGLView*> views);
    /// "-m:ss" for the seconds left.
    static std::string remainingTime(double seconds);
    /// Shows deck `turntable`'s title and artist, time left, levels and key; the key display is
    /// hidden while `keyDetector` (where the device can detect keys) is off.
    static void showDeckState(std::int32_t turntable, platform::Label& title, platform::Label& time, DJTGLMeetering& meter,
                              DJTKeyDisplayView& key, const platform::Defaults::BoolSetting* keyDetector);
};
