#pragma once
#include "Classes/libraries/QBSamplerPresetCollection.h"

#include "Platform/Foundation/Object.h"

#include <vector>

/// The sampler presets: the bundle's built-in collection ("Sampler Presets" among the
/// resources), then the user's ("Sampler Presets" in the data folder). One per process
/// (`sharedLibrary`); main thread.
class QBSamplerPresetLibrary final : public platform::Object {
    QB_OBJECT(QBSamplerPresetLibrary)
public:
    static platform::Ref<QBSamplerPresetLibrary> sharedLibrary();

    /// The two collections, made on first request.
    const std::vector<platform::Ref<QBSamplerPresetCollection>>& collections();

private:
    std::vector<platform::Ref<QBSamplerPresetCollection>> m_collections;
};
