/*
 * Exercises binding controls to one of two decks. Descriptions attached to a control name a
 * keyPath, a modelKeyPath or both; binding fills the deck number into them and hands the result to
 * the shared model binder or, where there is a keyPath, to the MIDI bindings. The fixture
 * registers its own binder as the shared one, so tests call QBBinding's static functions and then
 * read that binder, the control's value or the stored description.
 */
#include "Classes/core/QBBinding.h"

#include "Classes/core/QBMidiModelBinding.h"
#include "Classes/core/QBSingletonController.h"
#include "Classes/core/QBTModelBinder.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Observation.h"
#include "Support/TestModel.h"
#include "Support/TestSlider.h"

#include <gtest/gtest.h>

namespace {

struct AdjustCase {
    const char* path;
    std::uint32_t number;
    const char* expected;
};
class QBBindingAdjustTest : public ::testing::TestWithParam<AdjustCase> {};

TEST_P(QBBindingAdjustTest, PutsTheDeckNumberIntoAnonymousPaths)
{
    EXPECT_EQ(QBBinding::adjustBindingKeyPath(GetParam().path, GetParam().number), GetParam().expected);
}

// Only a path component that is exactly "turntable" takes the number, whether first or further in.
// Longer names such as turntableGain or myturntable, and the already numbered turntable1, pass
// through unchanged, and number 0 leaves the path as it is.
INSTANTIATE_TEST_SUITE_P(Table, QBBindingAdjustTest,
                         ::testing::Values(AdjustCase{"turntable.isPlaying", 2, "turntable2.isPlaying"},
                                           AdjustCase{"view.turntable.state", 2, "view.turntable2.state"},
                                           AdjustCase{"turntable.x", 3, "turntable3.x"},
                                           AdjustCase{"turntable.x", 0, "turntable.x"},
                                           AdjustCase{"mixer.turntableGain", 1, "mixer.turntableGain"},
                                           AdjustCase{"turntable1.x", 2, "turntable1.x"},
                                           AdjustCase{"myturntable.x", 1, "myturntable.x"}));

/// Two decks under a root, and a shared binder over it.
struct QBBindingTest : ::testing::Test {
    QBBindingTest()
    {
        model->setDecks({platform::Value(deck1), platform::Value(deck2)});
        root->setDeck(deck1);
        // The gains differ so that a control's value tells which deck it is bound to.
        deck1->setGain(0.1f);
        deck2->setGain(0.2f);
        // QBBinding is never passed a binder; this registration makes it use the one the tests
        // inspect.
        QBSingletonController::registerSharedInstanceForClass(binder, QBTModelBinder::staticClassInfo());
    }
    // Runs before the members are destroyed, so bindings left by a test that stopped at an ASSERT
    // are removed while the decks still exist.
    ~QBBindingTest() override { binder->unbindObjects(); }

    /// A model whose "turntable1" and "turntable2" are decks.
    class Decks : public platform::Object {
    public:
        // Supplies the first component of a numbered path: "turntable2.gain" continues from the
        // second deck.
        platform::Value valueForUndefinedKey(const platform::Key& key) override
        {
            if (key.name() == "turntable1") return platform::Value(first);
            if (key.name() == "turntable2") return platform::Value(second);
            return {};
        }
        platform::Ref<qbtest::TestDeck> first, second;
    };

