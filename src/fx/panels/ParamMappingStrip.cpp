// The mapping strip: its controls, layout, painting and learn.
#include "fx/panels/ParamMappingStrip.h"

#include "fx/MappableParameter.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace
{
constexpr float kTwoPi = 6.2831855f;
const juce::Colour kGlow (0xFF22C55E);
// Shared by paint() and nameWidth(), so the name is measured in the font it is drawn in.
constexpr float kNameFontHeight = 15.0f;

int nearest (double x) { return juce::roundToInt (x); }

// Labels count from 1 while parameter indices count from 0: index 0 is "Param 1".
juce::StringArray defaultParameterNames()
{
    juce::StringArray names;
    for (int n = 0; n < ParamMappingStrip::kNumParameters; ++n)
        names.add ("Param " + juce::String (n + 1));
    return names;
}

/** A button's width for its widest label: that text in the font its look gives at this height,
    plus the padding. */
int buttonWidthFor (juce::TextButton& button, const juce::String& text, int buttonHeight, float s)
{
    const auto font = button.getLookAndFeel().getTextButtonFont (button, buttonHeight);
    return nearest (font.getStringWidthFloat (text)) + nearest (22.0 * s);
}

// The extra 10 scaled pixels keep the name from being cut off by rounding and separate it from the
// guide button.
float nameWidth (const juce::String& name, float s)
{
    return makeUiFontSemiBold (kNameFontHeight).getStringWidthFloat (name) + 10.0f * s;
}
} // namespace

juce::String ParamMappingStrip::defaultMpeGuideText()
{
    return juce::StringArray { "No specific MPE guide available for this synth.", "", "General tips:",
                               "- Enable MPE mode in the synth's settings", "- Set MPE pitch bend range to 48 semitones",
                               "- Ensure your DAW passes MPE data to the plugin" }
        .joinIntoString ("\n");
}

// Swings between 0.05 and 0.55. A phase of 0 gives 0.3, where each learn run starts.
float ParamMappingStrip::learnGlowAlpha (float phase) noexcept
{
    return 0.3f + 0.25f * std::sin (phase);
}

ParamMappingStrip::ParamMappingStrip()
{
    auto& theme = ThemeManager::instance();
    const bool light = theme.isLightTheme();
    parameterSelector.setTextWhenNothingSelected ("Select Parameter");
    // Item ids are the parameter index plus 1, because a combo box uses 0 for no selection. Code
    // that reads an id has to subtract 1 again.
    parameterSelector.addItemList (defaultParameterNames(), 1);
    parameterSelector.setSelectedId (1, juce::dontSendNotification);
    // refreshParameterNames() sets the selection without notification, so this handler does not
    // trigger itself.
    parameterSelector.onChange = [this] { refreshParameterNames(); };
    parameterSelector.setScrollWheelEnabled (true);
    parameterSelector.setColour (juce::ComboBox::backgroundColourId, theme.getPanelColour());
    parameterSelector.setColour (juce::ComboBox::textColourId, juce::Colour (light ? 0xFF111111 : 0xFFF1F5F9));
    parameterSelector.setColour (juce::ComboBox::outlineColourId, theme.getBorderColour());
    parameterSelector.setColour (juce::ComboBox::arrowColourId, juce::Colour (light ? 0xFF555555 : 0xFFB0BEC5));
    parameterSelector.setLookAndFeel (&glassLook);

    // The handlers below pass the member at click time, so a callback may be set or replaced after
    // construction. An unset one is ignored.
    const auto call = [] (const std::function<void()>& callback)
    {
        if (callback)
            callback();
    };
    // The toggle state flips before onClick runs, so startLearn() reads the new state: on starts a
    // run, off cancels it.
    learnButton.setClickingTogglesState (true);
    learnButton.onClick = [this] { startLearn(); };
    clearButton.onClick = [this] { clearSelectedMapping(); };
    helpButton.onClick = [this, call] { call (onShowHelp); };
    mpeGuideButton.onClick = [this]
    {
        if (onShowMpeGuide)
            onShowMpeGuide (synthName, mpeGuideText.isNotEmpty() ? mpeGuideText : defaultMpeGuideText());
    };
    newSynthButton.onClick = [this, call] { call (onNewSynth); };
    floatButton.onClick = [this, call] { call (onToggleDetach); };
    resetSizeButton.onClick = [this, call] { call (onResetSize); };
    spaceToggle.setClickingTogglesState (true);
    spaceToggle.setToggleState (UserSettings::instance().getSynthSpaceLock(), juce::dontSendNotification);
    spaceToggle.setButtonText (spaceToggle.getToggleState() ? "Space: Roll" : "Space: Synth");
    spaceToggle.setTooltip ("Space Lock: spacebar toggles Glimmerode playback while the synth window has focus "
                            "(the synth still sees the key)");
    spaceToggle.onClick = [this] { spaceToggled(); };

    learnButton.setLookAndFeel (&learnIdleLook);
    for (auto* button : { &clearButton, &helpButton, &floatButton, &resetSizeButton })
        button->setLookAndFeel (&neutralLook);
    // Entry 3 is the fallback look, used until setSynthInfo() brings a kind from 0 to 2.
    mpeGuideButton.setLookAndFeel (&kindLooks[3]);
    spaceToggle.setLookAndFeel (&kindLooks[0]);
    newSynthButton.setLookAndFeel (&newSynthLook);

    // These four show from the start. The five below are added hidden and wait for setSynthInfo()
    // to report a synth.
    for (juce::Component* control : { (juce::Component*) &helpButton, (juce::Component*) &parameterSelector,
                                      (juce::Component*) &clearButton, (juce::Component*) &learnButton })
        addAndMakeVisible (control);
    for (juce::Component* control : { (juce::Component*) &mpeGuideButton, (juce::Component*) &newSynthButton,
                                      (juce::Component*) &floatButton, (juce::Component*) &resetSizeButton,
                                      (juce::Component*) &spaceToggle })
        addChildComponent (control);
}

