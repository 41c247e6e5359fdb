#pragma once
#include "Platform/Foundation/Value.h"

#include <string>
#include <vector>

namespace qbtest {

/// Stores the program's factory values of `keys` in the standard settings for the length of a
/// scope, and removes them at its end, so that a test sees the values as the program has them
/// without registering anything for the tests after it. Main thread.
class FactorySettingsScope {
public:
    explicit FactorySettingsScope(std::vector<std::string> keys);
    /// Every setting the settings pages of the bundle show.
    static std::vector<std::string> keysOfSettingsPages();
    ~FactorySettingsScope();
    FactorySettingsScope(const FactorySettingsScope&) = delete;
    FactorySettingsScope& operator=(const FactorySettingsScope&) = delete;

private:
    std::vector<std::string> _keys;
};

}  // namespace qbtest
