/*
 * Holds what the library's list sources share: the queue, an observable state, and the sorting and
 * sectioning of entities. Both sortItems and sectionsForItems read their keys through entityValue,
 * so songs, collections and other objects can be handled alike. Sort before cutting into sections,
 * because sections are made only from neighbouring items. Neither function changes the array it is
 * given.
 */
#include "Pellucor/screens/VQMediaDataSource.h"

#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"
#include "Pellucor/sources/VQMediaItemExtensions.h"
#include "Platform/Foundation/Collator.h"
#include "Platform/Foundation/TextCase.h"
#include "Platform/Foundation/Utf8Text.h"
#include "Platform/Foundation/ValueTransformer.h"
#include "Platform/Media/MediaItemCollection.h"

#include <algorithm>
#include <numeric>

using platform::Ref;
using platform::Value;

const platform::ClassInfo& VQMediaDataSource::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaDataSource>("VQMediaDataSource", platform::Object::staticClassInfo())
                                 .property(kState, &VQMediaDataSource::state, &VQMediaDataSource::setState);
    return info;
}

VQMediaDataSource::VQMediaDataSource() = default;

VQMediaDataSource::VQMediaDataSource(Ref<platform::TableViewCell> templateCell) : _templateCell(std::move(templateCell)) {}

Ref<platform::OperationQueue> VQMediaDataSource::queue()
{
    // At the lowest priority: a whole library sorted never slows what plays.
    static const Ref<platform::OperationQueue> queue = [] {
        auto made = platform::OperationQueue::named("library lists", 1);
        made->setPriority(platform::QueuePriority::background);
        return made;
    }();
    return queue;
}

void VQMediaDataSource::setState(std::int32_t state)
{
    // The notice lives until the end of the scope, so it is created before the assignment and
    // destroyed after it, bracketing the change.
    const platform::ChangeNotice notice(*this, kState);
    _state = state;
}

// A collection answers the two keys below from itself and any other key from its representative
// item. One without such an item yields an empty value.
Value VQMediaDataSource::entityValue(platform::Object& entity, std::string_view key)
{
    if (auto* item = dynamic_cast<platform::MediaItem*>(&entity)) return VQMediaItemExtensions::valueForKey(*item, key);
    if (auto* collection = dynamic_cast<platform::MediaItemCollection*>(&entity)) {
        if (key == "albumTitle") return Value(VQMediaItemExtensions::albumTitle(*collection));
        if (key == "bpm") return Value(VQMediaItemExtensions::bpm(*collection));
        const Ref<platform::MediaItem> item = collection->representativeItem();
        return item ? VQMediaItemExtensions::valueForKey(*item, key) : Value();
    }
    return entity.valueForKey(platform::Key(key));
}

std::optional<VQMediaSectionArray> VQMediaDataSource::sectionsForItems(const VQMediaEntityArray& items, const std::string& key)
{
    // Without this the push after the loop would make a section of no rows.
    if (items.empty()) return std::nullopt;
    const Ref<VQMediaObjectExtendedInfoDataSource> info = VQMediaObjectExtendedInfoDataSource::sharedDataSource();
    const Ref<platform::ValueTransformer> transformer = info ? info->valueTransformerForProperty(key) : nullptr;
    const bool extended = info && info->isPropertyExtendedInfo(key);
    const auto titleOf = [&](platform::Object& item) -> std::string {
        const Value value = entityValue(item, key);
        // A transformer for the property takes precedence over the value's own type. A value that
        // is neither a number nor non-empty text gets an empty title.
        if (transformer) return transformer->transformedValue(value).toString();
        if (value.isNumber()) return std::to_string(static_cast<long>(value.toInt64()));
        if (value.isString() && !value.asString().empty()) {
            const std::string& text = value.asString();
            if (extended) return text;
            // Cut by the length of the first character, not by one byte, so a multi-byte letter
            // stays whole. "abba" and "Arrival" both give "A".
            return platform::uppercaseString(std::string_view(text).substr(0, platform::firstCharacterLength(text)));
        }
        return {};
    };
    VQMediaSectionArray sections;
    std::string current;
    std::uint64_t start = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::string title = titleOf(*items[i]);
        // Only the running title is compared, so items titled A, B, A make three sections, two of
        // them named A.
        if (i > 0 && title == current) continue;
        if (i > 0) sections.push_back(platform::make<VQMediaContentSection>(current, KWCRange{start, i - start}));
        current = std::move(title);
        start = i;
    }
    // The loop closes a section only when the next title differs, so the last one is closed here.
    // Titles A, A, B give the ranges {0, 2} and {2, 1}.
    sections.push_back(platform::make<VQMediaContentSection>(current, KWCRange{start, items.size() - start}));
    return sections;
}

VQMediaEntityArray VQMediaDataSource::sortItems(const VQMediaEntityArray& items, const platform::SortDescriptor& descriptor)
{
    const std::string key = descriptor.keyPath().string();
    std::vector<Value> values;
    values.reserve(items.size());
    for (const Ref<platform::Object>& item : items) values.push_back(entityValue(*item, key));
    // A single number or other non-text value switches the whole sort to the descriptor's own
    // comparison, so two kinds of ordering are never mixed in one sort.
    const bool texts = std::all_of(values.begin(), values.end(), [](const Value& value) { return value.isString() || value.isNone(); });
    std::vector<std::string> textKeys;
    if (texts) {
        // Collation keys made once per item keep a whole library's sort fast.
        const platform::Collator collator(platform::Collator::currentLocale(), {.ignoreCase = true, .numeric = true});
        textKeys.reserve(values.size());
        for (const Value& value : values) textKeys.push_back(collator.sortKey(value.toString()));
    }
    // Positions are sorted instead of the items, so that values and textKeys keep lining up with
    // them by index.
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // Descending swaps the operands rather than negating the result, so equal keys still
        // compare as not less. The stable sort then keeps them in their incoming order in both
        // directions.
        if (texts) return descriptor.ascending() ? textKeys[a] < textKeys[b] : textKeys[b] < textKeys[a];
        return descriptor.compareValues(values[a], values[b]) < 0;
    });
    VQMediaEntityArray sorted;
    sorted.reserve(items.size());
    for (const std::size_t index : order) sorted.push_back(items[index]);
    return sorted;
}
