/*
 * Builds the twelve sampler pads, watches them, and hands them out by number or through two deck
 * banks. The constructor makes the pads and subscribes to each one's file and colour; those
 * changes run through `padChanged`, which may clear the preset name. Playing is not stored here
 * but read from the pads, so the class info ties it to them. Deck banks are created lazily and
 * come back to `playerNumber` for their pads.
 */
#include "Classes/core/Sampler.h"

#include "Classes/core/SamplePlayer.h"
#include "Classes/core/SamplerDeck.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>

using platform::Value;

const platform::ClassInfo& Sampler::staticClassInfo()
{
    // Built once, on first use. The loops reassign `described` because each `property` call
    // consumes the builder it is called on.
    static const platform::ClassInfo info = [] {
        auto described =
            platform::ClassInfo::describe<Sampler>("Sampler", ModelComponent::staticClassInfo())
                .property(kVolume, &Sampler::volume, &Sampler::setVolume)
                .property(kPresetName, platform::ValueKind::string,
                          [](Object& o) { return Value(static_cast<Sampler&>(o).presetName()); },
                          [](Object& o, const Value& v) { static_cast<Sampler&>(o).setPresetName(v.toString()); })
                .property(kIsShowing, &Sampler::isShowing, &Sampler::setIsShowing)
                .property(kPlaying, &Sampler::playing, &Sampler::setPlaying)
                .readOnly(kPlayers, &Sampler::players);
        std::vector<platform::KeyPath> padPlaying;
        for (std::int32_t n = 1; n <= kPlayerCount; ++n) {
            padPlaying.emplace_back(platform::format("player%d.playing", n));
            described = std::move(described).property(platform::Key(platform::format("player%d", n)),
                                                       platform::ValueKind::object, [n](Object& o) {
                                                           return Value(static_cast<Sampler&>(o).playerNumber(n));
                                                       });
        }
        // Keys are registered for four turntables, but `turntableNumber` answers 1 and 2, so
        // `turntable3` and `turntable4` read as null.
        for (std::int32_t n = 1; n <= 4; ++n)
            described = std::move(described).property(platform::Key(platform::format("turntable%d", n)),
                                                       platform::ValueKind::object, [n](Object& o) {
                                                           return Value(static_cast<Sampler&>(o).turntableNumber(n));
                                                       });
        // The paths are written out one by one, so this list has to change together with
        // `kPlayerCount`; a smaller count would index past the vector's end.
        const auto& p = padPlaying;
        return std::move(described).dependsOn(kPlaying, {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11]});
    }();
    return info;
}

Sampler::Sampler()
{
    using platform::Observe;
    for (std::int32_t n = 1; n <= kPlayerCount; ++n) {
        auto pad = platform::make<SamplePlayer>(n);
        // The old value is requested too, because `padChanged` needs it to tell a first fill from
        // a replacement. The handler captures the bare pad pointer, so the observation does not
        // keep the pad alive.
        for (const char* key : {"fileURL", "colorIndex"})
            m_observations.push_back(pad->observe(key, Observe::oldValue | Observe::newValue,
                                                  [this, pad = pad.get()](const platform::Change& change) {
                                                      padChanged(platform::retained(pad), change);
                                                  }));
        m_players[static_cast<std::size_t>(n - 1)] = std::move(pad);
    }
}

Sampler::~Sampler()
{
    // The handlers hold `this` and bare pad pointers, so the observations end before any pad is
    // released.
    m_observations.clear();
}

void Sampler::padChanged(const platform::Ref<SamplePlayer>& pad, const platform::Change& change)
{
    // A filled pad changed by the user no longer holds what the preset gave it.
    if (change.oldValue == change.newValue) return;
    // Having no old value means the pad is being filled for the first time, which leaves the
    // preset name alone. Replacing a file that was there clears it, so code that loads a preset
    // over filled pads must set the name after the pads.
    if (change.oldValue.isNoneOrNull()) return;
    if (!pad->fileURL().isValid()) return;
    setPresetName({});
}

void Sampler::setVolume(float volume)
{
    // The notice lives until the end of the scope, so it brackets the store. It is made even when
    // the value stays the same.
    const platform::ChangeNotice notice(*this, kVolume);
    m_volume = volume;
}

void Sampler::setPresetName(std::string name)
{
    const platform::ChangeNotice notice(*this, kPresetName);
    m_presetName = std::move(name);
}

void Sampler::setIsShowing(bool showing)
{
    const platform::ChangeNotice notice(*this, kIsShowing);
    m_isShowing = showing;
}

bool Sampler::playing() const
{
    // Computed on each call; observers learn of a change through the `playerN.playing`
    // dependencies declared in the class info.
    return std::any_of(m_players.begin(), m_players.end(), [](const auto& pad) { return pad->playing(); });
}

void Sampler::setPlaying(bool playing)
{
    for (const auto& pad : m_players) pad->setPlaying(playing);
}

platform::ValueArray Sampler::players() const
{
    return platform::ValueArray(m_players.begin(), m_players.end());
}

platform::Ref<SamplePlayer> Sampler::playerNumber(std::int32_t number) const
{
    if (number < 1 || number > kPlayerCount) {
        // The cast matches `%lu`; a negative number is therefore logged as a very large one.
        platform::log("Warning: accessing invalid sample player %lu in %@", static_cast<unsigned long>(number), className());
        return nullptr;
    }
    return m_players[static_cast<std::size_t>(number - 1)];
}

platform::Ref<SamplerDeck> Sampler::turntableNumber(std::int32_t number) const
{
    if (number != 1 && number != 2) return nullptr;
    auto& deck = m_decks[static_cast<std::size_t>(number - 1)];
    if (!deck) {
        // The offset is fixed when the bank is made. Deck 2 starts at pad 7 on a tablet and at pad
        // 5 elsewhere, where the banks overlap: pads 5 and 6 are deck 1's `player5` and `player6`
        // and also deck 2's `player1` and `player2`.
        const std::int32_t offset = number == 1 ? 0 : (platform::DeviceProfile::current().isTablet() ? 6 : 4);
        deck = platform::make<SamplerDeck>(const_cast<Sampler&>(*this), offset);
    }
    return deck;
}

QB_REGISTER_CLASS(Sampler);
