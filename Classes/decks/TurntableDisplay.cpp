/*
 * Keeps the texts and times of a deck's display current by observing the deck. The constructor
 * subscribes to key paths of the deck, and the reactions store what arrives through the setters,
 * which hold a ChangeNotice around the store so that the display can be observed in turn. Each new
 * time also decides the end warning, a change of song, track name or artist rebuilds title and
 * artist, and a loading error replaces them. Remaining time, display time and progress are not
 * stored but computed on reading.
 */
#include "Classes/decks/TurntableDisplay.h"

#include "Classes/core/QBTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"

#include "Platform/Foundation/LocalizedStrings.h"

#include <algorithm>
#include <cmath>

const platform::ClassInfo& TurntableDisplay::staticClassInfo()
{
    using D = TurntableDisplay;
    // kCurrentDisplayTime lists the sources of both times and the switch between them, because it
    // returns either the elapsed or the remaining time.
    static const auto info =
        platform::ClassInfo::describe<D>("TurntableDisplay", platform::Object::staticClassInfo())
            .property(kCurrentTime, &D::currentTime, &D::setCurrentTime)
            .property(kCurrentDuration, &D::currentDuration, &D::setCurrentDuration)
            .property(kElapsedNeedleDraggedTime, &D::elapsedNeedleDraggedTime, &D::setElapsedNeedleDraggedTime)
            .property(kRemainingNeedleDraggedTime, &D::remainingNeedleDraggedTime, &D::setRemainingNeedleDraggedTime)
            .property(kTitle, &D::title, &D::setTitle)
            .property(kArtist, &D::artist, &D::setArtist)
            .property(kAlbum, &D::album, &D::setAlbum)
            .property(kIsApproachingEndOfSong, &D::isApproachingEndOfSong, &D::setIsApproachingEndOfSong)
            .property(kShowTenth, &D::showTenth, &D::setShowTenth)
            .property(kShowTimeDisplay, &D::showTimeDisplay, &D::setShowTimeDisplay)
            .property(kShowElapsedTime, &D::showElapsedTime, &D::setShowElapsedTime)
            .readOnly(kCurrentElapsedTime, &D::currentElapsedTime)
            .readOnly(kCurrentRemainingTime, &D::currentRemainingTime)
            .readOnly(kCurrentDisplayTime, &D::currentDisplayTime)
            .readOnly(kSongProgress, &D::songProgress)
            .dependsOn(kCurrentElapsedTime, {kCurrentTime.name()})
            .dependsOn(kCurrentRemainingTime, {kCurrentTime.name(), kCurrentDuration.name()})
            .dependsOn(kCurrentDisplayTime, {kCurrentTime.name(), kCurrentDuration.name(), kShowElapsedTime.name()})
            .dependsOn(kSongProgress, {kCurrentTime.name(), kCurrentDuration.name()})
            .dependsOn(kRemainingNeedleDraggedTime, {kElapsedNeedleDraggedTime.name(), kCurrentDuration.name()});
    return info;
}

QB_REGISTER_CLASS(TurntableDisplay);

// The reactions capture this, so the observations are kept in m_observations. As the last member
// it is destroyed first, while the texts and the deck reference that the reactions use still
// exist.
TurntableDisplay::TurntableDisplay(Turntable& deck) : m_deck(&deck)
{
    // Reactions that read change.newValue ask for it with Observe::newValue; updateTexts reads the
    // deck itself and needs no value.
    const auto on = [this, &deck](const char* path, platform::Observe options,
                                  std::function<void(const platform::Change&)> reaction) {
        m_observations.push_back(deck.observe(path, options, std::move(reaction)));
    };
    on("song.currentTime", platform::Observe::newValue,
       [this](const platform::Change& change) { setCurrentTime(change.newValue.toFloat()); });
    on("song.duration", platform::Observe::newValue,
       [this](const platform::Change& change) { setCurrentDuration(change.newValue.toFloat()); });
    on("song.loadingError", platform::Observe::newValue,
       [this](const platform::Change& change) { onLoadingError(change.newValue.toBool()); });
    on("needlePosition", platform::Observe::newValue,
       [this](const platform::Change& change) { setElapsedNeedleDraggedTime(change.newValue.toFloat()); });
    on("song.track.album", platform::Observe::newValue,
       [this](const platform::Change& change) { setAlbum(change.newValue.toString()); });
    // One rebuild serves all three paths, since title and artist are chosen together and a change
    // of either source can alter both.
    for (const char* path : {"song", "song.track.name", "song.track.artist"})
        on(path, platform::Observe::none, [this](const platform::Change&) { updateTexts(); });
}

void TurntableDisplay::setCurrentTime(float seconds)
{
    {
        // The inner block ends this notice before the warning is worked out, so the two changes
        // are announced one after the other and not nested.
        const platform::ChangeNotice notice(*this, kCurrentTime);
        m_currentTime = seconds;
    }
    const platform::Ref<Turntable> deck = m_deck.lock();
    if (!deck) return;
    if (deck->isPlaying()) {
        const float speed = deck->masterSpeed();
        // A duration of 200 at speed 1.25 gives 160 - 30 = 130, and the warning is on from 130. At
        // speed 0 the plain duration is used, which avoids a division by zero.
        const float end = (speed != 0.0f ? m_currentDuration / speed : m_currentDuration) - kEndWarningSeconds;
        const bool approaching = seconds >= end;
        // Time updates keep coming during playback; without this test each of them would announce
        // the warning again.
        if (approaching != m_isApproachingEndOfSong) setIsApproachingEndOfSong(approaching);
    } else if (m_isApproachingEndOfSong) {
        // A deck that is not playing shows no warning, so pausing near the end clears it with the
        // next time update.
        setIsApproachingEndOfSong(false);
    }
}

