/*
 * Checks that a weak reference to an interface follows the life of the object behind it. lock()
 * yields a strong pin while the object lives and an empty one afterwards; Speaker reports its
 * destruction through a flag owned by the test.
 */
#include "Platform/Foundation/WeakInterface.h"

#include <gtest/gtest.h>

namespace {

class Greeter {
public:
    virtual ~Greeter() = default;
    virtual int greet() const = 0;
};

// The interface sits after Object in the layout, so its address differs from the object's.
class Speaker final : public platform::Object, public Greeter {
public:
    explicit Speaker(bool* died = nullptr) : _died(died) {}
    ~Speaker() override
    {
        if (_died) *_died = true;
    }
    int greet() const override { return 42; }

private:
    bool* _died;
};

TEST(WeakInterfaceTest, LockHandsBackTheInterfaceOfALiveObject)
{
    auto speaker = platform::make<Speaker>();
    const platform::WeakInterface<Greeter> weak(speaker.get());
    const auto pinned = weak.lock();
    ASSERT_TRUE(pinned);
    // static_cast shifts the pointer to the Greeter part, so a lock that returned the object's own
    // address would fail here.
    EXPECT_EQ(pinned.get(), static_cast<Greeter*>(speaker.get()));
    EXPECT_EQ(pinned->greet(), 42);
    EXPECT_FALSE(weak.expired());
}

TEST(WeakInterfaceTest, AfterTheObjectDiedLockGivesNone)
{
    bool died = false;
    auto speaker = platform::make<Speaker>(&died);
    const platform::WeakInterface<Greeter> weak(speaker.get());
    speaker = nullptr;
    EXPECT_TRUE(died);
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(weak.lock());
    EXPECT_EQ(weak.lock(), nullptr);
    // A weak reference that was never given an object locks to nothing as well.
    EXPECT_FALSE(platform::WeakInterface<Greeter>().lock());
}

TEST(WeakInterfaceTest, APinKeepsTheObjectAliveForItsScope)
{
    bool died = false;
    auto speaker = platform::make<Speaker>(&died);
    const platform::WeakInterface<Greeter> weak(speaker.get());
    {
        const auto pinned = weak.lock();
        speaker = nullptr;   // the last strong reference but the pin's
        // The pin alone now owns the object, which therefore dies when the inner scope closes.
        EXPECT_FALSE(died);
        EXPECT_EQ(pinned->greet(), 42);
    }
    EXPECT_TRUE(died);
    EXPECT_FALSE(weak.lock());
}

}  // namespace
