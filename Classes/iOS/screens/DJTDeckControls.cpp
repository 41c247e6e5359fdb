/*
 * Makes and styles the mixer's faders, prepares the skin background and refreshes a deck's
 * read-outs. The functions hold no state: callers pass in the views, and slider movements go
 * straight to control-model values under a key path. The making functions place a control about
 * its centre and then hand it to the matching style function, which also serves controls made
 * elsewhere. Skin images are looked up by name at each call, so styling or repainting again picks
 * up the current ones.
 */
#include "Classes/iOS/screens/DJTDeckControls.h"

#include "Classes/core/KeySignatureIndexTransformer.h"
#include "Classes/core/QBTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/decks/DJTGLMeetering.h"
#include "Classes/iOS/decks/DJTKeyDisplayView.h"
#include "Classes/iOS/decks/DJTTurntableView.h"
#include "Classes/iOS/decks/EAGLView.h"
#include "Classes/iOS/kit/DJTControlModelValue.h"
#include "Classes/iOS/kit/DJTMixerSlider.h"
#include "Classes/iOS/kit/DJTSliderConfiguration.h"
#include "Classes/model/DJModel.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/Slider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

platform::Ref<platform::Label> DJTDeckControls::label(const std::string& text, double size, double white)
{
    auto label = platform::make<platform::Label>();
    label->setText(text);
    label->setFont(platform::Font::boldSystemFont(size));
    label->setTextColor(platform::Color::white(white));
    label->setTextAlignment(platform::TextAlignment::center);
    label->setBackgroundColor(platform::Color::clearColor());
    label->setOpaque(false);
    return label;
}

platform::Ref<platform::Slider> DJTDeckControls::fader(platform::Point center, platform::Size size, bool vertical, const std::string& knob, float value)
{
    // The frame is worked out from the centre: a centre x of 100 and a width of 40 put the left
    // edge at 80. It must be set before styling, which reads the frame's size for a vertical
    // fader.
    auto slider = platform::make<platform::Slider>(platform::Rect{center.x - size.width / 2, center.y - size.height / 2, size.width, size.height});
    slider->setMinimumValue(0.0f);
    slider->setMaximumValue(1.0f);
    slider->setValue(value);
    styleFader(*slider, vertical, knob);
    return slider;
}

void DJTDeckControls::styleFader(platform::Slider& slider, bool vertical, const std::string& knob)
{
    const auto thumb = DJTTurntableView::themedImageNamed(knob);
    // A horizontal fader keeps its present knob when the skin has no such image, while the
    // vertical configuration is given the image even if it is null.
    if (vertical) DJTSliderConfiguration::configureVerticalWithSizeAndKnobImages(slider, slider.frame().size(), thumb, thumb);
    else if (thumb) slider.setThumbImage(thumb, platform::ControlState::normal);
}

platform::Ref<platform::Slider> DJTDeckControls::crossfader(platform::Point center, platform::Size size, const std::string& knob,
                                                            const std::string& track, platform::Object& owner)
{
    auto slider = platform::make<DJTMixerSlider>(platform::Rect{center.x - size.width / 2, center.y - size.height / 2, size.width, size.height});
    slider->setMinimumValue(0.0f);
    slider->setMaximumValue(1.0f);
    slider->setValue(0.5f);
    // Called by hand, since a slider made in code is not loaded from an interface file; it comes
    // before the styling, which uses the cut control.
    slider->awakeFromNib();
    styleCrossfader(*slider, knob, track, owner);
    return slider;
}

void DJTDeckControls::styleCrossfader(DJTMixerSlider& slider, const std::string& knob, const std::string& track, platform::Object& owner)
{
    slider.setResetValue(0.5f);
    slider.setThumbImage(DJTTurntableView::themedImageNamed(knob), platform::ControlState::normal);
    // One image serves both sides of the knob, so the groove looks the same wherever the knob
    // stands.
    const auto groove = DJTTurntableView::themedImageNamed(track);
    slider.setMinimumTrackImage(groove, platform::ControlState::normal);
    slider.setMaximumTrackImage(groove, platform::ControlState::normal);
    // Each handler captures its own number by value and so stays valid after this function
    // returns. Touching down sends 127 and lifting sends 0, inside the control or outside it, so a
    // finger that slides off still ends the cut.
    const auto cut = [](double value) {
        return [value](platform::Object&, platform::Control&, platform::Event*) { DJTControlModelValue::set("mixer.cutCrossfade", value); };
    };
    slider.cutControl()->addTarget(owner, cut(127.0), platform::ControlEvent::touchDown);
    slider.cutControl()->addTarget(owner, cut(0.0), platform::ControlEvent::touchUpInside | platform::ControlEvent::touchUpOutside);
    sendsFraction(slider, owner, "mixer.crossfade");
}

