/*
 * Keeps the state of one track on a deck, from its media URLs and load flags to its points,
 * regions, tempo and beat grid, and publishes it under observable keys. Setters write inside a
 * change notice, and the property table passes a change on to the derived keys. Analysis results
 * stay in the processors: observers registered by startObserving announce the values read from
 * them and have the beat grid rebuilt. Values set by hand go before analysed ones, and a rebuilt
 * grid replaces the old one whole.
 */
#include "Classes/decks/Song.h"

#include "Classes/core/QBTrack.h"
#include "Classes/decks/SongProcessor.h"
#include "Classes/decks/SongWaveColorsProcessor.h"
#include "Classes/decks/SongWaveProcessor.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

// Each path leads from the song through its processors dictionary to one field of the processor
// stored there, so the middle part has to match the name the processor is stored under.
const platform::KeyPath kBeatGridResultPath{"processors.beatGridInfo.processedAnalyzeInfo"};
const platform::KeyPath kBeatGridErrorPath{"processors.beatGridInfo.processingError"};
const platform::KeyPath kBeatGridProcessingPath{"processors.beatGridInfo.isProcessing"};
const platform::KeyPath kWaveResultPath{"processors.waveInfo.processedAnalyzeInfo"};
const platform::KeyPath kWaveColorsResultPath{"processors.waveColorsInfo.processedAnalyzeInfo"};
const platform::KeyPath kKeyResultPath{"processors.keyInfo.processedAnalyzeInfo"};
const platform::KeyPath kBeatGridPartialPath{"processors.beatGridInfo.temporaryProcessedAnalyzeInfo"};

// beatGridResult returns a reference, so its empty answer needs an object that outlives the call.
const platform::ValueDictionary kNoResult;

// Returns by value, so the entry stays usable even when the dictionary was a temporary.
platform::Value entryOrNone(const platform::ValueDictionary& dictionary, std::string_view key)
{
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? platform::Value() : found->second;
}

