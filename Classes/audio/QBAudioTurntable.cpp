/*
 * Joins one deck's model to the parts that make its sound. A song URL is first offered to the
 * deck, which decides whether the player opens it, unloads or stays as it is; the player's
 * notifications then come back here and are passed to the deck as loaded, failed or ended. Speed
 * goes to the resampler, and song start, cue points and song end go to the player as cached
 * positions told apart by tag. The deck is held weakly, so each path that reaches it pins it first
 * and copes with its absence. Bindings reach the same methods through the keys in staticClassInfo.
 */
#include "Classes/audio/QBAudioTurntable.h"

#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"
#include "Classes/audio/DJTResampler.h"
#include "Classes/effects/QBFXContainer.h"
#include "Classes/effects/QBFilter.h"

#include <array>
#include <string>

namespace {

using platform::Value;

// The keys of the deck's old audio parts that no longer exist; they answer none.
constexpr std::array<const char*, 6> kRetiredKeys{"varispeed", "pitch", "timePitch", "genericEffect", "delay", "reverb"};

platform::Ref<platform::Object> objectOf(platform::Object* object) { return platform::Ref<platform::Object>(object); }

}  // namespace

const platform::ClassInfo& QBAudioTurntable::staticClassInfo()
{
    static const platform::ClassInfo info = [] {
        using T = QBAudioTurntable;
        using platform::ValueKind;
        auto self = [](platform::Object& o) -> T& { return static_cast<T&>(o); };
        auto d =
            platform::ClassInfo::describe<T>("QBAudioTurntable", platform::Object::staticClassInfo())
                .property(kTurntable, ValueKind::object,
                          [self](platform::Object& o) {
                              // Both arms need one type, so a deck that is gone is spelled out as
                              // an empty object reference.
                              const auto deck = self(o).turntable();
                              return Value(deck ? deck.object() : platform::Ref<platform::Object>());
                          })
                .property(kPlayer, ValueKind::object, [self](platform::Object& o) { return Value(objectOf(&self(o).player())); })
                .property(kVarispeedControl, ValueKind::object,
                          [self](platform::Object& o) { return Value(objectOf(&self(o).varispeedControl())); })
                .property(kFilter, ValueKind::object, [self](platform::Object& o) { return Value(objectOf(self(o).filter())); })
                .property(kFxContainer, ValueKind::object,
                          [self](platform::Object& o) { return Value(objectOf(&self(o).fxContainer())); })
                .property(kEq, ValueKind::object, [self](platform::Object& o) { return Value(self(o).m_eqKeys); })
                .readOnly(kTurntableNumber, &T::turntableNumber)
                .property(kValidatedFileDuration, ValueKind::float32,
                          [self](platform::Object& o) { return Value(self(o).validatedFileDuration()); })
                .property(kSongURL, &T::songURL, &T::setSongURL)
                .property(kTemporarySpeed, &T::temporarySpeed, &T::setTemporarySpeed)
                .property(kSongStart, ValueKind::float32, {},
                          [self](platform::Object& o, const Value& v) { self(o).setSongStart(v.toFloat()); })
                .property(kSongEnd, ValueKind::float32, {},
                          [self](platform::Object& o, const Value& v) { self(o).setSongEnd(v.toFloat()); });
        // Each setter captures its own number by value, so "cuePoint3" calls setCuePoint(3, …) and
        // caches under tag 3. These keys have no getter, like "songStart" and "songEnd": the
        // positions live in the player's cache.
        for (std::int32_t number = 1; number <= kCuePointCount; ++number)
            d = std::move(d).property(platform::Key("cuePoint" + std::to_string(number)), ValueKind::float32, {},
                                      [self, number](platform::Object& o, const Value& v) {
                                          self(o).setCuePoint(number, v.toFloat());
                                      });
        for (const char* key : kRetiredKeys)
            d = std::move(d).property(platform::Key(key), ValueKind::none, [](platform::Object&) { return Value(); });
        return d;
    }();
    return info;
}

