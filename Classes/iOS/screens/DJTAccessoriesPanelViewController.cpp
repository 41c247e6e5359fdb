/*
 * Fills a grouped table with DJ accessories and opens a product's web page when its row is tapped.
 * The content is a nested value array, built once per controller: sections hold a title and rows,
 * and rows are dictionaries of strings. The table callbacks read from that array, going through
 * rowAt for single rows, which answers an empty dictionary for an index outside the data. Drawing
 * and tapping therefore look fields up by name and cope with their absence.
 */
#include "Classes/iOS/screens/DJTAccessoriesPanelViewController.h"

#include "Classes/core/QBAppUtilities.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"

namespace {

std::string accessoryText(std::string_view key)
{
    return platform::LocalizedStrings::main().localizedString(key);
}

// Builds one row dictionary. The page name is appended to the maker's site, so "reloop-mixtour"
// gives a URL ending in "/accessories/reloop-mixtour". Title and detail are keys for the localized
// strings, while image and page are used as they stand.
platform::Value accessoryRow(const char* title, const char* detail, const char* image, const char* page)
{
    platform::ValueDictionary row{{"title", accessoryText(title)},
                                  {"image", std::string(image)},
                                  {"url", QBAppUtilities::makerWebSite() + "/accessories/" + page}};
    // A null detail leaves the key out altogether; cellForRowAtIndexPath then shows an empty
    // second line.
    if (detail != nullptr) row["detail"] = accessoryText(detail);
    return row;
}

}  // namespace

const platform::ClassInfo& DJTAccessoriesPanelViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTAccessoriesPanelViewController>(
        "DJTAccessoriesPanelViewController", platform::TableViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTAccessoriesPanelViewController);

platform::ValueArray DJTAccessoriesPanelViewController::accessories()
{
    const platform::ValueArray cables{accessoryRow("Griffin DJ Cable", "GriffinDJCableText", "accessories-djcable.png", "dj-cable")};
    const platform::ValueArray controllers{
        accessoryRow("Reloop Mixon 4", nullptr, "accessories-reloop-mixon4.png", "reloop-mixon-4"),
        accessoryRow("Reloop Beatpad 2", nullptr, "accessories-reloop-beatpad2.png", "reloop-beatpad-2"),
        accessoryRow("Reloop Mixtour", nullptr, "accessories-reloop-mixtour.png", "reloop-mixtour"),
        accessoryRow("Pioneer DDJ-WeGO4", nullptr, "accessories-pioneer-ddj-wego3.png", "pioneer-ddj-wego4"),
        accessoryRow("Numark iDJ Pro", nullptr, "accessories-numark-idjpro.png", "numark-idj-pro"),
        accessoryRow("Numark iDJ Live II", nullptr, "accessories-numark-idjlive-ii.png", "numark-idj-live-ii"),
        accessoryRow("Numark Mixdeck Quad", nullptr, "accessories-numark-mixdeckquad.png", "numark-mixdeck-quad"),
        accessoryRow("Casio XW-DJ1", nullptr, "accessories-casio-xwdj1.png", "casio-xw-dj1"),
        accessoryRow("Casio XW-J1", nullptr, "accessories-casio-xwj1.png", "casio-xw-j1"),
        accessoryRow("Philips M1X-DJ", nullptr, "accessories-philips-m1xdj.png", "philips-m1x-dj"),
    };
    // The order here is the order of the table's sections. Each section needs both "title" and
    // "rows", because the table callbacks fetch them with at(), which expects the key to exist.
    return {platform::ValueDictionary{{"title", accessoryText("Split Cable")}, {"rows", cables}},
            platform::ValueDictionary{{"title", accessoryText("Controllers")}, {"rows", controllers}}};
}

void DJTAccessoriesPanelViewController::viewDidLoad()
{
    platform::TableViewController::viewDidLoad();
    setTitle(accessoryText("Accessories"));
    view()->setBackgroundColor(platform::Color::hsb(2.0 / 3.0, 0.02, 0.96, 1.0));
    // The panel is as tall as its content plus 20 points, up to 640: content of 500 gives 520,
    // content of 700 gives 640. It is measured after the base class has loaded the view.
    setPreferredContentSize({400.0, std::min(640.0, tableView()->contentHeight() + 20.0)});
}

