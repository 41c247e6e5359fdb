/*
 * Gives a controller access to the sampler: its volume, the sampler panel and the pads below it.
 * The constructor wraps each pad of the model's sampler in a node, and both playerNumber and the
 * per-deck banks hand out those same nodes. A bank is made when it is first asked for and calls
 * back into playerNumber with its offset added. Without a sampler the node still works, with no
 * pads and a volume key that does nothing.
 */
#include "Classes/midi/QBMidiSampler.h"

#include "Classes/core/QBDeviceInfo.h"
#include "Classes/core/SamplePlayer.h"
#include "Classes/core/Sampler.h"
#include "Classes/midi/DJMidiModelUtilities.h"
#include "Classes/midi/QBMidiSamplePlayer.h"
#include "Classes/midi/QBMidiSamplerDeck.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/ModelView.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <string>

const platform::ClassInfo& QBMidiSampler::staticClassInfo()
{
    static const auto info = [] {
        auto described = platform::ClassInfo::describe<QBMidiSampler>("QBMidiSampler", QBMidiModelNode::staticClassInfo());
        // Each getter captures its own n by value, so "player7" still asks for pad 7 after the
        // loop has ended.
        for (std::uint32_t n = 1; n <= 12; ++n)
            described = std::move(described).property("player" + std::to_string(n), platform::ValueKind::object, [n](platform::Object& o) {
                return platform::Value(static_cast<QBMidiSampler&>(o).playerNumber(n));
            });
        // Four names are described, but turntableNumber has banks for decks 1 and 2 only, so
        // "turntable3" and "turntable4" read as null.
        for (std::int32_t n = 1; n <= 4; ++n)
            described = std::move(described).property("turntable" + std::to_string(n), platform::ValueKind::object, [n](platform::Object& o) {
                return platform::Value(static_cast<QBMidiSampler&>(o).turntableNumber(n));
            });
        return described;
    }();
    return info;
}

const QBMidiSampler::Table& QBMidiSampler::table()
{
    using Node = QBMidiSampler;
    static const Table keys = [] {
        Table t;
        t.add("volume", [](Node& n, double v, int) {
            if (n.m_sampler) n.m_sampler->setVolume(DJMidiModelUtilities::valueToStandardInterval(static_cast<float>(v)));
        });
        t.add("toggleSamplerShown", [](Node& n, double v, int) {
            // The main screen shows the sampler panel while the view state asks for it.
            const auto view = n.m_model.view();
            const auto state = view ? view->state() : nullptr;
            if (isPress(v) && state) state->setShowSampler(!state->showSampler());
        });
        return t;
    }();
    return keys;
}

QBMidiSampler::QBMidiSampler(DJModel& model) : QBMidiModelNode(nullptr), m_model(model), m_sampler(model.sampler())
{
    // Entries that are no SamplePlayer are skipped, so pad numbers count the nodes made here. The
    // notification follows once the list is complete.
    if (m_sampler)
        for (const platform::Value& each : m_sampler->players())
            if (auto* pad = each.as<SamplePlayer>()) m_players.push_back(platform::make<QBMidiSamplePlayer>(*pad));
    platform::NotificationCenter::defaultCenter().post(kSamplerWillAppearNotification);
}

QBMidiSampler::~QBMidiSampler() = default;

std::int32_t QBMidiSampler::secondDeckPlayerOffset()
{
    return QBDeviceInfo::iPad() ? 6 : 4;
}

QBMidiSamplePlayer* QBMidiSampler::playerNumber(std::uint32_t number) const
{
    if (number < 1 || number > m_players.size()) {
        platform::log("Warning: accessing invalid sample player %u in %@", number, className());
        return nullptr;
    }
    return m_players[number - 1].get();
}

QBMidiSamplerDeck* QBMidiSampler::turntableNumber(std::int32_t number)
{
    if (number < 1 || number > 2) return nullptr;
    auto& deck = m_decks[static_cast<std::size_t>(number - 1)];
    // The offset is fixed when the bank is made: pad 1 of deck 2 is sampler pad 7 with an offset
    // of 6, and pad 5 with an offset of 4.
    if (!deck) deck = platform::make<QBMidiSamplerDeck>(*this, number == 1 ? 0 : secondDeckPlayerOffset());
    return deck.get();
}

std::vector<std::string> QBMidiSampler::controlKeys() const
{
    return {table().names().begin(), table().names().end()};
}

bool QBMidiSampler::validateControlValue(std::string_view key, double value) const
{
    // The panel key takes nothing but 127, so the release of the button is not a valid value for
    // it.
    return key != "toggleSamplerShown" || value == 127.0;
}

bool QBMidiSampler::performControlKey(std::string_view key, double value)
{
    const Table::Entry* entry = table().find(key);
    if (!entry) return false;
    entry->set(*this, value, entry->argument);
    return true;
}
