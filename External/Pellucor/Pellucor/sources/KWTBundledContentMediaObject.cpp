/*
 * Makes a bundled file's identifier independent of where the bundle lies, building it once per
 * object.
 */
#include "Pellucor/sources/KWTBundledContentMediaObject.h"

#include "Platform/Foundation/Bundle.h"

const platform::ClassInfo& KWTBundledContentMediaObject::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWTBundledContentMediaObject>(
        "KWTBundledContentMediaObject", KWCFileSystemMediaObject::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(KWTBundledContentMediaObject);

std::string KWTBundledContentMediaObject::identifier() const
{
    std::call_once(_made, [this] {
        std::string bundle = platform::URL::fileURL(platform::Bundle::main().resourcePath()).absoluteString();
        // Without the slash, a sibling folder whose name merely begins alike would match too.
        if (!bundle.ends_with('/')) bundle += '/';
        std::string text = URL().absoluteString();
        for (std::size_t at = 0; (at = text.find(bundle, at)) != std::string::npos; at += 8)
            text.replace(at, bundle.size(), "bundle:/");
        _identifier = std::move(text);
    });
    return _identifier;
}
