/*
 * Models one sample pad: which file it holds, how far loading has come and whether it plays. A
 * path given to setFilePath is resolved, checked against the permitted folders and handed to
 * setFileURL, which stops the pad and marks it as not loaded. Whoever loads the file reports back
 * through setLoadingStatus, and a play request made in the meantime is carried out then. The
 * setters announce their changes through notices, while the hold-to-play choice lives in the
 * settings under a key made from the pad's number.
 */
#include "Classes/core/SamplePlayer.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"

#include <filesystem>

using platform::Value;

const platform::ClassInfo& SamplePlayer::staticClassInfo()
{
    // The file path and name are computed from the URL, so the dependsOn entries tie their
    // observers to changes of fileURL. Without a valid URL, the fileURL and filePath properties
    // read as an empty value.
    static const auto info =
        platform::ClassInfo::describe<SamplePlayer>("SamplePlayer", Object::staticClassInfo())
            .readOnly(kNumber, &SamplePlayer::number)
            .property(kFileURL, platform::ValueKind::url,
                      [](Object& o) {
                          const auto& url = static_cast<SamplePlayer&>(o).fileURL();
                          return url.isValid() ? Value(url) : Value();
                      },
                      [](Object& o, const Value& v) { static_cast<SamplePlayer&>(o).setFileURL(v.asURL()); })
            .property(kFilePath, platform::ValueKind::string,
                      [](Object& o) {
                          auto& player = static_cast<SamplePlayer&>(o);
                          return player.fileURL().isValid() ? Value(player.filePath()) : Value();
                      },
                      [](Object& o, const Value& v) { static_cast<SamplePlayer&>(o).setFilePath(v.toString()); })
            .readOnly(kName, &SamplePlayer::name)
            .property(kColorIndex, &SamplePlayer::colorIndex, &SamplePlayer::setColorIndex)
            .property(kLoadingStatus, &SamplePlayer::loadingStatus, &SamplePlayer::setLoadingStatus)
            .readOnly(kLoadingSuccess, &SamplePlayer::loadingSuccess)
            .property(kPlaying, &SamplePlayer::playing, &SamplePlayer::setPlaying)
            .property(kLooping, &SamplePlayer::looping, &SamplePlayer::setLooping)
            .property(kStartPosition, &SamplePlayer::startPosition, &SamplePlayer::setStartPosition)
            .property(kDuration, &SamplePlayer::duration, &SamplePlayer::setDuration)
            .property(kVolume, &SamplePlayer::volume, &SamplePlayer::setVolume)
            .property(kAudioTimeDelegate, &SamplePlayer::audioTimeDelegate, &SamplePlayer::setAudioTimeDelegate)
            .readOnly(kCurrentAudioTime, &SamplePlayer::currentAudioTime)
            .property(kHoldToPlay, &SamplePlayer::holdToPlay, &SamplePlayer::setHoldToPlay)
            .dependsOn(kFilePath, {"fileURL"})
            .dependsOn(kName, {"fileURL"});
    return info;
}

SamplePlayer::SamplePlayer(std::int32_t number) : m_number(number) {}

void SamplePlayer::setFileURL(platform::URL url)
{
    // Stops the pad and drops a waiting play request first, so that observers of fileURL find it
    // idle and not loaded, and the new file does not start because of a request meant for the old
    // one.
    reset();
    setLoadingStatus(notLoaded);
    const platform::ChangeNotice notice(*this, kFileURL);
    m_fileURL = std::move(url);
}

namespace {

// A path with its links and ".." resolved as far as it exists, the rest made plain.
std::string resolvedPath(const std::string& path)
{
    // The error_code overload reports a failure here instead of throwing; callers get an empty
    // string and must treat it as no path.
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? std::string() : resolved.lexically_normal().string();
}

// Expects path to be resolved already; only the folder is resolved here.
bool liesInside(const std::string& path, const std::string& folder)
{
    const std::string root = resolvedPath(folder);
    // The character after the root must be a slash: with root "/a/res", "/a/res/x.wav" lies inside
    // but "/a/resources/x.wav" does not. The size test comes first so that the index is valid, and
    // it also rules out the folder itself.
    return !root.empty() && path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/';
}

}  // namespace

std::string SamplePlayer::filePath() const
{
    if (!m_fileURL.isValid()) return {};
    const std::string path = m_fileURL.path();
    // setFilePath stores resolved paths, which can differ from the plain resource path when that
    // contains links, so both spellings are tried. A bundled sample comes out relative to the
    // resources, the form setFilePath accepts back; others stay absolute.
    for (const std::string& resources : {platform::Bundle::main().resourcePath(), resolvedPath(platform::Bundle::main().resourcePath())})
        if (!resources.empty() && path.starts_with(resources + "/")) return path.substr(resources.size() + 1);
    return path;
}

