#pragma once
#include "Pellucor/model/KWCMediaGroup.h"
#include "Pellucor/model/KWCMediaObject.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

/// Identifiers of the sources; the host compares stored identifiers' prefixes with them.
inline constexpr std::string_view KWCMediaSourceSpotifyIdentifier = "spotify";
inline constexpr std::string_view KWCMediaSourceFileSystemIdentifier = "file";
inline constexpr std::string_view KWCMediaSourceiTunesIdentifier = "com.apple.iTunes";

/// Posted by a source, as its object, when it begins and ends loading its root groups.
inline constexpr std::string_view KWCMediaSourceDidStartLoadingNotification = "KWCMediaSourceDidStartLoadingNotification";
inline constexpr std::string_view KWCMediaSourceDidFinishLoadingNotification = "KWCMediaSourceDidFinishLoadingNotification";

/// One source of media: the music library, the file system, the streaming service, the
/// videos. It offers root groups by type identifier and finds groups and media objects by
/// identifier again. The base is inert; every concrete source specialises it and fills the
/// properties. Held by the media library; groups and media objects refer to it weakly.
/// Main thread.
class KWCMediaSource : public platform::Object {
    QB_OBJECT(KWCMediaSource)
public:
    static inline const platform::Key kIdentifier{"identifier"};
    static inline const platform::Key kName{"name"};
    static inline const platform::Key kGroups{"groups"};
    static inline const platform::Key kLoading{"loading"};
    static inline const platform::Key kError{"error"};

    /// Root groups by type identifier.
    using Groups = std::map<std::string, platform::Ref<KWCMediaGroup>, std::less<>>;
    /// Called on the main thread with the query, whether the search has finished, its error
    /// and the group that collects the results.
    using SearchProgressBlock = std::function<void(const std::string& query, bool finished,
                                                   const std::optional<platform::Error>& error,
                                                   const platform::Ref<KWCMediaGroup>& results)>;

    KWCMediaSource();
    ~KWCMediaSource() override;

    /// The key the library holds the source under and the scheme of its media-model URIs.
    virtual std::string identifier() const { return _identifier; }
    virtual std::string name() const { return _name; }
    virtual Groups groups() const { return _groups; }
    bool isLoading() const { return _loading; }
    const std::optional<platform::Error>& error() const { return _error; }

    /// The media object with that identifier; the library passes the whole media-model URI,
    /// which each source interprets. The base finds nothing.
    virtual platform::Ref<KWCMediaObject> mediaObjectForIdentifier(const std::string& identifier);
    /// The group with that identifier (a URI without its scheme). The base finds nothing.
    virtual platform::Ref<KWCMediaGroup> mediaGroupForIdentifier(const std::string& identifier);
    /// Starts a search whose progress reaches `progressBlock`. The base does nothing.
    virtual void searchMediaObjects(const std::string& query, SearchProgressBlock progressBlock);

protected:
    void setIdentifier(std::string identifier);
    void setName(std::string name);
    void setGroups(Groups groups);
    void setLoading(bool loading);
    void setError(std::optional<platform::Error> error);

private:
    std::string _identifier;
    std::string _name;
    Groups _groups;
    bool _loading = false;
    std::optional<platform::Error> _error;
};
