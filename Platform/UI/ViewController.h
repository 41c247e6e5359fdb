#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/Responder.h"
#include "Platform/UI/Size.h"
#include "Platform/UI/UserInterfaceSizeClass.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TabBarItem.h"

#include <optional>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class Bundle;
class NavigationController;
class View;

/// How a controller shows when another presents it.
enum class ModalPresentationStyle : std::int64_t {
    none = -1,       ///< as it is: a popover stays a popover
    fullScreen = 0,  ///< over the whole window
    formSheet = 2,   ///< centred in the window at its preferred size, over a dimmed window
    popover = 7,     ///< in a popover; presented modally it shows as a form sheet
};

/// Manages one screen's view: makes it on first use (`loadView`, then `viewDidLoad`), hears
/// when it appears and disappears, carries a title and the size it would like in a popover,
/// holds child controllers (a navigation stack's) and presents one controller modally over its
/// window. Its view's next responder; its own next responder is the view's superview. Main
/// thread.
class PLATFORM_API ViewController : public Responder {
    QB_OBJECT(ViewController)
public:
    static inline const Key kTitle{"title"};
    /// A form sheet's size when the content does not say.
    static constexpr Size kFormSheetSize{540.0, 620.0};

    ViewController() = default;
    ~ViewController() override;

    /// The view, made on first use.
    Ref<View> view();
    bool isViewLoaded() const noexcept { return static_cast<bool>(_view); }
    void setView(Ref<View> view);

    /// Makes the view; the base makes it from the interface file chosen with
    /// `initWithPlatformNibName`, else a plain one. Overrides call `setView`.
    virtual void loadView();
    /// Chooses the interface file the view is made from, with this controller as its owner:
    /// the first of `name`'s device variants ("-568h", "~iphone", "~ipad") that `bundle` holds
    /// (the main bundle when null); the class name when `name` is empty.
    void initWithPlatformNibName(std::string name, const Bundle* bundle = nullptr);
    /// The chosen interface file's base name; empty when the view is made in code.
    const std::string& nibName() const noexcept { return _nibName; }
    virtual void viewDidLoad() {}
    /// Told as the screen comes on and goes off; an override calls the base, which notes where
    /// the screen stands. A container tells its children through `beginAppearanceTransition`.
    virtual void viewWillAppear(bool animated) { _appearance = Appearance::appearing; }
    virtual void viewDidAppear(bool animated) { _appearance = Appearance::appeared; }
    virtual void viewWillDisappear(bool animated) { _appearance = Appearance::disappearing; }
    virtual void viewDidDisappear(bool animated) { _appearance = Appearance::disappeared; }

    /// Where the screen stands between its appearance callbacks.
    enum class Appearance : std::uint8_t { disappeared, appearing, appeared, disappearing };
    Appearance appearance() const noexcept { return _appearance; }
    /// Told it appears (will or did) and not told it disappears since: a container shows its
    /// children's appearing only while this holds.
    bool isOnScreen() const noexcept { return _appearance == Appearance::appearing || _appearance == Appearance::appeared; }
    /// Tells the screen it starts to appear (`viewWillAppear`) or to disappear
    /// (`viewWillDisappear`); nothing when it appears or disappears already, so a screen hears
    /// no second appear and no disappear without an appear before it.
    void beginAppearanceTransition(bool appearing, bool animated);
    /// Ends the transition begun (`viewDidAppear` or `viewDidDisappear`, with the animation flag
    /// it began with); nothing when none is under way.
    void endAppearanceTransition();

    const std::string& title() const noexcept { return _title; }
    void setTitle(std::string title);
    /// The size the content would like when shown in a popover; zero leaves it to the popover.
    Size preferredContentSize() const noexcept { return _preferredContentSize; }
    void setPreferredContentSize(Size size) { _preferredContentSize = size; }

    /// What the screen shows in a navigation bar; made on first use with the title, which it
    /// follows.
    Ref<NavigationItem> navigationItem();
    /// What the screen shows in a tab bar; made on first use with the title and tag 0.
    Ref<TabBarItem> tabBarItem();
    void setTabBarItem(Ref<TabBarItem> item);

    /// The width class the screen lays out for: the one its parent forced on it, else its
    /// parent's, else that of its view's window.
    UserInterfaceSizeClass horizontalSizeClass();
    /// Forces a width class on this screen and those inside it (none: inherit again); each whose
    /// class changes hears `traitCollectionDidChange`.
    void setOverrideHorizontalSizeClass(std::optional<UserInterfaceSizeClass> sizeClass);
    const std::optional<UserInterfaceSizeClass>& overrideHorizontalSizeClass() const noexcept { return _overrideHorizontal; }
    /// The width class changed from `previous`; the base does nothing.
    virtual void traitCollectionDidChange(UserInterfaceSizeClass previous) {}

    Ref<ViewController> parentViewController() const { return _parent.lock(); }
    /// The navigation controller whose stack holds this controller, or null.
    Ref<NavigationController> navigationController() const;
    const std::vector<Ref<ViewController>>& childViewControllers() const noexcept { return _children; }
    void addChildViewController(const Ref<ViewController>& child);
    void removeFromParentViewController();

    ModalPresentationStyle modalPresentationStyle() const noexcept { return _presentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { _presentationStyle = style; }
    /// Shows `controller` over this controller's window, in its presentation style, until it
    /// is dismissed; while it shows, touches reach nothing beneath it. `completion` runs once
    /// it shows. False, and nothing shown, when this controller presents one already, when
    /// `controller` is presented already or is this one, or when this view is in no window.
    bool presentViewController(const Ref<ViewController>& controller, bool animated, std::function<void()> completion = {});
    /// Takes away what this controller presents (with whatever that presents in turn); a
    /// controller that presents nothing but is presented asks its presenter. `completion`
    /// runs afterwards, also when nothing was shown.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    /// The controller this one presents, or null.
    const Ref<ViewController>& presentedViewController() const noexcept { return _presented; }
    /// The controller that presents this one, or null.
    Ref<ViewController> presentingViewController() const { return _presenting.lock(); }

    Ref<Responder> nextResponder() const override;

protected:
    Ref<Window> responderWindow() const override;
    /// Puts a child's view in place with `place`, around which the child is told it appears
    /// when this screen is on screen (its did waits for this screen's own while this one is
    /// still appearing); off screen the child hears of it when this screen appears.
    void putChildOnScreen(ViewController& child, bool animated, const std::function<void()>& place);
    /// Takes a child's view away with `remove`, around which the child is told it disappears
    /// when it had appeared.
    void takeChildOffScreen(ViewController& child, bool animated, const std::function<void()>& remove);

private:
    void noteSizeClassChange(UserInterfaceSizeClass previous);

    Ref<View> _view;
    std::string _nibName;
    const Bundle* _nibBundle = nullptr;
    std::string _title;
    Ref<NavigationItem> _navigationItem;
    Ref<TabBarItem> _tabBarItem;
    std::optional<UserInterfaceSizeClass> _overrideHorizontal;
    Size _preferredContentSize;
    Weak<ViewController> _parent;
    std::vector<Ref<ViewController>> _children;
    Appearance _appearance = Appearance::disappeared;
    bool _transitionAnimated = false;
    ModalPresentationStyle _presentationStyle = ModalPresentationStyle::fullScreen;
    Ref<ViewController> _presented;
    Weak<ViewController> _presenting;
    Ref<View> _presentationCover;   // on the window while `_presented` shows
};

}  // namespace platform
