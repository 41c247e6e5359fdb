#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/URL.h"

#include <map>
#include <string>

class KWCMediaObject;
class KWCMediaSource;

/// The registry of media sources by source identifier, with the one shared library of the
/// process that the host installs. The base registers nothing; a subclass supplies the
/// dictionary. The shared library is installed and read on the main thread.
class KWCPellucor : public platform::Object {
    QB_OBJECT(KWCPellucor)
public:
    static inline const platform::Key kMediaSources{"mediaSources"};

    using MediaSources = std::map<std::string, platform::Ref<KWCMediaSource>, std::less<>>;

    KWCPellucor();
    ~KWCPellucor() override;

    /// The installed library, or null before the host installs one.
    static platform::Ref<KWCPellucor> sharedLibrary();
    /// Installs `library`, releasing the one before; null empties the slot.
    static void setSharedPellucor(platform::Ref<KWCPellucor> library);

    /// The sources by identifier; empty in the base.
    virtual const MediaSources& mediaSources() const;
    /// The source registered under `identifier`; null for an empty or unknown one.
    platform::Ref<KWCMediaSource> mediaSourceForIdentifier(std::string_view identifier) const;
    /// Asks the source registered under the URI's scheme (exactly as written) for the media
    /// object, passing the whole URI; null when no source has that scheme.
    platform::Ref<KWCMediaObject> mediaObjectForURI(const platform::URL& uri) const;
};
