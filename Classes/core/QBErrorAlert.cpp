/*
 * Builds an alert from an error's description and the localized "OK", and hands it back without
 * showing it.
 */
#include "Classes/core/QBErrorAlert.h"

#include "Platform/Foundation/LocalizedStrings.h"

platform::Ref<platform::AlertView> alertViewWithError(const platform::Error& error)
{
    return platform::make<platform::AlertView>(error.description(), std::string(),
                                               platform::LocalizedStrings::main().localizedString("OK"),
                                               std::vector<std::string>{});
}
