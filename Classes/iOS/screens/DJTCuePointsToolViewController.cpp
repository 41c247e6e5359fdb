/*
 * Lays out four cue buttons, each above its clear button, and ties them to one deck through key
 * paths numbered like the buttons. loadView only declares the bindings and viewDidLoad applies
 * sizes and colours; nothing acts on the deck until bindControls connects the whole view. A flag
 * remembers that connection, so that unbindControls and the destructor release it once.
 */
#include "Classes/iOS/screens/DJTCuePointsToolViewController.h"

#include "Classes/core/QBBinding.h"
#include "Classes/iOS/kit/DJTStyledStateButton.h"
#include "Classes/iOS/screens/DJTToolPageStyle.h"
#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/UI/Label.h"

namespace {

/// What an interface file declares on a control: a control-model binding of no control key.
void declareBinding(platform::View& control, const std::string& anonymousKeyPath)
{
    // The description is stored under the key "nil", which stands for no control key; it is data
    // that bindControls puts to use later.
    QBBinding::bindings(control)->setBindingInfoForKey(
        platform::Value(platform::ValueDictionary{{"keyPath", platform::Value(anonymousKeyPath)}, {"blend", platform::Value(false)}}), "nil");
}

}  // namespace

const platform::ClassInfo& DJTCuePointsToolViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTCuePointsToolViewController>(
        "DJTCuePointsToolViewController", DJTAbstractDeckToolViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTCuePointsToolViewController);

DJTCuePointsToolViewController::~DJTCuePointsToolViewController()
{
    // Covers a page destroyed while still bound; for one that was never bound, or already
    // released, the view is not touched.
    if (m_bound) QBBinding::unbindControls(*view());
}

void DJTCuePointsToolViewController::loadView()
{
    auto root = DJTToolPageStyle::panel({0, 0, 500, 185});
    root->addSubview(DJTToolPageStyle::panel({6, 6, 488, 173}));
    auto title = DJTToolPageStyle::label({6, 6, 488, 44}, "CUE POINTS", 12);
    title->setTag(100);
    root->addSubview(title);
    for (std::int64_t i = 1; i <= kCueCount; ++i) {
        // Columns are 120 points apart with 112-point buttons, leaving 8 between them. The fourth
        // starts at 14 + 360 = 374 and ends at 486, inside the inner panel's right edge at 494.
        const double x = 14.0 + 120.0 * static_cast<double>(i - 1);
        auto cue = DJTToolPageStyle::button({x, 56, 112, 70}, i, "CUE " + std::to_string(i));
        declareBinding(*cue, "turntable.cueOrJumpIfAlreadySet" + std::to_string(i));
        root->addSubview(cue);
        // The offset keeps the clear tags, 11 to 14, apart from the cue tags, 1 to 4; the title's
        // 100 is clear of both.
        auto clear = DJTToolPageStyle::button({x, 134, 112, 38}, kClearTagOffset + i, "CLEAR");
        declareBinding(*clear, "turntable.clearCuePoint" + std::to_string(i));
        root->addSubview(clear);
    }
    setView(root);
}

void DJTCuePointsToolViewController::viewDidLoad()
{
    // The 44 points given in loadView are provisional; the toolbar's height decides, so 50 would
    // give a title of 49.
    m_titleHeight = toolbarHeight() - 1;
    platform::View& root = *view();
    if (const auto title = root.viewWithTag(100)) {
        platform::Rect frame = title->frame();
        frame.height = m_titleHeight;
        title->setFrame(frame);
    }
    // Styling goes by the kind of view and covers direct subviews only, so a control nested deeper
    // would keep its plain look.
    for (const auto& subview : root.subviews()) {
        if (DJTToolPageStyle::isPlainView(*subview)) subview->setBackgroundColor(DJTToolPageStyle::panelBackground(viewMode()));
        else if (auto* button = dynamic_cast<DJTStyledStateButton*>(subview.get())) DJTToolPageStyle::styleButton(*button);
        else if (auto* label = dynamic_cast<platform::Label*>(subview.get())) label->setTextColor(DJTToolPageStyle::labelText());
    }
    QBBinding::setIsBindingsContainer(root, true);
    DJTAbstractDeckToolViewController::viewDidLoad();
}

void DJTCuePointsToolViewController::bindControls()
{
    QBBinding::bindControlsWithTurntableNumber(*view(), static_cast<std::uint32_t>(turntableNumber()));
    m_bound = true;
}

void DJTCuePointsToolViewController::unbindControls()
{
    // Makes a repeated call, or one before bindControls, do nothing.
    if (!m_bound) return;
    QBBinding::unbindControls(*view());
    m_bound = false;
}