ParamMappingStrip::~ParamMappingStrip()
{
    stopTimer();
    // A look must not be destroyed while a component still uses it, so the controls let go of
    // theirs before the members are torn down.
    for (juce::Component* control : { (juce::Component*) &helpButton, (juce::Component*) &parameterSelector,
                                      (juce::Component*) &clearButton, (juce::Component*) &learnButton,
                                      (juce::Component*) &mpeGuideButton, (juce::Component*) &newSynthButton,
                                      (juce::Component*) &floatButton, (juce::Component*) &resetSizeButton,
                                      (juce::Component*) &spaceToggle })
        control->setLookAndFeel (nullptr);
}

// Rebuilds the names from the processor's current mappings. Parameter 2 bound to "Cutoff" turns
// item 3 into "Cutoff", and once unmapped it reads "Param 3" again. Without a processor the
// default names stay.
void ParamMappingStrip::refreshParameterNames()
{
    if (processor == nullptr)
        return;

    // The box reports its selection only while its text matches the item's, so the id is read
    // from its value, before the texts change.
    const int selected = static_cast<int> (parameterSelector.getSelectedIdAsValue().getValue());
    parameterNames.clearQuick();
    for (int n = 0; n < kNumParameters; ++n)
    {
        auto* parameter = processor->getMappableParameter (n);
        const auto bound = parameter != nullptr && parameter->isMapped() ? parameter->getTargetName() : juce::String();
        // A mapping whose target has no name also falls back to the numbered label, so no item
        // goes blank.
        parameterNames.add (bound.isNotEmpty() ? bound : "Param " + juce::String (n + 1));
        if (parameter != nullptr)
            parameterSelector.changeItemText (n + 1, parameterNames[n]);
    }

    // Selected again so that the box shows the item's new text.
    if (selected != 0)
    {
        // Both calls are silent, because a notification would run onChange and come back into this
        // method.
        parameterSelector.setSelectedId (0, juce::dontSendNotification);
        parameterSelector.setSelectedId (selected, juce::dontSendNotification);
    }
    parameterSelector.repaint();
}

// An empty name means that no synth is shown and hides the controls that depend on one.
void ParamMappingStrip::setSynthInfo (const juce::String& name, const juce::String& guideText, int kind)
{
    synthName = name;
    mpeGuideText = guideText;
    // Used as an index into kindLooks, so values outside 0 to 2, such as -1 or 5, become 3.
    synthKind = kind >= 0 && kind <= 2 ? kind : 3;
    mpeGuideButton.setLookAndFeel (&kindLooks[static_cast<size_t> (synthKind)]);

    const bool shown = name.isNotEmpty();
    for (juce::Component* control : { (juce::Component*) &mpeGuideButton, (juce::Component*) &newSynthButton,
                                      (juce::Component*) &floatButton, (juce::Component*) &spaceToggle })
        control->setVisible (shown);
    // When another component hosts the learn controls, their visibility is left to it; resized()
    // leaves their bounds alone for the same reason.
    if (! learnControlsHostedElsewhere)
        for (juce::Component* control : { (juce::Component*) &parameterSelector, (juce::Component*) &learnButton,
                                          (juce::Component*) &clearButton, (juce::Component*) &helpButton })
            control->setVisible (shown);
    resetSizeButton.setVisible (shown && ! detached);
    floatButton.setButtonText (detached ? "Re-dock" : "Detach");
    // Called directly because the name's width and the detached state move buttons even when the
    // strip keeps its size.
    resized();
    repaint();
}

