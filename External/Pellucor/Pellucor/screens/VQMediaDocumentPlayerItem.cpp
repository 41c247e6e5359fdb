/*
 * Lets an imported document stand as a player item: URL and duration are read from the held
 * document at each call, and an item without one answers an empty URL and 0.
 */
#include "Pellucor/screens/VQMediaDocumentPlayerItem.h"

#include "Pellucor/sources/VQMediaDocument.h"

const platform::ClassInfo& VQMediaDocumentPlayerItem::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaDocumentPlayerItem>("VQMediaDocumentPlayerItem", VQMediaObjectAudioPlayerItem::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaDocumentPlayerItem);

VQMediaDocumentPlayerItem::VQMediaDocumentPlayerItem(platform::Ref<VQMediaDocument> document) : _document(std::move(document)) {}

platform::URL VQMediaDocumentPlayerItem::audioFileURL() const { return _document ? _document->URL() : platform::URL(); }

double VQMediaDocumentPlayerItem::duration() const { return _document ? static_cast<double>(_document->duration()) : 0.0; }

bool VQMediaDocumentPlayerItem::isMediaObjectEqualTo(const platform::Object* object) const
{
    const auto* other = dynamic_cast<const VQMediaDocument*>(object);
    // Two document objects with one URL count as equal; an item without a document matches
    // nothing, not even null.
    return _document && other && other->URL() == _document->URL();
}
