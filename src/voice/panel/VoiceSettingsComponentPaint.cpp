// Voice settings panel: painting of what is not a child component, from the rectangles the
// layout stored: the header pills, the card frames, the gate strip with its gate markers, the page
// frame with its captions and headings, the CAL section cards, the TRIG pad cells, the OUT capture
// matrix, the TUNE key chips and roll box, and the ROUTES rows. The live views inside the cards,
// the meters' levels and the guided setup's read-outs join it with those features.
#include "voice/panel/VoiceSettingsComponent.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/DrawingHelpers.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "voice/VoiceEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Colour kRouteColours[] = { juce::Colour (0xFF22C55E), juce::Colour (0xFF38BDF8), juce::Colour (0xFFF97316),
                                       juce::Colour (0xFFA78BFA), juce::Colour (0xFFEAB308), juce::Colour (0xFF06B6D4),
                                       juce::Colour (0xFFEF4444), juce::Colour (0xFFEC4899), juce::Colour (0xFF14B8A6),
                                       juce::Colour (0xFFF43F5E), juce::Colour (0xFFFBBF24) };
const juce::Colour kLightText (0xFFCBD5E1), kDimText (0xFF555568), kSlate (0xFF64748B);
const juce::Colour kGateOnColour (0xFF22C55E), kGateOffColour (0xFFEAB308), kRecordRed (0xFFEF4444);
const juce::Colour kSeparator (0x14FFFFFF);
constexpr float kGateFloorDb = -60.0f;

float levelDb (float v)
{
    return v > 0.0f ? juce::jmax (kGateFloorDb, 20.0f * std::log10 (v)) : kGateFloorDb;
}

void drawPill (juce::Graphics& g, juce::Rectangle<int> pill, bool on, juce::Colour colour, const juce::String& text, int dotX, int textX)
{
    if (pill.isEmpty())
        return;
    const auto r = pill.toFloat();
    drawGlassButton (g, r, on, false, colour);
    if (on)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0x2E));
        g.fillRoundedRectangle (r.reduced (1.0f), 2.0f);
    }
    g.setColour (on ? colour : juce::Colour (0xFF3A3A48));
    g.fillEllipse ((float) (pill.getX() + dotX - 4), r.getCentreY() - 4.0f, 8.0f, 8.0f);
    g.setColour (on ? kLightText : kDimText);
    g.setFont (makeUiFontSemiBold (8.5f));
    g.drawText (text, pill.withTrimmedLeft (textX), juce::Justification::centredLeft, true);
}
} // namespace

