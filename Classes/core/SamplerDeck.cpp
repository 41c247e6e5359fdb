/*
 * Maps a deck's own pad numbers to the sampler's by adding a fixed offset, and logs access to
 * undefined keys instead of failing.
 */
#include "Classes/core/SamplerDeck.h"

#include "Classes/core/SamplePlayer.h"
#include "Classes/core/Sampler.h"
#include "Platform/Foundation/Log.h"

const platform::ClassInfo& SamplerDeck::staticClassInfo()
{
    static const platform::ClassInfo info = [] {
        auto described = platform::ClassInfo::describe<SamplerDeck>("SamplerDeck", Object::staticClassInfo());
        for (std::int32_t n = 1; n <= 6; ++n)
            described = std::move(described).property(platform::Key(platform::format("player%d", n)),
                                                       platform::ValueKind::object, [n](Object& o) {
                                                           return platform::Value(static_cast<SamplerDeck&>(o).playerNumber(n));
                                                       });
        return described;
    }();
    return info;
}

SamplerDeck::SamplerDeck(Sampler& sampler, std::int32_t playerOffset) : m_sampler(&sampler), m_playerOffset(playerOffset) {}

platform::Ref<SamplePlayer> SamplerDeck::playerNumber(std::int32_t number) const
{
    // The sampler may already be gone, in which case the answer is null. The range check is the
    // sampler's and sees the shifted number: with offset 4, number 2 gives pad 6, and number 9
    // gives 13, which is refused with a warning.
    auto sampler = m_sampler.lock();
    return sampler ? sampler->playerNumber(number + m_playerOffset) : nullptr;
}

platform::Value SamplerDeck::valueForUndefinedKey(const platform::Key& key)
{
    // Reading an undefined key yields none, so a mistyped key path shows up in the log.
    platform::log("Warning: accessing undefined key \"%@\" in %@", key.name(), className());
    return {};
}

void SamplerDeck::setValueForUndefinedKey(const platform::Value&, const platform::Key& key)
{
    platform::log("Warning: setting undefined key \"%@\" in %@", key.name(), className());
}

QB_REGISTER_CLASS(SamplerDeck);
