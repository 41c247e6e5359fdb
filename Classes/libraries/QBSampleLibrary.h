#pragma once
#include "Classes/libraries/QBSampleCollection.h"

#include "Platform/Foundation/Object.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// The audio files the pads can play, grouped by folder: the built-in packs (the bundle's
/// "Samples", read once) and the user's (Documents and its subfolders, read again after
/// `refresh`). A folder is a collection when a file directly inside it has an audio
/// extension. One per process (`sharedLibrary`); main thread.
class QBSampleLibrary final : public platform::Object {
    QB_OBJECT(QBSampleLibrary)
public:
    static inline const platform::Key kCollections{"collections"};
    static constexpr std::int32_t kBuiltIn = 0;
    static constexpr std::int32_t kUser = 1;

    static platform::Ref<QBSampleLibrary> sharedLibrary();

    /// The built-in collections, then the user's.
    std::vector<platform::Ref<QBSampleCollection>> collections();
    /// Type 0 the built-in, type 1 the user's; none for any other type.
    std::vector<platform::Ref<QBSampleCollection>> collectionsForType(std::int32_t type);
    std::vector<platform::Ref<QBSampleCollection>> enabledCollectionsForType(std::int32_t type);
    /// The collections under `root`: a subfolder holding an audio file at its place in the
    /// order of names, and the root itself at the place of its first audio file.
    static std::vector<platform::Ref<QBSampleCollection>> collectionsAtPathBuiltIn(const std::string& root, bool builtIn);
    /// Drops the user's collections (observers are told).
    void refresh();
    /// The sample at `path` (links resolved, compared exactly); none when no collection has it.
    platform::Ref<QBSample> sampleForPath(const std::string& path);

private:
    std::array<std::optional<std::vector<platform::Ref<QBSampleCollection>>>, 2> m_collections;
};