void VoiceSettingsComponent::paint (juce::Graphics& g)
{
    const auto accent = ThemeManager::instance().getAccentColour();

    // Header: the MIC / FILE switch and the MONITOR and RECORD pills.
    if (! sourceSwitchArea.isEmpty())
    {
        const auto r = sourceSwitchArea.toFloat();
        drawGlassButton (g, r, false, false, juce::Colour());
        const int selected = recorder().fileMode.load() ? 1 : 0;
        for (int segment = 0; segment < 2; ++segment)
        {
            const auto part = r.withWidth (r.getWidth() / 2.0f).translated ((float) segment * r.getWidth() / 2.0f, 0.0f);
            if (segment == selected)
            {
                g.setColour (accent.withAlpha ((juce::uint8) 0x42));
                g.fillRoundedRectangle (part.reduced (1.5f), 2.0f);
                g.setColour (accent.withAlpha ((juce::uint8) 0xB2));
                g.drawRoundedRectangle (part.reduced (1.5f), 2.0f, 1.0f);
            }
            if (segment > 0)
            {
                g.setColour (juce::Colour (0xFF252530));
                g.fillRect (part.getX(), part.getY() + 2.0f, 1.0f, part.getHeight() - 4.0f);
            }
            g.setColour (segment == selected ? kLightText : kDimText);
            g.setFont (makeUiFontSemiBold (8.5f));
            g.drawText (segment == 0 ? "MIC" : "FILE", part, juce::Justification::centred, true);
        }
    }
    paintFileOverview (g);
    drawPill (g, monitorPillArea, editor.previewMonitor, accent, "MONITOR", scaled (13), scaled (20));
    drawPill (g, recordPillArea, editor.voiceTakesArmed, kRecordRed, "RECORD", scaled (13), scaled (20));

    paintCards (g);

    if (! pageArea.isEmpty())
        drawGlassButton (g, pageArea.toFloat(), true, false, accent.withAlpha (0.45f));

    for (const auto& caption : captionList)
        drawDividerCaption (g, caption.area, caption.text, 1.0f);

    if (activeTab == tabOut)
        paintOutMatrix (g);

    for (const auto& heading : headingList)
        drawSectionHeading (g, heading.area.withHeight (scaled (13)), heading.text, 1.0f);

    if (activeTab == tabCal)
        paintCalPage (g);
    if (activeTab == tabTrig)
        paintTriggerPage (g);

    if (! trackWaveformBox.isEmpty())
        drawInsetWell (g, trackWaveformBox.toFloat(), juce::Colour());

    if (! busStatusArea.isEmpty())
    {
        g.setColour (kGateOffColour);
        g.fillRect (busStatusArea.getX() + 4 - 2, busStatusArea.getY() + busStatusArea.getHeight() / 2 - 2, 5, 5);
        g.setFont (makeUiFontSemiBold (9.0f));
        g.drawText ("Add Glimmerode FX on bus " + voiceBusLetter (editor.getVoiceBusIndex()), busStatusArea.withTrimmedLeft (scaled (12)),
                    juce::Justification::centredLeft, true);
    }

    if (! cardGripArea.isEmpty())
    {
        const auto centre = cardGripArea.getCentre().toFloat();
        g.setColour (juce::Colour (0xFF1C1C26));
        g.fillRect ((float) cardGripArea.getX(), cardGripArea.getY() + (float) cardGripArea.getHeight() / 2.0f - 0.5f,
                    (float) cardGripArea.getWidth(), 1.0f);
        g.setColour (kDimText);
        for (int k = -1; k <= 1; ++k)
            g.fillRect (std::floor (centre.x) - 1.5f + 6.0f * (float) k, std::floor (centre.y) - 1.5f, 3.0f, 3.0f);
    }

    if (! gateMeterArea.isEmpty())
    {
        drawInsetWell (g, gateMeterArea.toFloat(), juce::Colour());
        const auto meter = gateMeterBar();
        g.setColour (juce::Colour (0xFF05050A));
        g.fillRoundedRectangle (meter, 1.5f);

        const auto x = [this] (float db) { return meterLevelX (db); };
        // The handles' hit rectangles follow the gates on every paint; presses are tested against them.
        gateOnHandleArea = { (int) x (levelDb (engine().gateOn.load())) - scaled (3), (int) meter.getY(), scaled (6), (int) meter.getHeight() };
        gateOffHandleArea = { (int) x (levelDb (engine().gateOff.load())) - scaled (3), (int) meter.getY(), scaled (6), (int) meter.getHeight() };
        for (const auto& [db, colour, pointsRight] : { std::tuple<float, juce::Colour, bool> { levelDb (engine().gateOff.load()), kGateOffColour, false },
                                                       std::tuple<float, juce::Colour, bool> { levelDb (engine().gateOn.load()), accent, true } })
        {
            if (db <= -59.5f)
                continue;
            const float at = x (db);
            const float t = juce::jmin (0.55f * meter.getHeight(), 4.0f);
            g.setColour (colour.withAlpha ((juce::uint8) 0xF2));
            g.fillRect (at - 0.5f, meter.getY(), 1.0f, meter.getHeight());
            juce::Path flag;
            flag.addTriangle (at, meter.getY(), at + (pointsRight ? t : -t), meter.getY(), at, meter.getY() + t);
            g.fillPath (flag);
        }
    }

    if (activeTab == tabTune)
        paintKeyChips (g);
    if (activeTab == tabRoutes)
        paintRouteRows (g);

    g.setColour (kSeparator);
    for (const juce::Component* c : { static_cast<const juce::Component*> (&voicePresetBox), static_cast<const juce::Component*> (&inputDeviceButton) })
        if (! c->getBounds().isEmpty())
            g.fillRect (0, c->getY() - 3, getWidth(), 1);
}

juce::Rectangle<float> VoiceSettingsComponent::gateMeterBar() const
{
    return gateMeterArea.withTrimmedRight (scaled (52)).toFloat().reduced (2.0f, 2.5f);
}

