// BuiltInSampler: engine, sample loading and hand-over, sample edits and parameters.
#include "instruments/BuiltInSampler.h"

#include "instruments/BuiltInOutputStage.h"
#include "instruments/InstrumentMidi.h"
#include "instruments/SampleRootDetection.h"
#include "platform/AudioFileOpening.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

namespace
{
// A retired record may still be read by the block that was running when it was replaced; two
// further block starts prove that block has ended.
constexpr std::int64_t kBlocksBeforeFree = 2;
// The setters generated at the end of the file clamp to these limits, so makeVoiceSettings() can
// pass octave and semitones on without checking them again.
constexpr int kMinOctave = -3, kMaxOctave = 3;
constexpr int kMinSemitones = -24, kMaxSemitones = 24;
constexpr int kMaxNote = 127;

double unit (double v) { return std::clamp (v, 0.0, 1.0); }
}

BuiltInSampler::BuiltInSampler()
{
    // The slots and stamps are given their values explicitly before any use. Relaxed order is
    // enough, because no other thread can know this object yet.
    for (auto& slot : retiredSlots)
        slot.store (nullptr, std::memory_order_relaxed);
    for (auto& stamp : retireStamps)
        stamp.store (0, std::memory_order_relaxed);
    // Gives the voices a sample rate and a first set of settings, so they are usable before
    // prepare() is called from outside.
    prepare (sampleRate);
}

BuiltInSampler::~BuiltInSampler()
{
    // Frees every record without waiting for blocks to pass, so rendering must have ended before
    // the sampler is destroyed.
    releaseSampleSlots();
}

void BuiltInSampler::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // Forced, because the version may be unchanged while the voices still need their settings.
    // This writes to the same voices that renderBlock() uses, so the two must not run at the same
    // time.
    syncVoicesWithParameters (true);
    for (auto& v : polyVoices)
        v.prepare (newSampleRate);
    monoVoice.prepare (newSampleRate);
}

void BuiltInSampler::parametersChanged() noexcept
{
    // Call this after the new value has been stored. The release half of the increment makes that
    // value visible to the thread that reads the new version in syncVoicesWithParameters(); bumped
    // first, the old value could be copied and kept.
    parameterVersion.fetch_add (1, std::memory_order_acq_rel);
}

SamplerVoiceSettings BuiltInSampler::makeVoiceSettings() const noexcept
{
    constexpr auto acq = std::memory_order_acquire;
    // Collects the separate atomics into one plain struct, so all voices get the same values. The
    // envelope setters store what they are given, so negative times are raised to 0 here and
    // sustain is limited to 0..1. The numeric filter settings were already clamped in their
    // setters.
    SamplerVoiceSettings s;
    s.attack = std::max (0.0, attack.load (acq));
    s.hold = std::max (0.0, hold.load (acq));
    s.decay = std::max (0.0, decay.load (acq));
    s.sustain = unit (sustain.load (acq));
    s.release = std::max (0.0, release.load (acq));
    s.octave = octave.load (acq);
    s.semitones = semitones.load (acq);
    s.interpolation = interpolation.load (acq);
    s.filterEnabled = filterOn.load (acq);
    s.filterType = filterType.load (acq);
    s.cutoff = cutoff.load (acq);
    s.resonance = resonance.load (acq);
    s.drive = drive.load (acq);
    s.filterMix = filterMix.load (acq);
    return s;
}

void BuiltInSampler::syncVoicesWithParameters (bool force) noexcept
{
    const auto version = parameterVersion.load (std::memory_order_acquire);
    // Makes the usual block cheap: with no parameter changed since the last copy, one atomic load
    // and a comparison are all that happens.
    if (! force && version == voicesParameterVersion)
        return;

    // A setter racing with this copy bumps the version again, so the next block re-copies.
    voicesParameterVersion = version;
    const auto settings = makeVoiceSettings();
    for (auto& v : polyVoices)
        v.applySettings (settings);
    monoVoice.applySettings (settings);
}

BuiltInSamplerVoice& BuiltInSampler::voiceForChannel (int channel) noexcept
{
    // The mono channel is tested first because it has a voice of its own outside the array. Other
    // channels map by subtraction, with firstMemberChannel using element 0. Nothing is
    // range-checked, so the caller must have rejected lower channels, as handleEvent() does.
    if (channel == monoChannel)
        return monoVoice;
    return polyVoices[(std::size_t) (channel - firstMemberChannel)];
}

