/*
 * Keeps the list of effect packs and edits the user's favourite types. The packs are built once,
 * in the constructor, from what the effect registry lists. The favourites have no copy in memory:
 * each edit reads them from the defaults, checks its indexes, opens a change notice, alters the
 * local list and writes it back whole through storeFavorites(). Edits by name are turned into
 * edits by index, so they share those checks and notices.
 */
#include "Classes/effects/FXPackManager.h"

#include "Classes/effects/FXPack.h"
#include "Classes/effects/FXRegistry.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/LocalizedStrings.h"

#include <algorithm>

namespace {

// The range is half open: 1 and 4 give 1, 2, 3, and equal bounds give an empty list.
std::vector<std::size_t> indexRange(std::size_t first, std::size_t end)
{
    std::vector<std::size_t> indexes;
    for (std::size_t i = first; i < end; ++i) indexes.push_back(i);
    return indexes;
}

}  // namespace

const platform::ClassInfo& FXPackManager::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<FXPackManager>("FXPackManager", platform::Object::staticClassInfo())
            .readOnly(kAvailablePacks, &FXPackManager::availablePacksValue)
            .readOnly(kFavoriteTypes, &FXPackManager::favoriteTypesValue)
            .sharedInstance([] { return platform::Ref<platform::Object>(&FXPackManager::sharedInstance()); });
    return info;
}

QB_REGISTER_CLASS(FXPackManager);

FXPackManager::FXPackManager() : FXPackManager(platform::Defaults::standard(), platform::LocalizedStrings::main()) {}

// The defaults are kept by reference and must outlive the manager. The strings are used only here,
// so the pack's name keeps the translation it had at construction.
FXPackManager::FXPackManager(platform::Defaults& defaults, const platform::LocalizedStrings& strings)
    : m_defaults(defaults)
{
    // The effects list their own packs; the packs themselves are these.
    m_availablePacks.push_back(FXPack::packWithName(strings.localizedString("Essentials"), "pack-builtin", 0,
                                                    FXRegistry::shared().typesInPack(FXPackID::essentials)));
}

FXPackManager& FXPackManager::sharedInstance()
{
    // Made on the first call; the static reference keeps the object alive for the callers that
    // receive a plain reference.
    static const platform::Ref<FXPackManager> shared = platform::make<FXPackManager>();
    return *shared;
}

std::vector<std::string> FXPackManager::availableTypes() const
{
    std::vector<std::string> types;
    for (const auto& pack : m_availablePacks) types.insert(types.end(), pack->types().begin(), pack->types().end());
    return types;
}

std::vector<std::string> FXPackManager::availableTypesForKind(std::int64_t kind) const
{
    std::vector<std::string> types;
    for (const auto& pack : m_availablePacks)
        if (pack->kind() == kind) types.insert(types.end(), pack->types().begin(), pack->types().end());
    return types;
}

std::vector<std::string> FXPackManager::favoriteTypes() const
{
    std::vector<std::string> types;
    for (const platform::Value& entry : m_defaults.arrayForKey(kFavoritesDefaultsKey))
        if (entry.isString()) types.push_back(entry.asString());
    return types;
}

void FXPackManager::setFavoriteTypes(const std::vector<std::string>& types)
{
    QB_ASSERT_MAIN_THREAD();
    // Replaces the list as given, without the check for empty and duplicate names that
    // addFavoriteType() makes.
    const platform::ChangeNotice notice(*this, kFavoriteTypes);
    storeFavorites(types);
}

void FXPackManager::addFavoriteType(const std::string& type)
{
    const std::vector<std::string> favorites = favoriteTypes();
    if (type.empty() || std::find(favorites.begin(), favorites.end(), type) != favorites.end()) return;
    // The index one past the last entry appends.
    insertFavoriteTypesAtIndexes({type}, {favorites.size()});
}

void FXPackManager::removeFavoriteType(const std::string& type)
{
    const std::vector<std::string> favorites = favoriteTypes();
    const auto found = std::find(favorites.begin(), favorites.end(), type);
    if (found == favorites.end()) return;
    removeFavoriteTypesAtIndexes({static_cast<std::size_t>(found - favorites.begin())});
}

void FXPackManager::insertFavoriteTypesAtIndexes(const std::vector<std::string>& types,
                                                 const std::set<std::size_t>& indexes)
{
    QB_ASSERT_MAIN_THREAD();
    std::vector<std::string> favorites = favoriteTypes();
    // The set is sorted, so its last element is the largest index. Keeping that within the old
    // size keeps every insert position inside the list.
    if (indexes.empty() || indexes.size() != types.size() || *indexes.rbegin() > favorites.size()) return;
    const platform::ChangeNotice notice(*this, kFavoriteTypes, platform::ChangeKind::insertion,
                                        std::vector<std::size_t>(indexes.begin(), indexes.end()));
    // Ascending inserts: each index names the type's place in the finished list.
    auto type = types.begin();
    for (const std::size_t index : indexes)
        favorites.insert(favorites.begin() + static_cast<std::ptrdiff_t>(index), *type++);
    storeFavorites(favorites);
}

void FXPackManager::removeFavoriteTypesAtIndexes(const std::set<std::size_t>& indexes)
{
    QB_ASSERT_MAIN_THREAD();
    std::vector<std::string> favorites = favoriteTypes();
    // Strictly below the size here, unlike for inserting, because each index must name an existing
    // entry.
    if (indexes.empty() || *indexes.rbegin() >= favorites.size()) return;
    const platform::ChangeNotice notice(*this, kFavoriteTypes, platform::ChangeKind::removal,
                                        std::vector<std::size_t>(indexes.begin(), indexes.end()));
    // Descending, so the indexes still to remove keep their places.
    for (auto index = indexes.rbegin(); index != indexes.rend(); ++index)
        favorites.erase(favorites.begin() + static_cast<std::ptrdiff_t>(*index));
    storeFavorites(favorites);
}

void FXPackManager::moveFavoriteTypeAtIndexToIndex(std::size_t from, std::size_t to)
{
    QB_ASSERT_MAIN_THREAD();
    std::vector<std::string> favorites = favoriteTypes();
    const std::size_t count = favorites.size();
    if (from >= count || to >= count) return;
    // The announced range runs from the lower of the two places to the end of the list: moving 1
    // to 3 among five entries reports 1, 2, 3 and 4.
    const platform::ChangeNotice notice(*this, kFavoriteTypes, platform::ChangeKind::replacement,
                                        indexRange(std::min(from, to), count));
    std::string moved = std::move(favorites[from]);
    favorites.erase(favorites.begin() + static_cast<std::ptrdiff_t>(from));
    // The target is the place in the finished list, counted after the removal: moving 0 to 2 in A,
    // B, C leaves B, C, then inserts at the end for B, C, A.
    favorites.insert(favorites.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    storeFavorites(favorites);
}

void FXPackManager::storeFavorites(const std::vector<std::string>& types)
{
    // Sends no notice itself; callers must hold theirs open around this write so that observers
    // are told of it.
    m_defaults.setObjectForKey(platform::Value(platform::ValueArray(types.begin(), types.end())), kFavoritesDefaultsKey);
}

platform::ValueArray FXPackManager::availablePacksValue() const
{
    return platform::ValueArray(m_availablePacks.begin(), m_availablePacks.end());
}

platform::ValueArray FXPackManager::favoriteTypesValue() const
{
    const std::vector<std::string> favorites = favoriteTypes();
    return platform::ValueArray(favorites.begin(), favorites.end());
}