void VoiceSettingsComponent::paintOutMatrix (juce::Graphics& g)
{
    if (outMatrixBoxes[0].isEmpty())
        return;

    const auto accent = ThemeManager::instance().getAccentColour();
    const char* const names[] = { "Notes", "Expression", "Trigger hits" };
    const std::pair<bool, bool> captureFlags[] = { { editor.monNotes, editor.recNotes },
                                            { editor.monExpr, editor.recExpr },
                                            { editor.monTrigs, editor.recTrigs } };
    for (size_t i = 0; i < outMatrixBoxes.size(); ++i)
    {
        const auto box = outMatrixBoxes[i];
        const auto [monitor, record] = captureFlags[i];
        const bool any = monitor || record;
        g.setColour (any ? accent.withAlpha (0.16f) : juce::Colour (0x10FFFFFF));
        g.fillRoundedRectangle (box.toFloat(), 4.0f);
        g.setColour (any ? accent.withAlpha (0.55f) : juce::Colour (0xFF2A3240));
        g.drawRoundedRectangle (box.toFloat().reduced (0.5f), 4.0f, 1.0f);

        auto inner = box.reduced (scaled (6), scaled (2));
        g.setFont (makeUiFont (9.0f));
        g.setColour (juce::Colours::white.withAlpha (0.45f));
        g.drawText (names[i], inner.removeFromTop (scaled (10)), juce::Justification::centredLeft, true);
        g.setFont (makeUiFontSemiBold (10.0f));
        g.setColour (any ? juce::Colours::white : juce::Colours::white.withAlpha (0.4f));
        g.drawText (monitor && record ? "Both" : monitor ? "Monitor" : record ? "Record" : "Off", inner, juce::Justification::centredLeft,
                    true);
    }
}

void VoiceSettingsComponent::paintKeyChips (juce::Graphics& g)
{
    const auto accent = ThemeManager::instance().getAccentColour();
    if (! keyDetectRow.isEmpty())
    {
        if (keyDetect.listening)
        {
            const int n = keyDetect.notesHeard;
            g.setFont (makeUiFont (10.0f));
            g.setColour (juce::Colour (0xFF8B97A8));
            g.drawText ("Listening - " + juce::String (n) + (n == 1 ? " note" : " notes") + " heard. Press again when done.",
                        keyDetectRow.withTrimmedLeft (scaled (44)), juce::Justification::centredLeft, true);
        }
        else
        {
            for (int i = 0; i < juce::jmin (keyDetect.resultCount, (int) keyChipAreas.size()); ++i)
            {
                const auto chip = keyChipAreas[(size_t) i].toFloat();
                g.setColour (accent.withAlpha (i == 0 ? 0.2f : 0.1f));
                g.fillRoundedRectangle (chip, 4.0f);
                g.setColour (accent.withAlpha (i == 0 ? 0.7f : 0.3f));
                g.drawRoundedRectangle (chip.reduced (0.5f), 4.0f, 1.0f);
                g.setFont (makeUiFontSemiBold (10.0f));
                g.setColour (i == 0 ? juce::Colours::white : juce::Colours::white.withAlpha (0.75f));
                g.drawText (keyResultName (i), chip, juce::Justification::centred, true);
            }
        }
    }

    if (! tuneRollBox.isEmpty())
    {
        // The roll lights green while correction pulls the voice, and then shows the corrected pitch.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (tuneRollBox);
        const auto box = tuneRollBox.toFloat();
        drawInsetWell (g, box, learnLit ? accent : juce::Colour());
        if (learnLit)
        {
            g.setColour (kGateOnColour);
            g.drawRoundedRectangle (box.getX() + 0.75f, box.getY() + 0.75f, std::max (0.0f, box.getWidth() - 1.5f),
                                    std::max (0.0f, box.getHeight() - 1.5f), 3.0f, 1.5f);
            g.setFont (makeUiFontSemiBold (8.0f));
            g.drawText ("TUNE", (int) (box.getX() + box.getWidth() / 2.0f) - 16, (int) box.getY() + 1, 32, 9, juce::Justification::centred, true);
        }
        paintPitchRoll (g, box.reduced (1.0f), tuneRollZoom, tuneRollCentre, true, learnLit, false);
        g.setFont (makeUiFont (9.0f));
        g.setColour (juce::Colour (0xFF475569));
        g.drawText (juce::String (tuneRollZoom, 6).trimCharactersAtEnd ("0").trimCharactersAtEnd (".") + " st  (scroll to zoom)", tuneRollBox.getRight() - 112, tuneRollBox.getY() + 1, 108, 10,
                    juce::Justification::centredRight, true);
        if (const int target = engine().displayTunedNote.load(); target >= 0)
        {
            g.setFont (makeUiFontSemiBold (12.0f));
            g.setColour (kGateOnColour);
            g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x92 ")) + juce::MidiMessage::getMidiNoteName (target, true, true, 4),
                        tuneRollBox.getRight() - 74, tuneRollBox.getBottom() - 16, 70, 14, juce::Justification::centredRight, true);
        }
    }
}

