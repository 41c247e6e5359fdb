#include "Pellucor/look/VQMediaItemCell.h"
#include "Pellucor/model/KWTrack.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"
#include "Pellucor/sources/VQMediaItemExtensions.h"
#include "Platform/Foundation/ValueTransformer.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Layer.h"

#include <algorithm>

using platform::Ref;
using platform::Value;

namespace {

/// The song's value of a property the cell shows: through the library's own names first.
Value propertyOf(platform::Object& entity, const std::string& name)
{
    if (auto* item = dynamic_cast<platform::MediaItem*>(&entity)) return VQMediaItemExtensions::valueForKey(*item, name);
    // A host's track (queue, history) shows its own title and artist, and its song's tempo and key.
    if (const auto* track = dynamic_cast<const KWTrack*>(&entity)) {
        if (name == "title") return Value(track->name());
        if (name == "artist") return Value(track->artist());
        const Ref<platform::Object> song = track->mediaObject();
        return song && song.get() != &entity ? propertyOf(*song, name) : Value();
    }
    return entity.valueForKey(platform::Key(name));
}

/// A tempo or key as the shared extended-info source shows it; "" for none.
std::string extendedText(platform::Object& entity, const std::string& key)
{
    const Value value = propertyOf(entity, key);
    if (value.isNoneOrNull() || (value.isNumber() && value.toDouble() < 0.0)) return {};
    const Ref<VQMediaObjectExtendedInfoDataSource> info = VQMediaObjectExtendedInfoDataSource::sharedDataSource();
    if (const Ref<platform::ValueTransformer> transformer = info ? info->valueTransformerForProperty(key) : nullptr)
        return transformer->transformedValue(value).toString();
    return value.isNumber() ? std::to_string(static_cast<long>(value.toDouble() + 0.5)) : value.toString();
}

Ref<platform::Label> makeLabel(double size, bool bold, platform::TextAlignment alignment)
{
    auto label = platform::make<platform::Label>();
    label->setFont(bold ? platform::Font::boldSystemFont(size) : platform::Font::systemFont(size));
    label->setTextAlignment(alignment);
    label->setBackgroundColor(platform::Color::clearColor());
    return label;
}

}  // namespace

const platform::ClassInfo& VQMediaItemCell::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaItemCell>("VQMediaItemCell", VQMediaThemeableTableViewCell::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaItemCell);

VQMediaItemCell::VQMediaItemCell(std::string reuseIdentifier) : VQMediaThemeableTableViewCell(std::move(reuseIdentifier))
{
    _title = makeLabel(15.0, true, platform::TextAlignment::left);
    _artist = makeLabel(13.0, false, platform::TextAlignment::left);
    _bpm = makeLabel(14.0, false, platform::TextAlignment::right);
    _key = makeLabel(14.0, false, platform::TextAlignment::right);
    _queueMark = platform::make<platform::View>();
    _queueMark->setHidden(true);
    _contextMenu = platform::make<platform::Button>();
    _contextMenu->setTitle(std::string("\u2022\u2022\u2022"), platform::ControlState::normal);
    // The row's preview button.
    _contextMenu->addTarget(*this, [](platform::Object& target, platform::Control&, platform::Event*) {
        static_cast<VQMediaItemCell&>(target).preview();
    }, platform::ControlEvent::touchUpInside);
    for (const Ref<platform::View>& view : {Ref<platform::View>(_title), Ref<platform::View>(_artist), Ref<platform::View>(_bpm),
                                            Ref<platform::View>(_key), _queueMark, Ref<platform::View>(_contextMenu)})
        addSubview(view);
    textLabel()->setHidden(true);
}

Ref<platform::TableViewCell> VQMediaItemCell::copyCell() const
{
    auto copy = platform::make<VQMediaItemCell>(reuseIdentifier());
    copy->_titleProperty = _titleProperty;
    copy->_artistProperty = _artistProperty;
    copy->_artworkProperty = _artworkProperty;
    copy->_delegate = _delegate;
    copy->_showInQueue = _showInQueue;
    copy->_showsExtendedInfo = _showsExtendedInfo;
    copy->_showInHistory = _showInHistory;
    copy->setThemeStyleName(themeStyleName());
    return copy;
}