// Lays out two independent groups: the synth buttons from the right edge inward with the guide
// button after the name, then the learn controls centred on the strip.
void ParamMappingStrip::resized()
{
    const float s = currentUiScaleFactor();
    const int p6 = nearest (6.0 * s), p4 = nearest (4.0 * s);
    const int width = getWidth();
    const int buttonHeight = juce::jmax (0, getHeight() - 2 * p4);
    // The width still unused between the two margins. It shrinks with each button placed and never
    // drops below zero.
    int free = juce::jmax (0, width - 2 * p6);
    floatButton.setButtonText (detached ? "Re-dock" : "Detach");

    if (synthName.isEmpty())
    {
        for (auto* button : { &newSynthButton, &floatButton, &resetSizeButton, &spaceToggle, &mpeGuideButton })
            button->setBounds ({});
    }
    else
    {
        // The sizing text is the longer of a button's labels, so switching between "Detach" and
        // "Re-dock" does not shift its neighbours. An entry that is not placed takes no room and
        // leaves no gap.
        struct Source { juce::TextButton* button; const char* sizingText; bool placed; };
        const Source sources[] = { { &newSynthButton, "New Synth", true },
                                   { &floatButton, "Re-dock", true },
                                   { &resetSizeButton, "Reset Size", ! detached },
                                   { &spaceToggle, "Space: Synth", true } };
        for (const auto& source : sources)
        {
            if (! source.placed)
                continue;
            // With a width of 600 at scale 1, free starts at 588. A 90 pixel button leaves 498 and
            // goes to x = 504, ending at the margin at 594; the gap then leaves 494. When space
            // runs out, the remaining buttons shrink down to zero width.
            const int w = juce::jmin (buttonWidthFor (*source.button, source.sizingText, buttonHeight, s), free);
            free -= w;
            source.button->setBounds (p6 + free, p4, w, buttonHeight);
            free -= juce::jmin (free, p4);
        }
        // Uses the same name width as paint(), so the button begins just after the text.
        mpeGuideButton.setBounds (p6 + p4 + static_cast<int> (nameWidth (synthName, s)), p4, nearest (24.0 * s), buttonHeight);
    }

    if (learnControlsHostedElsewhere)
        return;

    // Sized for the widest of these messages, so the button keeps its width while the countdown
    // runs.
    int learnWidth = 0;
    for (const auto* text : { "No knob move seen", "Load a synth first", "Move a knob  12s" })
        learnWidth = juce::jmax (learnWidth, buttonWidthFor (learnButton, text, buttonHeight, s));
    // A quarter of the strip, held between 90 and 180 scaled pixels: at scale 1, a width of 600
    // gives 150, 300 gives 90 and 1000 gives 180.
    const int selectorWidth = juce::jmin (juce::jmax (nearest (90.0 * s), width / 4), nearest (180.0 * s));
    const int square = nearest (24.0 * s);
    // Three gaps, the two wide controls and two squares. At scale 1 with a width of 800, a
    // selector of 180 and a learn button of 130, the total is 370 and the group starts at 400 -
    // 185 = 215.
    const int total = 3 * p4 + learnWidth + selectorWidth + 2 * square;
    const int x0 = width / 2 - total / 2;
    helpButton.setBounds (x0, p4, square, buttonHeight);
    parameterSelector.setBounds (x0 + square + p4, p4, selectorWidth, buttonHeight);
    clearButton.setBounds (x0 + square + 2 * p4 + selectorWidth, p4, square, buttonHeight);
    learnButton.setBounds (x0 + 2 * square + 3 * p4 + selectorWidth, p4, learnWidth, buttonHeight);
}

