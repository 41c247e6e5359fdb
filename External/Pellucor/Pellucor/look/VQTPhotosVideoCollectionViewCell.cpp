/*
 * Lays out the tile of a photo-library video and writes its duration on a dark strip over the
 * thumbnail. The constructor picks the base's variant layout, makes the strip and its label, and
 * only then lets setupSubviews place them with the base's picture and button. From then on
 * updateDetailsView refreshes the duration each time it runs, after the base has filled the rest.
 */
#include "Pellucor/look/VQTPhotosVideoCollectionViewCell.h"

#include "Pellucor/model/KWCMediaObject.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/LayoutConstraint.h"

using platform::LayoutConstraint;
using platform::Ref;

const platform::ClassInfo& VQTPhotosVideoCollectionViewCell::staticClassInfo()
{
    using C = VQTPhotosVideoCollectionViewCell;
    static const auto info = platform::ClassInfo::describe<C>("VQTPhotosVideoCollectionViewCell",
                                                              VQTMediaObjectCollectionViewCell::staticClassInfo())
                                 .readOnly("overlayView", &C::overlayView)
                                 .readOnly("durationLabel", &C::durationLabel);
    return info;
}

QB_REGISTER_CLASS(VQTPhotosVideoCollectionViewCell);

VQTPhotosVideoCollectionViewCell::VQTPhotosVideoCollectionViewCell(platform::Rect frame)
    : VQTMediaObjectCollectionViewCell(frame, Layout::variant)
{
    _overlayView = platform::make<platform::View>();
    _overlayView->setBackgroundColor(platform::Color::white(0.0, 0.6));
    _durationLabel = platform::make<platform::Label>();
    _durationLabel->setTextColor(platform::Color::whiteColor());
    _durationLabel->setFont(platform::Font::systemFont(kDurationFontSize));
    setupSubviews();
}

void VQTPhotosVideoCollectionViewCell::setupSubviews()
{
    const Ref<platform::View>& content = contentView();
    const Ref<platform::ImageView>& image = imageView();
    const Ref<VQMediaThemeableButton>& button = contextMenuButton();
    // Autoresizing is turned off for each view, as its implied constraints would clash with the
    // ones below. The picture is added first, so the strip and the button lie over it.
    image->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(image);
    _overlayView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(_overlayView);
    _durationLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    _overlayView->addSubview(_durationLabel);
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(button);

    const std::map<std::string, Ref<platform::View>, std::less<>> views{
        {"imageView", image}, {"overlayView", _overlayView}, {"contextMenuButton", button}, {"durationLabel", _durationLabel}};
    // Here the bar at the end of the format stands for the strip, the label's superview, so the
    // label keeps the standard margin from the strip's trailing edge.
    _overlayView->addConstraintsWithVisualFormat("[durationLabel]-|", views);
    _overlayView->addConstraint(platform::make<LayoutConstraint>(_durationLabel.get(), LayoutConstraint::Attribute::centerY,
                                                                 LayoutConstraint::Relation::equal, _overlayView.get(),
                                                                 LayoutConstraint::Attribute::centerY, 1.0, 0.0));
    content->addConstraintsWithVisualFormat("H:|-(6.0)-[imageView]-(6.0)-|", views);
    content->addConstraintsWithVisualFormat("V:|-(6.0)-[imageView]-(6.0)-|", views);
    // Ties an edge of a view to the same edge of the picture. Positive offsets go right and down,
    // so the button's right edge takes -5 and its top 5 to move inwards.
    const auto pin = [&](platform::View& view, LayoutConstraint::Attribute attribute, double constant) {
        content->addConstraint(platform::make<LayoutConstraint>(&view, attribute, LayoutConstraint::Relation::equal, image.get(),
                                                                attribute, 1.0, constant));
    };
    pin(*button, LayoutConstraint::Attribute::right, -kButtonInset);
    pin(*button, LayoutConstraint::Attribute::top, kButtonInset);
    pin(*_overlayView, LayoutConstraint::Attribute::left, 0.0);
    pin(*_overlayView, LayoutConstraint::Attribute::right, 0.0);
    pin(*_overlayView, LayoutConstraint::Attribute::bottom, 0.0);
    // The bottom edge is already pinned, so the height settles where the strip's top lies.
    content->addConstraintsWithVisualFormat("V:[overlayView(==25)]", views);
}

void VQTPhotosVideoCollectionViewCell::updateDetailsView()
{
    VQTMediaObjectCollectionViewCell::updateDetailsView();
    // With no object, or one of another class, the cast gives null and the label is emptied, so a
    // reused tile keeps no old duration.
    const auto* shown = dynamic_cast<KWCMediaObject*>(mediaObject().get());
    _durationLabel->setText(shown ? texts().durationText(shown->duration()).value_or("") : std::string());
}
