/*
 * Answers questions about a control key path from a property list in the main bundle, which is
 * read once and kept. A lookup takes the deck identifier out of the path, finds the entry for the
 * anonymous form and keeps the identifier beside it. The accessors for model key paths then use
 * that identifier to turn the entry's anonymous paths into paths for the same deck.
 */
#include "Classes/midi/QBMidiModelMetadata.h"

#include "Classes/core/DJModelViewUtilities.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"

namespace {

const platform::ValueDictionary* loadedMetadata()
{
    // The outcome of the first read is final: a missing, unreadable or non-dictionary file is
    // remembered as absent and not tried again while the process runs.
    static const std::optional<platform::ValueDictionary> metadata = []() -> std::optional<platform::ValueDictionary> {
        const auto path = platform::Bundle::main().pathForExactResource("MidiModelMetadata", "plist");
        if (!path) return std::nullopt;
        auto read = platform::PropertyList::readFile(*path);
        if (!read || !read->isDictionary()) return std::nullopt;
        return read->asDictionary();
    }();
    return metadata ? &*metadata : nullptr;
}

}  // namespace

const platform::ValueDictionary& QBMidiModelMetadata::allMetadata()
{
    // A static empty dictionary, so the returned reference stays valid when there is no metadata.
    static const platform::ValueDictionary none;
    const auto* metadata = loadedMetadata();
    return metadata ? *metadata : none;
}

std::optional<QBMidiModelMetadata> QBMidiModelMetadata::metadataForMidiModelKeyPath(const std::string& keyPath)
{
    const auto* metadata = loadedMetadata();
    if (!metadata) {
        // Logged on each lookup while the file is absent; a path that merely has no entry returns
        // none silently.
        platform::log("Warning: MidiModelMetadata.plist missing");
        return std::nullopt;
    }
    std::string identifier;
    const std::string anonymous = DJModelViewUtilities::anonymousKeyPathForKeyPath(keyPath, &identifier);
    const auto it = metadata->find(anonymous);
    if (it == metadata->end() || !it->second.isDictionary()) return std::nullopt;
    // An empty identifier means the path named no deck and is stored as none.
    return QBMidiModelMetadata(it->second.asDictionary(), identifier.empty() ? std::nullopt : std::optional<std::string>(identifier));
}

std::string QBMidiModelMetadata::controlType() const
{
    const auto it = m_metadata.find("type");
    return it == m_metadata.end() ? std::string() : it->second.toString();
}

std::string QBMidiModelMetadata::keyPathForEntry(std::string_view key) const
{
    const auto it = m_metadata.find(key);
    // A value that is not a string, or is empty, counts as absent, so callers test for an empty
    // result.
    if (it == m_metadata.end() || !it->second.isString() || it->second.asString().empty()) return {};
    return DJModelViewUtilities::keyPathFromAnonymousKeyPath(it->second.asString(), m_keyPathIdentifier);
}

std::string QBMidiModelMetadata::modelStateKeyPath() const { return keyPathForEntry("modelState"); }
std::string QBMidiModelMetadata::modelValueKeyPath() const { return keyPathForEntry("modelValue"); }
std::string QBMidiModelMetadata::modelEnabledKeyPath() const { return keyPathForEntry("modelEnabled"); }

bool QBMidiModelMetadata::modelStateIsFlipped() const
{
    const auto it = m_metadata.find("modelStateIsFlipped");
    // A missing flag means not flipped, so entries need to state it only when it is true.
    return it != m_metadata.end() && it->second.toBool();
}

bool QBMidiModelMetadata::modelValueIsFlipped() const
{
    const auto it = m_metadata.find("modelValueIsFlipped");
    return it != m_metadata.end() && it->second.toBool();
}
