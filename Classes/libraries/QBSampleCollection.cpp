/*
 * Lists the audio files of one folder as samples and keeps that list until a refresh finds a
 * difference. The folder is read when samples() is first called, sorted, and filtered by
 * extension, by folder and, for a user collection, by the recordings. refresh() reads the folder
 * again, compares file names with the kept list and tells observers the smallest change that fits.
 * Equality and hash rest on the resolved path alone.
 */
#include "Classes/libraries/QBSampleCollection.h"

#include "Classes/libraries/QBRecordingLibrary.h"
#include "Classes/core/QBAppUtilities.h"
#include "Classes/core/QBFinderLikeSorting.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/KeyPath.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace {

// A path that cannot be resolved is used as given, so a folder that does not exist still gets a
// path.
std::string resolved(const std::string& path)
{
    const auto real = platform::FileManager::resolvingSymbolicLinks(path);
    return real ? *real : path;
}

std::string trimmedName(std::string text)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    // Digits go first and blanks second, at both ends: "2 Drums 10" becomes " Drums " and then
    // "Drums". In the other order the blank next to the number would stay. Digits inside the name
    // are kept.
    for (const auto& trims : {std::function<bool(char)>(digit), std::function<bool(char)>(blank)}) {
        // The range is half open, so a text made up only of trimmed characters ends with first
        // equal to last and gives an empty string.
        std::size_t first = 0, last = text.size();
        while (first < last && trims(text[first])) ++first;
        while (last > first && trims(text[last - 1])) --last;
        text = text.substr(first, last - first);
    }
    return text;
}

// The mix recorder's file, found through the shared model by name: the model's root stands
// above the samples.
std::string recordingInProgress()
{
    const platform::ClassInfo* model = platform::ClassRegistry::shared().lookup("DJModel", {"DJModel"});
    const platform::Ref<platform::Object> shared = model ? model->sharedInstance() : nullptr;
    return shared ? shared->valueForKeyPath(platform::KeyPath("recorder.destinationPath")).toString() : std::string();
}

// The names a user collection leaves out: the recordings and the file being recorded, as they
// are when its samples are read.
std::vector<std::string> recordingNames()
{
    // Only last components are gathered, since readFolder compares them with the bare names of a
    // folder listing.
    std::vector<std::string> names;
    for (const auto& recording : QBRecordingLibrary::sharedLibrary()->recordings())
        names.push_back(platform::paths::lastComponent(recording->path()));
    if (const std::string current = recordingInProgress(); !current.empty())
        names.push_back(platform::paths::lastComponent(current));
    return names;
}

}  // namespace

const platform::ClassInfo& QBSampleCollection::staticClassInfo()
{
    using T = QBSampleCollection;
    static const auto info =
        platform::ClassInfo::describe<T>("QBSampleCollection", platform::Object::staticClassInfo())
            .readOnly("name", &T::name)
            .property(platform::Key("enabled"), &T::isEnabled, &T::setEnabled)
            .property(kSamples, platform::ValueKind::array, [](platform::Object& o) {
                // Asking for this key reads the folder if that has not happened yet.
                platform::ValueArray items;
                for (const auto& sample : static_cast<T&>(o).samples())
                    items.emplace_back(platform::Ref<platform::Object>(sample.get()));
                return platform::Value(std::move(items));
            });
    return info;
}

