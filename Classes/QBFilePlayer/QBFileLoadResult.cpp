/*
 * Translates a load's outcome to and from a notification's dictionary; an absent entry stands for
 * a missing value, so both directions must share the same keys.
 */
#include "Classes/QBFilePlayer/QBFileLoadResult.h"

namespace {

constexpr const char* kURLKey = "URL";
constexpr const char* kLoadingSuccessKey = "LoadingSuccess";
constexpr const char* kErrorKey = "error";

}  // namespace

platform::ValueDictionary QBFileLoadResult::userInfo() const
{
    platform::ValueDictionary info{{kLoadingSuccessKey, loadingSuccess}};
    if (url.isValid()) info.emplace(kURLKey, url);
    if (error) info.emplace(kErrorKey, *error);
    return info;
}

QBFileLoadResult QBFileLoadResult::fromUserInfo(const platform::ValueDictionary& userInfo)
{
    QBFileLoadResult result;
    if (const auto found = userInfo.find(kURLKey); found != userInfo.end()) result.url = found->second.asURL();
    if (const auto found = userInfo.find(kLoadingSuccessKey); found != userInfo.end())
        result.loadingSuccess = found->second.toBool();
    // An entry that is not a string is passed over, leaving the error empty, just as if the key
    // were absent.
    if (const auto found = userInfo.find(kErrorKey); found != userInfo.end() && found->second.isString())
        result.error = found->second.asString();
    return result;
}
