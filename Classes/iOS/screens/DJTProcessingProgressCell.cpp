/*
 * A table cell that shows either a title with a progress bar or a spinner. The progress value
 * alone decides which, in updateWithProgressAndTitle; the constructor calls it with 0, so a new
 * cell starts out spinning. layoutSubviews places all three parts, hidden or not, so switching
 * between them needs no new layout.
 */
#include "Classes/iOS/screens/DJTProcessingProgressCell.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"

#include <algorithm>

const platform::ClassInfo& DJTProcessingProgressCell::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJTProcessingProgressCell>("DJTProcessingProgressCell", platform::TableViewCell::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTProcessingProgressCell);

DJTProcessingProgressCell::DJTProcessingProgressCell() : platform::TableViewCell(kReuseIdentifier)
{
    setBackgroundColor(platform::Color::whiteColor());
    _titleView = platform::make<platform::Label>();
    _titleView->setFont(platform::Font::systemFont(14.0));
    _titleView->setTextColor(platform::Color::white(0.2));
    _progressView = platform::make<platform::ProgressView>();
    _activityIndicatorView = platform::make<platform::ActivityIndicatorView>();
    _activityIndicatorView->setColor(platform::Color::white(0.45));
    for (const platform::Ref<platform::View>& part :
         std::vector<platform::Ref<platform::View>>{_titleView, _progressView, _activityIndicatorView})
        addSubview(part);
    updateWithProgressAndTitle(0.0f, {});
}

void DJTProcessingProgressCell::updateWithProgressAndTitle(float progress, const std::string& title)
{
    // Both ends are excluded: 0.4 shows title and bar, while 0 and 1 show the spinner. A title
    // passed with either end value is not stored.
    const bool running = progress > 0.0f && progress < 1.0f;
    if (running) {
        _titleView->setText(title);
        _progressView->setProgress(progress);
        if (_activityIndicatorView->isAnimating()) _activityIndicatorView->stopAnimating();
    } else if (!_activityIndicatorView->isAnimating()) {
        // Reached only when the spinner is still, so repeated updates do not restart it.
        _activityIndicatorView->startAnimating();
    }
    _titleView->setHidden(!running);
    _progressView->setHidden(!running);
}

void DJTProcessingProgressCell::layoutSubviews()
{
    platform::TableViewCell::layoutSubviews();
    const platform::Rect box = bounds();
    // Leaves 15 points on each side, 290 of 320, and stays at 0 for a cell narrower than 30.
    const double width = std::max(0.0, box.width - 30.0);
    _titleView->setFrame({15.0, 4.0, width, box.height / 2.0});
    // In a row 56 high the title spans 4 to 32 and the bar starts at about 34.7, just below it.
    _progressView->setFrame({15.0, box.height * 0.62, width, 4.0});
    _activityIndicatorView->setFrame({box.midX() - 10.0, box.midY() - 10.0, 20.0, 20.0});
}
