/*
 * Carries what the chooser needs to draw one source's row, and the tag that tells which source it
 * stands for.
 */
#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/UI/Image.h"

#include <cstdint>
#include <string>

/// One row of the source chooser: a source's name, picture and tag, and whether it is the one
/// the library shows.
class VQPellucorSourceSwitchItem : public platform::Object {
    QB_OBJECT(VQPellucorSourceSwitchItem)
public:
    // A plain flag, not a live link to the library: sourceSwitcherItems sets it when it builds the
    // item, so a later change of source needs new items or another setCurrentSource call.
    bool isCurrentSource() const noexcept { return _currentSource; }
    void setCurrentSource(bool current) { _currentSource = current; }
    const std::string& name() const noexcept { return _name; }
    void setName(std::string name) { _name = std::move(name); }
    const std::string& details() const noexcept { return _details; }
    void setDetails(std::string details) { _details = std::move(details); }
    const platform::Ref<platform::Image>& image() const noexcept { return _image; }
    void setImage(platform::Ref<platform::Image> image) { _image = std::move(image); }
    std::int64_t tag() const noexcept { return _tag; }
    void setTag(std::int64_t tag) { _tag = tag; }

private:
    bool _currentSource = false;
    std::string _name;
    std::string _details;
    platform::Ref<platform::Image> _image;
    std::int64_t _tag = 0;
};
