/*
 * Answers the session manager's requests from lists in memory. Each request is recorded on
 * arrival, then either answered at once or queued with its completion until the test delivers it.
 * Both ways build the answer in the same function, which picks between a failure, a missing list
 * and one page of items.
 */
#include "Support/FakeSpotifyWebAPI.h"

#include "Pellucor/streaming/QBCSpotifySession.h"
#include "Pellucor/streaming/QBCSpotifyUser.h"

#include <algorithm>

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

namespace qbtest {

FakeSpotifyWebAPI::FakeSpotifyWebAPI()
{
    // The transport captures this, so it must be taken away before the object goes; the destructor
    // does so.
    QBCSpotifySessionManager::sharedManager()->setTransport(
        [this](const std::string&, const std::string& path, const QBCSpotifySessionManager::Parameters& parameters,
               QBCSpotifySessionManager::Completion completion) {
            _requests.push_back({path, parameters});
            if (holding) {
                // Only the request is stored, not an answer: a list or failure set while it is
                // held still counts when it is delivered.
                _held.emplace_back(_requests.back(), std::move(completion));
                return;
            }
            completion(answer(_requests.back()));
        });
    signIn();
}

FakeSpotifyWebAPI::~FakeSpotifyWebAPI()
{
    // Signing out comes first, while the transport is still installed, so a request made in
    // response would still end up here.
    signOut();
    QBCSpotifySessionManager::sharedManager()->setTransport(nullptr);
}

void FakeSpotifyWebAPI::signIn()
{
    const auto user = platform::make<QBCSpotifyUser>("dj", "spotify:user:dj", "DJ", "DE");
    QBCSpotifySessionManager::sharedManager()->setSession(platform::make<QBCSpotifySession>("access", "refresh", user));
}

void FakeSpotifyWebAPI::signOut()
{
    QBCSpotifySessionManager::sharedManager()->setSession(nullptr);
}

bool FakeSpotifyWebAPI::deliver()
{
    if (_held.empty()) return false;
    auto [request, completion] = std::move(_held.front());
    // Removed from the queue before the completion runs, so a completion that sends another
    // request or calls deliver again does not meet the same entry.
    _held.pop_front();
    completion(answer(request));
    return true;
}

platform::Result<Value> FakeSpotifyWebAPI::answer(const Request& request) const
{
    // Failures are looked up before lists, so a path that has both answers with status 500.
    if (std::find(_failing.begin(), _failing.end(), request.path) != _failing.end())
        return platform::Error("HTTP", 500, "Internal Server Error");
    const auto list = _lists.find(request.path);
    if (list == _lists.end()) return platform::Error("HTTP", 404, "Not Found");
    // A missing parameter takes the fallback; a present one must be a number, as std::stoul throws
    // otherwise.
    const auto parameter = [&](const char* key, std::size_t fallback) {
        const auto found = request.parameters.find(key);
        return found == request.parameters.end() ? fallback : static_cast<std::size_t>(std::stoul(found->second));
    };
    const std::size_t limit = parameter("limit", 20);
    // Clamping keeps the iterators below inside the list. With 45 items and limit 20, offset 40
    // gives items 40 to 44 and a null "next"; offset 60 becomes 45 and gives an empty page, with
    // 45 reported as its offset.
    const std::size_t offset = std::min(parameter("offset", 0), list->second.size());
    const std::size_t end = std::min(offset + limit, list->second.size());
    ValueArray items(list->second.begin() + static_cast<std::ptrdiff_t>(offset), list->second.begin() + static_cast<std::ptrdiff_t>(end));
    // "total" is the length of the whole list, not of the page. "next" is just a non-null marker
    // while items remain, not an address to follow.
    return Value(ValueDictionary{{"items", Value(std::move(items))},
                                 {"offset", Value(static_cast<std::int64_t>(offset))},
                                 {"limit", Value(static_cast<std::int64_t>(limit))},
                                 {"total", Value(static_cast<std::int64_t>(list->second.size()))},
                                 {"next", end < list->second.size() ? Value("more") : Value::null()}});
}

Value FakeSpotifyWebAPI::playlist(const std::string& id, const std::string& name, const std::string& owner)
{
    return Value(ValueDictionary{{"id", Value(id)},
                                 {"uri", Value("spotify:user:" + owner + ":playlist:" + id)},
                                 {"name", Value(name)},
                                 {"owner", Value(ValueDictionary{{"id", Value(owner)}})}});
}

Value FakeSpotifyWebAPI::trackEntry(const std::string& id, const std::string& name)
{
    // Two artists let tests see how several names are handled; the duration is 201300 ms, that is
    // 3 minutes 21.3 seconds.
    const Value track(ValueDictionary{{"id", Value(id)},
                                      {"uri", Value("spotify:track:" + id)},
                                      {"name", Value(name)},
                                      {"artists", Value(ValueArray{Value(ValueDictionary{{"name", Value("Band")}}),
                                                                   Value(ValueDictionary{{"name", Value("Guest")}})})},
                                      {"album", Value(ValueDictionary{{"name", Value("Record")}})},
                                      {"duration_ms", Value(std::int64_t{201300})}});
    return Value(ValueDictionary{{"track", track}});
}

}  // namespace qbtest