void VoiceSettingsComponent::paintRouteRows (juce::Graphics& g)
{
    const auto& slots = editor.routeSlots;
    if (slots.empty())
    {
        if (! emptyRouteMessageArea.isEmpty())
        {
            g.setFont (makeUiFont (11.0f));
            g.setColour (kSlate);
            g.drawFittedText ("No routes yet. Add one to send part of your voice - loudness, pitch, vowel - to a synth parameter.",
                              emptyRouteMessageArea.reduced (scaled (4), 0), juce::Justification::centredLeft, 2);
        }
        return;
    }

    juce::Graphics::ScopedSaveState state (g);
    if (! routeListViewport.isEmpty())
        g.reduceClipRegion (routeListViewport);

    const auto& eng = engine();
    for (int position = 0; position < juce::jmin ((int) slots.size(), kNumRoutes); ++position)
    {
        const auto row = routeRowAreas[(size_t) position];
        if (row.isEmpty())
            continue;

        const int r = juce::jlimit (0, kNumRoutes - 1, slots[(size_t) position]);
        const auto colour = kRouteColours[r];
        const bool selected = r == selectedRoute;
        drawGlassButton (g, row.toFloat(), selected, false, colour.withAlpha ((juce::uint8) 0xD9));
        if (selected)
        {
            g.setColour (colour.withAlpha (0.1f));
            g.fillRoundedRectangle (row.toFloat().reduced (1.0f), 2.0f);
        }

        g.setColour (colour.withAlpha (selected ? 0.95f : 0.35f));
        g.fillRoundedRectangle ((float) row.getX() + 2.0f, (float) row.getY() + 2.0f, (float) scaled (3), (float) row.getHeight() - 4.0f, 1.0f);

        const auto bar = routeValueBars[(size_t) position];
        if (r == sweepingRoute)
        {
            g.setColour (kGateOffColour);
            g.drawRoundedRectangle (row.toFloat().reduced (0.5f), 2.0f, 1.5f);
        }

        const auto glyph = routeMenuGlyphs[(size_t) position].toFloat();
        if (! glyph.isEmpty())
        {
            const float d = juce::jmax (0.22f * glyph.getHeight(), 4.0f);
            g.setColour (kLightText.withAlpha ((juce::uint8) 0xCC));
            for (const float dy : { -d, 0.0f, d })
                g.fillRect (glyph.getCentreX() - 1.5f, glyph.getCentreY() + dy - 1.5f, 3.0f, 3.0f);
        }

        const auto arrow = routeInvertBoxes[(size_t) position].toFloat();
        if (! arrow.isEmpty())
        {
            const bool inverted = eng.routeInvert[(size_t) r].load();
            const float y = arrow.getCentreY(), left = arrow.getX() + 2.0f, right = arrow.getRight() - 2.0f;
            const float tip = inverted ? left : right, back = inverted ? 3.5f : -3.5f;
            juce::Path path;
            path.startNewSubPath (left, y);
            path.lineTo (right, y);
            path.startNewSubPath (tip + back, y - 3.0f);
            path.lineTo (tip, y);
            path.lineTo (tip + back, y + 3.0f);
            g.setColour (inverted ? colour : juce::Colour (0xBFCBD5E1));
            g.strokePath (path, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        if (bar.getWidth() >= 8)
        {
            drawInsetWell (g, bar.toFloat(), colour.withAlpha ((juce::uint8) 0x59));
            const float w = juce::jmax ((float) bar.getWidth() - 4.0f, 0.0f), t = juce::jmax ((float) bar.getHeight() - 3.0f, 0.0f);
            const float x0 = (float) bar.getX() + 2.0f, y0 = (float) bar.getY() + 1.5f;
            const float a = eng.isRouteOn (r) ? 1.0f : 0.35f;
            const float input = juce::jlimit (0.0f, 1.0f, eng.routeInput[(size_t) r].load());
            const float output = r < VoiceEngine::kNumRoutesWithOutput ? juce::jlimit (0.0f, 1.0f, eng.routeOutput[(size_t) r].load()) : 0.0f;
            g.setColour (colour.withAlpha (0.28f * a));
            g.fillRoundedRectangle (x0, y0, input * w, t, 1.0f);
            g.setColour (colour.withAlpha (a));
            g.fillRoundedRectangle (x0, y0 + t * 0.5f, output * w, t * 0.5f, 1.0f);
        }

        if (r == sweepingRoute && ! bar.isEmpty())
        {
            g.setColour (kGateOffColour);
            g.setFont (makeUiFontSemiBold (8.0f));
            g.drawText ("SWEEP", bar, juce::Justification::centred, true);
        }
    }
}

void VoiceSettingsComponent::paintCalPage (juce::Graphics& g)
{
    paintGuidedSetup (g);
}
