/*
 * Picks the pages and button titles of one deck's tools sheet by view mode, and mirrors the layout
 * for deck 2 in modes 1 and 3. The page names go to the container on construction, and toolTitle
 * answers by the same index, so both lists must keep one order.
 */
#include "Classes/iOS/screens/DJTToolsSheetViewController.h"

#include "Classes/iOS/screens/DJTToolPageStyle.h"
#include "Platform/UI/View.h"

const platform::ClassInfo& DJTToolsSheetViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTToolsSheetViewController>(
        "DJTToolsSheetViewController", DJTToolsContainerViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTToolsSheetViewController);

// The page list comes from a static method because it is computed before the base object exists.
DJTToolsSheetViewController::DJTToolsSheetViewController(std::int32_t turntableNumber, std::int32_t viewMode)
    : DJTToolsContainerViewController(turntableNumber, viewMode, toolNamesForViewMode(viewMode))
{
}

std::vector<std::string> DJTToolsSheetViewController::toolNamesForViewMode(std::int32_t viewMode)
{
    if (viewMode == 4) return {"DJTEffectsPadToolViewController", "DJTEffectsInstantToolViewController", "DJTLoopingPadToolViewController"};
    return {"DJTEQToolViewController", "DJTLoopingToolViewController", "DJTCuePointsToolViewController", "DJTEffectsToolViewController"};
}

std::string DJTToolsSheetViewController::toolTitle(std::size_t index) const
{
    static const char* const titles[] = {"EQ", "LOOP", "CUES", "FX"};
    static const char* const controllerTitles[] = {"FX PAD", "INSTANT", "LOOP PAD"};
    // An index past the list gives an empty title: 3 is "FX" in the other modes but empty in mode
    // 4.
    if (viewMode() == 4) return index < 3 ? controllerTitles[index] : std::string();
    return index < 4 ? titles[index] : std::string();
}

void DJTToolsSheetViewController::viewDidLoad()
{
    if (viewMode() == 1 || viewMode() == 3) {
        const auto& toolbar = toolbarView();
        if (!toolbar->subviews().empty()) toolbar->subviews().back()->setBackgroundColor(DJTToolPageStyle::panelBackground(viewMode()));
        if (turntableNumber() == 2) {
            // Swaps the two side by side: with content 440 wide, content moves to x 0 and the
            // toolbar to x 440.
            platform::Rect content = contentView()->frame();
            platform::Rect bar = toolbar->frame();
            content.x = 0;
            bar.x = content.width;
            contentView()->setFrame(content);
            toolbar->setFrame(bar);
            if (!toolbar->subviews().empty()) {
                const auto& last = toolbar->subviews().back();
                platform::Rect frame = last->frame();
                // A subview's x counts from the toolbar's own left edge, which now touches the
                // content.
                frame.x = 0;
                last->setFrame(frame);
            }
        }
    }
    DJTToolsContainerViewController::viewDidLoad();
}
