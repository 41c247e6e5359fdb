/*
 * Gives one audio file its path, name, equality and its rename and delete. Nothing but the file
 * name is stored: the path is put together on request from the weakly held collection, so name,
 * path, equality and hash all follow a rename at once. A rename moves the file first, then changes
 * the stored name, then points the pads to the new path.
 */
#include "Classes/libraries/QBSample.h"

#include "Classes/libraries/QBSampleCollection.h"
#include "Classes/core/SamplePlayer.h"
#include "Classes/core/Sampler.h"
#include "Classes/core/QBAppUtilities.h"

#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"

#include <functional>

namespace {

// The shared model's sampler, found by name: the model's root stands above the samples.
platform::Ref<Sampler> sharedSampler()
{
    // With no model class or no shared instance the result is null, and a rename then leaves the
    // pads alone.
    const platform::ClassInfo* model = platform::ClassRegistry::shared().lookup("DJModel", {"DJModel"});
    const platform::Ref<platform::Object> shared = model ? model->sharedInstance() : nullptr;
    if (!shared) return nullptr;
    const platform::Value sampler = shared->valueForKey(platform::Key("sampler"));
    return platform::Ref<Sampler>(sampler.as<Sampler>());
}

}  // namespace

const platform::ClassInfo& QBSample::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBSample>("QBSample", platform::Object::staticClassInfo())
                                 .readOnly("name", &QBSample::name)
                                 .readOnly("path", &QBSample::path);
    return info;
}

QBSample::QBSample(std::string filename, QBSampleCollection* collection)
    : m_filename(std::move(filename)), m_collection(collection)
{
}

platform::Ref<QBSampleCollection> QBSample::collection() const { return m_collection.lock(); }

std::string QBSample::localizedClassName() { return QBAppUtilities::localizedStringForKey("Sample"); }

bool QBSample::isBuiltIn() const
{
    // A sample whose collection is missing or already gone counts as built in, which blocks
    // renaming and deleting it.
    const auto owner = m_collection.lock();
    return !owner || owner->isBuiltIn();
}

std::string QBSample::path() const
{
    const auto owner = m_collection.lock();
    return owner ? platform::paths::join(owner->path(), m_filename) : m_filename;
}

std::string QBSample::name() const { return platform::paths::deletingExtension(m_filename); }

void QBSample::setNameFollowingPads(const std::string& text, Sampler* sampler)
{
    if (isBuiltIn()) return;
    // The old path is taken before m_filename changes, because path() would give the new one
    // afterwards and no pad would match it.
    const std::string from = path();
    const std::optional<std::string> to = moveFileToName(from, text);
    if (!to) return;
    {
        // The inner block ends the notice before the pads are visited.
        const platform::ChangeNotice notice(*this, platform::Key("name"));
        m_filename = platform::paths::lastComponent(*to);
    }
    const platform::Ref<Sampler> shared = sampler ? platform::Ref<Sampler>(sampler) : sharedSampler();
    if (!shared) return;
    for (std::int32_t number = 1; number <= Sampler::kPlayerCount; ++number)
        if (const auto pad = shared->playerNumber(number); pad && pad->filePath() == from) pad->setFilePath(*to);
}

bool QBSample::validateName(const std::string& text) const { return !isBuiltIn() && isFreeNameFor(path(), text); }

bool QBSample::deleteItem()
{
    if (isBuiltIn() || !QBAppUtilities::moveFileToTrash(path())) return false;
    // The refresh replaces the list that holds this sample, so it is put off until this call has
    // returned. The weak capture lets the collection go in the meantime.
    platform::DispatchQueue::main().async([collection = m_collection] {
        if (const auto owner = collection.lock()) owner->refresh();
    });
    return true;
}

bool QBSample::isEqual(const platform::Object& other) const
{
    if (this == &other) return true;
    const auto* sample = dynamic_cast<const QBSample*>(&other);
    return sample && sample->path() == path();
}

// Built from the same path that isEqual compares, so equal samples hash alike. A rename changes
// the value.
std::size_t QBSample::hash() const { return std::hash<std::string>{}(path()) + 31; }