void ParamMappingStrip::paint (juce::Graphics& g)
{
    auto& theme = ThemeManager::instance();
    const float s = currentUiScaleFactor();
    g.fillAll (theme.getInsetColour());
    if (getWidth() > 0)
    {
        g.setColour (theme.getBorderColour());
        g.fillRect (0, 0, getWidth(), 1);
    }

    if (synthName.isNotEmpty())
    {
        const int p4 = nearest (4.0 * s);
        g.setColour (juce::Colours::white);
        g.setFont (makeUiFontSemiBold (kNameFontHeight));
        g.drawText (synthName, juce::Rectangle<int> (nearest (6.0 * s), p4, static_cast<int> (nameWidth (synthName, s)),
                                                     juce::jmax (0, getHeight() - 2 * p4)),
                    juce::Justification::centredLeft, true);
    }

    // The glow lies outside the learn button's bounds, where the button cannot paint, so the strip
    // draws it. The outer ring has 40 percent of the inner one's alpha.
    if (learning)
    {
        const float alpha = learnGlowAlpha (pulsePhase);
        const auto bounds = learnButton.getBounds().toFloat();
        g.setColour (kGlow.withAlpha (juce::jlimit (0.0f, 1.0f, alpha)));
        g.drawRoundedRectangle (bounds.expanded (3.0f * s), 6.0f * s, 2.5f * s);
        g.setColour (kGlow.withAlpha (juce::jlimit (0.0f, 1.0f, 0.4f * alpha)));
        g.drawRoundedRectangle (bounds.expanded (6.0f * s), 8.0f * s, 1.5f * s);
    }
}

void ParamMappingStrip::setLearnLook (VoiceStyle::ModalBtnLF& look)
{
    // While the built-in shell borrows the button it wears the shell's look, which stays.
    auto* current = &learnButton.getLookAndFeel();
    if (current != &learnIdleLook && current != &learnActiveLook)
        return;
    learnButton.setLookAndFeel (&look);
}

void ParamMappingStrip::clearSelectedMapping()
{
    if (processor == nullptr)
        return;
    processor->clearParameterMapping (parameterSelector.getSelectedId() - 1);
    // The item texts come from the mappings, so they are read again after the change.
    refreshParameterNames();
}

void ParamMappingStrip::spaceToggled()
{
    const bool on = spaceToggle.getToggleState();
    // Stored before the callback runs, so a listener that reads the setting finds the new value.
    UserSettings::instance().setSynthSpaceLock (on);   // saves the settings file
    spaceToggle.setButtonText (on ? "Space: Roll" : "Space: Synth");
    if (onSpaceLockChanged)
        onSpaceLockChanged (on);
}

// Starts or cancels a run, depending on the toggle state the click has just set. Without a
// processor there is nothing to listen to.
void ParamMappingStrip::startLearn()
{
    if (processor == nullptr)
        return;
    if (! learnButton.getToggleState())
    {
        // Switched off by the user: ends both listeners without binding and without a message.
        finishLearn (false, -1, {}, -1, false);
        return;
    }

    auto& chain = processor->getFxChain();
    bool anyEffect = false;
    // One loaded effect is enough to learn from, even with no synth.
    for (int slot = 0; slot < FxChain::kNumSlots; ++slot)
        anyEffect = anyEffect || chain.getSlot (slot).plugin != nullptr;

    if (! processor->getSynthHost().isPluginLoaded() && ! anyEffect)
    {
        // No run begins here. The button is released again, and the timer runs only to take the
        // message down after its hold time.
        learnButton.setToggleState (false, juce::dontSendNotification);
        learnButton.setButtonText ("Load a synth first");
        messageHoldTicks = kBoundHoldTicks;
        startTimer (kLearnTimerMs);
        return;
    }

    // The synth and the effect chain listen at the same time, and the first one to report a
    // parameter wins. Whoever ends the run has to stop both.
    processor->getSynthHost().beginParameterLearn();
    chain.beginLearn();
    learning = true;
    learnTicks = 0;
    pulsePhase = 0.0f;
    learnButton.setButtonText ("Move a knob");
    setLearnLook (learnActiveLook);
    startTimer (kLearnTimerMs);
}

