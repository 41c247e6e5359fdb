#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UI/Image.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {


/// What a tab shows in a tab bar: a title, an optional shorter title for narrow bars, an image,
/// the image of the selected tab and a tag. Main thread.
class PLATFORM_API TabBarItem : public Object {
    QB_OBJECT(TabBarItem)
public:
    TabBarItem() = default;
    TabBarItem(std::string title, Ref<Image> image, std::int64_t tag)
        : _title(std::move(title)), _image(std::move(image)), _tag(tag) {}

    const std::string& title() const noexcept { return _title; }
    void setTitle(std::string title) { _title = std::move(title); }
    /// None unless set.
    const std::optional<std::string>& shortTitle() const noexcept { return _shortTitle; }
    void setShortTitle(std::optional<std::string> title) { _shortTitle = std::move(title); }
    const Ref<Image>& image() const noexcept { return _image; }
    void setImage(Ref<Image> image) { _image = std::move(image); }
    /// The image itself when none was set.
    const Ref<Image>& selectedImage() const noexcept { return _selectedImage ? _selectedImage : _image; }
    void setSelectedImage(Ref<Image> image) { _selectedImage = std::move(image); }
    std::int64_t tag() const noexcept { return _tag; }
    void setTag(std::int64_t tag) { _tag = tag; }

private:
    std::string _title;
    std::optional<std::string> _shortTitle;
    Ref<Image> _image;
    Ref<Image> _selectedImage;
    std::int64_t _tag = 0;
};

}  // namespace platform
