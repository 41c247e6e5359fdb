#include "Pellucor/screens/VQTHistorySessionTableHeaderView.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/UserInterfaceSizeClass.h"

#include <cmath>

using platform::Ref;

const platform::ClassInfo& VQTHistorySessionTableHeaderView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQTHistorySessionTableHeaderView>("VQTHistorySessionTableHeaderView",
                                                                                              VQMediaThemeableView::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTHistorySessionTableHeaderView);

VQTHistorySessionTableHeaderView::VQTHistorySessionTableHeaderView(platform::Rect frame) : VQMediaThemeableView(frame) { setupSubviews(); }

void VQTHistorySessionTableHeaderView::setupSubviews()
{
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    const Ref<platform::Color> tint = theme ? theme->tintColorForPrefix("history") : platform::Color::rgb(0.0, 0.48, 1.0);
    const auto textButton = [&](const std::string& title) {
        auto button = platform::make<platform::Button>();
        button->setTitle(title, platform::ControlState::normal);
        button->titleLabel()->setFont(platform::Font::systemFont(17.0));
        button->setTitleColor(tint, platform::ControlState::normal);
        button->setTitleColor(platform::Color::white(0.6), platform::ControlState::highlighted);
        return button;
    };
    _rename = textButton(strings.localizedString("Rename..."));
    _more = textButton(strings.localizedString("More..."));
    _count = platform::make<platform::Label>();
    _count->setBackgroundColor(platform::Color::clearColor());
    _count->setFont(platform::Font::systemFont(17.0));
    _count->setTextColor(theme && theme->secondaryTextColor() ? theme->secondaryTextColor() : platform::Color::white(0.45));
    _export = textButton(strings.localizedString("Export"));
    addSubview(_rename);
    addSubview(_more);
    addSubview(_count);
    addSubview(_export);
    if (theme && theme->viewBackgroundColor()) setBackgroundColor(theme->viewBackgroundColor());
}

bool VQTHistorySessionTableHeaderView::isFullScreen() const
{
    return platform::horizontalSizeClassOf(*this) != platform::UserInterfaceSizeClass::compact && bounds().width >= 320.0;
}

void VQTHistorySessionTableHeaderView::layoutSubviews()
{
    // Full screen: 17-point texts and a 35-point end margin. Where they leave no room between
    // Rename and More (narrow, or a full-screen header too small for its texts) the texts take
    // 13 points and the end keeps 10, so nothing overlaps.
    if (!placeSubviews(isFullScreen())) placeSubviews(false);
}

bool VQTHistorySessionTableHeaderView::placeSubviews(bool full)
{
    const platform::Rect box = bounds();
    const double gap = spacing();
    const double fontSize = full ? 17.0 : 13.0;
    const double padding = full ? 16.0 : 8.0;
    const double trailing = full ? 35.0 : 10.0;
    for (const Ref<platform::Button>& button : {_rename, _more, _export}) button->titleLabel()->setFont(platform::Font::systemFont(fontSize));
    _count->setFont(platform::Font::systemFont(fontSize));
    const auto widthOf = [](const Ref<platform::View>& view, double extra) { return std::ceil(view->sizeThatFits({1000.0, kHeight}).width) + extra; };
    const auto centre = [&](const Ref<platform::View>& view, double x, double width, double lift) {
        const double height = std::min(box.height, std::ceil(view->sizeThatFits({width, box.height}).height) + 8.0);
        view->setFrame({x, std::floor((box.height - height) / 2.0) - lift, width, height});
    };
    const double countWidth = _count->text().empty() ? 0.0 : widthOf(_count, 0.0);
    centre(_count, 8.0, countWidth, 0.0);
    const double renameWidth = widthOf(_rename, padding);
    centre(_rename, 8.0 + countWidth + gap, renameWidth, 0.0);
    // The free room lies between Rename and More; More and Export keep their place at the end.
    const double exportWidth = widthOf(_export, padding);
    const double exportX = box.width - trailing - exportWidth;
    centre(_export, exportX, exportWidth, 1.0);
    const double moreWidth = widthOf(_more, padding);
    centre(_more, exportX - gap - moreWidth, moreWidth, 0.0);
    return _rename->frame().maxX() + 5.0 <= _more->frame().x;
}