// Serves two phases: while learning it polls for a moved knob and counts toward the timeout;
// afterwards it counts down the time a message stays on the button.
void ParamMappingStrip::timerCallback()
{
    // A full pulse takes about 52 ticks, as 6.283 / 0.12 is 52.4. Wrapping keeps the phase small.
    pulsePhase += 0.12f;
    if (pulsePhase > kTwoPi)
        pulsePhase -= kTwoPi;

    if (learning && processor != nullptr)
    {
        auto& host = processor->getSynthHost();
        auto& chain = processor->getFxChain();
        juce::String name;
        const int instrumentParameter = host.pollParameterLearn (name);
        // The synth is asked first, so it wins when both sides have something in the same tick. A
        // negative index means nothing has moved yet.
        if (instrumentParameter >= 0)
        {
            // finishLearn() stops the listeners only when nothing was found, so the losing side is
            // ended here.
            chain.cancelLearn();
            finishLearn (true, instrumentParameter, name, -1, false);
            return;
        }

        if (chain.isLearning())
        {
            int slot = -1;
            // A finished gesture takes precedence; the chain is polled for a changed value only
            // when there is none.
            int effectParameter = chain.takeLearnedGesture (slot, name);
            if (effectParameter < 0)
                effectParameter = chain.pollLearn (slot, name);
            if (effectParameter >= 0)
            {
                juce::String ignored;
                // Ends the synth's listening and drops its result, since the effect has won.
                host.finishParameterLearn (ignored);
                // Slot 0 with "Mix" is shown as "FX1: Mix". The slot also goes along as the
                // source, where -1 stands for the synth.
                finishLearn (true, effectParameter, "FX" + juce::String (slot + 1) + ": " + name, slot, false);
                return;
            }
        }

        // Rewrites the label once per countdown step rather than on each tick: 12 at tick 0, 11
        // after one step.
        if (learnTicks % kCountdownStepTicks == 0)
            learnButton.setButtonText ("Move a knob  " + juce::String (12 - learnTicks / kCountdownStepTicks) + "s");
        if (++learnTicks > kLearnTimeoutTicks)
        {
            finishLearn (false, -1, {}, -1, true);
            return;
        }
    }
    else if (! learning && messageHoldTicks > 0 && --messageHoldTicks == 0)
    {
        // The hold time has just run out. With no run active the timer has no more work, so it
        // stops with the label back to normal.
        learnButton.setButtonText ("Learn");
        stopTimer();
    }
    repaint();
}

// The common end of a run, whether a parameter was found, the user cancelled or time ran out. It
// binds the result if there is one, resets the button and then shows a message where one is due.
void ParamMappingStrip::finishLearn (bool found, int parameterIndex, const juce::String& name, int source, bool timedOut)
{
    stopTimer();
    learning = false;
    auto boundIndex = parameterIndex;
    auto boundName = name;
    auto boundSource = source;

    if (! found && processor != nullptr)
    {
        juce::String hostName;
        // Neither listener has been stopped on this path. Ending the synth's may still yield a
        // parameter, which is accepted after a timeout but dropped after a cancel, because the
        // user then wanted no binding.
        const int k = processor->getSynthHost().finishParameterLearn (hostName);
        processor->getFxChain().cancelLearn();
        if (timedOut && k >= 0)
        {
            found = true;
            boundIndex = k;
            boundName = hostName;
            boundSource = -1;
        }
    }

    if (found && boundIndex >= 0 && processor != nullptr)
    {
        // The selected parameter receives the mapping, replacing what it had. With nothing
        // selected, the first unmapped one is taken, or index 0 if none is free.
        int chosen = parameterSelector.getSelectedId() - 1;
        if (chosen < 0)
        {
            chosen = 0;
            for (int i = 0; i < kNumParameters; ++i)
                if (auto* parameter = processor->getMappableParameter (i); parameter != nullptr && ! parameter->isMapped())
                {
                    chosen = i;
                    break;
                }
        }
        // The mapping comes first because the refresh reads the target names from it. Selecting
        // the parameter last makes the box show where the knob went.
        processor->setParameterMapping (chosen, boundIndex, boundName, boundSource);
        refreshParameterNames();
        parameterSelector.setSelectedId (chosen + 1, juce::dontSendNotification);
    }

    // Silent, because a notification would count as a click and lead back into startLearn().
    learnButton.setToggleState (false, juce::dontSendNotification);
    learnButton.setButtonText ("Learn");
    setLearnLook (learnIdleLook);

    // A cancelled run takes neither branch: the label stays "Learn" and the timer stays stopped.
    // The other outcomes restart the timer, which now counts down the message since learning is
    // false.
    if (found)
    {
        learnButton.setButtonText ("Bound: " + boundName);
        messageHoldTicks = kBoundHoldTicks;
        startTimer (kLearnTimerMs);
    }
    else if (timedOut)
    {
        learnButton.setButtonText ("No knob move seen");
        messageHoldTicks = kNoMoveHoldTicks;
        startTimer (kLearnTimerMs);
    }
    repaint();
}