//==============================================================================
void BuiltInSampler::renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept
{
    // All active voices render into these same channels, so they must start at zero. It also means
    // that the early return below leaves silence behind.
    buffer.clear();

    // Sequentially consistent with the loader's exchange-then-stamp: a record replaced after this
    // load is stamped with this block's count or later, so it outlives this block.
    blockCounter.fetch_add (1, std::memory_order_seq_cst);
    // Loaded once per block, so all voices play from the same record even if a new one is loaded
    // halfway through.
    const auto* sample = currentSample.load (std::memory_order_seq_cst);
    // This must stay above the early return. The block counter has already moved on, so a block
    // that skipped this step would let a replaced record expire while voices still pointed to it.
    for (auto& v : polyVoices)
        v.setSample (sample);
    monoVoice.setSample (sample);

    const auto numSamples = buffer.getNumSamples();
    // The output is written as a stereo pair, so a buffer with fewer than two channels stays
    // silent. Its MIDI events are not handled either.
    if (buffer.getNumChannels() < 2 || numSamples <= 0)
        return;

    syncVoicesWithParameters (false);

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    // Gives the helper two callbacks, one to render a stretch of samples and one to handle an
    // event, so a note can start or end inside a block and not just at its edges.
    InstrumentMidi::renderBetweenEvents (left, right, numSamples, midi,
                                         [this] (float* l, float* r, int count) { renderVoices (l, r, count); },
                                         [this] (const std::uint8_t* data, int size) { handleEvent (data, size); });

    // The target is read once per block, but the gain moves towards it on every sample.
    // gainSmoothed carries over to the next block, so a level change doesn't jump at the boundary.
    BuiltInOutputStage::apply (left, right, numSamples, gainTarget.load (std::memory_order_acquire), gainSmoothed);
}

void BuiltInSampler::renderVoices (float* left, float* right, int numSamples) noexcept
{
    // Called for each stretch between events, so the pointers may start partway into the block.
    // Idle voices are skipped.
    for (auto& v : polyVoices)
        if (v.isActive())
            v.render (left, right, numSamples);
    if (monoVoice.isActive())
        monoVoice.render (left, right, numSamples);
}

void BuiltInSampler::handleEvent (const std::uint8_t* data, int numBytes) noexcept
{
    const auto e = InstrumentMidi::decode (data, numBytes);
    // Channel 1 (Pitch Wheel output) is not the sampler's: it stays silent there.
    if (e.kind == InstrumentMidi::ignored || e.channel < firstMemberChannel)
        return;

    auto& voice = voiceForChannel (e.channel);
    // Indexed by the channel number itself, unlike polyVoices, which starts at firstMemberChannel.
    // The state holds the channel's latest bend, pressure and slide independently of the voice.
    auto& state = channels[(std::size_t) e.channel];

    switch (e.kind)
    {
        case InstrumentMidi::noteOn:
            // The new note starts with the channel's stored expression, so a bend or pressure sent
            // just before the note applies from its first sample.
            voice.startNote (e.data1, e.data2, state.bend, state.pressure, state.slide);
            break;

        case InstrumentMidi::noteOff:
            // The note number isn't needed, as each channel has just one voice to release.
            voice.releaseNote();
            break;

        case InstrumentMidi::pitchBend:
            // Stored in semitones, converted with the range in force when the message arrives. A
            // later change of range affects only later bend messages.
            state.bend = InstrumentMidi::bendSemitones (e.data1, memberBendRange.load (std::memory_order_relaxed));
            voice.setBend (state.bend);
            break;

        case InstrumentMidi::channelPressure:
            // Maps 0..127 to 0..1, so 127 gives exactly 1 and 64 gives about 0.504.
            state.pressure = e.data1 / 127.0;
            voice.setPressure (state.pressure);
            break;

        case InstrumentMidi::controller:
            if (e.data1 == InstrumentMidi::ccSlide)
            {
                state.slide = e.data2 / 127.0;
                voice.setSlide (state.slide);
            }
            else if (e.data1 == InstrumentMidi::ccPan)
                voice.setPan (e.data2 / 127.0);
            else if (e.data1 == InstrumentMidi::ccAllNotesOff)
                voice.releaseNote();
            else if (e.data1 == InstrumentMidi::ccAllSoundOff)
                voice.stopSound();
            break;

        case InstrumentMidi::ignored:
        default:
            break;
    }
}

