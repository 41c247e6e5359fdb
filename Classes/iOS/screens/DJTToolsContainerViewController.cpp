/*
 * Shows one of several deck tools at a time under a toolbar with a button for each. Tools are
 * named by class, made when first chosen and kept for later. The chosen tool's name is stored in
 * the application's user info under a key for the deck and look, and the container watches that
 * key, so a tap, a stored choice and a change from elsewhere all end in setSelectedToolNum. That
 * method swaps the pages, passes on their appearance calls and refuses new choices while a fade
 * runs. Appearance calls reach a page only through the container, guarded by the on-screen flag.
 */
#include "Classes/iOS/screens/DJTToolsContainerViewController.h"

#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/iOS/kit/DJTStyledStateButton.h"
#include "Classes/iOS/screens/DJTToolPageStyle.h"
#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/View.h"

#include <algorithm>

namespace {

/// The container's root: places toolbar and content area whenever its size changes.
class ContainerRootView final : public platform::View {
public:
    explicit ContainerRootView(platform::Weak<DJTToolsContainerViewController> controller) : _controller(std::move(controller)) {}
    void layoutSubviews() override;

private:
    // Weak because the controller holds this view; a strong reference back would keep both alive
    // for good.
    platform::Weak<DJTToolsContainerViewController> _controller;
};

void setRasterized(platform::View& view, bool rasterized)
{
    view.layer()->setShouldRasterize(rasterized);
    // The bitmap is made at the screen's scale so that it matches the screen's pixels during the
    // fade.
    if (rasterized) view.layer()->setRasterizationScale(platform::Screen::mainScale());
}

}  // namespace

void ContainerRootView::layoutSubviews()
{
    if (const auto controller = _controller.lock()) controller->layoutToolbarAndContent();
}

const platform::ClassInfo& DJTToolsContainerViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTToolsContainerViewController>(
        "DJTToolsContainerViewController", DJTAbstractDeckToolViewController::staticClassInfo());
    return info;
}

DJTToolsContainerViewController::DJTToolsContainerViewController(std::int32_t turntableNumber, std::int32_t viewMode,
                                                                 std::vector<std::string> toolNames)
    : DJTAbstractDeckToolViewController(turntableNumber, viewMode)
{
    // Goes through the setter so that the limit on the number of tools holds from the start.
    setToolNames(std::move(toolNames));
}

DJTToolsContainerViewController::~DJTToolsContainerViewController() = default;

void DJTToolsContainerViewController::setToolNames(std::vector<std::string> names)
{
    // Names past the limit are dropped, which keeps each name's index within the limit.
    if (names.size() > kMaximumToolCount) names.resize(kMaximumToolCount);
    m_toolNames = std::move(names);
}

std::int64_t DJTToolsContainerViewController::selectedToolNum() const
{
    // Searches by identity and gives -1 while no page is selected. During a fade this is already
    // the new page's number.
    for (std::size_t i = 0; i < m_toolViewControllers.size(); ++i)
        if (m_selected && m_toolViewControllers[i] == m_selected) return static_cast<std::int64_t>(i);
    return -1;
}

platform::Ref<DJTAbstractDeckToolViewController> DJTToolsContainerViewController::toolViewController(std::size_t index) const
{
    // Null also for a tool that has not been chosen yet, since pages are made on demand.
    return index < m_toolViewControllers.size() ? m_toolViewControllers[index] : nullptr;
}

std::string DJTToolsContainerViewController::selectedToolUserDefaultsKey() const
{
    const std::int32_t mode = viewMode();
    // Folds the view modes into three groups that each remember their own tool: 4 alone, 1 with 3,
    // and the rest as 0. Deck 2 in mode 3 thus uses the class name, "-2" and the suffix of mode 1,
    // the same key as in mode 1.
    const std::int32_t mapped = mode == 4 ? 4 : (mode == 1 || mode == 3) ? 1 : 0;
    return className() + "-" + std::to_string(turntableNumber()) + std::string(nameSuffixForViewMode(mapped));
}

