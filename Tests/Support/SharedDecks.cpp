/*
 * Brings both decks of the shared model to rest: each stops playing before it is unloaded, and its
 * two loading flags are cleared last.
 */
#include "Support/SharedDecks.h"

#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"

namespace qbtest {

void emptySharedDecks()
{
    DJModel& model = DJModel::sharedDJModel();
    for (const platform::Ref<Turntable>& turntable : {model.turntable1(), model.turntable2()}) {
        turntable->setIsPlaying(false);
        turntable->unload();
        turntable->setLoading(false);
        turntable->setLoadingAnimating(false);
    }
}

}  // namespace qbtest
