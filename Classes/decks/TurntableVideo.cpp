/*
 * Holds the choices for a deck's picture: which source to show, which visualizer, and whether the
 * picture is fitted to size. The source is kept twice, once for songs with video and once for
 * those without, and the loaded song decides which one is read or written. Fitting combines the
 * video's own flags with a user setting. Setters announce the field they store, and the class
 * description passes such changes on to the values derived from them. Objects come from
 * videoForTurntable, which attaches the observations after construction.
 */
#include "Classes/decks/TurntableVideo.h"

#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Defaults.h"

#include <algorithm>

namespace {
const platform::KeyPath kSongHasVideoPath{"song.hasVideo"};
}

const platform::ClassInfo& TurntableVideo::staticClassInfo()
{
    // Built once, on first use. Derived values have no notice of their own in the setters:
    // setVideoSource, for one, announces the audio or video variant, and dependsOn carries that to
    // observers of kVideoSource.
    static const auto info =
        platform::ClassInfo::describe<TurntableVideo>("TurntableVideo", platform::Object::staticClassInfo())
            .property(kTurntable, platform::ValueKind::object,
                      [](platform::Object& o) { return platform::Value(static_cast<TurntableVideo&>(o).turntable()); },
                      [](platform::Object& o, const platform::Value& v) {
                          static_cast<TurntableVideo&>(o).setTurntable(platform::retained(v.as<Turntable>()));
                      })
            .property(kVideoSource, &TurntableVideo::videoSource, &TurntableVideo::setVideoSource)
            .property(kVideoSourceAudio, &TurntableVideo::videoSourceAudio, &TurntableVideo::setVideoSourceAudio)
            .property(kVideoSourceVideo, &TurntableVideo::videoSourceVideo, &TurntableVideo::setVideoSourceVideo)
            .readOnly(kVisualizerActive, &TurntableVideo::visualizerActive)
            .property(kVisualizerType, &TurntableVideo::visualizerType, &TurntableVideo::setVisualizerType)
            .property(kCanSizeToFit, &TurntableVideo::canSizeToFit, &TurntableVideo::setCanSizeToFit)
            .property(kShouldSizeToFit, &TurntableVideo::shouldSizeToFit, &TurntableVideo::setShouldSizeToFit)
            .property(kSizeToFit, &TurntableVideo::sizeToFit, &TurntableVideo::setSizeToFit)
            .readOnly(kShowSizeToFit, &TurntableVideo::showSizeToFit)
            .dependsOn(kVideoSource, {platform::KeyPath("turntable.song.hasVideo"), kVideoSourceAudio.name(),
                                      kVideoSourceVideo.name()})
            .dependsOn(kVisualizerActive, {kVideoSource.name()})
            .dependsOn(kSizeToFit, {kCanSizeToFit.name(), kShouldSizeToFit.name()})
            .dependsOn(kShowSizeToFit, {kCanSizeToFit.name()});
    return info;
}

QB_REGISTER_CLASS(TurntableVideo);

const std::array<std::string, 5>& TurntableVideo::availableVisualizerTypes()
{
    // The order matters: the first is the default, and nextVisualizer and prevVisualizer step
    // through the list as it stands.
    static const std::array<std::string, 5> types{"QBRotatingShape", "QBHalosGenerator", "QBVerticalEQGenerator",
                                                  "QBParticleGenerator1", "QBParticleTriangleGenerator"};
    return types;
}

platform::Ref<TurntableVideo> TurntableVideo::videoForTurntable(Turntable& deck)
{
    return videoForTurntable(deck, platform::Defaults::standard());
}

platform::Ref<TurntableVideo> TurntableVideo::videoForTurntable(Turntable& deck, platform::Defaults& defaults)
{
    // Observing takes references to the video, which its constructor must not hand out.
    auto video = platform::make<TurntableVideo>(defaults);
    video->setTurntable(platform::retained(&deck));
    // The setting isn't a property of the video, so dependsOn can't cover it and the two values
    // that read it are announced by hand. The callback holds a plain pointer because the video
    // owns the observation; a counted reference would let the video keep itself alive.
    video->m_sizeToFitSetting = defaults.observe(platform::KeyPath(kSizeToFitAutomaticallyKey), platform::Observe::newValue,
                                                 [raw = video.get()](const platform::Change&) {
                                                     // Both readings follow the setting.
                                                     raw->announce(kShowSizeToFit);
                                                     raw->announce(kSizeToFit);
                                                 });
    return video;
}

TurntableVideo::TurntableVideo(platform::Defaults& defaults)
    : m_defaults(platform::retained(&defaults)), m_visualizerType(availableVisualizerTypes().front())
{
}

