#pragma once
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ProgressView.h"
#include "Platform/UI/TableViewCell.h"

#include <string>

/// A row of the library analysis panel: the title of the track being analysed over its
/// progress bar while the analysis runs, a spinning indicator otherwise (before it starts,
/// when it is done and in a free row). Main thread.
class DJTProcessingProgressCell : public platform::TableViewCell {
    QB_OBJECT(DJTProcessingProgressCell)
public:
    static constexpr const char* kReuseIdentifier = "ProgressCell";

    DJTProcessingProgressCell();

    const platform::Ref<platform::Label>& titleView() const noexcept { return _titleView; }
    const platform::Ref<platform::ProgressView>& progressView() const noexcept { return _progressView; }
    const platform::Ref<platform::ActivityIndicatorView>& activityIndicatorView() const noexcept { return _activityIndicatorView; }

    /// Between 0 and 1 (both left out) the title and the bar show; else the spinner, and the
    /// title keeps its old text.
    void updateWithProgressAndTitle(float progress, const std::string& title);

    void layoutSubviews() override;

private:
    platform::Ref<platform::Label> _titleView;
    platform::Ref<platform::ProgressView> _progressView;
    platform::Ref<platform::ActivityIndicatorView> _activityIndicatorView;
};