platform::Ref<platform::View> DJTDeckControls::faderGroove(platform::Point center, double length)
{
    // Half the 6-point width is taken off the centre x, and the corner radius of 3 makes the ends
    // fully round.
    auto groove = platform::make<platform::View>(platform::Rect{center.x - 3, center.y - length / 2, 6, length});
    groove->setBackgroundColor(platform::Color::white(0.02));
    groove->layer()->setCornerRadius(3);
    groove->layer()->setBorderColor(platform::Color::white(1.0, 0.12));
    groove->layer()->setBorderWidth(1);
    // Touches pass through the groove, which is only decoration.
    groove->setUserInteractionEnabled(false);
    return groove;
}

void DJTDeckControls::sendsFraction(platform::Slider& slider, platform::Object& owner, std::string keyPath)
{
    // The key path is moved into the handler, which needs its own copy because it runs long after
    // this call. The cast inside holds because the handler is attached to a slider and to nothing
    // else.
    slider.addTarget(
        owner,
        [key = std::move(keyPath)](platform::Object&, platform::Control& sender, platform::Event*) {
            DJTControlModelValue::setFraction(key, static_cast<platform::Slider&>(sender).value());
        },
        platform::ControlEvent::valueChanged);
}

platform::Ref<platform::Image> DJTDeckControls::backgroundOfSize(platform::Size size, double scale, const std::string& file)
{
    const auto skin = DJTTurntableView::themedImageNamed(file);
    // Pixel sizes are rounded up so that a fraction of a pixel at the edge is still covered: 33.3
    // points at scale 2 give 66.6, hence 67 pixels.
    auto context = platform::GraphicsContext::makeBitmap(std::ceil(size.width * scale), std::ceil(size.height * scale));
    // Without a skin image the result is null; without a bitmap it is the skin image at its own
    // size, not stretched.
    if (!skin || !context) return skin;
    // After this the drawing below is measured in points, not pixels.
    context->scale(scale, scale);
    context->drawImageInRect(*skin, {0, 0, size.width, size.height});
    return context->makeImage(scale);
}

void DJTDeckControls::repaintBackground(platform::ImageView& background, const std::string& file, std::initializer_list<EAGLView*> views)
{
    // Comes before the loop, because the views take their part from the new background. It uses
    // the current bounds, so the background must already have its size.
    background.setImage(backgroundOfSize(background.bounds().size(), platform::Screen::mainScale(), file));
    for (EAGLView* view : views) {
        // The redraw mark is set on every view, but only one in a window draws now.
        view->loadBackgroundTexture();
        view->setNeedsRedraw(true);
        if (view->window()) view->updateDrawing();
    }
}

std::string DJTDeckControls::remainingTime(double seconds)
{
    // Rounding up keeps a started second on show: 0.3 gives "-0:01" and 59.2 gives "-1:00". A
    // negative rest, when the position is past the end, is held at "-0:00".
    const int whole = static_cast<int>(std::max(0.0, std::ceil(seconds)));
    char text[16];
    std::snprintf(text, sizeof text, "-%d:%02d", whole / 60, whole % 60);
    return text;
}

// Meant to run again and again, so the title, the time and the hidden state are written only when
// they differ. The levels are passed on even when no song is loaded.
void DJTDeckControls::showDeckState(std::int32_t turntable, platform::Label& title, platform::Label& time, DJTGLMeetering& meter,
                                    DJTKeyDisplayView& key, const platform::Defaults::BoolSetting* keyDetector)
{
    const auto deck = DJModel::sharedDJModel().turntableNumber(turntable);
    // With no such deck, the read-outs keep what they last showed.
    if (!deck) return;
    meter.setLeftValue(deck->leftMeter());
    meter.setRightValue(deck->rightMeter());
    const auto song = deck->song();
    const bool loaded = song && song->loadingSuccess();
    const auto track = song ? song->track() : nullptr;
    // A song that has not loaded, or has no track, shows the loading text or nothing; the artist
    // is added only to a real track name.
    std::string name = loaded && track ? track->name() : std::string(deck->loading() ? "Loading…" : "");
    if (loaded && track && !track->artist().empty()) name += "  —  " + track->artist();
    if (title.text() != name) title.setText(name);
    const std::string left = loaded ? remainingTime(song->duration() - deck->currentAudioTime()) : std::string();
    if (time.text() != left) time.setText(left);
    // -1 stands for no key and clears the display, both for an unloaded song and for a deck that
    // reports a negative index.
    const std::int32_t keyIndex = loaded ? deck->displayKeyIndex() : -1;
    key.setKey(keyIndex >= 0 ? KeySignatureIndexTransformer::keyName(keyIndex, false) : std::string());
    // A null setting leaves the visibility as the caller set it.
    if (keyDetector) {
        const bool hidden = !keyDetector->value();
        if (key.isHidden() != hidden) key.setHidden(hidden);
    }
}