void VQMediaItemCell::setEntity(Ref<platform::Object> entity)
{
    _entity = std::move(entity);
    refresh();
}

bool VQMediaItemCell::isShowingInQueueMark() const { return !_queueMark->isHidden(); }

void VQMediaItemCell::preview()
{
    if (const auto delegate = _delegate.lock(); delegate && _entity) delegate->mediaObjectCellPreviewMediaObject(*this, _entity);
}

void VQMediaItemCell::refresh()
{
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    const Ref<platform::Color> primary = theme && theme->primaryTextColor() ? theme->primaryTextColor() : platform::Color::blackColor();
    const Ref<platform::Color> secondary = theme && theme->secondaryTextColor() ? theme->secondaryTextColor() : platform::Color::white(0.45);
    const Ref<platform::Color> tint = theme ? theme->itunesTintColor() : platform::Color::rgb(0.0, 0.48, 1.0);
    if (theme && theme->viewBackgroundColor()) setBackgroundColor(theme->viewBackgroundColor());
    if (!_entity) {
        for (const Ref<platform::Label>& label : {_title, _artist, _bpm, _key}) label->setText({});
        _queueMark->setHidden(true);
        return;
    }
    _title->setText(propertyOf(*_entity, _titleProperty).toString());
    _artist->setText(_artistProperty.empty() ? std::string() : propertyOf(*_entity, _artistProperty).toString());
    _bpm->setText(_showsExtendedInfo ? extendedText(*_entity, "bpm") : std::string());
    _key->setText(_showsExtendedInfo ? extendedText(*_entity, "key") : std::string());
    const auto delegate = _delegate.lock();
    const bool inHistory = delegate && _showInHistory && delegate->mediaObjectCellIsMediaObjectInHistory(*this, _entity);
    const bool keyMatches = delegate && delegate->mediaObjectCellDoesMediaObjectKeyMatchCurrentTrack(*this, _entity);
    _title->setTextColor(inHistory ? secondary : primary);
    _artist->setTextColor(secondary);
    _bpm->setTextColor(primary);
    _key->setTextColor(keyMatches ? tint : primary);
    _queueMark->setBackgroundColor(tint);
    _queueMark->setHidden(!(delegate && _showInQueue && delegate->mediaObjectCellIsMediaObjectInQueue(*this, _entity)));
    _contextMenu->setTitleColor(secondary, platform::ControlState::normal);
    _contextMenu->setHidden(!_showsExtendedInfo);
    setNeedsLayout();
}

void VQMediaItemCell::layoutSubviews()
{
    VQMediaThemeableTableViewCell::layoutSubviews();
    const platform::Rect box = bounds();
    const double menu = 30.0;
    double right = box.width - menu;
    _contextMenu->setFrame({right, 0.0, menu, box.height});
    _key->setFrame({right - kKeyWidth, 0.0, kKeyWidth - 4.0, box.height});
    right -= kKeyWidth;
    _bpm->setFrame({right - kBPMWidth, 0.0, kBPMWidth - 4.0, box.height});
    right -= kBPMWidth;
    const double left = 15.0;
    const double width = std::max(0.0, (_showsExtendedInfo ? right : box.width) - left - 6.0);
    if (_artist->text().empty()) {
        _title->setFrame({left, 0.0, width, box.height});
        _artist->setFrame({left, box.height, width, 0.0});
        _queueMark->setFrame({4.0, box.height / 2.0 - 3.0, 6.0, 6.0});
        return;
    }
    _title->setFrame({left, box.height / 2.0 - 19.0, width, 20.0});
    _artist->setFrame({left, box.height / 2.0 + 1.0, width, 18.0});
    _queueMark->setFrame({4.0, box.height / 2.0 - 3.0, 6.0, 6.0});
    _queueMark->layer()->setCornerRadius(3.0);
}