platform::Ref<platform::View> DJTToolsContainerViewController::toolbarButton(std::size_t index) const
{
    if (!m_toolbarView) return nullptr;
    // The cast leaves out the backdrop strip, which is no button, so its tag can never be taken
    // for a tool's index.
    for (const auto& subview : m_toolbarView->subviews())
        if (dynamic_cast<platform::Button*>(subview.get()) && subview->tag() == static_cast<std::int64_t>(index)) return subview;
    return nullptr;
}

platform::Size DJTToolsContainerViewController::contentSizeForViewInPopover() const
{
    // The view is asked for only when it is loaded, so a question about the size does not load it.
    return isViewLoaded() ? const_cast<DJTToolsContainerViewController*>(this)->view()->frame().size() : defaultSize();
}

void DJTToolsContainerViewController::loadView()
{
    const platform::Size size = defaultSize();
    auto root = platform::make<ContainerRootView>(platform::Weak<DJTToolsContainerViewController>(this));
    root->setFrame({0, 0, size.width, size.height});
    root->setBackgroundColor(DJTToolPageStyle::panelBackground(viewMode()));
    m_toolbarView = platform::make<platform::View>(platform::Rect{0, 0, size.width, toolbarHeight()});
    m_toolbarView->setBackgroundColor(platform::Color::clearColor());
    m_toolbarView->setOpaque(false);
    for (std::size_t i = 0; i < m_toolNames.size(); ++i) {
        // The frame stays empty until layoutToolbarAndContent sets it. The tag is the tool's
        // index, on which a_selectTool, toolbarButton and the marking of the selected button rely.
        auto button = DJTToolPageStyle::button({}, static_cast<std::int64_t>(i), toolTitle(i));
        button->addTarget(*this, &DJTToolsContainerViewController::a_selectTool, platform::ControlEvent::touchUpInside);
        m_toolbarView->addSubview(button);
    }
    // The toolbar's last subview is its backdrop strip.
    auto backdrop = platform::make<platform::View>(platform::Rect{0, toolbarHeight() - 1, size.width, 1});
    backdrop->setBackgroundColor(platform::Color::white(1.0, 0.12));
    m_toolbarView->addSubview(backdrop);
    m_contentView = platform::make<platform::View>(platform::Rect{0, toolbarHeight(), size.width, size.height - toolbarHeight()});
    m_contentView->setBackgroundColor(platform::Color::clearColor());
    m_contentView->setOpaque(false);
    // Keeps pages from drawing outside the content area.
    m_contentView->setClipsToBounds(true);
    // The content goes in first, so the toolbar lies above it.
    root->addSubview(m_contentView);
    root->addSubview(m_toolbarView);
    setView(root);
}

void DJTToolsContainerViewController::layoutToolbarAndContent()
{
    // A layout pass may come before both parts exist.
    if (!m_toolbarView || !m_contentView) return;
    const platform::Rect bounds = view()->bounds();
    const double height = toolbarHeight();
    // Both parts keep their own x and take just y and size from the bounds.
    m_toolbarView->setFrame({m_toolbarView->frame().x, 0, bounds.width, height});
    m_contentView->setFrame({m_contentView->frame().x, height, bounds.width, std::max(0.0, bounds.height - height)});
    const double count = static_cast<double>(std::max<std::size_t>(1, m_toolNames.size()));
    // Leaves 4 points at each end and 2 on both sides of a button. With a width of 328 and four
    // tools each slot is 80 wide, so button 1 starts at 4 + 80 + 2 = 86 and is 76 wide. The count
    // is at least 1, so no tools cannot cause a division by zero.
    const double width = (bounds.width - 8) / count;
    for (std::size_t i = 0; i < m_toolNames.size(); ++i)
        if (const auto button = toolbarButton(i)) button->setFrame({4 + width * static_cast<double>(i) + 2, 5, width - 4, height - 10});
    // A page in the middle of a fade keeps its frame.
    if (m_selected && m_selected->isViewLoaded() && !m_isTransitioning) m_selected->view()->setFrame(m_contentView->bounds());
}

