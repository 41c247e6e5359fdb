#pragma once
#include "Pellucor/look/VQMediaTableViewCell.h"
#include "Pellucor/model/KWCMediaGroup.h"

#include "Platform/Foundation/Observation.h"

/// The row of one group (a playlist, an album, a folder): the group's name, and at the left a
/// 40-point picture with rounded corners, the group's own small picture or else the row's
/// placeholder (its highlighted form while the row is touched or selected). Follows the group's
/// name and picture while it is set. Main thread.
class VQTMediaGroupCell : public VQMediaTableViewCell {
    QB_OBJECT(VQTMediaGroupCell)
public:
    explicit VQTMediaGroupCell(std::string reuseIdentifier = {});

    const platform::Ref<KWCMediaGroup>& mediaGroup() const noexcept { return _mediaGroup; }
    void setMediaGroup(platform::Ref<KWCMediaGroup> group);
    /// The placeholder for a group without a picture of its own, and its touched form.
    const platform::Ref<platform::Image>& image() const noexcept { return _image; }
    void setImage(platform::Ref<platform::Image> image);
    const platform::Ref<platform::Image>& highlightedImage() const noexcept { return _highlightedImage; }
    void setHighlightedImage(platform::Ref<platform::Image> image);

    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected, bool animated = false) override;
    void layoutSubviews() override;

private:
    void updateContent();

    platform::Ref<KWCMediaGroup> _mediaGroup;
    platform::Ref<platform::Image> _image;
    platform::Ref<platform::Image> _highlightedImage;
    platform::Observation _nameObservation;
    platform::Observation _imageObservation;
};
