#pragma once
#include "Pellucor/look/VQMediaTableViewCell.h"

#include "Platform/UI/ActivityIndicatorView.h"

/// The last row of a paged list while more of it loads: a grey spinner in the middle of the
/// row, turning only while `loading`, and no separator line. Main thread.
class VQTLoadingCell : public VQMediaTableViewCell {
    QB_OBJECT(VQTLoadingCell)
public:
    explicit VQTLoadingCell(std::string reuseIdentifier = "VQTLoadingCell");

    bool isLoading() const noexcept { return _loading; }
    void setLoading(bool loading);
    const platform::Ref<platform::ActivityIndicatorView>& activityIndicator() const noexcept { return _activityIndicator; }

    void layoutSubviews() override;

private:
    platform::Ref<platform::ActivityIndicatorView> _activityIndicator;
    bool _loading = false;
};