bool QBSampleCollection::hasAudioExtension(const std::string& name)
{
    static const std::vector<std::string> extensions = {"aif", "aiff", "aifc", "wav", "caf", "m4a", "mp3", "mov"};
    std::string extension = platform::paths::extension(name);
    // The character is taken as unsigned because std::tolower is undefined for negative values,
    // which bytes outside ASCII can be in a plain char.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

// An empty path is stored as it is and never resolved.
QBSampleCollection::QBSampleCollection(const std::string& path, bool isBuiltIn)
    : m_path(path.empty() ? path : resolved(path)), m_isBuiltIn(isBuiltIn)
{
}

std::string QBSampleCollection::name() const
{
    // m_path was resolved on construction, so the Documents folder has to be resolved too, or a
    // link in its path would make the two differ.
    if (m_path == resolved(platform::ApplicationContainer::documentsFolder()))
        return QBAppUtilities::localizedStringForKey("My Samples");
    const std::string folder = platform::paths::lastComponent(m_path);
    return m_isBuiltIn ? trimmedName(folder) : folder;
}

const std::vector<platform::Ref<QBSample>>& QBSampleCollection::samples()
{
    // The optional tells "not read yet" from "read and empty". A folder that is empty or could not
    // be listed is therefore not read again on each call. The list behind the returned reference
    // is replaced by refresh(), so iterators into it must not be kept across one.
    if (!m_samples) m_samples = readFolder();
    return *m_samples;
}

std::vector<platform::Ref<QBSample>> QBSampleCollection::readFolder()
{
    std::vector<platform::Ref<QBSample>> samples;
    auto names = platform::FileManager::contentsOfFolder(m_path);
    if (!names) {
        platform::log("Error: %@", names.error().description());
        return samples;
    }
    std::sort(names->begin(), names->end(),
              [](const std::string& a, const std::string& b) { return QBFinderLikeSorting::finderLikeCompare(a, b) < 0; });
    // The bundle holds no recordings.
    const std::vector<std::string> excluded = m_isBuiltIn ? std::vector<std::string>() : recordingNames();
    for (const std::string& name : *names) {
        // The name is tested before the disk is asked. A folder called "loop.wav" passes the first
        // test and is dropped by the second.
        if (!hasAudioExtension(name) || platform::FileManager::isFolder(platform::paths::join(m_path, name))) continue;
        if (std::find(excluded.begin(), excluded.end(), name) != excluded.end()) continue;
        samples.push_back(platform::make<QBSample>(name, this));
    }
    return samples;
}

void QBSampleCollection::refresh()
{
    // A list that was never read needs no refresh: the first call of samples() will see the folder
    // as it is then.
    if (m_isBuiltIn || !m_samples) return;
    std::vector<platform::Ref<QBSample>> now = readFolder();
    // Gives the positions in `list` of the file names that `other` lacks, in ascending order.
    const auto indexesMissingFrom = [](const std::vector<platform::Ref<QBSample>>& list, const std::vector<platform::Ref<QBSample>>& other) {
        std::vector<std::size_t> indexes;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (std::none_of(other.begin(), other.end(), [&](const auto& each) { return each->filename() == list[i]->filename(); }))
                indexes.push_back(i);
        return indexes;
    };
    // Removed positions count in the old list, added ones in the new. From a, b, c to a, c gives
    // removed {1} and nothing added. If b.wav becomes d.wav, removed is {1} and added is {2}, so
    // the whole list is announced as new.
    const std::vector<std::size_t> removed = indexesMissingFrom(*m_samples, now);
    const std::vector<std::size_t> added = indexesMissingFrom(now, *m_samples);
    // Without a difference the old sample objects stay in place and the newly read ones are
    // dropped. After a change every object is a new one, even for files that stayed, and matches
    // its predecessor only through isEqual.
    if (removed.empty() && added.empty() && now.size() == m_samples->size()) return;
    // Files only gone or only come are told by their places; anything else as a new list.
    if (added.empty()) {
        // The notice is created before the list is swapped, so the swap happens within its
        // lifetime.
        const platform::ChangeNotice notice(*this, kSamples, platform::ChangeKind::removal, removed);
        m_samples = std::move(now);
    } else if (removed.empty()) {
        const platform::ChangeNotice notice(*this, kSamples, platform::ChangeKind::insertion, added);
        m_samples = std::move(now);
    } else {
        const platform::ChangeNotice notice(*this, kSamples);
        m_samples = std::move(now);
    }
}

bool QBSampleCollection::isEqual(const platform::Object& other) const
{
    if (this == &other) return true;
    const auto* collection = dynamic_cast<const QBSampleCollection*>(&other);
    return collection && collection->m_path == m_path;
}

std::size_t QBSampleCollection::hash() const { return std::hash<std::string>{}(m_path) + 31; }
