/*
 * Loads the built VST3 bundle through JUCE's own hosting, converts between a host's saved state
 * and the processor's bytes inside it, and drives an instance with blocks of audio and MIDI.
 * Loading goes from the bundle's path to a plug-in description and from there to an instance, with
 * failures left as text in the HostedPlugin. The state functions wrap and unwrap the same XML and
 * Base64 layers, so one reads what the other writes. The block runner only counts what it finds;
 * judging the report is left to the caller.
 */
#include "HostedGlimmerode.h"

#include <cmath>
#include <cstring>

namespace glimmerode::hosting
{
namespace
{
constexpr const char* jucePrivateDataMagic = "JUCEPrivateData";
constexpr const char* componentStateTag = "IComponent";
constexpr const char* hostedStateRootTag = "VST3PluginState";
} // namespace

juce::File builtBundle()
{
    return juce::File (GLIMMERODE_VST3_BUNDLE);
}

std::unique_ptr<juce::AudioPluginFormatManager> makeVst3FormatManager()
{
    auto formats = std::make_unique<juce::AudioPluginFormatManager>();
    formats->addFormat (new juce::VST3PluginFormat());
    return formats;
}

std::unique_ptr<juce::PluginDescription> describeBundle (juce::AudioPluginFormatManager& formats, juce::String& error)
{
    const auto bundle = builtBundle();

    if (! bundle.isDirectory())
    {
        error = "no bundle at " + bundle.getFullPathName();
        return {};
    }

    // A format that finds nothing lets the search go on, while one that finds classes without the
    // wanted name ends it with an error. The match is returned as a copy because the array deletes
    // its descriptions when the pass ends.
    for (auto* format : formats.getFormats())
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, bundle.getFullPathName());

        for (auto* d : found)
            if (d->name == "Glimmerode")
                return std::make_unique<juce::PluginDescription> (*d);

        if (! found.isEmpty())
        {
            error = "the bundle holds no class named Glimmerode, first class: " + found[0]->name;
            return {};
        }
    }

    error = "the VST3 format found no plug-in class in " + bundle.getFullPathName();
    return {};
}

// The result is never null: a failed load shows as a null instance, with the reason in its error
// text.
std::unique_ptr<HostedPlugin> HostedPlugin::load (double sampleRate, int blockSize)
{
    auto plugin = std::make_unique<HostedPlugin>();
    plugin->formats = makeVst3FormatManager();
    plugin->description = describeBundle (*plugin->formats, plugin->error);

    if (plugin->description != nullptr)
        plugin->instance = plugin->createAnotherInstance (sampleRate, blockSize);

    return plugin;
}

std::unique_ptr<juce::AudioPluginInstance> HostedPlugin::createAnotherInstance (double sampleRate, int blockSize)
{
    // Without a description the error from the failed search stays in place.
    if (description == nullptr)
        return {};

    juce::String creationError;
    auto created = formats->createPluginInstance (*description, sampleRate, blockSize, creationError);

    if (created == nullptr)
        error = "createPluginInstance failed: " + creationError;

    return created;
}

juce::String vst3ParameterIdFor (const juce::String& juceParameterId)
{
    // The hash is signed, so the mask clears its top bit and keeps the id within 0 to 2147483647;
    // a hash of -1 becomes 2147483647.
    const auto hashed = static_cast<juce::uint32> (juceParameterId.hashCode()) & 0x7fffffffu;
    return juce::String (hashed);
}

juce::AudioProcessorParameter* findParameterByVst3Id (juce::AudioPluginInstance& instance, const juce::String& juceParameterId)
{
    const auto wanted = vst3ParameterIdFor (juceParameterId);

    for (auto* p : instance.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (hosted->getParameterID() == wanted)
                return p;

    return nullptr;
}

juce::MemoryBlock storeHostedState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return state;
}

// An unreadable state gives an empty block, whereas a chunk without a recognisable trailer comes
// back whole.
juce::MemoryBlock processorBytesFromHostedState (const juce::MemoryBlock& hostedState)
{
    auto root = juce::AudioProcessor::getXmlFromBinary (hostedState.getData(), (int) hostedState.getSize());

    if (root == nullptr)
        return {};

    auto* component = root->getChildByName (componentStateTag);

    if (component == nullptr)
        return {};

    juce::MemoryBlock chunk;

    // This is JUCE's own Base64 form with the byte count in front, the counterpart of
    // toBase64Encoding, so ordinary Base64 text will not decode here.
    if (! chunk.fromBase64Encoding (component->getAllSubText()))
        return {};

    // Trailer layout, from the end: magic text, int64 private size, private data, int64 zero.
    const auto magicLength = std::strlen (jucePrivateDataMagic);
    const auto size = chunk.getSize();

    // The smallest trailer is 15 bytes of magic text plus two 8-byte integers, 31 in all.
    if (size < magicLength + 2 * sizeof (juce::int64))
        return chunk;

    const auto* bytes = static_cast<const char*> (chunk.getData());

    if (std::memcmp (bytes + size - magicLength, jucePrivateDataMagic, magicLength) != 0)
        return chunk;

    juce::int64 privateSize = 0;
    // Copied rather than read through a cast pointer, since the number can sit at any alignment.
    // It is stored little-endian.
    std::memcpy (&privateSize, bytes + size - magicLength - sizeof (juce::int64), sizeof (juce::int64));
    privateSize = (juce::int64) juce::ByteOrder::swapIfBigEndian ((juce::uint64) privateSize);

    // With a chunk of 131 bytes and a private size of 20, the trailer takes 31 + 20 = 51 bytes and
    // the first 80 are the processor's.
    const auto trailer = (juce::int64) (magicLength + 2 * sizeof (juce::int64)) + privateSize;

    if (privateSize < 0 || trailer > (juce::int64) size)
        return chunk;

    return juce::MemoryBlock (bytes, (size_t) ((juce::int64) size - trailer));
}