//==============================================================================
juce::Result BuiltInSampler::loadSampleFile (const juce::String& path)
{
    // Checked before a juce::File is built, since that class expects an absolute path. Each
    // failure in this method returns before the exchange further down, so the current sample and
    // path stay as they were.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return juce::Result::fail ("No sample file was chosen.");

    const juce::File file (path);
    if (! file.exists())
        return juce::Result::fail ("The sample file \"" + path + "\" was not found.");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::String unread;
    const auto reader = openAudioFileReader (formats, file, unread);
    if (reader == nullptr)
        return juce::Result::fail ("\"" + file.getFileName() + "\" could not be read as audio."
                                   + (unread.isEmpty() ? juce::String() : " " + unread + "."));

    // A compressed file's length is what its header claims until it is decoded: the whole sample is
    // held in memory, so more than 2 GB of it is refused before anything is set aside for it.
    constexpr juce::int64 kMostValues = juce::int64 { 1 } << 29;
    // The order of the tests matters: once both counts are known to fit an int, their 64-bit
    // product can't overflow. The limit of 2^29 values is 2 GB at 4 bytes per float. For stereo
    // that is 268,435,456 frames, about 93 minutes at 48 kHz.
    if (reader->lengthInSamples > INT_MAX || reader->numChannels > (unsigned int) INT_MAX
        || (juce::int64) reader->numChannels * reader->lengthInSamples > kMostValues)
        return juce::Result::fail ("\"" + file.getFileName() + "\" is too long to load as a sample.");

    const auto length = (int) reader->lengthInSamples;
    const auto numChannels = (int) reader->numChannels;
    std::unique_ptr<BuiltInSamplerSample> record;
    try
    {
        juce::AudioBuffer<float> audio (numChannels, length);
        // A new AudioBuffer doesn't set its contents, so this keeps stray memory from being heard
        // where the reader writes nothing.
        audio.clear();
        if (numChannels > 0 && ! reader->read (&audio, 0, length, 0, true, true))
            return juce::Result::fail ("\"" + file.getFileName() + "\" could not be decoded.");

        // Must run before the buffer is moved into the record on the next line. The root note is
        // then set while the record is still private, so the audio thread can't see it half
        // prepared.
        const auto root = SampleRootDetection::detectRootNote (audio, length, reader->sampleRate);
        record = std::make_unique<BuiltInSamplerSample> (std::move (audio), reader->sampleRate,
                                                         file.getFileNameWithoutExtension());
        record->setRootNote (root);
    }
    catch (const std::bad_alloc&)
    {
        // Covers every allocation in the block above. The buffer and any record are released on
        // the way out, and nothing has been published yet.
        return juce::Result::fail ("\"" + file.getFileName() + "\" is too large to load as a sample.");
    }

    // Publishes the finished record and passes its ownership to currentSample. The old one can't
    // be deleted here, because a running block may still be reading it, so it goes to retire().
    auto* replaced = currentSample.exchange (record.release(), std::memory_order_seq_cst);
    if (replaced != nullptr)
        retire (replaced);

    {
        // The path is a string and can't be swapped atomically, so it has a mutex. Rendering
        // doesn't take this lock and so can't be held up by it.
        const std::lock_guard<std::mutex> lock (pathMutex);
        filePath = path;
        unloadedSample = {};
    }
    // Set last, so a thread that sees the flag through an acquire load also sees the new record
    // and path.
    sampleLoaded.store (true, std::memory_order_release);
    return juce::Result::ok();
}

void BuiltInSampler::retire (BuiltInSamplerSample* replaced)
{
    // Frees what has expired first, so that its slots can be reused for this record.
    freeRetiredSamples (false);

    // Must be read after the caller's exchange. A block that picked up the old record had already
    // raised the counter by then, so the stamp can't be lower than that block's number.
    const auto stamp = blockCounter.load (std::memory_order_seq_cst);
    for (std::size_t i = 0; i < retiredSlots.size(); ++i)
    {
        BuiltInSamplerSample* expected = nullptr;
        // Succeeds only on an empty slot, and claims it in the same step. A record already waiting
        // there is never overwritten.
        if (retiredSlots[i].compare_exchange_strong (expected, replaced, std::memory_order_acq_rel))
        {
            retireStamps[i].store (stamp, std::memory_order_release);
            return;
        }
    }

    // Reached when every slot is taken, for example after many loads with no blocks rendered in
    // between. The list has no lock, so retire() and freeRetiredSamples() must not run on two
    // threads at once.
    overflowRetired.push_back ({ replaced, stamp });
}

