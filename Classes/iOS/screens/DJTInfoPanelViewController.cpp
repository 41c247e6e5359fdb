/*
 * Fills a grouped table of six fixed sections and acts on the taps in it. The section number ties
 * the parts together: row counts, headers, cells, footer and tap handling all go by the same
 * numbers, so a section that moves in one has to move in the others. Social channels are fetched
 * once on loading and related apps come from a caller; both are read by index for the cell and
 * again for the tap. The popover is sized from the table's content height, after loading and
 * before each appearance.
 */
#include "Classes/iOS/screens/DJTInfoPanelViewController.h"

#include "Classes/core/DJTSupportEmailHelper.h"
#include "Classes/core/QBAppUtilities.h"
#include "Classes/core/QBTAnalyticsController.h"
#include "Classes/iOS/screens/DJTAccessoriesPanelViewController.h"
#include "Classes/iOS/screens/QBTWebViewController.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Net/URLOpener.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"

namespace {

// Shared by the labels, the footer and the popover, so that text centred in a label is also
// centred in the panel.
constexpr double kInfoPanelWidth = 400.0;

std::string infoText(std::string_view key)
{
    return platform::LocalizedStrings::main().localizedString(key);
}

// An entry that is no dictionary, or lacks the name, gives an empty string. Callers rely on that:
// an empty title shows nothing, an empty image sets no picture and an empty url opens nothing.
std::string entryField(const platform::Value& entry, const char* name)
{
    if (!entry.isDictionary()) return {};
    const auto found = entry.asDictionary().find(name);
    return found == entry.asDictionary().end() ? std::string() : found->second.toString();
}

/// Opens the first address the desktop has a program for: web pages in the browser, the
/// program's fixed links into other programs in theirs.
void openFirstOpenable(const platform::ValueArray& addresses)
{
    // The list is in order of preference. An address that passes canOpen but then fails to open
    // falls through to the next one; if none opens, the tap has no effect.
    for (const platform::Value& address : addresses) {
        const platform::URL url = platform::URL::fromString(address.toString());
        if (!platform::URLOpener::canOpen(url)) continue;
        const std::string scheme = url.scheme();
        const auto kind = scheme == "http" || scheme == "https" ? platform::URLOpener::LinkKind::web
                                                                : platform::URLOpener::LinkKind::otherProgram;
        if (platform::URLOpener::open(url, kind)) return;
    }
}

}  // namespace

const platform::ClassInfo& DJTInfoPanelViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTInfoPanelViewController>("DJTInfoPanelViewController",
                                                                                       platform::TableViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTInfoPanelViewController);

void DJTInfoPanelViewController::viewDidLoad()
{
    platform::TableViewController::viewDidLoad();
    setTitle(infoText("Info"));
    view()->setBackgroundColor(platform::Color::hsb(2.0 / 3.0, 0.02, 0.96, 1.0));
    // Has to be in place before reloadData below, because the row count of section 3 is the size
    // of this array.
    _socialChannels = QBAppUtilities::socialChannels();
    _versionLabel = platform::make<platform::Label>(platform::Rect{0.0, 10.0, kInfoPanelWidth, 18.0});
    _versionLabel->setText(platform::format(infoText("settingsVersionFormat"), QBAppUtilities::version()));
    _copyrightLabel = platform::make<platform::Label>(platform::Rect{0.0, 28.0, kInfoPanelWidth, 18.0});
    _copyrightLabel->setText(infoText("settingsCopyright"));
    for (const platform::Ref<platform::Label>& label : {_versionLabel, _copyrightLabel}) {
        label->setFont(platform::Font::systemFont(12.0));
        label->setTextColor(platform::Color::white(0.5));
        label->setTextAlignment(platform::TextAlignment::center);
    }
    tableView()->reloadData();
    // Measured after the reload, so that the height includes the rows just loaded.
    updatePopoverContentSize();
}

void DJTInfoPanelViewController::viewWillAppear(bool animated)
{
    platform::TableViewController::viewWillAppear(animated);
    updatePopoverContentSize();
}

void DJTInfoPanelViewController::updatePopoverContentSize()
{
    const double bottom = tableView()->contentHeight();
    // A table without height leaves the last size alone. Otherwise 20 points are added and the sum
    // is capped: content of 500 gives 520, content of 690 gives 700 and the rest is reached by
    // scrolling.
    if (bottom > 0.0) setPreferredContentSize({kInfoPanelWidth, std::min(700.0, bottom + 20.0)});
}

std::int64_t DJTInfoPanelViewController::numberOfRowsInSection(platform::TableView&, std::int64_t section)
{
    // The fixed counts for sections 0 and 1 must agree with the titles in cellForRowAtIndexPath
    // and the branches in didSelectRowAtIndexPath. The default covers the single rows of sections
    // 2 and 5.
    switch (section) {
    case 0: return 2;
    case 1: return 4;
    case 3: return static_cast<std::int64_t>(_socialChannels.size());
    case 4: return static_cast<std::int64_t>(_relatedApps.size());
    default: return 1;
    }
}

std::optional<std::string> DJTInfoPanelViewController::titleForHeaderInSection(platform::TableView&, std::int64_t section)
{
    if (section == 3) return infoText("Social");
    if (section == 4) return infoText("RelatedAppsHeader");
    return std::nullopt;
}

