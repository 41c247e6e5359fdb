#pragma once

#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>

/// An entry of the recordings, samples and sampler-presets lists as their cells and panels see
/// it: a file with a name the user may change, that may be loaded onto a deck and deleted.
/// Main thread.
class QBLibraryItem : public platform::Object {
public:
    /// The item's file.
    virtual std::string path() const = 0;
    /// Whether it may be loaded onto a deck now.
    virtual bool canLoad() const = 0;
    /// Loads it onto a deck; false for an item that cannot be loaded.
    virtual bool load() { return false; }
    /// The name shown to the user.
    virtual std::string name() const { return {}; }
    /// Renames the item's file; an item that cannot be renamed keeps its name.
    virtual void setName(const std::string&) {}
    /// Whether `name` may be given to the item.
    virtual bool validateName(const std::string&) const { return false; }
    /// Removes the item; true on success.
    virtual bool deleteItem() { return false; }
    /// The localised singular name of this kind of item ("Recording", "Sample", "Preset").
    virtual std::string localizedKindName() const { return {}; }

protected:
    /// The path the name `text` gives a file beside `path`: the text made safe as a file name,
    /// with `path`'s extension.
    static std::string pathForNameBeside(const std::string& path, const std::string& text);
    /// Moves the file at `path` to the name `text` gives it; the new path, or none when the
    /// name leads to the same file, one exists there, or the move failed ("Error: …" logged).
    static std::optional<std::string> moveFileToName(const std::string& path, const std::string& text);
    /// Whether `text` may name the file at `path`: not empty, and leading to that file or to none.
    static bool isFreeNameFor(const std::string& path, const std::string& text);
};
