/*
 * Builds a session header's count label and three buttons inside a host view and works out their
 * frames. The constructor sets colours, titles and pictures once; layout() then measures the
 * controls at each pass, so a changed count moves Rename. place() sets the frames and reports
 * whether the middle has room, and layout() uses that answer to choose between the large and the
 * small style.
 */
#include "Pellucor/screens/VQTHistorySessionHeaderControls.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Pellucor/look/VQTThemeImages.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"

#include <cmath>

using platform::Ref;

VQTHistorySessionHeaderControls::VQTHistorySessionHeaderControls(platform::View& host)
{
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    // Without a theme a plain blue stands in, so the buttons can be built before a theme is set.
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
    _export = platform::make<platform::Button>();
    _export->setImage(VQTThemeImages::templateImageNamed("icon-share", *tint), platform::ControlState::normal);
    _export->setImage(VQTThemeImages::templateImageNamed("icon-share", *platform::Color::white(0.6)), platform::ControlState::highlighted);
    _export->setAccessibilityLabel(strings.localizedString("Export"));
    host.addSubview(_rename);
    host.addSubview(_more);
    host.addSubview(_count);
    host.addSubview(_export);
}

void VQTHistorySessionHeaderControls::layout(const platform::Rect& bounds, bool fullScreen)
{
    // Full screen: 17-point texts and a 35-point end margin. Where they leave no room between
    // Rename and More (narrow, or a full-screen header too small for its texts) the texts take
    // 13 points and the end keeps 10, so nothing overlaps.
    if (!place(bounds, fullScreen)) place(bounds, false);
}

// Sets the frames even when it returns false; the caller's second run with the small style
// overwrites them.
bool VQTHistorySessionHeaderControls::place(const platform::Rect& box, bool full)
{
    const double gap = spacing(full);
    const double fontSize = full ? 17.0 : 13.0;
    const double padding = full ? 16.0 : 8.0;
    const double trailing = full ? 35.0 : 10.0;
    // The fonts come first because the widths below are measured from them.
    for (const Ref<platform::Button>& button : {_rename, _more}) button->titleLabel()->setFont(platform::Font::systemFont(fontSize));
    _count->setFont(platform::Font::systemFont(fontSize));
    const double height = box.height;
    const auto widthOf = [height](const Ref<platform::View>& view, double extra) {
        return std::ceil(view->sizeThatFits({1000.0, height}).width) + extra;
    };
    const auto centre = [&](const Ref<platform::View>& view, double x, double width, double lift) {
        // The height is the fitted height plus 8, at most the box: a 21-point text in a 58-point
        // box gets 29 points at y = 14, and a lift of 1 makes that 13.
        const double tall = std::min(box.height, std::ceil(view->sizeThatFits({width, box.height}).height) + 8.0);
        view->setFrame({x, std::floor((box.height - tall) / 2.0) - lift, width, tall});
    };
    // An empty count takes no width, but its margin and gap stay: Rename then starts at 18 in the
    // small style, 28 in the large.
    const double countWidth = _count->text().empty() ? 0.0 : widthOf(_count, 0.0);
    centre(_count, 8.0, countWidth, 0.0);
    const double renameWidth = widthOf(_rename, padding);
    centre(_rename, 8.0 + countWidth + gap, renameWidth, 0.0);
    // The free room lies between Rename and More; More and Export keep their place at the end.
    const double exportWidth = std::max(44.0, widthOf(_export, padding));
    // Counted from the right: in a 320-point box a 44-point Export starts at 241 in the large
    // style and at 266 in the small one.
    const double exportX = box.width - trailing - exportWidth;
    centre(_export, exportX, exportWidth, 1.0);
    const double moreWidth = widthOf(_more, padding);
    centre(_more, exportX - gap - moreWidth, moreWidth, 0.0);
    return _rename->frame().maxX() + 5.0 <= _more->frame().x;
}
