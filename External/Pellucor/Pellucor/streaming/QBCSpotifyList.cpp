/*
 * Gathers a paged list by asking for one page at a time. loadAllPages() puts the request and its
 * completion into a shared PageLoad, and loadPage() calls itself from each answer until the list
 * is complete. The callback's shared pointer keeps that state alive between pages. An error on a
 * later page ends the load and drops the items gathered before it.
 */
#include "Pellucor/streaming/QBCSpotifyList.h"

#include <memory>

using platform::Value;
using platform::ValueArray;

namespace {

/// The pages asked so far and what they held.
struct PageLoad {
    std::string path;
    QBCSpotifySessionManager::Parameters parameters;
    QBCSpotifyList::Completion completion;
    ValueArray items;
};

void loadPage(const std::shared_ptr<PageLoad>& load)
{
    QBCSpotifySessionManager::sharedManager()->GET(load->path, load->parameters, [load](platform::Result<Value> answer) {
        if (!answer) return load->completion(answer.error());
        const Value& page = *answer;
        const auto asked = load->parameters.find("offset");
        const std::int64_t offset = asked == load->parameters.end() ? 0 : std::stoll(asked->second);
        // A page other than the one asked would make the load go round in circles.
        if (!page.isDictionary() || !page["items"].isArray() || page["offset"].toInt64() != offset)
            return load->completion(platform::Error(std::string(QBCSpotifyErrorDomain), QBCSpotifySessionManager::kErrorUnexpectedResponse,
                                                    "Unexpected response recevied from Spotify"));
        const ValueArray& items = page["items"].asArray();
        load->items.insert(load->items.end(), items.begin(), items.end());
        // Counts the items received, not the limit asked: with a total of 120 and pages of 50 the
        // offsets are 0, 50 and 100, and 100 + 20 = 120 ends the load.
        const std::int64_t next = offset + static_cast<std::int64_t>(items.size());
        // An empty page would leave next equal to offset and ask for the same page again.
        if (items.empty() || next >= page["total"].toInt64()) return load->completion(std::move(load->items));
        load->parameters["offset"] = std::to_string(next);
        loadPage(load);
    });
}

}  // namespace

void QBCSpotifyList::loadAllPages(std::string path, QBCSpotifySessionManager::Parameters parameters, Completion completion)
{
    loadPage(std::make_shared<PageLoad>(PageLoad{std::move(path), std::move(parameters), std::move(completion), {}}));
}
