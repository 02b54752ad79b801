// The card texts a singer reads at a glance: the VOWEL card's axis captions and layer toggles stay
// whole on the narrow card of the panel's default width (and at a doubled UI scale), and the pitch
// roll shows the singer's range, not the notes around 0, before anything has been sung.
#include "voice/panel/GlyphRecorder.h"
#include "voice/panel/PanelTestSupport.h"

#include "voice/VoiceEngine.h"

using namespace paneltest;

namespace
{
class PanelCardLabels : public PanelFixture
{
protected:
    void TearDown() override
    {
        UserSettings::instance().uiScale = 100;
        PanelFixture::TearDown();
    }
};
} // namespace

TEST_F (PanelCardLabels, theVowelMapsCaptionsAndToggleLabelsAreDrawnWhole)
{
    // The map fills the VOWEL card's content: 78 x 85 at the default 480 px panel (card 88 wide),
    // 70 wide at the 440 px minimum, and twice the default at a UI scale of 200 %.
    struct Case
    {
        const char* name;
        int uiScale, width, height;
    };
    const Case cases[] = {
        { "default panel", 100, 78, 85 },
        { "narrowest panel", 100, 70, 85 },
        { "wide card", 100, 150, 90 },
        { "UI scale 200 %", 200, 166, 178 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        UserSettings::instance().uiScale = c.uiScale;
        VoiceVowelMap map;
        map.setEngine (&engine());
        map.setSize (c.width, c.height);
        engine().mapShowOut = true;
        engine().mapShowMeas = true;
        engine().mapShowTmpl = true;
        engine().matchedVowel = -1;   // no calibration: the third toggle reads "no cal"
        for (int v = 0; v < VoiceEngine::kNumVowelCentres; ++v)
        {
            // The centres' names sit in the middle of the plot, clear of the captions.
            engine().vowelCentreJaw[(size_t) v] = 0.5f;
            engine().vowelCentreTongue[(size_t) v] = 0.5f;
        }

        juce::Image image (juce::Image::ARGB, c.width, c.height, true);
        GlyphRecorder recorder (image);
        {
            juce::Graphics g (recorder);
            map.paint (g);
        }

        // Each toggle's label box: right of its dot, to the next column (whitespace draws no glyph).
        const char* labels[] = { "OUT", "MEAS", "nocal" };
        for (int i = 0; i < 3; ++i)
        {
            const auto column = map.getToggleArea (i).toFloat();
            const auto texts = recorder.textsIn (column.withTrimmedLeft (6.0f).expanded (0.0f, 4.0f));
            EXPECT_EQ (texts.joinIntoString ("|"), labels[i]) << "toggle " << i << " in " << column.toString();
        }

        // The captions: "JAW >" along the bottom-left of the plot, "TNG ^" at its top right.
        const float w = (float) c.width, h = (float) c.height;
        const float plotBottom = 6.0f + juce::jmax (0.0f, juce::jmax (0.0f, h - 12.0f) - 13.0f);
        EXPECT_EQ (recorder.textsIn ({ 0.0f, plotBottom - 12.0f, w / 2.0f, 14.0f }).joinIntoString ("|"), "JAW>");
        EXPECT_EQ (recorder.textsIn ({ w / 2.0f - 20.0f, 0.0f, w / 2.0f + 20.0f, 18.0f }).joinIntoString ("|"), "TNG^");
    }
}

TEST_F (PanelCardLabels, beforeAnyVoiceThePitchRollsShowTheSingersRange)
{
    // Trusted range and transposition -> the note the TUNE roll labels in the middle of its view
    // (its rows name MIDI note 60 C5).
    struct Case
    {
        const char* name;
        float low, high;
        int octaveShift;
        const char* middleLabel;
    };
    const Case cases[] = {
        { "default range 36..84: middle C", 36.0f, 84.0f, 0, "C5" },
        { "range 40..56: its middle, note 48", 40.0f, 56.0f, 0, "C4" },
        { "an octave up: note 72", 36.0f, 84.0f, 1, "C6" },
        { "no range measured: middle C", 0.0f, 0.0f, 0, "C5" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& eng = engine();
        eng.pitchRangeLow = c.low;
        eng.pitchRangeHigh = c.high;
        eng.octaveShift = c.octaveShift;
        auto& p = openPanel();
        p.setActiveTab (VoiceSettingsComponent::tabTune);
        pumpMessages (30);
        ASSERT_FALSE (p.tuneRollBox.isEmpty());

        juce::Image image (juce::Image::ARGB, p.getWidth(), p.getHeight(), true);
        GlyphRecorder recorder (image);
        {
            juce::Graphics g (recorder);
            p.paintEntireComponent (g, true);
        }

        const auto box = p.tuneRollBox.toFloat();
        const auto labels = recorder.textsIn (box.withWidth (36.0f));
        EXPECT_TRUE (labels.contains (c.middleLabel)) << labels.joinIntoString (" ");
        for (const auto& label : labels)
            EXPECT_FALSE (label.endsWith ("0") || label.endsWith ("-1")) << "octave 0 shows: " << labels.joinIntoString (" ");
        EXPECT_LT (p.tuneRollCentre, 0.0f) << "the first voiced frame still sets the centre";

        editor->closeVoiceSettingsWindow();
        pumpMessages (5);
    }
}
