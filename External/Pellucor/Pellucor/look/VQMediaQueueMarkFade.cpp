/*
 * Animates two overlay pictures against each other and cleans them up in the completion, which
 * also holds them until then.
 */
#include "Pellucor/look/VQMediaQueueMarkFade.h"

void VQMediaQueueMarkFade::run(const platform::Ref<platform::ImageView>& outgoing, const platform::Ref<platform::ImageView>& incoming,
                               double slide, std::function<void()> done)
{
    platform::View::animate(kDuration, [outgoing, incoming, slide] {
        outgoing->setAlpha(0);
        incoming->setAlpha(1);
        if (slide != 0.0) {
            // Only the old picture moves: from x 10 with a slide of -25 it ends at -15.
            platform::Rect moved = outgoing->frame();
            moved.x += slide;
            outgoing->setFrame(moved);
        }
    }, [outgoing, incoming, done = std::move(done)](bool) {
        outgoing->removeFromSuperview();
        incoming->removeFromSuperview();
        if (done) done();
    });
}
