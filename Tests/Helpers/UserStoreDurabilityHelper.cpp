// Goes through quib's start-up for its data folder, loads one song onto a deck under the
// auto-save controller and edits it, so that a test can kill it and check what reached
// "Preset Library.plist" and "Cached Data.plist".
//   <seconds>  makes one edit (a cue point at <seconds>), reports "edited <seconds>", then waits.
//   edits      edits on and on, every 120 ms: step n puts a cue point at 10 + n seconds and
//              caches a tempo of 100 + n for the song, then reports "edited <n>".
// Ends with status 1 when the container cannot be made.
#include "Classes/decks/DJUserDataLibrary.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJTAutoSaveController.h"
#include "Classes/tracks/DJCachedDataLibrary.h"

#include "Classes/decks/DeckTestModel.h"
#include "Classes/decks/DeckTestTrack.h"
#include "Helpers/KilledHelperProcess.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/KeyPath.h"
#include "Platform/Foundation/RunLoop.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

constexpr int kMostSteps = 100'000;  // a bound, should nobody kill it
constexpr auto kStepInterval = std::chrono::milliseconds(120);

void setCue(Turntable& deck, double seconds)
{
    deck.setValueForKeyPath(platform::Value(platform::ValueArray{platform::Value(seconds)}), platform::KeyPath("song.cuePoints"));
}

}  // namespace

int main(int argc, char** argv)
{
    if (!killedhelper::start()) return 1;
    const std::string mode = argc > 1 ? argv[1] : "12.5";
    auto model = qbtest::DeckTestModel::withTwoDecks();
    auto track = platform::make<qbtest::DeckTestTrack>();
    track->setObjectForKey(platform::Value("Killed After An Edit"), QBTrack::kNameKey);
    track->setObjectForKey(platform::Value("Durability"), QBTrack::kArtistKey);
    track->setObjectForKey(platform::Value(300.0), QBTrack::kDurationKey);
    const auto controller = platform::make<DJTAutoSaveController>(
        std::vector<platform::Ref<Turntable>>{model->deck1, model->deck2}, DJUserDataLibrary::sharedUserDataLibrary());
    model->deck1->setSongTrack(track);
    model->deck1->song()->setDuration(300.0f);
    model->deck1->song()->setLoadingSuccess(true);

    if (mode != "edits") {
        const double cue = std::atof(mode.c_str());
        setCue(*model->deck1, cue);
        killedhelper::report("edited " + std::to_string(cue));
        platform::RunLoop::main().run();
        return 0;
    }
    int step = 0;
    std::function<void()> edit = [&] {
        ++step;
        setCue(*model->deck1, 10.0 + step);
        DJCachedDataLibrary::sharedCachedDataLibrary().setBpmForTrack(100.0f + static_cast<float>(step), *track);
        killedhelper::report("edited " + std::to_string(step));
        if (step < kMostSteps) platform::DispatchQueue::main().after(kStepInterval, edit);
    };
    platform::DispatchQueue::main().async(edit);
    platform::RunLoop::main().run();
    return 0;
}
