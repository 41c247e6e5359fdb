/*
 * Gives key-value tests a small object graph: a root holds decks, and a deck holds a song. Except
 * for setDecks(), the mutators keep a ChangeNotice in scope while they change the member, so the
 * notice is opened on the old value and destroyed once the new one is in place. They do not
 * compare old and new, so setting an equal value goes through a notice as well. Derived getters
 * compute their answer on each call and store nothing.
 */
#pragma once
#include "Platform/Foundation/Object.h"

#include <string>

namespace qbtest {

/// A small observable object for the key-value tests: a name and a loading flag.
class TestSong : public platform::Object {
    QB_OBJECT(TestSong)
public:
    static inline const platform::Key kName{"name"};
    static inline const platform::Key kLoadingSuccess{"loadingSuccess"};

    std::string name() const { return _name; }
    void setName(std::string name)
    {
        // The notice needs a name: an unnamed temporary would be destroyed at the end of its own
        // statement, before the assignment it has to enclose.
        const platform::ChangeNotice notice(*this, kName);
        _name = std::move(name);
    }
    bool loadingSuccess() const { return _loadingSuccess; }
    void setLoadingSuccess(bool success)
    {
        const platform::ChangeNotice notice(*this, kLoadingSuccess);
        _loadingSuccess = success;
    }

private:
    std::string _name;
    bool _loadingSuccess = false;
};

/// An observable object with typed properties, a Boolean getter alias, a to-one relation
/// that gets replaced, and derived keys that depend on a key and on a key path.
class TestDeck : public platform::Object {
    QB_OBJECT(TestDeck)
public:
    // The dependencies in staticClassInfo() spell "count" and "song.loadingSuccess" as literals,
    // so a changed key string here or in TestSong must be changed there too.
    static inline const platform::Key kCount{"count"};
    static inline const platform::Key kLevel{"level"};
    static inline const platform::Key kGain{"gain"};
    static inline const platform::Key kEnabled{"enabled"};
    static inline const platform::Key kSong{"song"};
    static inline const platform::Key kDoubleCount{"doubleCount"};
    static inline const platform::Key kSongLoaded{"songLoaded"};
    static inline const platform::Key kItems{"items"};

    int count() const { return _count; }
    void setCount(int count)
    {
        const platform::ChangeNotice notice(*this, kCount);
        _count = count;
    }
    double level() const { return _level; }
    void setLevel(double level)
    {
        const platform::ChangeNotice notice(*this, kLevel);
        _level = level;
    }
    float gain() const { return _gain; }
    void setGain(float gain)
    {
        const platform::ChangeNotice notice(*this, kGain);
        _gain = gain;
    }
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled)
    {
        const platform::ChangeNotice notice(*this, kEnabled);
        _enabled = enabled;
    }
    platform::Ref<TestSong> song() const { return _song; }
    void setSong(platform::Ref<TestSong> song)
    {
        // Replacing the song can change songLoaded without any flag being set: when a loaded song
        // gives way to null, it goes from true to false.
        const platform::ChangeNotice notice(*this, kSong);
        _song = std::move(song);
    }
    // Computed from the count, so 3 gives 6. The count must stay within half the range of int, as
    // signed overflow is undefined.
    int doubleCount() const { return _count * 2; }
    // No song counts as not loaded, and the null test has to come first.
    bool songLoaded() const { return _song && _song->loadingSuccess(); }

    // Returns a copy, so changing the result leaves the deck's own array as it was.
    platform::ValueArray items() const { return _items; }
    void insertItem(platform::Value item, std::size_t index)
    {
        // The notice carries the kind of change and the position, so the change can be described
        // as one insertion instead of a new array. The index may equal the size, which appends:
        // inserting x at 1 into {a, b} gives {a, x, b}.
        const platform::ChangeNotice notice(*this, kItems, platform::ChangeKind::insertion, {index});
        _items.insert(_items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    }
    void removeItem(std::size_t index)
    {
        // The index is the item's position before the removal. It must be below the size, since
        // erasing at the end iterator is undefined.
        const platform::ChangeNotice notice(*this, kItems, platform::ChangeKind::removal, {index});
        _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(index));
    }

private:
    int _count = 0;
    double _level = 0.0;
    float _gain = 1.0f;
    bool _enabled = false;
    platform::Ref<TestSong> _song;
    platform::ValueArray _items;
};

/// A model root that holds decks, as key paths through several objects need.
class TestRoot : public platform::Object {
    QB_OBJECT(TestRoot)
public:
    static inline const platform::Key kDeck{"deck"};
    static inline const platform::Key kDecks{"decks"};

    platform::Ref<TestDeck> deck() const { return _deck; }
    void setDeck(platform::Ref<TestDeck> deck)
    {
        const platform::ChangeNotice notice(*this, kDeck);
        _deck = std::move(deck);
    }
    platform::ValueArray decks() const { return _decks; }
    // Assigns without a ChangeNotice, unlike setDeck().
    void setDecks(platform::ValueArray decks) { _decks = std::move(decks); }

private:
    platform::Ref<TestDeck> _deck;
    platform::ValueArray _decks;
};

}  // namespace qbtest
