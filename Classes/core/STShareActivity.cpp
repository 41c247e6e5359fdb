/*
 * Collects shared items and hands them to a web compose page. Preparation sorts them into text,
 * pictures and addresses; perform then asks the subclass for composeURL, so it has to come after.
 */
#include "Classes/core/STShareActivity.h"

#include "Platform/Net/URLOpener.h"

#include <algorithm>

namespace {

bool isImage(const platform::Value& item)
{
    return item.as<platform::Image>() != nullptr;
}

}  // namespace

const platform::ClassInfo& STShareActivity::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<STShareActivity>("STShareActivity", platform::ShareActivity::staticClassInfo());
    return info;
}

bool STShareActivity::canPerformWithActivityItems(const platform::ValueArray& items) const
{
    // An empty list is accepted, as all_of is true for no items.
    return std::all_of(items.begin(), items.end(), [](const platform::Value& item) {
        return item.isString() || item.kind() == platform::ValueKind::url || isImage(item);
    });
}

void STShareActivity::prepareWithActivityItems(const platform::ValueArray& items)
{
    for (const platform::Value& item : items) {
        if (const auto image = item.as<platform::Image>()) _sharingImages.push_back(platform::retained(image));
        else if (item.isString()) appendText(item.asString());
        else if (item.kind() == platform::ValueKind::url) addURL(item.asURL());
    }
}

void STShareActivity::appendText(const std::string& text)
{
    // "Hi" followed by an address gives "Hi", a line break, then the address.
    _sharingText += _sharingText.empty() ? text + "\n" : text;
}

void STShareActivity::perform()
{
    // The result passed on is that of opening the page, not of the post itself.
    activityDidFinish(platform::URLOpener::open(composeURL(), platform::URLOpener::LinkKind::web));
}