TurntableVideo::~TurntableVideo() = default;

// Null once the deck is gone, since only a weak reference is held.
platform::Ref<Turntable> TurntableVideo::turntable() const { return m_turntable.lock(); }

void TurntableVideo::setTurntable(const platform::Ref<Turntable>& deck)
{
    QB_ASSERT_MAIN_THREAD();
    const platform::ChangeNotice notice(*this, kTurntable);
    m_turntable = platform::Weak<Turntable>(deck.get());
    // Assigning the new observation drops the old one, so a former deck can no longer change the
    // source. A null deck leaves an empty observation.
    m_songHasVideo = deck ? deck->observe(kSongHasVideoPath, platform::Observe::newValue,
                                          [this](const platform::Change& change) {
                                              // A newly loaded video is shown by default.
                                              if (change.newValue.toBool()) setVideoSourceVideo(kSourceTrackVideo);
                                          })
                          : platform::Observation();
}

bool TurntableVideo::songHasVideo() const
{
    const platform::Ref<Turntable> deck = turntable();
    // Without a deck the answer is false, and the source for songs without video applies.
    return deck && deck->song()->hasVideo();
}

// Keeping the two apart means that a song with video doesn't overwrite the other choice, which is
// back when a song without video is loaded.
std::int32_t TurntableVideo::videoSource() const { return songHasVideo() ? m_videoSourceVideo : m_videoSourceAudio; }

void TurntableVideo::setVideoSource(std::int32_t source)
{
    if (songHasVideo()) setVideoSourceVideo(source);
    else setVideoSourceAudio(source);
}

void TurntableVideo::setVideoSourceAudio(std::int32_t source)
{
    const platform::ChangeNotice notice(*this, kVideoSourceAudio);
    m_videoSourceAudio = source;
}

void TurntableVideo::setVideoSourceVideo(std::int32_t source)
{
    const platform::ChangeNotice notice(*this, kVideoSourceVideo);
    m_videoSourceVideo = source;
}

void TurntableVideo::setVisualizerType(std::string type)
{
    const platform::ChangeNotice notice(*this, kVisualizerType);
    m_visualizerType = std::move(type);
}

void TurntableVideo::nextVisualizer()
{
    const auto& types = availableVisualizerTypes();
    const auto at = std::find(types.begin(), types.end(), m_visualizerType);
    // Wraps from the last to the first; a name not in the list also leads to the first. The test
    // for the end must come first, as stepping past end() is undefined.
    if (at == types.end() || at + 1 == types.end()) setVisualizerType(types.front());
    else setVisualizerType(*(at + 1));
}

void TurntableVideo::prevVisualizer()
{
    const auto& types = availableVisualizerTypes();
    const auto at = std::find(types.begin(), types.end(), m_visualizerType);
    // The mirror case: the first wraps to the last, and so does an unknown name.
    if (at == types.end() || at == types.begin()) setVisualizerType(types.back());
    else setVisualizerType(*(at - 1));
}

void TurntableVideo::setCanSizeToFit(bool can)
{
    const platform::ChangeNotice notice(*this, kCanSizeToFit);
    m_canSizeToFit = can;
}

void TurntableVideo::setShouldSizeToFit(bool should)
{
    const platform::ChangeNotice notice(*this, kShouldSizeToFit);
    m_shouldSizeToFit = should;
    // Also sets the manual flag, so both agree at this point and switching the automatic setting
    // off afterwards doesn't change the fit. A later setSizeToFit may part them again.
    setSizeToFit(should);
}

bool TurntableVideo::fitsAutomatically() const { return m_defaults->boolForKey(kSizeToFitAutomaticallyKey); }

bool TurntableVideo::sizeToFit() const
{
    // A picture that can't be fitted by choice counts as fitted whatever the flags say. Otherwise
    // the setting picks the flag: with automatic fitting on, a value stored by setSizeToFit has no
    // effect until the setting is switched off.
    if (!m_canSizeToFit) return true;
    return fitsAutomatically() ? m_shouldSizeToFit : m_sizeToFit;
}

void TurntableVideo::setSizeToFit(bool fit)
{
    const platform::ChangeNotice notice(*this, kSizeToFit);
    m_sizeToFit = fit;
}

// True just when m_sizeToFit decides the result of sizeToFit, so the choice is offered only while
// it has an effect.
bool TurntableVideo::showSizeToFit() const { return !fitsAutomatically() && m_canSizeToFit; }

void TurntableVideo::announce(const platform::Key& key)
{
    // Nothing is stored between the two calls: the value is computed from the setting, which has
    // already changed, and observers are only told to read it again.
    willChangeValueForKey(key);
    didChangeValueForKey(key);
}