void BuiltInSampler::freeRetiredSamples (bool all)
{
    const auto now = blockCounter.load (std::memory_order_seq_cst);
    // A record stamped at block 10 is kept while the counter is at 10 or 11 and freed once it
    // reaches 12. If no blocks are rendered the counter stands still, and only a call with `all`
    // frees it.
    auto expired = [all, now] (std::int64_t stamp) { return all || stamp + kBlocksBeforeFree <= now; };

    for (std::size_t i = 0; i < retiredSlots.size(); ++i)
    {
        auto* held = retiredSlots[i].load (std::memory_order_acquire);
        // The slot is emptied by compare-exchange before the delete, so a record is deleted only
        // by the caller that took it out.
        if (held != nullptr && expired (retireStamps[i].load (std::memory_order_acquire))
            && retiredSlots[i].compare_exchange_strong (held, nullptr, std::memory_order_acq_rel))
            delete held;
    }

    // Moves the survivors to the front in place. With the counter at 10 and stamps of 5, 9 and 6,
    // the first and third are deleted, the second moves to index 0, and the erase leaves just that
    // one.
    auto kept = overflowRetired.begin();
    for (auto& r : overflowRetired)
    {
        if (expired (r.stamp))
            delete r.sample;
        else
            *kept++ = r;
    }
    overflowRetired.erase (kept, overflowRetired.end());
}

void BuiltInSampler::releaseSampleSlots()
{
    // No age check is made here or for the current record, and the voices keep the pointer from
    // their last setSample(). Nothing may be rendering when this is called.
    freeRetiredSamples (true);
    delete currentSample.exchange (nullptr, std::memory_order_seq_cst);
    const std::lock_guard<std::mutex> lock (pathMutex);
    filePath.clear();
    unloadedSample = {};
}

juce::String BuiltInSampler::getSampleFile() const
{
    // Returns a copy made under the lock, so the caller's string isn't affected by a load that
    // follows.
    const std::lock_guard<std::mutex> lock (pathMutex);
    return filePath;
}

juce::String BuiltInSampler::getSampleName() const
{
    const auto* s = getCurrentSample();
    return s != nullptr ? s->getName() : juce::String();
}

//==============================================================================
int BuiltInSampler::getRootNote() const noexcept
{
    const auto* s = getCurrentSample();
    // Without a sample this is the detector's default, so callers get a usable note in either
    // case.
    return s != nullptr ? s->getRootNote() : SampleRootDetection::defaultRootNote;
}

void BuiltInSampler::setRootNote (int note)
{
    // The root note belongs to the loaded record. With no sample the call has no effect and isn't
    // remembered, and the next load sets a newly detected root.
    if (auto* s = getCurrentSample())
        s->setRootNote (std::clamp (note, 0, kMaxNote));
}

int BuiltInSampler::getLoopMode() const noexcept
{
    const auto* s = getCurrentSample();
    return s != nullptr ? s->getLoopMode() : 0;
}

void BuiltInSampler::setLoopMode (int mode)
{
    auto* s = getCurrentSample();
    if (s == nullptr)
        return;

    const auto loop = s->getLoop();
    // Turning looping on with an empty range selects the whole sample: {0, 0} on a sample of
    // 48,000 frames becomes {0, 48000}. This is done before the mode is set, so looping is not
    // switched on over an empty range.
    if (mode != BuiltInSamplerSample::loopOff && loop.start >= loop.end)
        s->setLoop ({ 0, s->getLength() });
    s->setLoopMode (mode);
    // Comes last, after both the range and the mode have their new values.
    s->buildLoopCrossfade();
}

int BuiltInSampler::getLoopStart() const noexcept
{
    const auto* s = getCurrentSample();
    return s != nullptr ? s->getLoop().start : 0;
}

int BuiltInSampler::getLoopEnd() const noexcept
{
    const auto* s = getCurrentSample();
    return s != nullptr ? s->getLoop().end : 0;
}

void BuiltInSampler::setLoopPoints (int start, int end)
{
    auto* s = getCurrentSample();
    // An empty sample has no valid loop, and std::clamp() below would get an upper bound of -1
    // under a lower bound of 0, which is undefined.
    if (s == nullptr || s->getLength() <= 0)
        return;

    const auto length = s->getLength();
    const auto clampedStart = std::clamp (start, 0, length - 1);
    // The end is exclusive and kept at least one frame after the start. With a length of 1000,
    // (200, 100) becomes {200, 201} and (1500, 20) becomes {999, 1000}.
    s->setLoop ({ clampedStart, std::max (clampedStart + 1, std::min (end, length)) });
    s->buildLoopCrossfade();
}

