#pragma once
#include "Classes/iOS/screens/DJTAbstractDeckToolViewController.h"

#include "Platform/Foundation/Observation.h"
#include "Platform/UI/Size.h"

#include <array>
#include <string>
#include <vector>

namespace platform {
class Control;
class View;
}  // namespace platform

/// A page container of one deck: a toolbar of buttons (tag = page index, action
/// `a_selectTool`) beside a content area that shows one page at a time. Pages are made from
/// their class names when first shown and kept; the page chosen is remembered per container
/// class, deck and look in the process-wide interface state, so every container of the same
/// key shows the same page and shows it again when it comes back. Main thread.
class DJTToolsContainerViewController : public DJTAbstractDeckToolViewController {
    QB_OBJECT(DJTToolsContainerViewController)
public:
    static constexpr std::size_t kMaximumToolCount = 5;
    /// The cross-dissolve of an animated page change, in seconds.
    static constexpr double kTransitionDuration = 0.15;

    DJTToolsContainerViewController() = default;
    DJTToolsContainerViewController(std::int32_t turntableNumber, std::int32_t viewMode, std::vector<std::string> toolNames);
    ~DJTToolsContainerViewController() override;

    const std::vector<std::string>& toolNames() const noexcept { return m_toolNames; }
    void setToolNames(std::vector<std::string> names);
    std::size_t toolCount() const noexcept { return m_toolNames.size(); }
    /// The index of the page on screen, or -1.
    std::int64_t selectedToolNum() const;
    /// Shows page `number` modulo the page count; false when a change runs or it is shown.
    bool setSelectedToolNum(std::int64_t number, bool animated);
    bool setSelectedToolNum(std::int64_t number) { return setSelectedToolNum(number, true); }
    /// The page controller of `index` once it was made, else null.
    platform::Ref<DJTAbstractDeckToolViewController> toolViewController(std::size_t index) const;
    const platform::Ref<DJTAbstractDeckToolViewController>& selectedToolViewController() const noexcept { return m_selected; }
    bool isTransitioning() const noexcept { return m_isTransitioning; }
    /// "<class>-<deck><suffix>": landscape and portrait share the plain key, both waveform
    /// looks share "-waveform", the controller layout keeps "-portraitmidi".
    std::string selectedToolUserDefaultsKey() const;

    const platform::Ref<platform::View>& contentView() const noexcept { return m_contentView; }
    const platform::Ref<platform::View>& toolbarView() const noexcept { return m_toolbarView; }
    /// The toolbar button of page `index`.
    platform::Ref<platform::View> toolbarButton(std::size_t index) const;
    platform::Size contentSizeForViewInPopover() const;

    /// The toolbar's action: shows the page of the sender's tag, or steps an inner container
    /// that is already shown to its next page.
    void a_selectTool(platform::Control& sender);

    /// Places toolbar and content area in the view's bounds: the toolbar across the top.
    virtual void layoutToolbarAndContent();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

protected:
    /// The container's size as laid out, and the toolbar buttons' titles.
    virtual platform::Size defaultSize() const { return {500, 230}; }
    virtual std::string toolTitle(std::size_t index) const { return m_toolNames[index]; }

private:
    void followSelectedToolKey(const platform::Value& value);
    platform::Ref<DJTAbstractDeckToolViewController> makeTool(std::size_t index);
    void placeTool(const platform::Ref<DJTAbstractDeckToolViewController>& tool);

    std::array<platform::Ref<DJTAbstractDeckToolViewController>, kMaximumToolCount> m_toolViewControllers;
    platform::Ref<DJTAbstractDeckToolViewController> m_selected;
    platform::Ref<platform::View> m_contentView;
    platform::Ref<platform::View> m_toolbarView;
    std::vector<std::string> m_toolNames;
    bool m_isTransitioning = false;
    bool m_onScreen = false;
    platform::Observation m_keyObservation;
};
