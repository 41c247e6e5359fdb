/*
 * Builds the compose page's address from the post. Since addURL is not overridden here, shared
 * addresses are already part of sharingText, and the single "text" argument carries both.
 */
#include "Classes/core/STTwitterActivity.h"

#include "Classes/core/QBAppUtilities.h"

const platform::ClassInfo& STTwitterActivity::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<STTwitterActivity>("STTwitterActivity", STShareActivity::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(STTwitterActivity);

platform::URL STTwitterActivity::composeURL() const
{
    return platform::URL::fromString(kComposePage + "?text=" + QBAppUtilities::escapeStringForURLArgument(sharingText()));
}