std::int64_t DJTAccessoriesPanelViewController::numberOfSectionsInTableView(platform::TableView&)
{
    return static_cast<std::int64_t>(_accessories.size());
}

std::int64_t DJTAccessoriesPanelViewController::numberOfRowsInSection(platform::TableView&, std::int64_t section)
{
    // The signed section is checked at both ends before the cast to size_t, where a negative
    // number would turn into a huge index.
    if (section < 0 || section >= static_cast<std::int64_t>(_accessories.size())) return 0;
    return static_cast<std::int64_t>(_accessories[static_cast<std::size_t>(section)].asDictionary().at("rows").asArray().size());
}

// Returns a copy of the row, or an empty dictionary when section or row is out of range, so
// callers can search the result without checking the index again.
platform::ValueDictionary DJTAccessoriesPanelViewController::rowAt(const platform::IndexPath& indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= static_cast<std::int64_t>(_accessories.size())) return {};
    const platform::ValueArray& rows = _accessories[static_cast<std::size_t>(indexPath.section)].asDictionary().at("rows").asArray();
    if (indexPath.row < 0 || indexPath.row >= static_cast<std::int64_t>(rows.size())) return {};
    return rows[static_cast<std::size_t>(indexPath.row)].asDictionary();
}

std::optional<std::string> DJTAccessoriesPanelViewController::titleForHeaderInSection(platform::TableView&, std::int64_t section)
{
    if (section < 0 || section >= static_cast<std::int64_t>(_accessories.size())) return std::nullopt;
    return _accessories[static_cast<std::size_t>(section)].asDictionary().at("title").toString();
}

platform::Ref<platform::TableViewCell> DJTAccessoriesPanelViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                                 const platform::IndexPath& indexPath)
{
    platform::Ref<platform::TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = platform::make<platform::TableViewCell>(platform::CellStyle::subtitle, kCellIdentifier);
        cell->setBackgroundColor(platform::Color::whiteColor());
        // An empty picture of 60 points indents the texts; the product picture stands in it.
        cell->imageView()->setImage(platform::Image::filled(60, 1, 0x00000000));
        // The picture is a square as high as the row, starting 10 points in. With a row height of
        // 44 it spans 10 to 54 and stays inside the 60-point indent.
        auto picture = platform::make<platform::ImageView>(platform::Rect{10.0, 0.0, table.rowHeight(), table.rowHeight()});
        // The tag is how a reused cell finds its picture view again below; the view is added only
        // when the cell is created, so pictures do not pile up.
        picture->setTag(kPictureTag);
        picture->setContentMode(platform::ContentMode::scaleAspectFit);
        cell->contentView()->addSubview(picture);
    }
    const platform::ValueDictionary row = rowAt(indexPath);
    // Reads a field as text, empty when the row lacks it.
    const auto field = [&](const char* name) {
        const auto found = row.find(name);
        return found == row.end() ? std::string() : found->second.toString();
    };
    cell->textLabel()->setText(field("title"));
    // Set even when empty: a reused cell could otherwise keep the detail of the cable row on a
    // controller row.
    cell->detailTextLabel()->setText(field("detail"));
    if (const auto picture = platform::dynamicRefCast<platform::ImageView>(cell->contentView()->viewWithTag(kPictureTag)))
        picture->setImage(platform::Image::named(field("image")));
    return cell;
}

void DJTAccessoriesPanelViewController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    // Done before the link is looked up, so the highlight fades even when the row leads nowhere.
    table.deselectRowAtIndexPath(indexPath, true);
    const platform::ValueDictionary row = rowAt(indexPath);
    const auto url = row.find("url");
    // The type is checked before asString, and an empty row from rowAt ends here without opening
    // anything.
    if (url != row.end() && url->second.isString())
        QBAppUtilities::openWebSite(QBAppUtilities::taggedURLForURLCampaign(url->second.asString(), "accessories"));
}