int BuiltInSampler::getStart() const noexcept
{
    const auto* s = getCurrentSample();
    return s != nullptr ? s->getPlayRange().start : 0;
}

int BuiltInSampler::getEnd() const noexcept
{
    const auto* s = getCurrentSample();
    if (s == nullptr)
        return 0;
    const auto end = s->getPlayRange().end;
    // An end of 0 in the record means that no end has been set, so the sample's length is reported
    // in its place.
    return end > 0 ? end : s->getLength();
}

void BuiltInSampler::setPlayRange (int start, int end)
{
    auto* s = getCurrentSample();
    if (s == nullptr || s->getLength() <= 0)
        return;

    const auto length = s->getLength();
    const auto clampedStart = std::clamp (start, 0, length - 1);
    // Clamped like the loop points, so the range holds at least one frame and its end is never
    // stored as 0, the value getEnd() treats as unset. The loop and its crossfade are left as they
    // are.
    s->setPlayRange ({ clampedStart, std::max (clampedStart + 1, std::min (end, length)) });
}

//==============================================================================
void BuiltInSampler::setLevelDb (float db)
{
    levelDb.store (db, std::memory_order_release);
    // The gain is converted here, so the audio thread needs no power function: 0 dB gives 1, -6 dB
    // about 0.501, and -59 dB or less gives 0. parametersChanged() isn't needed, since
    // renderBlock() reads this target directly.
    gainTarget.store (BuiltInOutputStage::gainForLevelDb (db), std::memory_order_release);
}

// Returns the level as it was set, without limits: after setLevelDb (-80) this is still -80
// although the gain is 0.
float BuiltInSampler::getLevelDb() const noexcept { return levelDb.load (std::memory_order_acquire); }

// Generates a setter and getter pair for one atomic field. The clamp expression refers to the
// setter's argument as `value`. The store comes before parametersChanged(), so a voice update that
// sees the new version also sees the new value.
#define GLIMMERODE_SAMPLER_PARAM(Name, Type, field, clampExpr)                              \
    void BuiltInSampler::set##Name (Type value)                                            \
    {                                                                                      \
        field.store (clampExpr, std::memory_order_release);                                \
        parametersChanged();                                                               \
    }                                                                                      \
    Type BuiltInSampler::get##Name() const noexcept { return field.load (std::memory_order_acquire); }

// Fields whose last argument is plain `value` are stored as given. For the envelope this means
// that getAttack() can return a negative number while the voices receive 0 from
// makeVoiceSettings(); interpolation and filter type reach the voices unchanged.
GLIMMERODE_SAMPLER_PARAM (Octave, int, octave, std::clamp (value, kMinOctave, kMaxOctave))
GLIMMERODE_SAMPLER_PARAM (Semitones, int, semitones, std::clamp (value, kMinSemitones, kMaxSemitones))
GLIMMERODE_SAMPLER_PARAM (Interpolation, int, interpolation, value)
GLIMMERODE_SAMPLER_PARAM (Attack, double, attack, value)
GLIMMERODE_SAMPLER_PARAM (Hold, double, hold, value)
GLIMMERODE_SAMPLER_PARAM (Decay, double, decay, value)
GLIMMERODE_SAMPLER_PARAM (Sustain, double, sustain, value)
GLIMMERODE_SAMPLER_PARAM (Release, double, release, value)
GLIMMERODE_SAMPLER_PARAM (FilterEnabled, bool, filterOn, value)
GLIMMERODE_SAMPLER_PARAM (FilterType, int, filterType, value)
GLIMMERODE_SAMPLER_PARAM (FilterCutoff, double, cutoff, std::clamp (value, BuiltInSynthFilter::minCutoffHz, BuiltInSynthFilter::maxCutoffHz))
GLIMMERODE_SAMPLER_PARAM (FilterResonance, double, resonance, unit (value))
GLIMMERODE_SAMPLER_PARAM (FilterDrive, double, drive, unit (value))
GLIMMERODE_SAMPLER_PARAM (FilterMix, double, filterMix, unit (value))

#undef GLIMMERODE_SAMPLER_PARAM
