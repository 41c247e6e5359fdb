#pragma once
#include "Platform/Foundation/Object.h"

class VQTAbstractMediaObjectCollectionViewCell;

/// What a grid tile asks of the screen that shows it: to load, preview or queue the object it
/// shows, and which marks the object earns (in the queue, in the history, a key that matches
/// the playing track's). `cell` is the asking tile, `object` its media object. Main thread.
class VQTAbstractMediaObjectCollectionViewCellDelegate {
public:
    virtual ~VQTAbstractMediaObjectCollectionViewCellDelegate() = default;
    virtual void mediaObjectCollectionViewCellLoadMediaObject(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                              const platform::Ref<platform::Object>& object) = 0;
    virtual void mediaObjectCollectionViewCellPreviewMediaObject(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                 const platform::Ref<platform::Object>& object) = 0;
    virtual void mediaObjectCollectionViewCellAddMediaObjectToQueue(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                    const platform::Ref<platform::Object>& object) = 0;
    virtual void mediaObjectCollectionViewCellRemoveMediaObjectFromQueue(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                         const platform::Ref<platform::Object>& object) = 0;
    virtual bool mediaObjectCollectionViewCellIsMediaObjectInQueue(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                   const platform::Ref<platform::Object>& object) = 0;
    virtual bool mediaObjectCollectionViewCellIsMediaObjectInHistory(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                     const platform::Ref<platform::Object>& object) = 0;
    virtual bool mediaObjectCollectionViewCellDoesMediaObjectKeyMatchCurrentTrack(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                                  const platform::Ref<platform::Object>& object)
    {
        return false;
    }
};
