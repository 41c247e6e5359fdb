#pragma once
#include "Pellucor/look/VQMediaThemeableLabel.h"
#include "Pellucor/look/VQMediaThemeableView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"

/// What a library screen shows in place of an empty or failed list: a picture, a bold text, a
/// second text and an action button, stacked in the middle. Each part is made when first
/// asked for (a style set's "label.textColor" makes the label). A button with an empty title
/// stays out of the layout. On a phone held in landscape the picture makes room for the text
/// unless `showImageIniPhoneLandscape`. Main thread.
class VQMediaPlaceholderView : public VQMediaThemeableView {
    QB_OBJECT(VQMediaPlaceholderView)
public:
    VQMediaPlaceholderView() = default;
    explicit VQMediaPlaceholderView(platform::Rect frame);

    platform::Ref<platform::ImageView> imageView() const;
    /// The image view's image.
    platform::Ref<platform::Image> image() const;
    void setImage(platform::Ref<platform::Image> image);
    /// Bold, 18 points, centred, wrapped over any number of lines.
    platform::Ref<VQMediaThemeableLabel> label() const;
    /// As the label, in the regular font.
    platform::Ref<VQMediaThemeableLabel> subLabel() const;
    /// Made by the current theme, without a title.
    platform::Ref<platform::Button> actionButton() const;
    /// Replace the parts without adding the new ones to the view.
    void setImageView(platform::Ref<platform::ImageView> view) { _imageView = std::move(view); }
    void setLabel(platform::Ref<VQMediaThemeableLabel> label) { _label = std::move(label); }
    void setSubLabel(platform::Ref<VQMediaThemeableLabel> label) { _subLabel = std::move(label); }
    void setActionButton(platform::Ref<platform::Button> button) { _actionButton = std::move(button); }

    bool showImageIniPhoneLandscape() const noexcept { return _showImageIniPhoneLandscape; }
    void setShowImageIniPhoneLandscape(bool show) noexcept { _showImageIniPhoneLandscape = show; }

    void layoutSubviews() override;

private:
    platform::Ref<VQMediaThemeableLabel> makeLabel(bool bold) const;
    VQMediaPlaceholderView& self() const;
    /// A phone whose window (or, alone, this view) is wider than tall.
    bool isPhoneInLandscape() const;

    // Made on first use, also by the getters.
    mutable platform::Ref<platform::ImageView> _imageView;
    mutable platform::Ref<VQMediaThemeableLabel> _label;
    mutable platform::Ref<VQMediaThemeableLabel> _subLabel;
    mutable platform::Ref<platform::Button> _actionButton;
    bool _showImageIniPhoneLandscape = true;
};
