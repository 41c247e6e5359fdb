#pragma once
#include "Platform/Foundation/Object.h"

namespace platform {
class View;
}

/// What a list cell asks of the screen that shows it: to load, preview or queue the object it
/// shows, and which marks the object earns (in the queue, in the history, playing in the
/// preview player, a key that matches the playing track's). `cell` is the asking cell. Main
/// thread.
class VQMediaObjectCellDelegate {
public:
    virtual ~VQMediaObjectCellDelegate() = default;
    virtual void mediaObjectCellLoadMediaObject(platform::View& cell, const platform::Ref<platform::Object>& object) = 0;
    virtual void mediaObjectCellPreviewMediaObject(platform::View& cell, const platform::Ref<platform::Object>& object) = 0;
    virtual void mediaObjectCellAddMediaObjectToQueue(platform::View& cell, const platform::Ref<platform::Object>& object) = 0;
    virtual void mediaObjectCellRemoveMediaObjectFromQueue(platform::View& cell, const platform::Ref<platform::Object>& object) = 0;
    virtual bool mediaObjectCellIsMediaObjectInQueue(platform::View& cell, const platform::Ref<platform::Object>& object) = 0;
    virtual bool mediaObjectCellIsMediaObjectInHistory(platform::View& cell, const platform::Ref<platform::Object>& object) = 0;
    virtual bool mediaObjectCellIsMediaObjectLoadedInPlayer(platform::View& cell, const platform::Ref<platform::Object>& object) = 0;
    virtual bool mediaObjectCellDoesMediaObjectKeyMatchCurrentTrack(platform::View& cell, const platform::Ref<platform::Object>& object)
    {
        return false;
    }
};