bool containsIgnoringCase(std::string_view text, std::string_view fragment)
{
    // std::search finds an empty fragment at the start of any text, so without this test an empty
    // fragment would match everything.
    if (fragment.empty()) return false;
    // The parameter is unsigned because std::tolower is undefined for negative values, which a
    // plain char can hold for bytes outside ASCII. The comparison goes byte by byte.
    const auto lower = [](unsigned char c) { return std::tolower(c); };
    return std::search(text.begin(), text.end(), fragment.begin(), fragment.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

platform::ValueArray toArray(const std::vector<float>& points)
{
    return platform::ValueArray(points.begin(), points.end());
}

std::vector<float> toPoints(const platform::ValueArray& values)
{
    std::vector<float> points;
    points.reserve(values.size());
    for (const platform::Value& value : values) points.push_back(value.toFloat());
    return points;
}

// Joins the parts into a key name: "showCuePoint", 2 and "InView" give "showCuePoint2InView".
// Setters that announce a numbered key must build it with the same stem as the table does.
platform::Key numbered(std::string_view stem, std::size_t number, std::string_view suffix = {})
{
    return platform::Key(std::string(stem) + std::to_string(number) + std::string(suffix));
}

// The numbered keys of the cue points, out points and cue regions, registered in a loop.
void describeNumberedPoints(platform::ClassInfo& info)
{
    for (std::size_t n = 1; n <= Song::kCuePointCount; ++n) {
        // The accessors capture this copy by value, because they are called long after the loop
        // has ended.
        const auto number = static_cast<std::int32_t>(n);
        const platform::Key point = numbered("cuePoint", n);
        const platform::Key show = numbered("showCuePoint", n, "InView");
        // std::move is only a cast, and the result of the chain is dropped: the registrations have
        // to land in info itself, which the next round and the caller go on using.
        std::move(info)
            .property(point, platform::ValueKind::float32,
                      [number](platform::Object& o) { return platform::Value(static_cast<Song&>(o).cuePoint(number)); },
                      [number](platform::Object& o, const platform::Value& v) {
                          // setCuePoint announces kCuePoints, not the numbered key. The
                          // dependencies declared below carry that change to the numbered keys, so
                          // setting one point announces all of them.
                          static_cast<Song&>(o).setCuePoint(number, v.toFloat());
                      })
            .property(show, platform::ValueKind::boolean,
                      [number](platform::Object& o) {
                          return platform::Value(static_cast<Song&>(o).showCuePointInView(number));
                      })
            .dependsOn(point, {Song::kCuePoints.name()})
            .dependsOn(show, {Song::kCuePoints.name()});
    }
    for (std::size_t n = 1; n <= Song::kOutPointCount; ++n) {
        const auto number = static_cast<std::int32_t>(n);
        const platform::Key point = numbered("outPoint", n);
        const platform::Key show = numbered("showOutPoint", n, "InView");
        // This key gets no dependency below, because setCueRegionActive announces it directly
        // under the same built name.
        const platform::Key region = numbered("cueRegionActive", n);
        std::move(info)
            .property(point, platform::ValueKind::float32,
                      [number](platform::Object& o) { return platform::Value(static_cast<Song&>(o).outPoint(number)); },
                      [number](platform::Object& o, const platform::Value& v) {
                          static_cast<Song&>(o).setOutPoint(number, v.toFloat());
                      })
            .property(show, platform::ValueKind::boolean,
                      [number](platform::Object& o) {
                          return platform::Value(static_cast<Song&>(o).showOutPointInView(number));
                      })
            .property(region, platform::ValueKind::boolean,
                      [number](platform::Object& o) {
                          return platform::Value(static_cast<Song&>(o).cueRegionActive(number));
                      },
                      [number](platform::Object& o, const platform::Value& v) {
                          static_cast<Song&>(o).setCueRegionActive(number, v.toBool());
                      })
            .dependsOn(point, {Song::kOutPoints.name()})
            .dependsOn(show, {Song::kOutPoints.name()});
    }
}

}  // namespace

// The lambda runs once, on the first call, and later calls return the same table. A computed
// property needs the keys it is derived from listed as dependencies here, or be announced by hand
// where they change; otherwise its observers keep showing an old value.
const platform::ClassInfo& Song::staticClassInfo()
{
    static const platform::ClassInfo info = [] {
        auto described =
            platform::ClassInfo::describe<Song>("Song", platform::Object::staticClassInfo())
                .readOnly(kTrack, &Song::track)
                .property(kURL, &Song::URL, &Song::setURL)
                .property(kPath, &Song::path, &Song::setPath)
                .property(kVideoURL, &Song::videoURL, &Song::setVideoURL)
                .readOnly(kIsAudioEmpty, &Song::isAudioEmpty)
                .readOnly(kHasVideo, &Song::hasVideo)
                .readOnly(kCanAddAudio, &Song::canAddAudio)
                .readOnly(kCanAddVideo, &Song::canAddVideo)
                .readOnly(kCanChangeAudio, &Song::canChangeAudio)
                .readOnly(kCanChangeVideo, &Song::canChangeVideo)
                .readOnly(kNameRepresentation, &Song::nameRepresentation)
                .readOnly(kPersistentID, &Song::persistentID)
                .readOnly(kIsProtected, &Song::isProtected)
                .readOnly(kIsSpotifyTrack, &Song::isSpotifyTrack)
                .property(kDuration, &Song::duration, &Song::setDuration)
                .property(kCurrentTime, &Song::currentTime, &Song::setCurrentTime)
                .property(kLoadingSuccess, &Song::loadingSuccess, &Song::setLoadingSuccess)
                .property(kLoadingError, &Song::loadingError, &Song::setLoadingError)
                .property(kLoadingErrorReason, &Song::loadingErrorReason, &Song::setLoadingErrorReason)
                .property(kIsProcessing, &Song::isProcessing, &Song::setIsProcessing)
                .property(kProcessingSuccess, &Song::processingSuccess, &Song::setProcessingSuccess)
                .property(kProcessingError, &Song::processingError, &Song::setProcessingError)
                .property(kCurrentProcessingProgress, &Song::currentProcessingProgress,
                          &Song::setCurrentProcessingProgress)
                .property(kProcessors, &Song::processors, &Song::setProcessors)
                .property(kCuePoints, &Song::cuePoints, &Song::setCuePoints)
                .property(kOutPoints, &Song::outPoints, &Song::setOutPoints)
                .property(kBpm, platform::ValueKind::float32,
                          [](platform::Object& o) { return platform::Value(static_cast<Song&>(o).bpm()); },
                          [](platform::Object&, const platform::Value&) {})  // writing has no effect
                .readOnly(kDurationOfBeat, &Song::durationOfBeat)
                .readOnly(kAutoBPMValue, &Song::autoBPMValue)
                .property(kBpmEstimate, &Song::bpmEstimate, &Song::setBpmEstimate)
                .property(kManualBpm, &Song::manualBpm, &Song::setManualBpm)
                .property(kManualBeatTime, &Song::manualBeatTime, &Song::setManualBeatTime)
                .property(kBpmIsPrecise, &Song::bpmIsPrecise, &Song::setBpmIsPrecise)
                .readOnly(kBeats, &Song::beats)
                .readOnly(kNormalizedBeats, &Song::normalizedBeats)
                .property(kUseStraightBeatInfo, &Song::useStraightBeatInfo, &Song::setUseStraightBeatInfo)
                .readOnly(kFirstDownBeatIndex, &Song::firstDownBeatIndex)
                .readOnly(kAutoFirstDownBeatIndex, &Song::autoFirstDownBeatIndex)
                .property(kManualFirstDownBeatIndex, &Song::manualFirstDownBeatIndex,
                          &Song::setManualFirstDownBeatIndex)
                .readOnly(kNormalizedFirstDownBeatIndex, &Song::normalizedFirstDownBeatIndex)
                .property(kNrOfBeatShift, &Song::nrOfBeatShift, &Song::setNrOfBeatShift)
                .property(kNrOfNegativeBeats, &Song::nrOfNegativeBeats, &Song::setNrOfNegativeBeats)
                .property(kManualGridStartPoint, &Song::manualGridStartPoint, &Song::setManualGridStartPoint)
                .readOnly(kTimeSignatureIndex, &Song::timeSignatureIndex)
                .readOnly(kNormalizedTimeSignatureIndex, &Song::normalizedTimeSignatureIndex)
                .readOnly(kOnsets, &Song::onsets)
                .readOnly(kOnsetTransitionEnergies, &Song::onsetTransitionEnergies)
                .readOnly(kKeyIndex, &Song::keyIndex)
                .property(kManualKeyIndex, &Song::manualKeyIndex, &Song::setManualKeyIndex)
                .property(kLoopRegion, &Song::loopRegion, &Song::setLoopRegion)
                .property(kLoopStart, &Song::loopStart, &Song::setLoopStart)
                .property(kLoopEnd, &Song::loopEnd, &Song::setLoopEnd)
                .readOnly(kIsLoopRegionSet, &Song::isLoopRegionSet)
                .property(kLooping, &Song::looping, &Song::setLooping)
                .property(kNonTransparentLoopingMode, &Song::nonTransparentLoopingMode,
                          &Song::setNonTransparentLoopingMode)
                .property(kShowLoopRegionLiveUpdateInView, &Song::showLoopRegionLiveUpdateInView,
                          &Song::setShowLoopRegionLiveUpdateInView)
                .readOnly(kShowLoopRegionInView, &Song::showLoopRegionInView)
                .readOnly(kShowLoopRegionLiveUpdateOrLoopingInView, &Song::showLoopRegionLiveUpdateOrLoopingInView)
                .property(kSongRegion, &Song::songRegion, &Song::setSongRegion)
                .property(kSongStart, &Song::songStart, &Song::setSongStart)
                .property(kSongEnd, &Song::songEnd, &Song::setSongEnd)
                .readOnly(kSongRegionAuto, &Song::songRegionAuto)
                .property(kSongStartAuto, &Song::songStartAuto, &Song::setSongStartAuto)
                .property(kSongEndAuto, &Song::songEndAuto, &Song::setSongEndAuto)
                .property(kAutoSetStartPoint, &Song::autoSetStartPoint, &Song::setAutoSetStartPoint)
                .property(kAutoSetEndPoint, &Song::autoSetEndPoint, &Song::setAutoSetEndPoint)
                .property("maxDurationFactor", platform::ValueKind::float32,
                          [](platform::Object&) { return platform::Value(Song::maxDurationFactor()); })
                .property("defaultSongStart", platform::ValueKind::float32,
                          [](platform::Object&) { return platform::Value(Song::defaultSongStart()); })
                .readOnly("defaultSongEnd", &Song::defaultSongEnd)
                .readOnly(kShowSongStartPointInView, &Song::showSongStartPointInView)
                .readOnly(kShowSongEndPointInView, &Song::showSongEndPointInView)
                .property(kShowBPMTap, &Song::showBPMTap, &Song::setShowBPMTap)
                .readOnly(kShowBPMValue, &Song::showBPMValue)
                .readOnly("autoGainValue", &Song::autoGainValue)
                .readOnly("newAutoGainValue", &Song::newAutoGainValue)
                .readOnly(kWaveInfoKey, &Song::waveInfo)
                .readOnly("waveSamples", &Song::waveSamples)
                .readOnly("waveSamplesPerSecond", &Song::waveSamplesPerSecond)
                .readOnly(kWaveColorsInfoKey, &Song::waveColorsInfo)
                .dependsOn(kPath, {kURL.name()})
                .dependsOn(kIsAudioEmpty, {kURL.name()})
                .dependsOn(kHasVideo, {kVideoURL.name()})
                .dependsOn(kCanAddAudio, {kIsAudioEmpty.name()})
                .dependsOn(kCanAddVideo, {kURL.name(), kHasVideo.name()})
                .dependsOn(kCanChangeAudio, {kURL.name(), kCanAddVideo.name(), kCanAddAudio.name()})
                .dependsOn(kCanChangeVideo, {kURL.name(), kCanAddVideo.name(), kCanAddAudio.name()})
                .dependsOn(kAutoBPMValue, {kUseStraightBeatInfo.name()})
                .dependsOn(kDurationOfBeat, {kBpm.name()})
                .dependsOn(kNormalizedTimeSignatureIndex, {kTimeSignatureIndex.name()})
                .dependsOn(kNormalizedFirstDownBeatIndex,
                           {kManualFirstDownBeatIndex.name(), kFirstDownBeatIndex.name(), kTimeSignatureIndex.name(),
                            kNrOfNegativeBeats.name(), kAutoBPMValue.name(), kManualBpm.name()})
                .dependsOn(kShowBPMTap, {kBpm.name()})
                .dependsOn(kShowBPMValue, {kIsProcessing.name(), kShowBPMTap.name()})
                .dependsOn(kLoopStart, {kLoopRegion.name()})
                .dependsOn(kLoopEnd, {kLoopRegion.name()})
                .dependsOn(kIsLoopRegionSet, {kLoopRegion.name()})
                .dependsOn(kShowLoopRegionInView, {kLooping.name(), kNonTransparentLoopingMode.name()})
                .dependsOn(kShowLoopRegionLiveUpdateOrLoopingInView,
                           {kShowLoopRegionLiveUpdateInView.name(), kLooping.name(), kNonTransparentLoopingMode.name()})
                .dependsOn(kSongStart, {kSongRegion.name()})
                .dependsOn(kSongEnd, {kSongRegion.name()})
                .dependsOn(kSongStartAuto, {kSongRegionAuto.name()})
                .dependsOn(kSongEndAuto, {kSongRegionAuto.name()})
                .dependsOn(kShowSongStartPointInView, {kSongRegion.name(), kSongRegionAuto.name()})
                .dependsOn(kShowSongEndPointInView, {kSongRegion.name(), kSongRegionAuto.name(), kDuration.name()});
        // The numbered keys come from loops, which cannot be part of the chained expression above,
        // so they are added to the named object before it is returned.
        describeNumberedPoints(described);
        return described;
    }();
    return info;
}

QB_REGISTER_CLASS(Song);

Song::Song(platform::Ref<QBTrack> track)
    : m_cuePoints(kCuePointCount, 0.0f),
      m_outPoints(kOutPointCount, 0.0f),
      m_processors(platform::make<platform::MutableDictionary>()),
      m_beatGrid(std::make_shared<const SongBeatGrid>())
{
    // setTrack and the setters it calls deal only with the track and its media URLs, so it does
    // not matter that the processors are stored afterwards.
    setTrack(std::move(track));
    for (const std::string* name : {&kBeatGridInfo, &kGainInfo, &kNewGainInfo, &kKeyInfo})
        m_processors->setObjectForKey(platform::Value(SongProcessor::processor()), *name);
    // The two waveform analyses have processor classes of their own. processor() looks every entry
    // up as a SongProcessor, so whatever is stored here has to be one.
    m_processors->setObjectForKey(platform::Value(SongWaveProcessor::processor()), kWaveInfo);
    m_processors->setObjectForKey(platform::Value(SongWaveColorsProcessor::processor()), kWaveColorsInfo);
}

// The way to make a song that follows its analysis: one built by the constructor alone has no
// observers until startObserving is called.
platform::Ref<Song> Song::songWithTrack(platform::Ref<QBTrack> track)
{
    // Observing takes references to the song, which a constructor must not hand out.
    auto song = platform::make<Song>(std::move(track));
    song->startObserving();
    return song;
}

// The observers capture a bare pointer to the song, so they have to be gone before its members are
// destroyed.
Song::~Song() { stopObserving(); }

// Identity and media ----------------------------------------------------------------------

platform::Ref<QBTrack> Song::track() const { return m_track; }

// Taking a track also takes over its media URLs. Setting the same track again does nothing, and a
// null track leaves the URLs as they were.
void Song::setTrack(platform::Ref<QBTrack> track)
{
    if (track == m_track) return;
    {
        // The inner scope ends the track's notice before the URLs change, each of which has a
        // notice of its own.
        const platform::ChangeNotice notice(*this, kTrack);
        m_track = std::move(track);
    }
    if (!m_track) return;
    // kAudioMediaTypes is a mask, so one matching bit is enough. An audio track whose URL is not
    // valid leaves the song's present URL in place.
    if ((m_track->mediaType() & Track::kAudioMediaTypes) != 0) {
        if (const platform::URL url = m_track->URL(); url.isValid()) setURL(url);
    } else {
        // A track without audio gets this placeholder, which isAudioEmpty later recognises by its
        // scheme.
        setURL(platform::URL::fromString(kZeroAudioURL));
    }
    // Set whatever the track returns, so that the video of the previous track does not stay
    // behind.
    setVideoURL(m_track->videoURL());
}

void Song::setURL(platform::URL url)
{
    const platform::ChangeNotice notice(*this, kURL);
    m_URL = std::move(url);
}

// Only a file URL has a path here; any other URL gives an empty string, which nameRepresentation
// takes as having no file name.
std::string Song::path() const { return m_URL.isFileURL() ? m_URL.path() : std::string(); }

// An empty path clears the URL instead of making a file URL out of nothing.
void Song::setPath(const std::string& path) { setURL(path.empty() ? platform::URL() : platform::URL::fileURL(path)); }

void Song::setVideoURL(platform::URL url)
{
    const platform::ChangeNotice notice(*this, kVideoURL);
    m_videoURL = std::move(url);
}

bool Song::isAudioEmpty() const
{
    // The scheme is worked out once. Any valid URL with that scheme counts as empty audio, whereas
    // a song with no valid URL at all does not.
    static const std::string zeroScheme = platform::URL::fromString(kZeroAudioURL).scheme();
    return m_URL.isValid() && m_URL.scheme() == zeroScheme;
}

// Builds the display name from what is known. Artist A and name B give A - "B"; an artist with
// neither name nor file gives A; a name without an artist stays unquoted; and with only the file
// song.mp3 the result is "song" in quotes.
std::string Song::nameRepresentation() const
{
    const std::string filePath = path();
    const std::string fileName =
        filePath.empty() ? std::string() : platform::URL::fileURL(filePath).deletingPathExtension().lastPathComponent();
    std::string result;
    if (m_track) {
        // The file name stands in for a missing name beside an artist; alone it is quoted below.
        const std::string name = m_track->name();
        const std::string shownName = name.empty() ? fileName : name;
        const std::string artist = m_track->artist();
        if (!artist.empty() && !shownName.empty()) result = artist + " - \"" + shownName + "\"";
        else if (!artist.empty()) result = artist;
        else result = name;
    }
    // Reached with an empty result when there is no track, or when the track has neither artist
    // nor name. The quotes mark a name taken from the file.
    if (result.empty() && !fileName.empty()) result = "\"" + fileName + "\"";
    return result;
}

platform::Value Song::persistentID() const { return m_track ? m_track->persistentID() : platform::Value(); }

// Two signs are tried in turn: a boolean "Protected" attribute that is true, then the localised
// word for protected inside the "Kind" text.
bool Song::isProtected() const
{
    if (!m_track) return false;
    const platform::Value flag = trackAttribute("Protected");
    // A flag that is false or of another kind does not settle the question; the "Kind" text is
    // still looked at.
    if (flag.kind() == platform::ValueKind::boolean && flag.toBool()) return true;
    const platform::Value kind = trackAttribute("Kind");
    if (!kind.isString()) return false;
    // The word searched for comes from the localised strings, so the answer depends on "Kind"
    // being written in the same language.
    return containsIgnoringCase(kind.asString(), platform::LocalizedStrings::main().localizedString("protected"));
}

bool Song::isSpotifyTrack() const { return m_track && m_track->isSpotifyTrack(); }

// Without a track every attribute reads as none, which spares the callers a test of their own.
platform::Value Song::trackAttribute(const std::string& key) const
{
    return m_track ? m_track->objectForKey(key) : platform::Value();
}

// Load state ----------------------------------------------------------------------------

void Song::setDuration(float seconds)
{
    // A repeated report of the same duration must stop here, or it would wipe the loop and the
    // song region further down.
    if (seconds == duration()) return;
    {
        const platform::ChangeNotice notice(*this, kDuration);
        // Stored before anything else, because setLoopEnd and setSongEnd check their values
        // against the duration.
        m_duration.store(seconds, std::memory_order_release);
    }
    // The order matters: setLoopStart switches the live loop display on and setLoopEnd switches it
    // off again, so the reset ends with it off.
    setLoopStart(0.0f);
    setLoopEnd(0.0f);
    float start = defaultSongStart();
    float end = defaultSongEnd();
    const platform::Value startTime = trackAttribute("Start Time");
    const platform::Value stopTime = trackAttribute("Stop Time");
    // The track's start and stop times are whole milliseconds: 15500 becomes 15.5 seconds.
    if (!startTime.isNoneOrNull()) start = static_cast<float>(startTime.toInt64()) / 1000.0f;
    if (!stopTime.isNoneOrNull()) end = static_cast<float>(stopTime.toInt64()) / 1000.0f;
    setSongStart(start);
    setSongEnd(end);
    // setSongStart and setSongEnd clear the automatic flags, so these lines have to follow them. A
    // flag is set again only where the track gave no time of its own, which keeps automatic points
    // from replacing the track's.
    if (startTime.isNoneOrNull()) setAutoSetStartPoint(true);
    if (stopTime.isNoneOrNull()) setAutoSetEndPoint(true);
}

void Song::setCurrentTime(float seconds)
{
    // An unchanged position raises no notice, so observers are not woken for nothing.
    if (seconds == currentTime()) return;
    const platform::ChangeNotice notice(*this, kCurrentTime);
    m_currentTime.store(seconds, std::memory_order_release);
}

void Song::setLoadingSuccess(bool success)
{
    const platform::ChangeNotice notice(*this, kLoadingSuccess);
    m_loadingSuccess.store(success, std::memory_order_release);
}

void Song::setLoadingError(bool error)
{
    const platform::ChangeNotice notice(*this, kLoadingError);
    m_loadingError = error;
}

void Song::setLoadingErrorReason(platform::Value reason)
{
    const platform::ChangeNotice notice(*this, kLoadingErrorReason);
    m_loadingErrorReason = std::move(reason);
}

// Analysis state -------------------------------------------------------------------------

void Song::setIsProcessing(bool processing)
{
    const platform::ChangeNotice notice(*this, kIsProcessing);
    m_isProcessing = processing;
}

void Song::setProcessingSuccess(bool success)
{
    const platform::ChangeNotice notice(*this, kProcessingSuccess);
    m_processingSuccess = success;
}

void Song::setProcessingError(bool error)
{
    const platform::ChangeNotice notice(*this, kProcessingError);
    m_processingError = error;
}

void Song::setCurrentProcessingProgress(double progress)
{
    const platform::ChangeNotice notice(*this, kCurrentProcessingProgress);
    m_currentProcessingProgress = progress;
}

void Song::setProcessors(platform::Ref<platform::MutableDictionary> processors)
{
    const platform::ChangeNotice notice(*this, kProcessors);
    // A null argument becomes an empty dictionary, since processor() uses m_processors without
    // testing it.
    m_processors = processors ? std::move(processors) : platform::make<platform::MutableDictionary>();
}

// The result can be null when the dictionary has no processor under that name, so callers test it
// before use.
platform::Ref<SongProcessor> Song::processor(const std::string& name) const
{
    return platform::Ref<SongProcessor>(m_processors->objectForKey(name).as<SongProcessor>());
}

void Song::startObserving()
{
    // A second registration would make each analysis change be handled twice.
    if (m_observing) return;
    m_observing = true;
    // Builds an observer that announces one key. It holds the key by reference, so pass only keys
    // that live as long as the observation, such as the class's constants.
    const auto announce = [this](const platform::Key& key) {
        return [this, &key](const platform::Change&) {
            // The value has already changed inside the processor by now, so the two calls come
            // back to back: they only tell observers of the song's key to read it again.
            willChangeValueForKey(key);
            didChangeValueForKey(key);
        };
    };
    m_processorObservations.push_back(
        observe(kBeatGridResultPath, platform::Observe::newValue, [this](const platform::Change&) { onBeatGridResult(); }));
    m_processorObservations.push_back(
        observe(kBeatGridErrorPath, platform::Observe::newValue, [this](const platform::Change& change) {
            // Only an error being raised matters; the flag going back to false is ignored.
            if (!change.newValue.toBool()) return;
            // These values are read from the beat grid result, so their observers are told to ask
            // again after a failure; bpm() may then answer from the track's tag or the running
            // estimate.
            for (const platform::Key* key : {&kBpm, &kTimeSignatureIndex, &kAutoBPMValue}) {
                willChangeValueForKey(*key);
                didChangeValueForKey(*key);
            }
        }));
    // showBPMValue asks the beat grid processor whether it is running, which no key of the song
    // itself reports, hence this link.
    m_processorObservations.push_back(observe(kBeatGridProcessingPath, platform::Observe::newValue, announce(kShowBPMValue)));
    m_processorObservations.push_back(observe(kWaveResultPath, platform::Observe::newValue, announce(kWaveInfoKey)));
    m_processorObservations.push_back(observe(kWaveColorsResultPath, platform::Observe::newValue, announce(kWaveColorsInfoKey)));
    m_processorObservations.push_back(observe(kKeyResultPath, platform::Observe::newValue, announce(kKeyIndex)));
    m_processorObservations.push_back(
        observe(kBeatGridPartialPath, platform::Observe::newValue,
                [this](const platform::Change& change) { onBeatGridPartialResult(change.newValue.asDictionary()); }));
}

void Song::stopObserving()
{
    if (!m_observing) return;
    // Dropping the stored observations ends them; clearing the flag afterwards lets startObserving
    // register them anew.
    m_processorObservations.clear();
    m_observing = false;
}

void Song::onBeatGridResult()
{
    // The running estimate stands in only while the analysis runs: once a result is in, a track the
    // analysis found no steady beat in must not go on showing the estimate's tempo.
    if (!beatGridResult().empty() && m_bpmEstimate != 0.0f) setBpmEstimate(0.0f);
    // These getters read straight from the processor's result and no setter of the song runs when
    // it changes, so the keys are announced by hand.
    for (const platform::Key* key : {&kBpm, &kTimeSignatureIndex, &kAutoBPMValue, &kOnsets, &kOnsetTransitionEnergies}) {
        willChangeValueForKey(*key);
        didChangeValueForKey(*key);
    }
    // Drops the shift chosen for the previous beats and, because the setter rebuilds the grid,
    // also produces the normalised beats for the new result. It is therefore needed even when the
    // shift is already 0.
    setNrOfBeatShift(0);
}

void Song::onBeatGridPartialResult(const platform::ValueDictionary& partial)
{
    const platform::Value estimate = entryOrNone(partial, "bpmEstimate");
    // A partial result without an estimate leaves the last one standing.
    if (estimate.isNone()) return;
    setBpmEstimate(estimate.toFloat());
    // bpm() takes the estimate into account only above zero, and setBpmEstimate announces just its
    // own key, so the tempo is announced here.
    if (m_bpmEstimate > 0.0f) {
        willChangeValueForKey(kBpm);
        didChangeValueForKey(kBpm);
    }
}

// Cue and out points ----------------------------------------------------------------------

platform::ValueArray Song::cuePoints() const { return toArray(m_cuePoints); }

void Song::setCuePoints(platform::ValueArray points)
{
    const platform::ChangeNotice notice(*this, kCuePoints);
    m_cuePoints = toPoints(points);
    // A short list is filled up with zeros, meaning unset, so that each of the kCuePointCount
    // numbers stays writable. A longer list is kept whole.
    if (m_cuePoints.size() < kCuePointCount) m_cuePoints.resize(kCuePointCount, 0.0f);
}

// Numbers start at 1, so point 1 is element 0. An invalid number changes nothing and returns
// false.
bool Song::setPoint(std::vector<float>& points, std::int32_t number, float seconds)
{
    if (number < 1 || static_cast<std::size_t>(number) > points.size()) return false;
    points[static_cast<std::size_t>(number - 1)] = seconds;
    return true;
}

// Zero is the answer both for an unset point and for a number outside the list.
float Song::cuePoint(std::int32_t number) const
{
    if (number < 1 || static_cast<std::size_t>(number) > m_cuePoints.size()) return 0.0f;
    return m_cuePoints[static_cast<std::size_t>(number - 1)];
}

void Song::setCuePoint(std::int32_t number, float seconds)
{
    // Tested before the notice is opened, so that a rejected number does not announce a change.
    if (number < 1 || static_cast<std::size_t>(number) > m_cuePoints.size()) return;
    const platform::ChangeNotice notice(*this, kCuePoints);
    setPoint(m_cuePoints, number, seconds);
}

// Zero means unset, so a cue at the very start of the song is not shown. Unlike cuePoint, this
// logs a number outside the list.
bool Song::showCuePointInView(std::int32_t number) const
{
    if (number < 1 || static_cast<std::size_t>(number) > m_cuePoints.size()) {
        platform::log("Warning: invalid cue point %d", number);
        return false;
    }
    return m_cuePoints[static_cast<std::size_t>(number - 1)] != 0.0f;
}

platform::ValueArray Song::outPoints() const { return toArray(m_outPoints); }

void Song::setOutPoints(platform::ValueArray points)
{
    const platform::ChangeNotice notice(*this, kOutPoints);
    // The list keeps the length it is given: for numbers past its end outPoint returns 0 and
    // setOutPoint does nothing.
    m_outPoints = toPoints(points);
}

float Song::outPoint(std::int32_t number) const
{
    if (number < 1 || static_cast<std::size_t>(number) > m_outPoints.size()) return 0.0f;
    return m_outPoints[static_cast<std::size_t>(number - 1)];
}

void Song::setOutPoint(std::int32_t number, float seconds)
{
    if (number < 1 || static_cast<std::size_t>(number) > m_outPoints.size()) return;
    const platform::ChangeNotice notice(*this, kOutPoints);
    setPoint(m_outPoints, number, seconds);
}

// outPoint returns 0 for an invalid number too, so such a number is simply not shown, without a
// log entry.
bool Song::showOutPointInView(std::int32_t number) const { return outPoint(number) != 0.0f; }

// Only regions 1 to 3 exist; any other number reads as inactive, and the setter ignores it.
bool Song::cueRegionActive(std::int32_t number) const
{
    return number >= 1 && number <= 3 && m_cueRegionActive[static_cast<std::size_t>(number - 1)];
}

void Song::setCueRegionActive(std::int32_t number, bool active)
{
    if (number < 1 || number > 3) return;
    // Announces the key of this one region, built the same way as in describeNumberedPoints; a
    // different stem would leave its observers unnotified.
    const platform::ChangeNotice notice(*this, numbered("cueRegionActive", static_cast<std::size_t>(number)));
    m_cueRegionActive[static_cast<std::size_t>(number - 1)] = active;
}

// Tempo -------------------------------------------------------------------------------------

const platform::ValueDictionary& Song::beatGridResult() const
{
    const platform::Ref<SongProcessor> beatGrid = processor(kBeatGridInfo);
    // The reference points into the processor, which the dictionary keeps alive after the local
    // one is gone. Do not hold it across a new result or a call of setProcessors.
    return beatGrid ? beatGrid->processedAnalyzeInfo() : kNoResult;
}

// Takes the first tempo available in the order manual, analysed, track tag, running estimate, and
// returns 0 when none is above zero.
float Song::bpm() const
{
    const float estimate = entryOrNone(beatGridResult(), "manualBpmEstimate").toFloat();
    // A manual tempo equal to the result's "manualBpmEstimate" gives way to the analysed one. With
    // both at 128 and an analysed 127.98 the answer is 127.98; with an estimate of 126 the manual
    // 128 stands. The comparison is exact.
    if (m_manualBpm > 0.0f && m_manualBpm != estimate) return m_manualBpm;
    if (const float automatic = autoBPMValue(); automatic > 0.0f) return automatic;
    if (const float trackBpm = trackAttribute("BPM").toFloat(); trackBpm > 0.0f) return trackBpm;
    if (m_bpmEstimate > 0.0f) return m_bpmEstimate;
    return 0.0f;
}

float Song::durationOfBeat() const
{
    const float value = bpm();
    // At 128 a beat lasts 60 ÷ 128 = 0.46875 seconds. An unknown tempo gives half a second, as at
    // 120, which also avoids dividing by zero.
    return value > 0.0f ? 60.0f / value : 0.5f;
}

float Song::autoBPMValue() const
{
    // The same switch selects the beats and the automatic first downbeat, so tempo, beats and bar
    // start come from one version of the analysis.
    return entryOrNone(beatGridResult(), m_useStraightBeatInfo ? "alternateBpm" : "bpm").toFloat();
}

// The mere presence of the entry counts, whatever value it holds.
bool Song::beatAnalysisOptimized() const { return !entryOrNone(beatGridResult(), "isOptimized").isNone(); }

// Announces the estimate only. Code that changes it and thereby the tempo has to announce kBpm as
// well, as both beat grid handlers do.
void Song::setBpmEstimate(float bpm)
{
    const platform::ChangeNotice notice(*this, kBpmEstimate);
    m_bpmEstimate = bpm;
}

void Song::setManualBpm(float bpm)
{
    if (bpm == m_manualBpm) return;
    {
        // The effective tempo can change along with the manual one, and the table declares no
        // dependency between them, so both notices are opened around the single write.
        const platform::ChangeNotice bpmNotice(*this, kBpm);
        const platform::ChangeNotice notice(*this, kManualBpm);
        m_manualBpm = bpm;
    }
    const double value = bpm;
    const double automatic = autoBPMValue();
    // The grid is rebuilt only when the manual tempo is cleared or equals the analysed one, its
    // half or its double. With 120 analysed, 0, 60, 120 and 240 rebuild it, while 125 leaves it
    // alone. Halving and doubling are exact in binary, so comparing for equality works here.
    if (value == 0.0 || automatic == value || automatic == value * 0.5 || automatic == value * 2.0)
        generateNormalizedBeats();
}

void Song::setManualBeatTime(float seconds)
{
    // Only stores the time; the beat grid is not rebuilt from it.
    const platform::ChangeNotice notice(*this, kManualBeatTime);
    m_manualBeatTime = seconds;
}

void Song::setBpmIsPrecise(bool precise)
{
    const platform::ChangeNotice notice(*this, kBpmIsPrecise);
    m_bpmIsPrecise = precise;
}

// Beat grid ---------------------------------------------------------------------------------

platform::ValueArray Song::beats() const
{
    // With the straight switch on, the alternate list is read instead of the ordinary one.
    return entryOrNone(beatGridResult(), m_useStraightBeatInfo ? "alternateBeats" : "beats").asArray();
}

platform::ValueArray Song::normalizedBeats() const
{
    // The local pointer keeps this grid alive while it is copied, even if a rebuild swaps in
    // another one meanwhile.
    const std::shared_ptr<const SongBeatGrid> grid = beatGrid();
    return platform::ValueArray(grid->beats().begin(), grid->beats().end());
}

// Gathers the analysed beats and the manual settings into a source, has a new grid built from it
// and swaps that in. The setters of the values that shape the grid call this after their own
// write, so the source sees the new state.
void Song::generateNormalizedBeats()
{
    const platform::ChangeNotice notice(*this, kNormalizedBeats);
    // Read once into a local, since each call of beats() fetches the list from the result again.
    const platform::ValueArray analysed = beats();
    if (analysed.empty()) return;  // keep the grid there is
    SongBeatGrid::Source source;
    source.beats.reserve(analysed.size());
    for (const platform::Value& beat : analysed) source.beats.push_back(beat.toDouble());
    // Already resolves manual against automatic, so a downbeat set by hand reaches the grid from
    // here.
    source.firstDownBeatIndex = firstDownBeatIndex();
    source.timeSignatureIndex = timeSignatureIndex();
    source.manualBpm = m_manualBpm;
    source.autoBpm = autoBPMValue();
    source.bpm = bpm();
    source.beatShift = m_nrOfBeatShift;
    std::shared_ptr<const SongBeatGrid> grid = SongBeatGrid::build(source);
    // Takes over the number of beats the grid placed before the analysed ones, which
    // normalizedFirstDownBeatIndex needs. It has to happen before the grid is moved away below,
    // and the comparison avoids a notice when nothing changed.
    if (grid->isNormalized() && grid->negativeBeatCount() != m_nrOfNegativeBeats)
        setNrOfNegativeBeats(grid->negativeBeatCount());
    // The finished grid is published in one atomic step and is const from then on, so a reader
    // sees either the old grid or the new one, never a half-built one.
    m_beatGrid.store(std::move(grid), std::memory_order_release);
}

void Song::setUseStraightBeatInfo(bool straight)
{
    // Tested for both directions: without alternate beats in the result the switch keeps its
    // present value.
    if (entryOrNone(beatGridResult(), "alternateBeats").isNone()) {
        platform::log("warning: straight grid not available");
        return;
    }
    {
        // The table derives the automatic tempo from the switch, but not the effective one, so
        // kBpm is announced here.
        const platform::ChangeNotice bpmNotice(*this, kBpm);
        const platform::ChangeNotice notice(*this, kUseStraightBeatInfo);
        m_useStraightBeatInfo = straight;
    }
    // Runs after the notices have closed and the switch is stored, because the rebuild reads its
    // beats through the switch.
    generateNormalizedBeats();
}

std::int64_t Song::firstDownBeatIndex() const
{
    // −1 stands for not set by hand; 0 is a valid choice and names the first beat.
    return m_manualFirstDownBeatIndex != -1 ? m_manualFirstDownBeatIndex : autoFirstDownBeatIndex();
}

std::int64_t Song::autoFirstDownBeatIndex() const
{
    return entryOrNone(beatGridResult(), m_useStraightBeatInfo ? "alternateFirstDownBeatIndex" : "firstDownBeatIndex").toInt64();
}

// Passing −1 returns to the analysed downbeat. Either way the grid is rebuilt, since its bars are
// counted from this index.
void Song::setManualFirstDownBeatIndex(std::int64_t index)
{
    {
        const platform::ChangeNotice notice(*this, kManualFirstDownBeatIndex);
        m_manualFirstDownBeatIndex = index;
    }
    generateNormalizedBeats();
}

std::int64_t Song::normalizedFirstDownBeatIndex() const
{
    // A negative index is raised to 0 first. The count of negative beats comes from the last
    // normalised grid, so this answer belongs to the grid in use.
    return SongBeatGrid::normalizedFirstDownBeatIndex(std::max<std::int64_t>(firstDownBeatIndex(), 0),
                                                      timeSignatureIndex(), m_manualBpm, autoBPMValue(),
                                                      m_nrOfNegativeBeats);
}

// Replaces the shift rather than adding to it, then rebuilds the grid from the analysed beats, so
// repeated shifts do not pile up.
void Song::setNrOfBeatShift(std::int64_t steps)
{
    {
        const platform::ChangeNotice notice(*this, kNrOfBeatShift);
        m_nrOfBeatShift = steps;
    }
    generateNormalizedBeats();
}

// Must not rebuild the grid: generateNormalizedBeats calls this itself and would then be entered
// again.
void Song::setNrOfNegativeBeats(std::int64_t count)
{
    const platform::ChangeNotice notice(*this, kNrOfNegativeBeats);
    m_nrOfNegativeBeats = count;
}

void Song::setManualGridStartPoint(float seconds)
{
    const platform::ChangeNotice notice(*this, kManualGridStartPoint);
    m_manualGridStartPoint = seconds;
}

std::int32_t Song::timeSignatureIndex() const { return entryOrNone(beatGridResult(), "timeSignatureIndex").toInt(); }

std::int32_t Song::normalizedTimeSignatureIndex() const
{
    return SongBeatGrid::normalizedTimeSignatureIndex(timeSignatureIndex());
}

platform::Value Song::onsets() const { return entryOrNone(beatGridResult(), "onsets"); }

platform::Value Song::onsetTransitionEnergies() const { return entryOrNone(beatGridResult(), "onsetTransitionEnergies"); }

// Key ----------------------------------------------------------------------------------------

std::int32_t Song::keyIndex() const
{
    // A key set by hand comes first, then the track's tag, then the analysis; −1 stands for
    // unknown throughout.
    if (m_manualKeyIndex != -1) return m_manualKeyIndex;
    // A tag of −1 is treated like a missing one, so the analysis still gets its turn.
    if (const platform::Value trackKey = trackAttribute("Key"); !trackKey.isNoneOrNull() && trackKey.toInt() != -1)
        return trackKey.toInt();
    if (const platform::Ref<SongProcessor> key = processor(kKeyInfo)) {
        if (const platform::Value index = key->resultValue("keyIndex"); !index.isNoneOrNull()) return index.toInt();
    }
    return -1;
}

void Song::setManualKeyIndex(std::int32_t index)
{
    // kKeyIndex has no dependency on the manual key in the table, so it is announced here beside
    // it.
    const platform::ChangeNotice keyNotice(*this, kKeyIndex);
    const platform::ChangeNotice notice(*this, kManualKeyIndex);
    m_manualKeyIndex = index;
}

// Loop region --------------------------------------------------------------------------------

platform::ValueDictionary Song::loopRegion() const
{
    return {{"loopStart", platform::Value(loopStart())}, {"loopEnd", platform::Value(loopEnd())}};
}

void Song::setLoopRegion(const platform::ValueDictionary& region)
{
    // The region is read into the song's own fields: the caller's dictionary stays untouched.
    float start = entryOrNone(region, "loopStart").toFloat();
    float end = entryOrNone(region, "loopEnd").toFloat();
    // Only the outer bounds are enforced: in a song of 200 seconds, −1 to 210 becomes 0 to 200.
    // Whether the start lies before the end is left to the caller.
    if (start < 0.0f) {
        platform::log("invalid loop start beyond bounds, trimming.");
        start = 0.0f;
    }
    if (end > duration()) {
        platform::log("invalid loop end beyond bounds, trimming.");
        end = duration();
    }
    // One notice spans both writes, so observers hear of the new region once, when both ends are
    // in place.
    const platform::ChangeNotice notice(*this, kLoopRegion);
    m_loopStart.store(start, std::memory_order_release);
    m_loopEnd.store(end, std::memory_order_release);
}

// Gives the two ends as plain values, without building the dictionary that loopRegion returns.
Song::LoopRegion Song::loopRegionSnapshot() const noexcept { return {loopStart(), loopEnd()}; }

void Song::setLoopStart(float seconds)
{
    if (seconds < 0.0f) {
        platform::log("invalid loop start beyond bounds, trimming.");
        seconds = 0.0f;
    }
    {
        // The region's key is announced rather than kLoopStart, which follows through its
        // dependency, as do the loop end and the question whether a region is set.
        const platform::ChangeNotice notice(*this, kLoopRegion);
        m_loopStart.store(seconds, std::memory_order_release);
    }
    // A start alone leaves the region open, so it is displayed live until setLoopEnd or setLooping
    // switches that off.
    setShowLoopRegionLiveUpdateInView(true);
}

void Song::setLoopEnd(float seconds)
{
    // The limit is the duration known at this moment, so the duration has to be set before a loop
    // is restored.
    if (seconds > duration()) {
        platform::log("invalid loop end beyond bounds, trimming.");
        seconds = duration();
    }
    {
        const platform::ChangeNotice notice(*this, kLoopRegion);
        m_loopEnd.store(seconds, std::memory_order_release);
    }
    // With the end in place the region is complete and the live display stops.
    setShowLoopRegionLiveUpdateInView(false);
}

void Song::setLooping(bool looping)
{
    {
        const platform::ChangeNotice notice(*this, kLooping);
        m_looping = looping;
    }
    // Switching the loop either on or off ends the live display.
    setShowLoopRegionLiveUpdateInView(false);
}

void Song::setNonTransparentLoopingMode(bool mode)
{
    // The live-update key is announced along with the mode, although its stored flag is not
    // written here.
    const platform::ChangeNotice liveNotice(*this, kShowLoopRegionLiveUpdateInView);
    const platform::ChangeNotice notice(*this, kNonTransparentLoopingMode);
    m_nonTransparentLoopingMode = mode;
}

void Song::setShowLoopRegionLiveUpdateInView(bool show)
{
    const platform::ChangeNotice notice(*this, kShowLoopRegionLiveUpdateInView);
    m_showLoopRegionLiveUpdate = show;
}

// Song region ---------------------------------------------------------------------------------

platform::ValueDictionary Song::songRegion() const
{
    return {{"start", platform::Value(songStart())}, {"end", platform::Value(songEnd())}};
}

// Stores both ends as given: there is no check against the duration, and the automatic flags stay
// as they are, unlike in setSongStart and setSongEnd.
void Song::setSongRegion(const platform::ValueDictionary& region)
{
    const platform::ChangeNotice notice(*this, kSongRegion);
    m_songStart.store(entryOrNone(region, "start").toFloat(), std::memory_order_release);
    m_songEnd.store(entryOrNone(region, "end").toFloat(), std::memory_order_release);
}

void Song::setSongStart(float seconds)
{
    {
        const platform::ChangeNotice notice(*this, kSongRegion);
        m_songStart.store(seconds, std::memory_order_release);
    }
    // A start that has been set is no longer automatic, so a later analysed start does not replace
    // it. Callers that want it to remain automatic have to set the flag again afterwards, as
    // setDuration does.
    setAutoSetStartPoint(false);
}

void Song::setSongEnd(float seconds)
{
    // An end past the duration is ignored, not trimmed like a loop end, and the automatic flag
    // then keeps its value too.
    if (seconds > duration()) return;
    {
        const platform::ChangeNotice notice(*this, kSongRegion);
        m_songEnd.store(seconds, std::memory_order_release);
    }
    setAutoSetEndPoint(false);
}

platform::ValueDictionary Song::songRegionAuto() const
{
    return {{"start", platform::Value(m_songRegionAuto.start)}, {"end", platform::Value(m_songRegionAuto.end)}};
}

void Song::setSongStartAuto(float seconds)
{
    {
        const platform::ChangeNotice notice(*this, kSongRegionAuto);
        m_songRegionAuto.start = seconds;
    }
    // The analysed start is recorded in any case but takes effect only with the user default on
    // and the flag set. Applying it goes through setSongStart, which clears the flag, so further
    // analysed starts are merely recorded until the flag is set again.
    if (platform::Defaults::standard().boolForKey("DJAutoStartEndPointEnabled") && m_autoSetStartPoint)
        setSongStart(seconds);
}

void Song::setSongEndAuto(float seconds)
{
    {
        const platform::ChangeNotice notice(*this, kSongRegionAuto);
        m_songRegionAuto.end = seconds;
    }
    // Works as for the start, except that setSongEnd refuses a value past the duration; the flag
    // then stays set and a later value can still be applied.
    if (platform::Defaults::standard().boolForKey("DJAutoStartEndPointEnabled") && m_autoSetEndPoint)
        setSongEnd(seconds);
}

void Song::setAutoSetStartPoint(bool automatic)
{
    const platform::ChangeNotice notice(*this, kAutoSetStartPoint);
    m_autoSetStartPoint = automatic;
}

void Song::setAutoSetEndPoint(bool automatic)
{
    const platform::ChangeNotice notice(*this, kAutoSetEndPoint);
    m_autoSetEndPoint = automatic;
}

bool Song::showSongStartPointInView() const
{
    // A marker is worth showing only when the start differs from both the default and the analysed
    // one. Exact comparison works, since an analysed start is stored unchanged when it is applied.
    return songStart() != defaultSongStart() && songStart() != m_songRegionAuto.start;
}

// Follows the same rule as the start. The default end is asked for on each call, and the table
// lists the duration among this key's sources.
bool Song::showSongEndPointInView() const { return songEnd() != defaultSongEnd() && songEnd() != m_songRegionAuto.end; }

// Displays and analysis values -----------------------------------------------------------------

void Song::setShowBPMTap(bool show)
{
    const platform::ChangeNotice notice(*this, kShowBPMTap);
    m_showBPMTapStored = show;
}

bool Song::showBPMValue() const
{
    const platform::Ref<SongProcessor> beatGrid = processor(kBeatGridInfo);
    // A missing processor counts as not running, so the value is hidden only while the tap display
    // is on or an analysis is really under way.
    return !showBPMTap() && !(beatGrid && beatGrid->isProcessing());
}

platform::Value Song::autoGainValue() const
{
    const platform::Ref<SongProcessor> gain = processor(kGainInfo);
    return gain ? gain->resultValue("AutoTitleGain") : platform::Value();
}

platform::Value Song::newAutoGainValue() const
{
    // The entry has the same name as in autoGainValue; only the processor asked differs.
    const platform::Ref<SongProcessor> gain = processor(kNewGainInfo);
    return gain ? gain->resultValue("AutoTitleGain") : platform::Value();
}

platform::ValueDictionary Song::waveInfo() const
{
    const platform::Ref<SongProcessor> wave = processor(kWaveInfo);
    // Returns a copy, which stays unchanged when the processor later gets a new result.
    return wave ? wave->processedAnalyzeInfo() : platform::ValueDictionary();
}

// Each call fetches the whole wave dictionary for one entry, so a caller that needs several
// entries does better to keep one waveInfo().
platform::Value Song::waveSamples() const { return entryOrNone(waveInfo(), "waveSamples"); }

platform::Value Song::waveSamplesPerSecond() const { return entryOrNone(waveInfo(), "waveSamplesPerSecond"); }

platform::ValueDictionary Song::waveColorsInfo() const
{
    const platform::Ref<SongProcessor> colours = processor(kWaveColorsInfo);
    // As with waveInfo, no processor and no result yet both read as an empty dictionary.
    return colours ? colours->processedAnalyzeInfo() : platform::ValueDictionary();
}
