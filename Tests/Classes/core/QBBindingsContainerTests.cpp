/*
 * Checks that the container creates descriptions on first request and returns the same object
 * afterwards.
 */
#include "Classes/core/QBBindingsContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(QBBindingsContainerTest, DescribesItselfAndMakesEmptyDescriptionsOnDemand)
{
    auto container = platform::make<QBBindingsContainer>();
    EXPECT_EQ(container->bindingInfoForKey("value").get(), container->bindingInfoForKey("value").get());
    container->setValueForKey(platform::Value(platform::ValueDictionary{{"modelKeyPath", "mixer.masterVolume"}}),
                              platform::Key("hidden"));
    // The lookup above was enough to create "value", and keys come in alphabetical order, not
    // creation order.
    EXPECT_EQ(container->keys(), (std::vector<std::string>{"hidden", "value"}));
    EXPECT_EQ(container->description().rfind("QBBindingsContainer: ", 0), 0u);
}

}  // namespace
