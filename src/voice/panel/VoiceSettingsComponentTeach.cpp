// Voice settings panel: pad teaching (each hit the engine describes becomes a take of the selected
// pad), the kit handed to the engine, pad selection, and kit files.
#include "voice/panel/VoiceSettingsComponent.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "platform/PlatformFolders.h"
#include "platform/WholeFileWriter.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "voice/InputRecorder.h"
#include "voice/VoiceEngine.h"
#include "voice/pads/KitFile.h"
#include "voice/pads/TriggerKitSync.h"

namespace
{
constexpr float kUntouchedGuardMs = 30.0f;
constexpr float kNarrowSpreadDb = 8.0f;

float brightnessFactor (float brightness)
{
    return juce::jlimit (0.0f, 1.0f, (brightness - 0.35f) / 0.3f);
}

float balanceOf (const float* f)
{
    return (f[0] + f[1] + f[2] + f[3] - (f[12] + f[13] + f[14] + f[15])) * 0.25f;
}

void storeTake (TriggerPad& pad, int index, const float* features, float db, float dbE, float brightness)
{
    std::copy (features, features + TriggerPad::kFeatures, pad.bank[(size_t) index].begin());
    pad.takeDb[(size_t) index] = db;
    pad.takeDbE[(size_t) index] = dbE;
    pad.takeBr[(size_t) index] = brightness;
}

void appendTeachLog (const TriggerPad& pad, int take, const TeachCapture& capture)
{
    const auto base = PlatformFolders::get (PlatformFolders::Kind::roamingAppData);
    if (base == juce::File())
        return;
    juce::FileOutputStream out (base.getChildFile (PlatformFolders::kProductFolderName).getChildFile ("trig_teach.log"), 16384);
    if (! out.openedOk())
        return;
    out.writeText (juce::Time::getCurrentTime().formatted ("%H:%M:%S  ") + pad.name + " take " + juce::String (take + 1) + "  "
                       + juce::String ((int) pad.takeDb[(size_t) take]) + " dB  br " + juce::String (capture.brightness, 2) + "  bal "
                       + juce::String (balanceOf (capture.features), 2) + "\r\n",
                   false, false, nullptr);
}
} // namespace

//==================================================================================================
TriggerPadType VoiceSettingsComponent::effectivePadType (const TriggerPad& pad)
{
    return pad.type == (int) TriggerPadType::automatic ? pad.detectType() : (TriggerPadType) pad.type;
}

void VoiceSettingsComponent::syncTriggerKitToEngine()
{
    syncTriggerKit (pads, triggersActiveToggle.getToggleState(), engine());
}

void VoiceSettingsComponent::selectPad (int index)
{
    if (index < 0 || index >= (int) pads.size())
        return;
    // A pending redo names a take of the pad it was chosen on: another pad's take of that number
    // must not be replaced. The held-back capture stays: it serves whichever pad is selected.
    if (index != selectedPad)
        redoTakeIndex = -1;
    selectedPad = index;
    refreshPadEditor();
    repaint();
}

void VoiceSettingsComponent::disarmTakeCapture()
{
    takeCaptureArmed = false;
    if (panelHoldsVoiceInput)
    {
        panelHoldsVoiceInput = false;
        editor.setVoiceInputEnabled (false);
    }
    updateTakeCaptureButton();
}

void VoiceSettingsComponent::copyRecentInput (juce::AudioBuffer<float>& take) const
{
    std::vector<float> recent;
    recorder().copyRecentAudio (recent);
    take.setSize (1, (int) recent.size());
    std::copy (recent.begin(), recent.end(), take.getWritePointer (0));
    trimTakeAudio (take);
}

