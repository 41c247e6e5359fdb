#pragma once
#include "Pellucor/screens/VQMediaObjectAudioPlayerItem.h"

class VQMediaDocument;

/// A preview of an imported document: played from its file alone (no media object).
class VQMediaDocumentPlayerItem : public VQMediaObjectAudioPlayerItem {
    QB_OBJECT(VQMediaDocumentPlayerItem)
public:
    VQMediaDocumentPlayerItem() = default;
    explicit VQMediaDocumentPlayerItem(platform::Ref<VQMediaDocument> document);

    const platform::Ref<VQMediaDocument>& mediaDocument() const noexcept { return _document; }
    platform::URL audioFileURL() const override;
    double duration() const override;
    /// `object` is a document of the same URL.
    bool isMediaObjectEqualTo(const platform::Object* object) const override;

private:
    platform::Ref<VQMediaDocument> _document;
};
