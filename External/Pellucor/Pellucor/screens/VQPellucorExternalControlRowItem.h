#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/UI/Image.h"

#include <cstdint>
#include <string>

/// One row of a list as a hardware controller's own display would show it: what kind of row
/// it is, its text and, when it has one, its picture. The value is the row's own copy of the
/// text it was given. Main thread.
class VQPellucorExternalControlRowItem : public platform::Object {
    QB_OBJECT(VQPellucorExternalControlRowItem)
public:
    VQPellucorExternalControlRowItem() = default;
    VQPellucorExternalControlRowItem(std::int64_t type, std::string value, platform::Ref<platform::Image> image = nullptr);

    /// A row of `type` showing `value`, without a picture or with `image`.
    static platform::Ref<VQPellucorExternalControlRowItem> rowItemWithType(std::int64_t type, std::string value,
                                                                           platform::Ref<platform::Image> image = nullptr);

    std::int64_t type() const noexcept { return _type; }
    void setType(std::int64_t type) noexcept { _type = type; }
    const std::string& value() const noexcept { return _value; }
    void setValue(std::string value) { _value = std::move(value); }
    const platform::Ref<platform::Image>& image() const noexcept { return _image; }
    void setImage(platform::Ref<platform::Image> image) { _image = std::move(image); }

private:
    std::int64_t _type = 0;
    std::string _value;
    platform::Ref<platform::Image> _image;
};