platform::Ref<QBAudioTurntable> QBAudioTurntable::makeForTurntable(platform::WeakInterface<AudioTurntableDeck> turntable,
                                                                   const QBAudioUnitInput& input,
                                                                   const platform::StreamFormat& format,
                                                                   std::uint32_t maxFramesToRender)
{
    // The parts share one format because they pull buffers from one another along the chain.
    auto player = platform::make<QBAudioFilePlayer>(input, format);
    auto resampler = platform::make<DJTResampler>(format, maxFramesToRender);
    auto filter = QBFilter::filterWithFormat(format, maxFramesToRender);   // with its two halves built
    auto container = platform::make<QBFXContainer>(format, maxFramesToRender);
    return platform::make<QBAudioTurntable>(std::move(turntable), std::move(player), std::move(resampler), std::move(filter),
                                            std::move(container));
}

QBAudioTurntable::QBAudioTurntable(platform::WeakInterface<AudioTurntableDeck> turntable,
                                   platform::Ref<QBAudioFilePlayer> player, platform::Ref<DJTResampler> varispeedControl,
                                   platform::Ref<QBFilter> filter, platform::Ref<QBFXContainer> fxContainer)
    : m_turntable(std::move(turntable)),
      m_player(std::move(player)),
      m_variSpeedControl(std::move(varispeedControl)),
      m_filterControl(std::move(filter)),
      m_fxContainer(std::move(fxContainer))
{
    // These three are handed out by reference and must exist; the filter is handed out as a
    // pointer and is not asserted.
    QB_ASSERT(m_player && m_variSpeedControl && m_fxContainer);
    registerForPlayerNotifcations();
    m_fxContainer->setFilter(m_filterControl);
    // Comes before the speed is set, because the speed steers the player and the resampler has to
    // know which one.
    m_variSpeedControl->setFilePlayer(m_player.get());
    // The rate steers the player: it starts from the deck's own speed, not the unit's 1.0.
    if (const auto deck = m_turntable.lock()) m_variSpeedControl->setSpeed(deck->temporarySpeed());
    // Installed last, when the filter, the player link and the speed are in place, so the first
    // pull finds a finished chain. The list follows the audio: resampler first, then effects, the
    // last entry being the one the player's callback pulls.
    m_player->setProcessingChain({m_variSpeedControl, m_fxContainer});
}

QBAudioTurntable::~QBAudioTurntable() = default;

void QBAudioTurntable::registerForPlayerNotifcations()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    // Both callbacks hold the turntable weakly, so observing does not extend its life, and a
    // notification arriving after its end does nothing. Both name this deck's own player as the
    // sender, which keeps the decks' events apart.
    const platform::Weak<QBAudioTurntable> self(this);
    m_playbackObservation = center.addObserver(DJPlayerDidFinishPlayback, m_player.get(), [self](const platform::Notification&) {
        if (const auto strong = self.lock()) strong->handlePlayerDidFinishPlayback();
    });
    m_loadingObservation =
        center.addObserver(DJPlayerDidFinishLoading, m_player.get(), [self](const platform::Notification& notification) {
            if (const auto strong = self.lock()) strong->handleLoadingFinished(QBFileLoadResult::fromUserInfo(notification.userInfo));
        });
}

QB3BandEQ& QBAudioTurntable::eq() const noexcept { return m_fxContainer->eq(); }

std::int32_t QBAudioTurntable::turntableNumber() const
{
    const auto deck = turntable();
    return deck ? deck->turntableNumber() : 0;
}

platform::StreamFormat QBAudioTurntable::renderFormat() const { return m_player->renderFormat(); }

void QBAudioTurntable::setRenderFormat(const platform::StreamFormat& format)
{
    // All three change together, since a part left in the old format would exchange mismatched
    // buffers with its neighbour.
    m_player->setRenderFormat(format);
    m_variSpeedControl->setRenderFormat(format);
    m_fxContainer->setRenderFormat(format);
}

