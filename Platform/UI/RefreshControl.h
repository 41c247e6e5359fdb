#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/Control.h"

namespace platform {

/// Pull to reload, above the first row of a table or the first items of a grid: a table or a
/// grid that holds one as a subview lays it out just above its content; pulled down by at
/// least `kHeight` beyond the top and let go, the content makes room for it, its spinner turns
/// and it sends `ControlEvent::valueChanged` to its targets, which end the refresh when their
/// work is done. Main thread.
class PLATFORM_API RefreshControl : public Control {
    QB_OBJECT(RefreshControl)
public:
    static constexpr double kHeight = 60.0;

    RefreshControl();

    bool isRefreshing() const noexcept { return _refreshing; }
    /// Shows the spinner with room made for it above the rows; nothing while refreshing.
    void beginRefreshing();
    /// Takes the spinner and its room away again; nothing while not refreshing.
    void endRefreshing();
    /// The table's report of a pull let go `distance` points beyond the top of its rows: far
    /// enough, it begins refreshing and tells its targets.
    void pullReleased(double distance);
    const Ref<ActivityIndicatorView>& spinner() const noexcept { return _spinner; }
    /// The spinner's colour; none gives the control's own grey. A theme names it "tintColor".
    const Ref<Color>& tintColor() const noexcept { return _tintColor; }
    void setTintColor(Ref<Color> color);

    /// For the tables and grids: places the refresh controls among `scroller`'s subviews just
    /// above its content, across its width.
    static void placeAboveContent(View& scroller);
    /// For the tables and grids: a pull of `scroller`'s content let go `distance` points
    /// beyond its top, told to the refresh controls among its subviews.
    static void pullReleasedIn(View& scroller, double distance);

    void layoutSubviews() override;

private:
    Ref<ActivityIndicatorView> _spinner;
    Ref<Color> _tintColor;
    bool _refreshing = false;
};

}  // namespace platform
