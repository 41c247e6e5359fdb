#pragma once
#include "Platform/Foundation/Object.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class FXPack;
namespace platform {
class Defaults;
class LocalizedStrings;
}  // namespace platform

/// The effect packs the user can choose from (one built-in pack, "Essentials") and the
/// user's favourite effect types. The favourites live only in the settings, under
/// "FXPackManagerFavorites", which the settings mirror also keeps in the cloud store, so
/// every read sees the latest value from either side. One shared instance, made on first
/// use; main thread.
class FXPackManager : public platform::Object {
    QB_OBJECT(FXPackManager)
public:
    static inline const platform::Key kAvailablePacks{"availablePacks"};
    static inline const platform::Key kFavoriteTypes{"favoriteTypes"};
    /// The settings key of the favourites.
    static constexpr std::string_view kFavoritesDefaultsKey = "FXPackManagerFavorites";

    /// Over the standard settings and the main bundle's texts.
    FXPackManager();
    /// Over `defaults` and `strings` (both must outlive the manager; tests use their own).
    FXPackManager(platform::Defaults& defaults, const platform::LocalizedStrings& strings);

    /// The one manager of the process.
    static FXPackManager& sharedInstance();

    /// The packs, built once.
    const std::vector<platform::Ref<FXPack>>& availablePacks() const noexcept { return m_availablePacks; }
    /// The types of every pack, in pack order.
    std::vector<std::string> availableTypes() const;
    /// The types of the packs of `kind`, in pack order.
    std::vector<std::string> availableTypesForKind(std::int64_t kind) const;

    /// The stored favourites, in the user's order; empty when none are stored. Entries that
    /// are not texts (the value comes from a file and the cloud) are left out.
    std::vector<std::string> favoriteTypes() const;
    /// Stores `types` as the favourites.
    void setFavoriteTypes(const std::vector<std::string>& types);
    /// Appends `type` unless it is empty or already a favourite.
    void addFavoriteType(const std::string& type);
    /// Removes `type` when it is a favourite.
    void removeFavoriteType(const std::string& type);
    /// Inserts `types` so that they end at `indexes` (one index per type, the last at most
    /// the current count); otherwise changes nothing.
    void insertFavoriteTypesAtIndexes(const std::vector<std::string>& types, const std::set<std::size_t>& indexes);
    /// Removes the favourites at `indexes` when every one lies inside the list; otherwise
    /// changes nothing.
    void removeFavoriteTypesAtIndexes(const std::set<std::size_t>& indexes);
    /// Moves one favourite from `from` to `to`, announcing the replaced range from the
    /// smaller index to the end; ignores indexes outside the list.
    void moveFavoriteTypeAtIndexToIndex(std::size_t from, std::size_t to);

private:
    void storeFavorites(const std::vector<std::string>& types);
    platform::ValueArray availablePacksValue() const;
    platform::ValueArray favoriteTypesValue() const;

    platform::Defaults& m_defaults;
    std::vector<platform::Ref<FXPack>> m_availablePacks;
};