float QBAudioTurntable::validatedFileDuration()
{
    // Reading the length can change the player. With a track of 200 s, a decoder length of 3700 s
    // is 3500 s over, so the player is cut to 200 s and 200 is returned; 260 s is exactly 60 s
    // over and stays. A decoder length below the track's is kept too, as is any length when the
    // deck is gone or its duration is 0.
    float duration = m_player->durationInSeconds();
    const auto deck = turntable();
    const float trackDuration = deck ? float(deck->trackDuration().count()) : 0.0f;
    if (trackDuration > 0.0f && duration - trackDuration > kDurationTolerance) {
        // The product needs double: float holds every whole number only up to 16,777,216, which is
        // about 380 s of frames at 44.1 kHz.
        m_player->setDurationInFrames(std::int64_t(double(trackDuration) * m_player->renderFormat().sampleRate));
        duration = trackDuration;
    }
    return duration;
}

// Loading ----------------------------------------------------------------------------------------

void QBAudioTurntable::setSongURL(const platform::URL& url)
{
    QB_ASSERT_MAIN_THREAD();
    const auto deck = turntable();
    if (!deck) return;
    // The deck is asked before the player is touched, so it has already taken its loading state
    // when the player reports a result.
    switch (deck->startLoading(url)) {
    // The player keeps whatever file it had.
    case AudioTurntableDeck::LoadStart::ignored: return;
    case AudioTurntableDeck::LoadStart::unloaded: m_player->setURL(platform::URL()); return;
    case AudioTurntableDeck::LoadStart::opening:
        m_player->setURLWithCachedDurationInSeconds(url, float(deck->trackDuration().count()));
        return;
    }
}

// Answers from the player, not from the last request, so after an ignored request it still gives
// the earlier URL.
const platform::URL& QBAudioTurntable::songURL() const { return m_player->URL(); }

void QBAudioTurntable::handleLoadingFinished(const QBFileLoadResult& result)
{
    QB_ASSERT_MAIN_THREAD();
    const auto deck = turntable();
    if (!deck) return;
    if (!result.loadingSuccess) {
        // The deck is told of the failure even when the result carries no error; it then gets an
        // empty Value.
        deck->songDidFailToLoad(result.error ? Value(*result.error) : Value());
        return;
    }
    // Going through validatedFileDuration cuts an overlong player before the deck hears of the
    // song, so both work with the same length.
    deck->songDidLoad(platform::Seconds(validatedFileDuration()));
}

void QBAudioTurntable::handlePlayerDidFinishPlayback()
{
    QB_ASSERT_MAIN_THREAD();
    if (const auto deck = turntable()) deck->songDidReachEnd();
}

// Positions and speed ------------------------------------------------------------------------------

void QBAudioTurntable::setTemporarySpeed(float speed) { m_variSpeedControl->setSpeed(speed); }

// Read back from the resampler; no second copy is kept here that could drift from it.
float QBAudioTurntable::temporarySpeed() const { return m_variSpeedControl->speed(); }

void QBAudioTurntable::setSongStart(float seconds)
{
    const auto deck = turntable();
    // A deck that is gone counts as not streaming, so the position is cached at once.
    const bool streaming = deck && deck->songStreams();
    if (streaming) m_player->setLazyCachedPositionInSecondsWithTag(seconds, kSongStartCacheTag);
    else m_player->setCachedPositionInSecondsWithTag(seconds, kSongStartCacheTag);
}

void QBAudioTurntable::setCuePoint(std::int32_t number, float seconds)
{
    // The range check protects the other positions: cue numbers serve directly as cache tags, and
    // 0 and 9 belong to the song start and the song end, which an unchecked number would
    // overwrite.
    if (number < 1 || number > kCuePointCount) return;
    m_player->setLazyCachedPositionInSecondsWithTag(seconds, number);
}

void QBAudioTurntable::setSongEnd(float seconds)
{
    m_player->setLazyCachedPositionInSecondsWithTag(seconds, kSongEndCacheTag);
}
