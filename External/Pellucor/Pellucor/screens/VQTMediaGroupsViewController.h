#pragma once
#include "Pellucor/model/KWCMediaGroup.h"
#include "Pellucor/screens/VQMediaSectionViewController.h"
#include "Pellucor/screens/VQPellucorExternalControl.h"
#include "Pellucor/screens/VQTMediaGroupViewControllerDelegate.h"

#include "Platform/UI/AppearanceRelay.h"

#include <optional>
#include <string>
#include <string_view>

class VQTMediaGroupViewController;
class VQTSplitNavigationController;

/// A tree of media groups as master and detail: the master lists the root group's content; in
/// a regular width the chosen group shows in the detail pane beside it (the first one when
/// nothing is chosen), in a compact width only the master shows and a chosen group is pushed
/// onto the navigation stack. Both lists stay tables. A hardware controller browses the
/// column it is in, or in a compact width the screen on top of the stack. Its saved state is the
/// layout's stack of groups, with each list's scroll position and chosen row, and the detail
/// pane's group. Main thread.
class VQTMediaGroupsViewController : public VQMediaSectionViewController,
                                     public VQTMediaGroupViewControllerDelegate,
                                     public VQPellucorExternalControl {
    QB_OBJECT(VQTMediaGroupsViewController)
public:
    VQTMediaGroupsViewController();
    ~VQTMediaGroupsViewController() override;

    const platform::Ref<KWCMediaGroup>& rootMediaGroup() const noexcept { return _root; }
    /// Keeps the group and takes its name as the title; the master shows it once the view stands.
    void setRootMediaGroup(platform::Ref<KWCMediaGroup> group);

    // Saved-state keys.
    static constexpr std::string_view kFullScreenStateKey = "fullScreenState";
    static constexpr std::string_view kCompactScreenStateKey = "compactScreenState";
    static constexpr std::string_view kStackStateKey = "stackState";
    static constexpr std::string_view kDetailStateKey = "detailState";
    static constexpr std::string_view kNavigationStateKey = "navigationState";
    static constexpr std::string_view kContentOffsetKey = "contentOffset";
    static constexpr std::string_view kContentInsetKey = "contentInset";
    static constexpr std::string_view kMediaGroupURIKey = "mediaGroupURI";
    static constexpr std::string_view kSelectionKey = "selection";
    /// What the detail's and the opened screens' state keys add to this screen's.
    static constexpr std::string_view kMediaGroupKeySuffix = "MediaGroup";

    /// The two lists, made on first use; the detail's state is kept under this screen's key
    /// and "MediaGroup" (none without a key).
    virtual const platform::Ref<VQTMediaGroupViewController>& masterMediaGroupViewController();
    virtual const platform::Ref<VQTMediaGroupViewController>& detailMediaGroupViewController();
    /// The screen a group opens in a compact width: a new group screen, its state key as the
    /// detail's.
    virtual platform::Ref<VQTMediaGroupViewController> viewControllerForMediaGroup(const platform::Ref<KWCMediaGroup>& group);
    /// Only while the two columns stand.
    const platform::Ref<VQTSplitNavigationController>& splitNavigationController() const noexcept { return _split; }

    /// Whether master and detail stand side by side: a regular width at least as wide as a
    /// window that is not compact.
    bool isSplit() const;
    /// In a compact width pushes a screen of `group`; otherwise shows it in the detail pane.
    void showMediaGroup(const platform::Ref<KWCMediaGroup>& group, bool animated);
    /// In the split layout and with nothing chosen: the master's first group in the detail pane,
    /// its row selected.
    void restoreDefaultSelection();
    /// Puts the master alone, or master and detail side by side, as the width asks.
    void layoutViews();

    /// The group a saved "mediaGroupURI" names: asked of the shared library's source of the
    /// URI's scheme with the rest of the URI; none when either is missing.
    static platform::Ref<KWCMediaGroup> mediaGroupForURI(const std::string& uri);
    /// Without a state key nothing is written and the answer is false. In the split layout
    /// "fullScreenState": the master column's stack and the detail; else "compactScreenState":
    /// the navigation stack from this screen up, this screen standing for its master.
    bool saveState(platform::StateArchive& archive) override;
    /// The state of the layout in place: the stack is rebuilt up to the first group that no
    /// longer resolves; without that state the default selection.
    void restoreState(const platform::StateArchive& archive) override;

    void loadView() override;
    /// Restores the saved state when asked to and the root group has loaded. The layout in
    /// place (the split, or the master alone) appears and disappears with this screen.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    /// A state is restored on the first appearance after asking only.
    void viewDidDisappear(bool animated) override;
    void traitCollectionDidChange(platform::UserInterfaceSizeClass previous) override;

    // A hardware controller's browsing. In a compact width: the screen on top of the stack
    // (the master while this one is on top) browses, and Back pops it, or closes the library
    // from the top. Side by side: Down and Up browse the detail once a group is chosen in the
    // master column, Select and the preview go to the detail while it has a highlight, and Back
    // hands the controller from the detail back to the master column, or pops that column.
    void externalControlDown() override;
    void externalControlUp() override;
    void externalControlSelect() override;
    void externalControlBack() override;
    void externalControlTogglePreview() override;

    // What the master asks.
    std::optional<bool> mediaGroupViewControllerIsContentLayoutSupported(VQTMediaGroupViewController&, std::int64_t layout) override;
    void mediaGroupViewControllerMediaGroupContentDidChange(VQTMediaGroupViewController& screen) override;

private:
    /// A new group screen for `group` with the detail's state key.
    platform::Ref<VQTMediaGroupViewController> makeGroupScreen(const platform::Ref<KWCMediaGroup>& group);
    std::optional<std::string> childStatePersistenceKey();
    void restoreFullScreenState(const platform::Value& state);
    void restoreCompactState(const platform::Value& state);
    /// The list that Down, Up and Select act on; none before the screen has its view.
    VQPellucorExternalControl* browsedList(bool selecting);
    /// In a compact width: the screen on top of the stack, the master for this one.
    VQPellucorExternalControl* compactTarget();
    /// The screen on top of the master column, the master when nothing is pushed there.
    platform::Ref<VQTMediaGroupViewController> masterColumnTop();
    /// The split, or the master where it stands alone in this screen's view.
    platform::ViewController* embeddedLayout() const;

    platform::Ref<KWCMediaGroup> _root;
    platform::Ref<VQTMediaGroupViewController> _master;
    platform::Ref<VQTMediaGroupViewController> _detail;
    platform::Ref<VQTSplitNavigationController> _split;
    platform::AppearanceRelay _layoutAppearance;
};
