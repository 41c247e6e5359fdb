#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/View.h"

namespace platform {

/// The spinner that says work is under way: twelve spokes round its centre, the brightest one
/// stepping on a spoke every twelfth of a second while it animates. Hidden while stopped
/// unless told otherwise. Main thread.
class PLATFORM_API ActivityIndicatorView : public View {
    QB_OBJECT(ActivityIndicatorView)
public:
    /// The large style's size, in points.
    static constexpr double kLargeSize = 37.0;

    ActivityIndicatorView();
    ~ActivityIndicatorView() override;

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const noexcept { return _animating; }
    bool hidesWhenStopped() const noexcept { return _hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);
    const Ref<Color>& color() const noexcept { return _color; }
    void setColor(Ref<Color> color);
    /// The brightest spoke now, 0 to 11.
    int step() const noexcept { return _step; }

    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    void advance();

    bool _animating = false;
    bool _hidesWhenStopped = true;
    int _step = 0;
    Ref<Color> _color = Color::whiteColor();
};

}  // namespace platform
