#pragma once
#include "Classes/libraries/QBLibraryItem.h"

#include "Platform/Foundation/Weak.h"

#include <string>

class QBSampleCollection;
class Sampler;

/// One audio file a pad may play, in its collection's folder. A user sample can be renamed
/// (the pads that play it follow) and deleted; a built-in one cannot. Owned by its
/// collection; main thread.
class QBSample final : public QBLibraryItem {
    QB_OBJECT(QBSample)
public:
    QBSample(std::string filename = {}, QBSampleCollection* collection = nullptr);

    const std::string& filename() const noexcept { return m_filename; }
    platform::Ref<QBSampleCollection> collection() const;
    std::string path() const override;
    /// The file name without its extension.
    std::string name() const override;
    /// Renames a user sample's file to the text made safe as a file name; every pad of
    /// `sampler` (when given) that plays the old file gets the new one.
    void setNameFollowingPads(const std::string& text, Sampler* sampler);
    void setName(const std::string& text) override { setNameFollowingPads(text, nullptr); }
    bool validateName(const std::string& text) const override;
    /// Samples go onto pads, not decks.
    bool canLoad() const override { return false; }
    /// Removes a user sample's file and refreshes its collection on the next pass of the main loop.
    bool deleteItem() override;
    std::string localizedKindName() const override { return localizedClassName(); }
    static std::string localizedClassName();

    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;

private:
    bool isBuiltIn() const;

    std::string m_filename;
    platform::Weak<QBSampleCollection> m_collection;
};
