/*
 * Builds the sharing page's address from the collected texts and the first collected URL.
 */
#include "Classes/core/STFacebookActivity.h"

#include "Classes/core/QBAppUtilities.h"

const platform::ClassInfo& STFacebookActivity::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<STFacebookActivity>("STFacebookActivity", STShareActivity::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(STFacebookActivity);

platform::URL STFacebookActivity::composeURL() const
{
    std::string address = kComposePage + "?";
    // With an address the query reads "?u=...&quote=...", without one just "?quote=..."; further
    // addresses are not sent.
    if (!_sharingUrls.empty())
        address += "u=" + QBAppUtilities::escapeStringForURLArgument(_sharingUrls.front().absoluteString()) + "&";
    return platform::URL::fromString(address + "quote=" + QBAppUtilities::escapeStringForURLArgument(sharingText()));
}