void VoiceSettingsComponent::pollTeachCapture()
{
    auto* pad = getSelectedPad();
    if (! takeCaptureArmed || pad == nullptr)
        return;

    auto& eng = engine();
    TeachCapture capture;
    int seq = 0;
    for (;;)
    {
        seq = eng.teachCaptureSeq.load (std::memory_order_acquire);
        if (seq == lastTeachCaptureSeq || (seq & 1) != 0)
            return;
        if (eng.teachCapture.read (eng.teachCaptureSeq, capture, seq))
            break;
    }
    lastTeachCaptureSeq = seq;

    const int n = pad->takeCount;
    const float db = takeLevelDb (capture.peakLevel), dbE = takeLevelDb (capture.identityLevel);
    // A full pad takes nothing but a redo of one of its own takes: anything else would write past
    // its twelve slots.
    if (n < TriggerPad::kMaxTakes || (redoTakeIndex >= 0 && redoTakeIndex < n))
    {
        double best = n == 0 ? 1.0 : -1.0;
        for (int i = 0; i < n; ++i)
            best = juce::jmax (best, featureSimilarity (capture.features, pad->bank[(size_t) i].data()));

        if (redoTakeIndex >= 0 && redoTakeIndex < n)
        {
            const int r = redoTakeIndex;
            storeTake (*pad, r, capture.features, db, dbE, capture.brightness);
            copyRecentInput (pad->takeAudio[(size_t) r]);
            pad->takeAudioValid[(size_t) r] = true;
            if (r == 0)
            {
                copyRecentInput (pad->hitSample);
                pad->hasHitSample = true;
            }
            redoTakeIndex = -1;
            disarmTakeCapture();
            syncTriggerKitToEngine();
            toast ("Take " + juce::String (r + 1) + " redone", "Replaced just that take. The bank re-learned.");
            repaint();
            return;
        }

        int at = n;
        if (pad->type != (int) TriggerPadType::reject && n > 1)
        {
            const float factor = brightnessFactor (capture.brightness);
            const double need = 0.35 - 0.17 * factor;
            if (best < need)
            {
                const double s = hasHeldBackTake ? featureSimilarity (capture.features, heldBackTake.features) : -1.0;
                if (s < 0.5 - 0.15 * factor || n + 2 > TriggerPad::kMaxTakes)
                {
                    heldBackTake = capture;
                    heldBackTake.peakLevel = db;
                    heldBackTake.identityLevel = dbE;
                    hasHeldBackTake = true;
                    toast ("Take held back", "Matched the earlier takes at " + juce::String (best, 2) + ", needed " + juce::String (need, 2)
                                                 + ". If it IS a variant, do it again now - two in a row teaches it.");
                    return;
                }
                storeTake (*pad, at, heldBackTake.features, heldBackTake.peakLevel, heldBackTake.identityLevel, heldBackTake.brightness);
                pad->takeCount = ++at;
                hasHeldBackTake = false;
                toast ("New variant learned", "Two matching takes taught this pad a second sound.");
            }
        }

        storeTake (*pad, at, capture.features, db, dbE, capture.brightness);
        appendTeachLog (*pad, at, capture);
        copyRecentInput (pad->takeAudio[(size_t) at]);
        pad->takeAudioValid[(size_t) at] = true;
        pad->takeCount = at + 1;
        if (at == 0)
        {
            copyRecentInput (pad->hitSample);
            pad->hasHitSample = true;
        }
        if (pad->takeCount > 1 && best >= 0.35)
            pad->simLo = juce::jmin (pad->simLo, (float) best);
        const float t = (float) (pad->tmplN + 1);
        for (int k = 0; k < TriggerPad::kTemplateSize; ++k)
            pad->tmpl[(size_t) k] += (capture.features[k] - pad->tmpl[(size_t) k]) / t;
        ++pad->tmplN;
    }

    syncTriggerKitToEngine();
    if (pad->takeCount < TriggerPad::kMaxTakes)
    {
        repaint();
        return;
    }

    disarmTakeCapture();
    const auto type = effectivePadType (*pad);
    if (pad->type == (int) TriggerPadType::automatic && pad->guardMs == kUntouchedGuardMs)
        pad->guardMs = defaultGuardMsForType (type);
    refreshPadEditor();
    syncTriggerKitToEngine();
    float loudest = -120.0f, softest = 0.0f;
    for (int i = 0; i < pad->takeCount; ++i)
    {
        loudest = juce::jmax (loudest, pad->takeDb[(size_t) i]);
        softest = juce::jmin (softest, pad->takeDb[(size_t) i]);
    }
    if (type == TriggerPadType::reject)
        toast ("Noises taught", juce::String (pad->takeCount) + " noises learned - when one is heard live, the system stays SILENT.");
    else
        toast ("Taught - triggers are LIVE",
               juce::String (pad->takeCount) + " takes learned. Sounds like a " + triggerPadTypeName ((int) type) + ". Play it!"
                   + (loudest - softest < kNarrowSpreadDb ? " Heads-up: every take was about the same loudness - soft and loud hits may "
                                                            "miss. Re-teach with a soft/normal/hard sweep if they do."
                                                          : ""));
    repaint();
}

//==================================================================================================
void VoiceSettingsComponent::writeKitXml (juce::XmlElement& root) const
{
    appendKitPads (root, pads, takeAudioRate (editor.getProcessor().getSampleRate()));
}

bool VoiceSettingsComponent::writeKitTo (const juce::File& file) const
{
    juce::XmlElement root ("GLKit");
    writeKitXml (root);
    return writeWholeFile (file, root.toString());
}

void VoiceSettingsComponent::reportKitWrite (const juce::File& file, bool written)
{
    if (written)
        toast ("Kit saved", file.getFileName());
    else
        toast ("Kit not saved", "Could not write " + file.getFullPathName() + ". The pads are unchanged - try another folder.");
}

bool VoiceSettingsComponent::saveKitTo (const juce::File& file)
{
    const bool written = writeKitTo (file);
    reportKitWrite (file, written);
    return written;
}

bool VoiceSettingsComponent::saveKitAs (const juce::File& chosen)
{
    const auto target = chosen.withFileExtension ("glkit");
    const bool written = writeKitTo (target);
    // The kit is named after the target even when it could not be written, so that the next
    // SAVE KIT tries the same file again.
    kitFile = target;
    refreshKitName();
    reportKitWrite (target, written);
    return written;
}

bool VoiceSettingsComponent::loadKitFrom (const juce::File& file)
{
    // Anything but a readable kit leaves the pads and the open kit as they are, and says why.
    // The engine describes a hit from its first measured frame, not its onset frame: pads whose
    // takes were taught from onset frames (older kits) match poorly until they are taught again.
    if (juce::String refusal; ! readKitFile (file, pads, takeAudioRate (editor.getProcessor().getSampleRate()), refusal))
    {
        if (file != juce::File())
            toast ("Kit not loaded", file.getFileName() + ": " + refusal + ". The pads stay as they were.");
        return false;
    }
    selectedPad = 0;
    // A pending redo named a take of a pad that is gone; the held-back hit stays, as it does when
    // another pad is selected.
    redoTakeIndex = -1;
    kitFile = file;
    refreshKitName();
    refreshPadEditor();
    syncTriggerKitToEngine();
    // Every slot is filled again: a pad without a sample must not keep the old kit's sound.
    reloadPadSamplesFrom (0);
    resized();
    repaint();
    return true;
}
