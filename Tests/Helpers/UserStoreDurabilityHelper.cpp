// Goes through quib's start-up for its data folder, loads one song onto a deck under the
// auto-save controller, makes one edit (a cue point), reports it and then waits, so that a
// test can kill it a second later and check the edit is in "Preset Library.plist".
// Reports on stdout: "edited <seconds>" once the edit is made. Ends with status 1 when the
// container cannot be made.
#include "Classes/decks/DJUserDataLibrary.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJTAutoSaveController.h"

#include "Classes/decks/DeckTestModel.h"
#include "Classes/decks/DeckTestTrack.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/KeyPath.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test that drives it
    if (const auto ready = platform::ApplicationContainer::prepare(); !ready) {
        platform::log("%@", ready.error().description());
        return 1;
    }
    const double cue = argc > 1 ? std::atof(argv[1]) : 12.5;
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
    model->deck1->setValueForKeyPath(platform::Value(platform::ValueArray{platform::Value(cue)}),
                                     platform::KeyPath("song.cuePoints"));
    const std::string line = "edited " + std::to_string(cue) + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, line.data(), line.size());
    platform::RunLoop::main().run();
    return 0;
}