// No trailer is appended, so processorBytesFromHostedState takes the chunk as it is, provided the
// bytes do not themselves end in the magic text.
juce::MemoryBlock hostedStateCarrying (const juce::MemoryBlock& processorBytes)
{
    juce::XmlElement root (hostedStateRootTag);
    root.createNewChildElement (componentStateTag)->addTextElement (processorBytes.toBase64Encoding());

    juce::MemoryBlock hostedState;
    juce::AudioProcessor::copyXmlToBinary (root, hostedState);
    return hostedState;
}

namespace
{
// The pattern repeats every eight blocks: notes start in blocks 0 and 3 and all end in block 5, so
// a run that stops between them leaves notes held. Events sit on the first, middle and last sample
// to reach the block's edges, which needs at least one sample.
void addMidiTraffic (juce::MidiBuffer& midi, int blockIndex, int numSamples)
{
    const auto last = numSamples - 1;
    const auto middle = numSamples / 2;

    switch (blockIndex % 8)
    {
        case 0:
            midi.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 90), middle);
            break;
        case 2:
            // The bend starts at the centre, 8192, and steps up each cycle: block 2 sends 8192,
            // block 10 sends 9392, block 18 sends 10592, and block 26 is back at 8192.
            midi.addEvent (juce::MidiMessage::pitchWheel (2, 8192 + 1200 * ((blockIndex / 8) % 3)), 0);
            midi.addEvent (juce::MidiMessage::channelPressureChange (2, 70), middle);
            midi.addEvent (juce::MidiMessage::controllerEvent (2, 74, 90), last);
            break;
        case 3:
            midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 80), last);
            break;
        case 5:
            midi.addEvent (juce::MidiMessage::noteOff (2, 60), 0);
            midi.addEvent (juce::MidiMessage::noteOff (3, 64), middle);
            midi.addEvent (juce::MidiMessage::noteOff (1, 67), last);
            break;
        default:
            break;
    }
}
} // namespace

BlockReport runBlocksWithMidi (juce::AudioPluginInstance& instance, int maxBlockSize, int numBlocks, bool feedSineToInputs)
{
    BlockReport report;

    const auto numInputs = instance.getTotalNumInputChannels();
    // One buffer carries input and output, so it needs the larger of the two channel counts.
    const auto numChannels = juce::jmax (numInputs, instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, maxBlockSize);
    juce::MidiBuffer midi;
    const auto rate = instance.getSampleRate() > 0 ? instance.getSampleRate() : 44100.0;
    double phase = 0.0;

    for (int block = 0; block < numBlocks; ++block)
    {
        // Hosts hand over shorter blocks than announced, down to a few samples.
        const auto numSamples = (block % 3 == 2) ? juce::jmax (1, maxBlockSize / 3) : maxBlockSize;
        // Shrinking keeps the allocated memory but not defined contents, hence the clear that
        // follows. With a maximum of 512, blocks 2, 5 and 8 have 170 samples.
        buffer.setSize (numChannels, numSamples, false, false, true);
        buffer.clear();

        if (feedSineToInputs)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const auto s = (float) (0.3 * std::sin (phase));
                // The phase carries over between blocks, so the sine has no jump at their borders.
                phase += juce::MathConstants<double>::twoPi * 220.0 / rate;

                for (int ch = 0; ch < numInputs; ++ch)
                    buffer.setSample (ch, i, s);
            }
        }

        midi.clear();
        addMidiTraffic (midi, block, numSamples);
        instance.processBlock (buffer, midi);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < numSamples; ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    report.allSamplesFinite = false;

        // The instance's MIDI output comes back in the buffer that brought the input, so incoming
        // events it leaves there count too. In a block of 170 samples, positions 0 to 169 are
        // inside and 170 is already outside.
        for (const auto metadata : midi)
        {
            ++report.midiEventsOut;

            if (metadata.samplePosition < 0 || metadata.samplePosition >= numSamples)
                ++report.midiEventsOutsideBlock;
        }
    }

    return report;
}
} // namespace glimmerode::hosting