void DJTToolsContainerViewController::viewDidLoad()
{
    DJTAbstractDeckToolViewController::viewDidLoad();
    // Asks for new values without a first look, so nothing is selected here; viewWillAppear
    // triggers the first selection by writing the key. The key is worked out once, from the deck
    // and view mode of this moment. The weak reference keeps the observation from holding the
    // container.
    m_keyObservation = DJTApplicationStateController::applicationUserInfo()->observe(
        platform::KeyPath(selectedToolUserDefaultsKey()), platform::Observe::newValue,
        [weak = platform::Weak<DJTToolsContainerViewController>(this)](const platform::Change& change) {
            if (const auto container = weak.lock()) container->followSelectedToolKey(change.newValue);
        });
}

void DJTToolsContainerViewController::followSelectedToolKey(const platform::Value& value)
{
    // Falls back to the first tool for a missing value, a value that is no string or an unknown
    // name. With tools A, B and C, "C" selects 2, while the number 0 or "X" selects 0.
    std::int64_t index = 0;
    if (!value.isNoneOrNull()) {
        const auto found = std::find(m_toolNames.begin(), m_toolNames.end(), value.toString());
        if (value.isString() && found != m_toolNames.end()) index = found - m_toolNames.begin();
    }
    setSelectedToolNum(index, false);
}

void DJTToolsContainerViewController::viewWillAppear(bool animated)
{
    DJTAbstractDeckToolViewController::viewWillAppear(animated);
    // The page the key names is put in place first; it then appears with the container.
    m_onScreen = false;
    const auto& state = DJTApplicationStateController::applicationUserInfo();
    const std::string key = selectedToolUserDefaultsKey();
    const platform::Value stored = state->objectForKey(key);
    // Writing the value back, even unchanged, makes the observation run and select the page. A
    // missing value is written as the number 0, which selects the first tool; that selection then
    // stores the tool's name in its place.
    state->setObjectForKey(stored.isNoneOrNull() ? platform::Value(std::int64_t{0}) : stored, key);
    m_onScreen = true;
    if (m_selected) m_selected->viewWillAppear(animated);
}

void DJTToolsContainerViewController::viewDidAppear(bool animated)
{
    DJTAbstractDeckToolViewController::viewDidAppear(animated);
    if (m_selected) m_selected->viewDidAppear(animated);
}

void DJTToolsContainerViewController::viewWillDisappear(bool animated)
{
    DJTAbstractDeckToolViewController::viewWillDisappear(animated);
    if (m_selected) m_selected->viewWillDisappear(animated);
}

void DJTToolsContainerViewController::viewDidDisappear(bool animated)
{
    // Cleared first, so a fade that ends after this sends its pages no more appearance calls.
    m_onScreen = false;
    if (m_selected) m_selected->viewDidDisappear(animated);
    DJTAbstractDeckToolViewController::viewDidDisappear(animated);
}

// Makes the page from its class name. Null when the name is unknown, the class is no deck tool or
// creation fails; the slot then stays empty, so a later choice tries again. The index must be
// below the number of names.
platform::Ref<DJTAbstractDeckToolViewController> DJTToolsContainerViewController::makeTool(std::size_t index)
{
    const std::string& name = m_toolNames[index];
    platform::Ref<DJTAbstractDeckToolViewController> tool;
    if (const platform::ClassInfo* info = platform::ClassRegistry::shared().lookup(name))
        if (info->isSubclassOf(DJTAbstractDeckToolViewController::staticClassInfo()))
            if (const auto made = info->create())
                tool = platform::Ref<DJTAbstractDeckToolViewController>(static_cast<DJTAbstractDeckToolViewController*>(made.get()));
    if (!tool) {
        platform::log("Error: unable to load %@", name);
        return nullptr;
    }
    // Creation by name passes no arguments, so the deck and view mode are given in this second
    // step.
    tool->initWithTurntableNumber(turntableNumber(), viewMode());
    return tool;
}

void DJTToolsContainerViewController::placeTool(const platform::Ref<DJTAbstractDeckToolViewController>& tool)
{
    tool->view()->setFrame(m_contentView->bounds());
    m_contentView->addSubview(tool->view());
}

