#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/ControlStateTable.h"
#include "Platform/UI/EdgeInsets.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"

#include <optional>
#include <string>

namespace platform {

/// A push button: per control state a title, a title colour, an image and a background
/// image, each falling back to the normal state's. The background image fills the bounds
/// (a resizable one keeps its caps); the image and then the title sit side by side in the
/// middle, moved by their edge insets. Main thread.
class PLATFORM_API Button : public Control {
    QB_OBJECT(Button)
public:
    static inline const Key kContentEdgeInsets{"contentEdgeInsets"};
    static inline const Key kTitleEdgeInsets{"titleEdgeInsets"};
    static inline const Key kImageEdgeInsets{"imageEdgeInsets"};
    static inline const Key kTitleLabel{"titleLabel"};
    static inline const Key kImageView{"imageView"};
    static inline const Key kCurrentTitle{"currentTitle"};
    /// The title of the normal state, read and written by name ("title" bindings).
    static inline const Key kTitle{"title"};
    static inline const Key kCurrentImage{"currentImage"};

    Button();
    explicit Button(Rect frame);

    void setTitle(std::optional<std::string> title, std::uint64_t state);
    std::optional<std::string> titleForState(std::uint64_t state) const { return _titles.exact(state); }
    void setTitleColor(Ref<Color> color, std::uint64_t state);
    Ref<Color> titleColorForState(std::uint64_t state) const;
    void setImage(Ref<Image> image, std::uint64_t state);
    Ref<Image> imageForState(std::uint64_t state) const;
    void setBackgroundImage(Ref<Image> image, std::uint64_t state);
    Ref<Image> backgroundImageForState(std::uint64_t state) const;

    /// What the button shows in its current state.
    std::string currentTitle() const;
    std::string normalTitle() const { return titleForState(ControlState::normal).value_or(std::string()); }
    void setNormalTitle(const std::string& title) { setTitle(title, ControlState::normal); }
    Ref<Color> currentTitleColor() const;
    Ref<Image> currentImage() const;
    Ref<Image> currentBackgroundImage() const;

    EdgeInsets contentEdgeInsets() const noexcept { return _contentInsets; }
    void setContentEdgeInsets(EdgeInsets insets);
    EdgeInsets titleEdgeInsets() const noexcept { return _titleInsets; }
    void setTitleEdgeInsets(EdgeInsets insets);
    EdgeInsets imageEdgeInsets() const noexcept { return _imageInsets; }
    void setImageEdgeInsets(EdgeInsets insets);

    /// The label that shows the title and the view that shows the image, made on first use.
    Ref<Label> titleLabel() const;
    Ref<ImageView> imageView() const;

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;

protected:
    void stateDidChange() override;

private:
    void updateLooks();

    ControlStateTable<std::string> _titles;
    ControlStateTable<Ref<Color>> _titleColors;
    ControlStateTable<Ref<Image>> _images;
    ControlStateTable<Ref<Image>> _backgroundImages;
    EdgeInsets _contentInsets;
    EdgeInsets _titleInsets;
    EdgeInsets _imageInsets;
    mutable Ref<Label> _titleLabel;
    mutable Ref<ImageView> _imageView;
    Ref<ImageView> _backgroundView;
};

}  // namespace platform
