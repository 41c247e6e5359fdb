#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/ControlStateTable.h"
#include "Platform/UI/ImageView.h"

namespace platform {

/// A horizontal slider: a value between a minimum and a maximum, shown as a thumb on a track
/// whose part left of the thumb and part right of it each have an image per state. A touch
/// that lands on the thumb highlights it and drags it; value changed goes out while dragging,
/// or once at the end when the slider is not continuous. Setting the value may animate the
/// thumb there. Main thread.
class PLATFORM_API Slider : public Control {
    QB_OBJECT(Slider)
public:
    static inline const Key kValue{"value"};
    static inline const Key kMinimumValue{"minimumValue"};
    static inline const Key kMaximumValue{"maximumValue"};
    static inline const Key kContinuous{"continuous"};

    /// How far beyond the thumb's edges a touch still takes the thumb, in points.
    static constexpr double kThumbTouchMargin = 10.0;

    Slider();
    explicit Slider(Rect frame);

    float value() const noexcept { return _value; }
    /// Sets the value, limited to the range; sends no event.
    virtual void setValue(float value);
    void setValueAnimated(float value, bool animated);
    float minimumValue() const noexcept { return _minimum; }
    void setMinimumValue(float minimum);
    float maximumValue() const noexcept { return _maximum; }
    void setMaximumValue(float maximum);
    bool isContinuous() const noexcept { return _continuous; }
    void setContinuous(bool continuous) { _continuous = continuous; }

    virtual void setThumbImage(Ref<Image> image, std::uint64_t state);
    Ref<Image> thumbImageForState(std::uint64_t state) const;
    void setMinimumTrackImage(Ref<Image> image, std::uint64_t state);
    Ref<Image> minimumTrackImageForState(std::uint64_t state) const;
    void setMaximumTrackImage(Ref<Image> image, std::uint64_t state);
    Ref<Image> maximumTrackImageForState(std::uint64_t state) const;
    /// The thumb image shown in the current state (a drawn knob when none is set).
    Ref<Image> currentThumbImage() const;

    /// Where the track lies within `bounds`: its full width, centred vertically.
    virtual Rect trackRectForBounds(const Rect& bounds) const;
    /// Where the thumb lies for `value` on `track`.
    virtual Rect thumbRectForBounds(const Rect& bounds, const Rect& track, float value) const;

    bool beginTrackingWithTouch(Touch& touch, Event* event) override;
    bool continueTrackingWithTouch(Touch& touch, Event* event) override;
    void endTrackingWithTouch(Touch* touch, Event* event) override;
    void layoutSubviews() override;

protected:
    void stateDidChange() override;
    bool highlightFollowsTouch() const override { return false; }

private:
    Ref<Image> currentTrackImage(const ControlStateTable<Ref<Image>>& table, bool minimumSide) const;
    void showState();

    float _value = 0.0f;
    float _minimum = 0.0f;
    float _maximum = 1.0f;
    bool _continuous = true;
    bool _changedWhileTracking = false;
    double _grabOffset = 0.0;
    ControlStateTable<Ref<Image>> _thumbs;
    ControlStateTable<Ref<Image>> _minimumTracks;
    ControlStateTable<Ref<Image>> _maximumTracks;
    Ref<ImageView> _minimumTrackView;
    Ref<ImageView> _maximumTrackView;
    Ref<ImageView> _thumbView;
};

}  // namespace platform
