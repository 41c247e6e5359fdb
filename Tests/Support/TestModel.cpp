/*
 * Describes the three test classes to the key-value system and registers them by name. Each
 * staticClassInfo() ties keys to getters and setters in a table that extends the one of Object.
 */
#include "TestModel.h"

namespace qbtest {

using platform::ClassInfo;
using platform::ValueKind;

const ClassInfo& TestSong::staticClassInfo()
{
    // A function-local static is built on the first call, after Object's table, which its
    // arguments ask for, so nothing depends on the initialisation order of source files.
    static const ClassInfo info = ClassInfo::describe<TestSong>("TestSong", Object::staticClassInfo())
                                      .property(kName, &TestSong::name, &TestSong::setName)
                                      .property(kLoadingSuccess, &TestSong::loadingSuccess, &TestSong::setLoadingSuccess);
    return info;
}

const ClassInfo& TestDeck::staticClassInfo()
{
    // The two derived keys have no setter to announce them, so dependsOn() names what they are
    // computed from: setCount(4) also turns doubleCount into 8. songLoaded needs a path, because
    // its flag lives in the song and the song itself can be replaced. items has no whole-array
    // setter and changes through insertItem() and removeItem().
    static const ClassInfo info = ClassInfo::describe<TestDeck>("TestDeck", Object::staticClassInfo())
                                      .property(kCount, &TestDeck::count, &TestDeck::setCount)
                                      .property(kLevel, &TestDeck::level, &TestDeck::setLevel)
                                      .property(kGain, &TestDeck::gain, &TestDeck::setGain)
                                      .property(kEnabled, &TestDeck::isEnabled, &TestDeck::setEnabled)
                                      .property(kSong, &TestDeck::song, &TestDeck::setSong)
                                      .readOnly(kDoubleCount, &TestDeck::doubleCount)
                                      .readOnly(kSongLoaded, &TestDeck::songLoaded)
                                      .readOnly(kItems, &TestDeck::items)
                                      .dependsOn(kDoubleCount, {"count"})
                                      .dependsOn(kSongLoaded, {"song.loadingSuccess"})
                                      .answers({"awakeFromNib"});
    return info;
}

const ClassInfo& TestRoot::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::describe<TestRoot>("TestRoot", Object::staticClassInfo())
                                      .property(kDeck, &TestRoot::deck, &TestRoot::setDeck)
                                      .property(kDecks, &TestRoot::decks, &TestRoot::setDecks);
    return info;
}

QB_REGISTER_CLASS(TestSong);
QB_REGISTER_CLASS(TestDeck);
QB_REGISTER_CLASS(TestRoot);

}  // namespace qbtest
