/*
 * Checks that a RegistrySnapshot undoes, when it goes out of scope, what was added to the
 * transformer registry and to the shared singletons meanwhile. The test adds a new transformer,
 * replaces an existing one and has a singleton made inside the snapshot's block, then looks at all
 * three after it.
 */
#include "Support/RegistrySnapshot.h"

#include "Classes/core/QBSingletonController.h"

#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/NegateBooleanTransformer.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/ValueTransformerRegistry.h"
#include "Platform/Foundation/Weak.h"

#include <gtest/gtest.h>

namespace {

using platform::ValueTransformerRegistry;

class SnapshotTestObject : public platform::Object {
    QB_OBJECT(SnapshotTestObject)
};

const platform::ClassInfo& SnapshotTestObject::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<SnapshotTestObject>("SnapshotTestObject", platform::Object::staticClassInfo());
    return info;
}

TEST(RegistrySnapshotTest, PutsTheRegistriesBackAndKeepsDroppedInstancesAlive)
{
    auto& transformers = ValueTransformerRegistry::shared();
    // Kept to compare by address later: the same object must come back, not just one of the same
    // kind.
    const auto negation = transformers.lookup(ValueTransformerRegistry::kNegateBooleanName);
    ASSERT_TRUE(negation);
    // Weak, so that the test itself does not keep the instance alive and a later lock() shows that
    // something else does.
    platform::Weak<platform::Object> made;
    {
        // Lives only for this block; the closing brace triggers the restore.
        const qbtest::RegistrySnapshot snapshot;
        platform::ClassRegistry::shared().add(SnapshotTestObject::staticClassInfo());
        transformers.add("SnapshotTestTransformer", platform::make<platform::NegateBooleanTransformer>());
        transformers.add(ValueTransformerRegistry::kNegateBooleanName, platform::make<platform::NegateBooleanTransformer>());
        made = QBSingletonController::sharedInstanceForClassWithName("SnapshotTestObject");
        ASSERT_TRUE(made.lock());
    }
    EXPECT_FALSE(transformers.lookup("SnapshotTestTransformer"));
    EXPECT_EQ(transformers.lookup(ValueTransformerRegistry::kNegateBooleanName).get(), negation.get());
    EXPECT_FALSE(QBSingletonController::sharedInstances().contains("SnapshotTestObject"));
    // Held until the end, so a new instance cannot reuse its address and the last comparison means
    // something.
    const auto dropped = made.lock();
    EXPECT_TRUE(dropped) << "others may still hold a dropped shared instance";
    // The class stays registered, so the next request makes a new instance.
    const auto next = QBSingletonController::sharedInstanceForClassWithName("SnapshotTestObject");
    ASSERT_TRUE(next);
    EXPECT_NE(next.get(), dropped.get());
}

}  // namespace