// Swaps in the page with the given number and returns true only when the page has changed. It
// refuses during a fade, without tools, when the page cannot be made and when it is selected
// already. The last refusal also ends the round trip through the stored key: storing the name
// below calls the observation, which comes back here for the same page.
bool DJTToolsContainerViewController::setSelectedToolNum(std::int64_t number, bool animated)
{
    if (m_isTransitioning || m_toolNames.empty()) return false;
    const auto count = static_cast<std::int64_t>(m_toolNames.size());
    // Wraps numbers in both directions, as % keeps the sign of a negative number. With four tools,
    // 4 gives 0, and -1 gives (-1 + 4) % 4 = 3.
    const auto index = static_cast<std::size_t>(((number % count) + count) % count);
    if (!m_toolViewControllers[index]) m_toolViewControllers[index] = makeTool(index);
    const platform::Ref<DJTAbstractDeckToolViewController> tool = m_toolViewControllers[index];
    if (!tool || tool == m_selected) return false;
    view();   // the content area must exist
    const platform::Ref<DJTAbstractDeckToolViewController> old = m_selected;
    // Set before the fade starts, so the container's own appearance calls go to the new page from
    // here on.
    m_selected = tool;
    if (!animated) tool->view()->setFrame(m_contentView->bounds());
    if (old) {
        m_isTransitioning = true;
        tool->view();
        addChildViewController(tool);
        setRasterized(*old->view(), true);
        setRasterized(*tool->view(), true);
        if (m_onScreen) {
            old->viewWillDisappear(animated);
            tool->viewWillAppear(animated);
        }
        // Holds both pages strongly but the container weakly, so the pages are tidied up even if
        // the container goes away during the fade.
        const auto finish = [weak = platform::Weak<DJTToolsContainerViewController>(this), old, tool](bool) {
            setRasterized(*old->view(), false);
            setRasterized(*tool->view(), false);
            old->view()->removeFromSuperview();
            // The old page is kept for reuse, so the alpha that the fade took to 0 must be put
            // back or it would return invisible.
            old->view()->setAlpha(1.0);
            old->removeFromParentViewController();
            if (const auto container = weak.lock()) {
                // Cleared before the appearance calls, so a page may select another one from
                // within them.
                container->m_isTransitioning = false;
                if (container->m_onScreen) {
                    old->viewDidDisappear(false);
                    tool->viewDidAppear(false);
                }
            }
        };
        placeTool(tool);
        if (animated) {
            tool->view()->setAlpha(0.0);
            // This block refers to local variables and must run before animate returns; finish has
            // its own copies because it runs when the fade ends.
            platform::View::animate(kTransitionDuration, [&] {
                tool->view()->setAlpha(1.0);
                old->view()->setAlpha(0.0);
            }, finish);
        } else {
            // Runs at once, so the transition flag is down again before the button and the key are
            // updated.
            finish(true);
        }
    } else {
        // The first page has nothing to fade from, so it is placed at once even when animation was
        // asked for.
        addChildViewController(tool);
        placeTool(tool);
        if (m_onScreen) {
            tool->viewWillAppear(false);
            tool->viewDidAppear(false);
        }
    }
    if (m_toolbarView)
        for (const auto& subview : m_toolbarView->subviews())
            if (auto* button = dynamic_cast<platform::Button*>(subview.get())) button->setSelected(button->tag() == static_cast<std::int64_t>(index));
    // Stores the name and not the index, so the choice still fits if the order of the tools
    // changes.
    DJTApplicationStateController::applicationUserInfo()->setObjectForKey(platform::Value(m_toolNames[index]), selectedToolUserDefaultsKey());
    return true;
}

void DJTToolsContainerViewController::a_selectTool(platform::Control& sender)
{
    if (setSelectedToolNum(sender.tag(), true)) return;
    // Tapping the button of the page already shown lands here. If that page is itself a container,
    // it moves on to its next tool, and the wrap-around leads from the last back to the first:
    // with three tools, 2 + 1 gives 0.
    if (auto* inner = dynamic_cast<DJTToolsContainerViewController*>(m_selected.get())) inner->setSelectedToolNum(inner->selectedToolNum() + 1, true);
}
