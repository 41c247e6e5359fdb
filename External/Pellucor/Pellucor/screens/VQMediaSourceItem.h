#pragma once
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <string>

/// What every screen of a source reads of it: its shown name, its tag (1 My Music, 2 the
/// streaming service, 3 Videos, 4 History) and the prefix of its style sets and settings.
class VQMediaSourceItem : public platform::Object {
    QB_OBJECT(VQMediaSourceItem)
public:
    const std::string& name() const noexcept { return _name; }
    void setName(std::string name) { _name = std::move(name); }
    std::int64_t tag() const noexcept { return _tag; }
    void setTag(std::int64_t tag) { _tag = tag; }
    const std::string& themePrefix() const noexcept { return _themePrefix; }
    void setThemePrefix(std::string prefix) { _themePrefix = std::move(prefix); }
    bool isCurrentSource() const noexcept { return _currentSource; }
    void setCurrentSource(bool current) { _currentSource = current; }

private:
    std::string _name;
    std::int64_t _tag = 0;
    std::string _themePrefix;
    bool _currentSource = false;
};
