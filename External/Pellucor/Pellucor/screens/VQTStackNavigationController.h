#pragma once
#include "Pellucor/screens/VQTStackNavigationItem.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Point.h"
#include "Platform/UI/ViewController.h"

#include <optional>
#include <vector>

/// Screens side by side instead of one over the other: each pushed screen slides in from the
/// right and covers the one below but for a 30-point strip, so the lower levels stay visible as
/// darkened strips; a fixed detail pane with a 1-point divider may lie to the right of the
/// column ("splitWidth": 300 points, 250 on a phone). A tap on a lower level's strip pops to it;
/// a level dragged more than 60 % of its width to the right pops, a shorter drag springs back.
/// Main thread.
class VQTStackNavigationController : public platform::ViewController {
    QB_OBJECT(VQTStackNavigationController)
public:
    using Controllers = std::vector<platform::Ref<platform::ViewController>>;
    static constexpr double kStripWidth = 30.0;
    static constexpr double kOverlayAlpha = 0.3;
    static constexpr double kPushSeconds = 0.25;
    static constexpr double kPopSeconds = 0.3;
    /// How far, as a share of its width, a dragged level must have gone to pop.
    static constexpr double kPopShare = 0.6;

    VQTStackNavigationController() = default;
    explicit VQTStackNavigationController(const platform::Ref<platform::ViewController>& root);

    /// The width of the column: 300 points, 250 on a phone.
    static double splitWidth();

    const Controllers& viewControllers() const noexcept { return _stack; }
    platform::Ref<platform::ViewController> visibleViewController() const { return _stack.empty() ? nullptr : _stack.back(); }
    void pushViewController(const platform::Ref<platform::ViewController>& controller, bool animated);
    void popViewController(bool animated);
    void popToRootViewController(bool animated);
    void popToViewController(const platform::Ref<platform::ViewController>& target, bool animated);
    platform::Ref<platform::ViewController> viewControllerBeforeViewController(const platform::ViewController& controller) const;

    const platform::Ref<platform::ViewController>& detailViewController() const noexcept { return _detail; }
    void setDetailViewController(platform::Ref<platform::ViewController> controller);
    const platform::Ref<platform::Color>& dividerColor() const noexcept { return _dividerColor; }
    void setDividerColor(platform::Ref<platform::Color> color);
    const platform::Ref<platform::View>& detailContainerView() const noexcept { return _detailContainer; }

    /// The layout record of `controller`, made on first use.
    platform::Ref<VQTStackNavigationItem> stackNavigationItem(const platform::ViewController& controller);
    /// Puts every level at its resting offset and width.
    void layoutViews();

    void loadView() override;
    void viewDidLoad() override;
    /// A tap at `location` (in the stack's view).
    void handleTap(platform::Point location);
    enum class PanPhase { began, changed, ended, cancelled };
    /// One step of a drag: `translation` across since it began, the finger at `location`.
    void handlePan(PanPhase phase, double translation, platform::Point location);

private:
    void navigateToViewController(const platform::Ref<platform::ViewController>& controller, bool animated);
    void setupDetailView();
    void remove(const platform::Ref<platform::ViewController>& controller);
    std::optional<std::size_t> levelAt(platform::Point location) const;
    std::size_t indexOf(const platform::ViewController& controller) const;
    void springBack(std::size_t from);

    Controllers _stack;
    std::vector<std::pair<platform::Weak<platform::ViewController>, platform::Ref<VQTStackNavigationItem>>> _records;
    platform::Ref<platform::ViewController> _detail;
    platform::Ref<platform::Color> _dividerColor;
    platform::Ref<platform::View> _detailContainer;
    platform::Ref<platform::View> _dividerView;
    platform::Ref<platform::ViewController> _panTracking;
};