void TurntableDisplay::setCurrentDuration(float seconds)
{
    const platform::ChangeNotice notice(*this, kCurrentDuration);
    m_currentDuration = seconds;
}

void TurntableDisplay::setElapsedNeedleDraggedTime(float seconds)
{
    const platform::ChangeNotice notice(*this, kElapsedNeedleDraggedTime);
    m_needleTime = seconds;
}

// A duration of 200 with the needle at 150 gives -50; a needle beyond the end gives zero.
float TurntableDisplay::remainingNeedleDraggedTime() const noexcept
{
    return -std::max(m_currentDuration - m_needleTime, 0.0f);
}

void TurntableDisplay::setTitle(std::string title)
{
    const platform::ChangeNotice notice(*this, kTitle);
    m_title = std::move(title);
}

void TurntableDisplay::setArtist(std::string artist)
{
    const platform::ChangeNotice notice(*this, kArtist);
    m_artist = std::move(artist);
}

void TurntableDisplay::setAlbum(std::string album)
{
    const platform::ChangeNotice notice(*this, kAlbum);
    m_album = std::move(album);
}

void TurntableDisplay::setIsApproachingEndOfSong(bool approaching)
{
    const platform::ChangeNotice notice(*this, kIsApproachingEndOfSong);
    m_isApproachingEndOfSong = approaching;
}

void TurntableDisplay::setShowTenth(bool show)
{
    const platform::ChangeNotice notice(*this, kShowTenth);
    m_showTenth = show;
}

void TurntableDisplay::setShowTimeDisplay(bool show)
{
    const platform::ChangeNotice notice(*this, kShowTimeDisplay);
    m_showTimeDisplay = show;
}

void TurntableDisplay::setShowElapsedTime(bool show)
{
    const platform::ChangeNotice notice(*this, kShowElapsedTime);
    m_showElapsedTime = show;
}

float TurntableDisplay::currentRemainingTime() const noexcept
{
    float duration = m_currentDuration;
    float time = m_currentTime;
    // Both values lose their fraction before the subtraction, so the result steps just when the
    // time passes a whole second. A duration of 200.9 and a time of 100.2 give -100 here, and
    // -100.7 with tenths shown.
    if (!m_showTenth) {
        duration = std::trunc(duration);
        time = std::trunc(time);
    }
    return -std::max(duration - time, 0.0f);
}

float TurntableDisplay::songProgress() const noexcept
{
    // Written as a negation so that NaN ends here too, along with zero and negative durations.
    if (!(m_currentDuration > 0.0f)) return 0.0f;
    const float progress = std::clamp(m_currentTime / m_currentDuration, 0.0f, 1.0f);
    // A time of 61.7 in 200 is 0.3085, which becomes 0.31.
    return std::round(progress * 100.0f) / 100.0f;
}

// Reads everything afresh from the deck instead of from the change that caused the call. The track
// may be null, the song must not be.
void TurntableDisplay::updateTexts()
{
    const platform::Ref<Turntable> deck = m_deck.lock();
    if (!deck) return;
    const platform::Ref<Song> song = deck->song();
    const platform::Ref<QBTrack> track = song->track();
    const std::string name = track ? track->name() : std::string();
    const std::string artist = track ? track->artist() : std::string();
    // One of the two is enough to use the track's data, even if the other line then stays empty.
    // Only when both are empty does the song's own name stand in.
    if (!name.empty() || !artist.empty()) {
        setTitle(name);
        setArtist(artist);
    } else {
        setTitle(song->nameRepresentation());
        setArtist({});
    }
    // The first texts switch the time display on; the test spares a notice on later calls.
    if (!m_showTimeDisplay) setShowTimeDisplay(true);
}

// Only a failure acts. A cleared error leaves the texts as they are, until a change of song or
// track runs updateTexts.
void TurntableDisplay::onLoadingError(bool failed)
{
    if (!failed) return;
    const platform::Ref<Turntable> deck = m_deck.lock();
    if (!deck) return;
    const platform::Ref<Song> song = deck->song();
    // The failure alert belongs to the interface, which observes the same error; the display
    // shows the failure in its texts.
    if (song->URL().isValid() && song->URL().path() != "/") {
        // The artist line carries the message, and the title tells which song it concerns. The
        // album stays untouched in this branch.
        setArtist(platform::LocalizedStrings::main().localizedString("loadingTrackFailedTitle"));
        const platform::Ref<QBTrack> track = song->track();
        // Without a track name the last part of the URL is shown, such as song.mp3 for
        // /music/song.mp3.
        setTitle(track && !track->name().empty() ? track->name() : song->URL().lastPathComponent());
    } else {
        // An invalid URL or the bare root path names no song, so there is nothing to report and
        // all three texts are cleared.
        setTitle({});
        setArtist({});
        setAlbum({});
    }
}
