#include "Classes/midi/QBMidiModel.h"

#include "Classes/decks/QBScratchingController.h"
#include "Classes/decks/Turntable.h"
#include "Classes/midi/QBMidiTurntable.h"
#include "Classes/model/DJModel.h"

namespace {

enum class Node { application, turntable1, turntable2, activeTurntable, none };
enum class Action { playPause, gotoZero, none };

struct Parsed {
    Node node = Node::none;
    Action action = Action::none;
};

Parsed parse(const std::string& keyPath)
{
    const auto dot = keyPath.find('.');
    if (dot == std::string::npos) return {};
    const std::string node = keyPath.substr(0, dot);
    const std::string key = keyPath.substr(dot + 1);
    Parsed parsed;
    if (node == "application") parsed.node = Node::application;
    else if (node == "turntable1") parsed.node = Node::turntable1;
    else if (node == "turntable2") parsed.node = Node::turntable2;
    else if (node == "activeTurntable") parsed.node = Node::activeTurntable;
    if (key == "playPause") parsed.action = Action::playPause;
    else if (key == "gotoZero" && parsed.node != Node::application) parsed.action = Action::gotoZero;
    if (parsed.action == Action::none) return {};
    return parsed;
}

}  // namespace

const platform::ClassInfo& QBMidiModel::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBMidiModel>("QBMidiModel", platform::Object::staticClassInfo());
    return info;
}

QBMidiModel& QBMidiModel::applicationMidiModel()
{
    static const auto model = [] {
        auto made = platform::make<QBMidiModel>(DJModel::sharedDJModel());
        ScratchingControllerSource::setApplication(made.get());
        CrossfaderCutting::application() = &made->mixer();
        return made;
    }();
    return *model;
}

QBMidiModel::QBMidiModel(DJModel& model) : m_model(model) {}

QBMidiModel::~QBMidiModel() = default;

QBMidiTurntable* QBMidiModel::midiTurntableNumber(int number)
{
    if (number < 1 || number > 2) return nullptr;
    auto& node = m_turntables[static_cast<std::size_t>(number - 1)];
    if (!node) {
        const auto deck = m_model.turntableNumber(number);
        if (!deck) return nullptr;
        node = platform::make<QBMidiTurntable>(*deck, m_userInfo);
    }
    return node.get();
}

QBMidiTurntable* QBMidiModel::activeTurntable()
{
    const auto deck = m_model.activeTurntable();
    return deck ? midiTurntableNumber(deck->turntableNumber()) : nullptr;
}

QBMidiTurntable* QBMidiModel::midiTurntableForModelTurntable(const Turntable& deck)
{
    QBMidiTurntable* node = midiTurntableNumber(deck.turntableNumber());
    return node && &node->turntable() == &deck ? node : nullptr;
}

platform::Ref<platform::Object> QBMidiModel::scratchingControllerForTurntable(Turntable& deck)
{
    QBMidiTurntable* node = midiTurntableForModelTurntable(deck);
    return node ? platform::Ref<platform::Object>(&node->scratchingController()) : nullptr;
}

bool QBMidiModel::validateValueForKeyPath(double value, const std::string& keyPath) const
{
    return parse(keyPath).node != Node::none && value >= 0.0 && value <= 127.0;
}

void QBMidiModel::setControlValue(double value, const std::string& keyPath)
{
    const Parsed parsed = parse(keyPath);
    if (parsed.node == Node::none || value != 127.0) return;
    platform::Ref<Turntable> deck;
    switch (parsed.node) {
    case Node::turntable1: deck = m_model.turntable1(); break;
    case Node::turntable2: deck = m_model.turntable2(); break;
    default: deck = m_model.activeTurntable(); break;
    }
    if (!deck) return;
    if (parsed.action == Action::playPause) deck->togglePlayback();
    else if (parsed.action == Action::gotoZero) deck->setStartPosition(0.0f);
}

void QBMidiModel::triggerAction(const std::string& keyPath)
{
    setControlValue(127.0, keyPath);
    setControlValue(0.0, keyPath);
}

QB_REGISTER_CLASS(QBMidiModel);
