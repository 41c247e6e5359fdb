/*
 * Builds a small model root around two real decks and one test mixer, and makes itself the owner
 * of both decks. The decks put their questions through the TurntableOwner overrides, while key
 * paths go through the getters in the class description; both routes read the same public fields.
 * A test therefore changes a field and sees the new answer at the next question.
 */
#pragma once
#include "Classes/decks/Turntable.h"
#include "Classes/decks/TurntableOwner.h"
#include "DeckTestMixer.h"

#include "Platform/Foundation/Object.h"

#include <map>
#include <string>

namespace qbtest {

/// A model root holding two decks, as the deck tests need it: answers the deck's owner
/// questions and the key paths "turntable1", "turntable2", "turntables", "mixer" and "userInfo".
class DeckTestModel : public platform::Object, public TurntableOwner {
    QB_OBJECT(DeckTestModel)
public:
    static platform::Ref<DeckTestModel> withTwoDecks()
    {
        auto model = platform::make<DeckTestModel>();
        model->deck1 = Turntable::turntableWithNumber(1);
        model->deck2 = Turntable::turntableWithNumber(2);
        // Both decks exist before either is given its owner, so a question asked during setOwner
        // already finds the other deck.
        model->deck1->setOwner(model.get());
        model->deck2->setOwner(model.get());
        return model;
    }

    bool audioSetupInitialized() const override { return audioSetup; }
    bool automix() const override { return automixRunning; }
    bool userInfoFlag(const std::string& key) const override
    {
        // A lookup with find leaves the map unchanged, and a key that was never set answers false.
        const auto found = flags.find(key);
        return found != flags.end() && found->second;
    }
    std::vector<platform::Ref<Turntable>> otherTurntablesTo(const Turntable& deck) const override
    {
        // Decks are compared by address. Anything that is not deck1 gets deck1, even a deck this
        // model does not hold.
        return {&deck == deck1.get() ? deck2 : deck1};
    }
    platform::Ref<Turntable> masterTurntable(const Turntable& deck) const override
    {
        // Each deck is told that the other one is the master, so neither ever gets itself back.
        return &deck == deck1.get() ? deck2 : deck1;
    }
    platform::ValueDictionary userInfo() const
    {
        // Built afresh from the flags on each call, so a dictionary handed out earlier does not
        // follow later changes.
        platform::ValueDictionary info;
        for (const auto& [key, value] : flags) info[key] = platform::Value(value);
        return info;
    }

    platform::Ref<Turntable> deck1;
    platform::Ref<Turntable> deck2;
    platform::Ref<DeckTestMixer> mixer = platform::make<DeckTestMixer>();
    // Plain fields: a test writes them directly, and no change notice goes out.
    bool audioSetup = false;
    bool automixRunning = false;
    std::map<std::string, bool> flags;
};

inline const platform::ClassInfo& DeckTestModel::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DeckTestModel>("DeckTestModel", platform::Object::staticClassInfo())
            .property("turntable1", platform::ValueKind::object,
                      [](platform::Object& o) { return platform::Value(static_cast<DeckTestModel&>(o).deck1); })
            .property("turntable2", platform::ValueKind::object,
                      [](platform::Object& o) { return platform::Value(static_cast<DeckTestModel&>(o).deck2); })
            .property("turntables", platform::ValueKind::array,
                      [](platform::Object& o) {
                          // The order is fixed: turntable 1 is at index 0 and turntable 2 at index
                          // 1.
                          auto& model = static_cast<DeckTestModel&>(o);
                          return platform::Value(platform::ValueArray{platform::Value(model.deck1), platform::Value(model.deck2)});
                      })
            .property("mixer", platform::ValueKind::object,
                      [](platform::Object& o) { return platform::Value(static_cast<DeckTestModel&>(o).mixer); })
            .readOnly("userInfo", &DeckTestModel::userInfo);
    return info;
}

}  // namespace qbtest