    platform::Ref<qbtest::TestRoot> model = platform::make<qbtest::TestRoot>();
    platform::Ref<qbtest::TestRoot> root = platform::make<qbtest::TestRoot>();
    platform::Ref<qbtest::TestDeck> deck1 = platform::make<qbtest::TestDeck>();
    platform::Ref<qbtest::TestDeck> deck2 = platform::make<qbtest::TestDeck>();
    // Members are initialised in declaration order. The lambda reads deck1 and deck2, and binder
    // takes decks, so this member has to stay between them.
    platform::Ref<Decks> decks = [this] {
        auto d = platform::make<Decks>();
        d->first = deck1;
        d->second = deck2;
        return d;
    }();
    platform::Ref<QBTModelBinder> binder = platform::make<QBTModelBinder>(decks);
};

// Adds one entry to the description for key, which is created on first use, so repeated calls with
// the same key build up a single description.
void describe(platform::Object& view, const char* key, const char* entry, const char* value)
{
    QBBinding::bindings(view)->bindingInfoForKey(key)->setObjectForKey(platform::Value(value), entry);
}

// The container flag stops a walk that comes from above, not one that starts at the flagged view:
// binding rootView skips nestedChild, while binding nested itself reaches it.
TEST_F(QBBindingTest, BindsTheTreeButLeavesNestedContainersToThemselves)
{
    auto rootView = platform::make<qbtest::TestSlider>();
    auto plain = platform::make<qbtest::TestSlider>();
    auto nested = platform::make<qbtest::TestSlider>();
    auto nestedChild = platform::make<qbtest::TestSlider>();
    rootView->addSubview(plain);
    rootView->addSubview(nested);
    nested->addSubview(nestedChild);
    QBBinding::setIsBindingsContainer(*nested, true);
    describe(*plain, "value", "modelKeyPath", "turntable.gain");
    // Filled by key path, as the interface files do below "bindings".
    QBBinding::bindings(*nestedChild)
        ->setValueForKeyPath(platform::Value("turntable.gain"), platform::KeyPath("value.modelKeyPath"));

    QBBinding::bindControlsWithTurntableNumber(*rootView, 1);
    EXPECT_FLOAT_EQ(plain->value(), 0.1f);
    EXPECT_EQ(nestedChild->writes(), 0);
    QBBinding::bindControlsWithTurntableNumber(*nested, 2);
    EXPECT_FLOAT_EQ(nestedChild->value(), 0.2f);

    deck2->setGain(0.4f);
    EXPECT_FLOAT_EQ(nestedChild->value(), 0.4f);
    EXPECT_FLOAT_EQ(plain->value(), 0.1f);

    QBBinding::unbindControls(*rootView);  // leaves the nested container bound
    deck1->setGain(0.7f);
    // 0.1 is the last value received before unbinding: the 0.7 no longer arrives, and unbinding
    // does not reset the control.
    EXPECT_FLOAT_EQ(plain->value(), 0.1f);
    deck2->setGain(0.5f);
    EXPECT_FLOAT_EQ(nestedChild->value(), 0.5f);
    QBBinding::unbindControls(*nested);
    EXPECT_TRUE(binder->bindings().empty());
}

// A keyPath entry sends the whole description to the MIDI side, even with a modelKeyPath beside
// it, and both paths get the deck number. Blend comes from the description if given there,
// otherwise from the type of the control's getter: true for a float, false for an integer.
TEST_F(QBBindingTest, MidiDescriptionsAreRoutedWithTheirBlendAndWriteBack)
{
    auto view = platform::make<qbtest::TestSlider>();
    describe(*view, "value", "keyPath", "turntable.tempo");
    describe(*view, "value", "modelKeyPath", "turntable.effects.tempo.currentValue");
    describe(*view, "state", "keyPath", "turntable.playPause");
    describe(*view, "nil", "keyPath", "mixer.crossfader");
    // The key "nil" ends up as a null controlKey, which leaves no getter to infer a blend from, so
    // it is stated outright.
    QBBinding::bindings(*view)->bindingInfoForKey("nil")->setObjectForKey(platform::Value(true), "blend");

    QBBinding::bindControlsWithTurntableNumber(*view, 2);
    const platform::ValueArray midi = QBMidiModelBinding::bindings(*view);
    ASSERT_EQ(midi.size(), 3u);
    // keys in order: "nil", "state", "value"
    EXPECT_TRUE(midi[0]["controlKey"].isNull());
    EXPECT_TRUE(midi[0]["blend"].toBool());
    EXPECT_EQ(midi[1]["keyPath"].toString(), "turntable2.playPause");
    EXPECT_FALSE(midi[1]["blend"].toBool());  // an integer getter
    EXPECT_EQ(midi[2]["controlKey"].toString(), "value");
    EXPECT_TRUE(midi[2]["blend"].toBool());  // a float getter
    // The numbered path has replaced the anonymous one in the control's own description.
    EXPECT_EQ(QBBinding::bindings(*view)->bindingInfoForKey("value")->objectForKey("modelKeyPath").toString(),
              "turntable2.effects.tempo.currentValue");
    EXPECT_TRUE(binder->bindings().empty());  // nothing went to the model binder

    QBBinding::unbindControls(*view);
    EXPECT_TRUE(QBMidiModelBinding::bindings(*view).empty());
}

TEST_F(QBBindingTest, DescriptionsAnInterfaceFileAttachedAsADictionaryBindLikeFilledOnes)
{
    auto view = platform::make<qbtest::TestSlider>();
    view->setBindings(platform::Value(platform::ValueDictionary{
        {"value", platform::Value(platform::ValueDictionary{{"modelKeyPath", platform::Value("turntable.gain")}})}}));

    QBBinding::bindControlsWithTurntableNumber(*view, 2);
    EXPECT_FLOAT_EQ(view->value(), 0.2f);
    deck2->setGain(0.6f);
    EXPECT_FLOAT_EQ(view->value(), 0.6f);
    // The dictionary became the view's container, which the binder and the key paths share.
    EXPECT_EQ(QBBinding::bindings(*view)->bindingInfoForKey("value")->objectForKey("modelKeyPath").toString(),
              "turntable.gain");
    QBBinding::unbindControls(*view);
    EXPECT_TRUE(binder->bindings().empty());
}

TEST_F(QBBindingTest, TransformerNameIsLookedUp)
{
    // Set before binding, so that the initial value passes through the transformer as well as the
    // later change.
    deck1->setEnabled(true);
    auto view = platform::make<qbtest::TestSlider>();
    describe(*view, "hidden", "modelKeyPath", "turntable.enabled");
    describe(*view, "hidden", "valueTransformer", "NSNegateBoolean");
    QBBinding::bindControlsWithTurntableNumber(*view, 1);
    EXPECT_FALSE(view->isHidden());
    deck1->setEnabled(false);
    EXPECT_TRUE(view->isHidden());
    QBBinding::unbindControls(*view);
}

TEST_F(QBBindingTest, ViewKeyPathsFillTheDescriptionAndReceiveTheAdjustedPath)
{
    auto view = platform::make<qbtest::TestSlider>();
    QBBinding::bindings(*view);   // attached, as an interface file's loader does first
    view->setValueForKeyPath(platform::Value("turntable.tempo"), platform::KeyPath("bindings.value.keyPath"));
    view->setValueForKeyPath(platform::Value("turntable.effects.tempo.currentValue"),
                             platform::KeyPath("bindings.value.modelKeyPath"));
    const platform::KeyPath written("bindings.value.modelKeyPath");
    // Declared before the observation because the callback holds a reference to it; locals are
    // destroyed in reverse order, so the vector outlives the callback.
    std::vector<std::string> seen;
    const platform::Observation observation = view->observe(
        written, platform::Observe::newValue, [&](const platform::Change& c) { seen.push_back(c.newValue.toString()); });

    QBBinding::bindControlsWithTurntableNumber(*view, 2);
    EXPECT_EQ(view->valueForKeyPath(written).toString(), "turntable2.effects.tempo.currentValue");
    // A single entry shows that the write-back was visible to observers of the view's key path and
    // happened once.
    EXPECT_EQ(seen, std::vector<std::string>{"turntable2.effects.tempo.currentValue"});

    QBBinding::unbindControls(*view);
    // The stored path now says turntable2, which is no longer an anonymous component, so number 1
    // finds nothing to fill in.
    QBBinding::bindControlsWithTurntableNumber(*view, 1);   // bound to deck 2 once, it stays there
    EXPECT_EQ(view->valueForKeyPath(written).toString(), "turntable2.effects.tempo.currentValue");
    QBBinding::unbindControls(*view);
}

// Here the control offers no "bindings" key to write through, so the numbered path has to reach
// the attached description without an undefined key being logged.
TEST_F(QBBindingTest, ControlWithoutBindingsKeyGetsThePathWrittenBackToo)
{
    auto control = platform::make<qbtest::TestDeck>();
    describe(*control, "nil", "keyPath", "turntable.playPause");
    describe(*control, "nil", "modelKeyPath", "turntable.isPlaying");
    const platform::LogCapture log;
    QBBinding::bindControlsWithTurntableNumber(*control, 1);
    EXPECT_EQ(QBBinding::bindings(*control)->bindingInfoForKey("nil")->objectForKey("modelKeyPath").toString(),
              "turntable1.isPlaying");
    EXPECT_FALSE(log.contains("undefined key"));
    QBBinding::unbindControls(*control);
}

}  // namespace
