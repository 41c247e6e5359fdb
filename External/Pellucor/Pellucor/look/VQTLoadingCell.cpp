/*
 * Shows a small spinner in the middle of a table row and turns it on or off through setLoading().
 * The constructor makes the spinner once, and layoutSubviews() places it anew on each layout pass.
 */
#include "Pellucor/look/VQTLoadingCell.h"

#include "Platform/UI/Color.h"

const platform::ClassInfo& VQTLoadingCell::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQTLoadingCell>("VQTLoadingCell", VQMediaTableViewCell::staticClassInfo())
                                 .readOnly("activityIndicator", &VQTLoadingCell::activityIndicator);
    return info;
}

QB_REGISTER_CLASS(VQTLoadingCell);

VQTLoadingCell::VQTLoadingCell(std::string reuseIdentifier) : VQMediaTableViewCell(std::move(reuseIdentifier))
{
    _activityIndicator = platform::make<platform::ActivityIndicatorView>();
    _activityIndicator->setColor(platform::Color::white(0.5));
    // setLoading() just starts and stops the spinner; this setting is what makes it vanish when
    // stopped.
    _activityIndicator->setHidesWhenStopped(true);
    _activityIndicator->setBackgroundColor(platform::Color::clearColor());
    _activityIndicator->setOpaque(false);
    addSubview(_activityIndicator);
    setDrawSpacer(false);
}

void VQTLoadingCell::setLoading(bool loading)
{
    _loading = loading;
    if (loading)
        _activityIndicator->startAnimating();
    else
        _activityIndicator->stopAnimating();
}

void VQTLoadingCell::layoutSubviews()
{
    VQMediaTableViewCell::layoutSubviews();
    // Centred on the cell itself, not on its content view.
    const platform::Rect box = bounds();
    const platform::Size size = platform::Size{20, 20};
    // In a row 320 by 44 the middle is (160, 22), so the frame starts at (150, 12).
    _activityIndicator->setFrame({box.midX() - size.width / 2, box.midY() - size.height / 2, size.width, size.height});
}
