/*
 * Answers for a preview from the one media object it holds, which it also hands to the base.
 * Without an object the URL is empty, the duration is 0 and no object compares equal.
 */
#include "Pellucor/screens/VQCMediaObjectAudioPlayerItem.h"

#include "Pellucor/model/KWCMediaObject.h"

const platform::ClassInfo& VQCMediaObjectAudioPlayerItem::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQCMediaObjectAudioPlayerItem>("VQCMediaObjectAudioPlayerItem", VQMediaObjectAudioPlayerItem::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQCMediaObjectAudioPlayerItem);

VQCMediaObjectAudioPlayerItem::VQCMediaObjectAudioPlayerItem(platform::Ref<KWCMediaObject> object) : _object(std::move(object))
{
    setMediaObject(platform::Value(_object));
}

platform::URL VQCMediaObjectAudioPlayerItem::audioFileURL() const { return _object ? _object->URL() : platform::URL(); }

double VQCMediaObjectAudioPlayerItem::duration() const
{
    const platform::Value seconds = _object ? _object->duration() : platform::Value();
    // The fraction is cut off, not rounded: 215.9 gives 215. A value that is no number gives 0.
    return seconds.isNumber() ? static_cast<double>(static_cast<std::int64_t>(seconds.toDouble())) : 0.0;
}

bool VQCMediaObjectAudioPlayerItem::isMediaObjectEqualTo(const platform::Object* object) const
{
    const auto* other = dynamic_cast<const KWCMediaObject*>(object);
    if (!_object || !other) return false;
    const platform::URL uri = _object->pellucorURI();
    // Two objects without a valid URI do not count as the same, even if their empty URIs compare
    // equal.
    return uri.isValid() && other->pellucorURI() == uri;
}