platform::Ref<platform::View> DJTInfoPanelViewController::viewForFooterInSection(platform::TableView&, std::int64_t section)
{
    // Section 5 is the last one, which puts the lines under the whole list. Before viewDidLoad has
    // made the labels there is no footer.
    if (section != 5 || !_versionLabel) return nullptr;
    auto footer = platform::make<platform::View>(platform::Rect{0.0, 0.0, kInfoPanelWidth, 56.0});
    footer->setOpaque(false);
    footer->addSubview(_versionLabel);
    footer->addSubview(_copyrightLabel);
    return footer;
}

platform::Ref<platform::TableViewCell> DJTInfoPanelViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                          const platform::IndexPath& indexPath)
{
    platform::Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = platform::make<platform::TableViewCell>(platform::CellStyle::defaultStyle, kCellIdentifier);
        cell->setBackgroundColor(platform::Color::whiteColor());
    }
    // A recycled cell still carries the picture of its last row, and further down a picture is set
    // only when the row names one.
    cell->imageView()->setImage(nullptr);
    cell->setAccessoryType(platform::CellAccessory::none);
    std::string title;
    std::string image;
    bool disclosure = false;
    // As an unsigned number a negative row becomes huge, so the single upper-bound checks below
    // reject it as well.
    const auto row = static_cast<std::size_t>(indexPath.row);
    switch (indexPath.section) {
    case 0:
        title = infoText(indexPath.row == 0 ? "IntroVideoTitle" : "SpotifyVideoTitle");
        image = "icon-popover-introvideo.png";
        break;
    case 1: {
        static const char* const titles[] = {"TipsAndTricksTitle", "HowToDJiBookTitle", "Online Help", "Contact Support"};
        static const char* const images[] = {"icon-popover-tips.png", "icon-popover-ibooks.png", "icon-popover-help.png",
                                             "icon-popover-contact.png"};
        if (row < 4) {
            title = infoText(titles[row]);
            image = images[row];
        }
        // The arrow marks rows that push a page inside the panel: the tips here, the accessories
        // and the about page. Rows that leave the panel have none.
        disclosure = indexPath.row == 0;
        break;
    }
    case 2:
        // The localized text is itself the format, and the app's name goes in where it has its %@.
        title = platform::format(infoText("%@ Accessories"), QBAppUtilities::shortAppName());
        image = "icon-popover-accessories.png";
        disclosure = true;
        break;
    case 3:
        if (row < _socialChannels.size()) {
            title = entryField(_socialChannels[row], "name");
            image = entryField(_socialChannels[row], "image");
        }
        break;
    case 4:
        if (row < _relatedApps.size()) {
            title = entryField(_relatedApps[row], "name");
            image = entryField(_relatedApps[row], "image");
        }
        break;
    default:
        title = platform::format(infoText("About %@"), QBAppUtilities::appName());
        disclosure = true;
        break;
    }
    cell->textLabel()->setText(title);
    if (!image.empty()) cell->imageView()->setImage(platform::Image::named(image));
    cell->setAccessoryType(disclosure ? platform::CellAccessory::disclosureIndicator : platform::CellAccessory::none);
    return cell;
}

void DJTInfoPanelViewController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    // Done before the switch, since each branch returns by itself and the row would otherwise stay
    // marked.
    table.deselectRowAtIndexPath(indexPath, true);
    const std::string site = QBAppUtilities::makerWebSite();
    const platform::Ref<platform::NavigationController> navigation = navigationController();
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Outside a navigation controller there is nothing to push onto, and the tap does nothing.
    const auto pushPage = [&](const char* file) {
        if (navigation) navigation->pushViewController(platform::make<QBTWebViewController>(file), true);
    };
    switch (indexPath.section) {
    case 0:
        QBAppUtilities::openWebSite(site + (indexPath.row == 0 ? "/videos/introduction" : "/videos/spotify"));
        return;
    case 1:
        if (indexPath.row == 0) {
            QBTAnalyticsController::logEvent(6);
            pushPage("TipsAndTricks");
        } else if (indexPath.row == 1) {
            // The help links carry the "help" campaign tag, as the related apps do; the two video
            // links above are opened untagged.
            QBAppUtilities::openWebSite(QBAppUtilities::taggedURLForURLCampaign(site + "/how-to-dj", "help"));
        } else if (indexPath.row == 2) {
            QBAppUtilities::openWebSite(QBAppUtilities::taggedURLForURLCampaign(site + "/help", "help"));
        } else {
            DJTSupportEmailHelper::presentSupportMailWithViewController(*this);
        }
        return;
    case 2:
        QBTAnalyticsController::logEvent(7);
        if (navigation) navigation->pushViewController(platform::make<DJTAccessoriesPanelViewController>(), true);
        return;
    case 3:
        // The entry's type is tested before asDictionary is used on it, and an entry without
        // "urls" is passed over quietly.
        if (row < _socialChannels.size() && _socialChannels[row].isDictionary()) {
            const auto urls = _socialChannels[row].asDictionary().find("urls");
            if (urls != _socialChannels[row].asDictionary().end()) openFirstOpenable(urls->second.asArray());
        }
        return;
    case 4:
        if (row < _relatedApps.size()) {
            const std::string url = entryField(_relatedApps[row], "url");
            if (!url.empty()) QBAppUtilities::openWebSite(QBAppUtilities::taggedURLForURLCampaign(url, "help"));
        }
        return;
    default:
        pushPage("About");
        return;
    }
}
