/*
 * Fills a collection row by reading the entity's values through configurable property names and
 * handing them to the details view. Configuration comes before the entity, because setEntity reads
 * the property names when it is called and changing the title or artist name later does not
 * refresh the row. Artwork arrives afterwards through a callback, and clearing or cancelling it on
 * a change of entity or on reuse keeps one row's picture out of another.
 */
#include "Pellucor/look/VQMediaEntityCell.h"

#include "Pellucor/sources/VQMediaItemExtensions.h"
#include "Platform/UI/AutoresizingMask.h"

using platform::Ref;
using platform::Value;

namespace {

// A missing value stays distinct from an empty text, because the details view picks its one-line
// or two-line layout by whether an artist is present.
std::optional<std::string> textOf(platform::Object& entity, const std::string& property)
{
    const Value value = VQMediaItemExtensions::valueOfEntity(entity, property);
    return value.isNoneOrNull() ? std::nullopt : std::optional<std::string>(value.toString());
}

}  // namespace

const platform::ClassInfo& VQMediaEntityCell::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaEntityCell>("VQMediaEntityCell", VQMediaTableViewCell::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaEntityCell);

VQMediaEntityCell::VQMediaEntityCell(std::string reuseIdentifier) : VQMediaTableViewCell(std::move(reuseIdentifier)) {}

const Ref<platform::OperationQueue>& VQMediaEntityCell::artworkQueue()
{
    static const Ref<platform::OperationQueue> queue = platform::OperationQueue::named("VQMediaEntityCell artwork", 1);
    return queue;
}

// The cast is unchecked and relies on makeDetailsView below; an override must return a
// VQMediaEntityDetailsView or a class derived from it.
Ref<VQMediaEntityDetailsView> VQMediaEntityCell::detailsView() const
{
    return Ref<VQMediaEntityDetailsView>(static_cast<VQMediaEntityDetailsView*>(VQMediaTableViewCell::detailsView().get()));
}

Ref<VQMediaDetailsView> VQMediaEntityCell::makeDetailsView()
{
    auto view = platform::make<VQMediaEntityDetailsView>(contentView()->bounds());
    view->setAutoresizingMask(platform::AutoresizingMask::flexibleWidth | platform::AutoresizingMask::flexibleHeight);
    view->setContentMode(platform::ContentMode::left);
    view->setUsePlaceholderArtwork(true);
    // The view leaves its background unpainted while selected or highlighted, so it must not claim
    // to be opaque.
    view->setOpaque(false);
    return view;
}

void VQMediaEntityCell::setArtworkPropertyName(std::string name)
{
    willChangeValueForKey(platform::Key("artworkPropertyName"));
    _artworkProperty = std::move(name);
    didChangeValueForKey(platform::Key("artworkPropertyName"));
    if (!_artworkProperty.empty()) detailsView()->setDisplayArtworkImage(true);
}

// The entity and its picture are not carried over; the list supplies them through setEntity. The
// cell and its details view have separate theme style names, so both are copied.
Ref<platform::TableViewCell> VQMediaEntityCell::copyCell() const
{
    auto copy = platform::make<VQMediaEntityCell>(reuseIdentifier());
    copy->setTitlePropertyName(_titleProperty);
    copy->setArtistPropertyName(_artistProperty);
    copy->setArtworkPropertyName(_artworkProperty);
    copy->setAccessoryType(accessoryType());
    copy->setThemeStyleName(themeStyleName());
    copy->detailsView()->setThemeStyleName(detailsView()->themeStyleName());
    return copy;
}

void VQMediaEntityCell::setEntity(Ref<platform::Object> entity)
{
    // Compared before the member is replaced. The same entity keeps its picture while it loads
    // again, whereas a different one must not show the old picture in the meantime.
    if (entity != _entity) detailsView()->setArtworkImage(nullptr);
    _entity = std::move(entity);
    const Ref<VQMediaEntityDetailsView> details = detailsView();
    // A details view starts out disabled and would otherwise draw in its disabled colour.
    details->setEnabled(true);
    details->setTitle(_entity ? textOf(*_entity, _titleProperty) : std::nullopt);
    details->setArtist(_entity && !_artistProperty.empty() ? textOf(*_entity, _artistProperty) : std::nullopt);
    details->setNeedsDisplay();
    if (!_artworkProperty.empty() && details->displayArtworkImage()) loadArtworkImage();
}

void VQMediaEntityCell::loadArtworkImage()
{
    // A cell that has no height yet asks for artwork at the standard row height.
    const double side = bounds().height > 0 ? bounds().height : kRowHeight;
    _artwork.start(entity(), _artworkProperty, side, [weak = platform::Weak<VQMediaEntityCell>(this)](Ref<platform::Image> image) {
        if (const Ref<VQMediaEntityCell> cell = weak.lock()) {
            cell->detailsView()->setArtworkImage(std::move(image));
            cell->detailsView()->setNeedsDisplay();
        }
    });
}

void VQMediaEntityCell::prepareForReuse()
{
    VQMediaTableViewCell::prepareForReuse();
    // Cancelled before the picture is cleared, so that a load for the previous entity is stopped
    // before the row is used again.
    _artwork.cancel();
    detailsView()->setArtworkImage(nullptr);
}