void SamplePlayer::setFilePath(const std::string& path)
{
    if (path.empty()) {
        setFileURL({});
        return;
    }
    const std::string resources = platform::Bundle::main().resourcePath();
    const std::string documents = platform::ApplicationContainer::documentsFolder();
    std::string candidate = path.starts_with("/") ? path : resources + "/" + path;
    // An absolute path that no longer exists is looked up by its file name directly in Documents.
    // If it is not there either, the original path goes on to the folder check.
    if (path.starts_with("/") && !platform::FileManager::exists(path)) {
        const std::string inDocuments = documents + "/" + platform::URL::fileURL(path).lastPathComponent();
        if (platform::FileManager::exists(inDocuments)) candidate = inDocuments;
    }
    // Paths come from presets and stored settings: only a sample inside the bundle's resources
    // or Documents may be played, whatever links or ".." the path holds.
    const std::string resolved = resolvedPath(candidate);
    if (resolved.empty() || !(liesInside(resolved, resources) || liesInside(resolved, documents))) {
        platform::log("Warning: sample path outside the samples' folders ignored for pad %d: %@", m_number, path);
        setFileURL({});
        return;
    }
    // Stores the resolved path, the very one that was checked, not the text passed in.
    setFileURL(platform::URL::fileURL(resolved));
}

std::string SamplePlayer::name() const
{
    return m_fileURL.isValid() ? m_fileURL.deletingPathExtension().lastPathComponent() : std::string{};
}

void SamplePlayer::setColorIndex(std::int64_t index)
{
    const platform::ChangeNotice notice(*this, kColorIndex);
    m_colorIndex = index;
}

void SamplePlayer::setLoadingStatus(std::int32_t status)
{
    {
        // Both keys are announced around the one write, since loading success changes with the
        // status.
        const platform::ChangeNotice success(*this, kLoadingSuccess);
        const platform::ChangeNotice notice(*this, kLoadingStatus);
        m_loadingStatus = status;
    }
    // Runs after the notices have ended, so observers hear of the loaded state before playback.
    // The request is cleared first and thus used once: setPlaying(true) on an unloaded pad starts
    // it here, when loaded arrives.
    if (status == loaded && m_pendingPlayRequest) {
        m_pendingPlayRequest = false;
        setPlaying(true);
    }
}

void SamplePlayer::setPlaying(bool playing)
{
    switch (m_loadingStatus) {
    // Only the latest request counts: true followed by false before loading finishes leaves the
    // pad silent. The playing flag itself does not change yet, and no notice is sent.
    case notLoaded: m_pendingPlayRequest = playing; return;
    case loaded: {
        const platform::ChangeNotice notice(*this, kPlaying);
        m_playing = playing;
        return;
    }
    default: return;  // a file that failed to load cannot play
    }
}

void SamplePlayer::setLooping(bool looping)
{
    const platform::ChangeNotice notice(*this, kLooping);
    m_looping = looping;
}

void SamplePlayer::setStartPosition(float seconds)
{
    const platform::ChangeNotice notice(*this, kStartPosition);
    m_startPosition = seconds;
}

void SamplePlayer::setDuration(float seconds)
{
    const platform::ChangeNotice notice(*this, kDuration);
    m_duration = seconds;
}

void SamplePlayer::setVolume(float volume)
{
    const platform::ChangeNotice notice(*this, kVolume);
    m_volume = volume;
}

void SamplePlayer::setAudioTimeDelegate(platform::Ref<platform::Object> delegate)
{
    const platform::ChangeNotice notice(*this, kAudioTimeDelegate);
    // Held weakly, so the pad does not keep the delegate alive.
    m_audioTimeDelegate = platform::Weak<platform::Object>(delegate.get());
}

float SamplePlayer::currentAudioTime() const
{
    // The delegate can be any object that answers this key; once it is gone, or if none was set,
    // the time reads as 0.
    static const platform::Key kCurrentTimeInSeconds{"currentTimeInSeconds"};
    auto delegate = m_audioTimeDelegate.lock();
    return delegate ? delegate->valueForKey(kCurrentTimeInSeconds).toFloat() : 0.0f;
}

// Pad 3 uses "DJSamplePlayer3Hold", so each pad number has a setting of its own.
std::string SamplePlayer::holdToPlayKey() const { return platform::format("DJSamplePlayer%dHold", m_number); }

bool SamplePlayer::holdToPlay() const { return platform::Defaults::standard().boolForKey(holdToPlayKey()); }

void SamplePlayer::setHoldToPlay(bool hold)
{
    const platform::ChangeNotice notice(*this, kHoldToPlay);
    // Written straight to the settings with no copy in the object, so the choice survives a change
    // of file and reset.
    platform::Defaults::standard().setBoolForKey(hold, holdToPlayKey());
}

void SamplePlayer::reset()
{
    // The pad stops whatever its load state; the play-request rule is for requests from outside.
    if (m_playing) {
        const platform::ChangeNotice notice(*this, kPlaying);
        m_playing = false;
    }
    // Cleared even when the pad was not playing, because a request can be waiting on an unloaded
    // file.
    m_pendingPlayRequest = false;
    // Looping and duration belong to the old file and go through their setters so that observers
    // are told; volume, colour and start position are kept.
    setLooping(false);
    setDuration(0.0f);
}

Value SamplePlayer::valueForUndefinedKey(const platform::Key& key)
{
    // An unknown key is logged and reads as an empty value, so a mistyped binding shows up in the
    // log.
    platform::log("Warning: accessing undefined key \"%@\" in %@", key.name(), className());
    return {};
}

void SamplePlayer::setValueForUndefinedKey(const Value&, const platform::Key& key)
{
    platform::log("Warning: setting undefined key \"%@\" in %@", key.name(), className());
}

QB_REGISTER_CLASS(SamplePlayer);
