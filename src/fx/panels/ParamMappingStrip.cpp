#include "fx/panels/ParamMappingStrip.h"

#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
const juce::Colour kStripFill (0xFF0B1019);
const juce::Colour kStripBorder (0xFF1F2937);
constexpr int kTextInset = 10;
constexpr int kControlGap = 6;
constexpr int kSquareButton = 28;
constexpr int kLearnWidth = 64;
constexpr int kSelectorWidth = 200;
constexpr int kFloatWidth = 84;
const juce::Colour kLearnIdle (0xFF38BDF8);
const juce::Colour kLearnActive (0xFF22C55E);
constexpr float kTwoPi = 6.2831855f;

juce::StringArray defaultParameterNames()
{
    juce::StringArray names;
    for (int n = 0; n < ParamMappingStrip::kNumParameters; ++n)
        names.add ("Param " + juce::String (n + 1));
    return names;
}

void setLearnLook (juce::TextButton& button, juce::Colour colour)
{
    button.setColour (juce::TextButton::buttonOnColourId, colour.withAlpha (0.35f));
    button.setColour (juce::TextButton::textColourOnId, colour);
    button.setColour (juce::TextButton::textColourOffId, colour);
}
} // namespace

ParamMappingStrip::ParamMappingStrip()
{
    parameterSelector.setTextWhenNothingSelected ("Select Parameter");
    setLearnLook (learnButton, kLearnIdle);
    floatButton.onClick = [this]
    {
        if (onToggleDetached)
            onToggleDetached();
    };
    helpButton.onClick = [this]
    {
        if (onShowAutomationHelp)
            onShowAutomationHelp();
    };

    parameterSelector.addItemList (defaultParameterNames(), 1);
    parameterSelector.setSelectedId (1, juce::dontSendNotification);
    learnButton.setClickingTogglesState (true);
    learnButton.onClick = [this] { startLearn(); };

    for (juce::Component* control : { (juce::Component*) &helpButton, (juce::Component*) &parameterSelector, (juce::Component*) &clearButton,
                                      (juce::Component*) &learnButton, (juce::Component*) &floatButton })
        addAndMakeVisible (control);
}

ParamMappingStrip::~ParamMappingStrip()
{
    stopTimer();
}

void ParamMappingStrip::refreshParameterNames()
{
    if (processor == nullptr)
        return;

    parameterNames.clearQuick();

    for (int n = 0; n < kNumParameters; ++n)
    {
        auto* param = processor->getMappableParameter (n);
        const auto name = param != nullptr ? param->getName (64) : juce::String();
        parameterNames.add (name.isNotEmpty() ? name : "Param " + juce::String (n + 1));
    }

    const int selected = parameterSelector.getSelectedId();
    parameterSelector.clear (juce::dontSendNotification);
    parameterSelector.addItemList (parameterNames, 1);
    parameterSelector.setSelectedId (selected, juce::dontSendNotification);
}

void ParamMappingStrip::setSynthInfo (const juce::String& name, const juce::String& subtitle, int kind)
{
    synthName = name;
    synthSubtitle = subtitle;
    synthKind = juce::jlimit (0, 3, kind);
    setEnabled (name.isNotEmpty());
    floatButton.setButtonText (detached ? "Re-dock" : "Detach");
    resized();
    repaint();
}

void ParamMappingStrip::resized()
{
    floatButton.setButtonText (detached ? "Re-dock" : "Detach");
    auto area = getLocalBounds().reduced (kControlGap);
    floatButton.setBounds (area.removeFromRight (kFloatWidth));

    if (controlsLent)
        return;

    area.removeFromRight (kControlGap);
    learnButton.setBounds (area.removeFromRight (kLearnWidth));
    area.removeFromRight (kControlGap);
    clearButton.setBounds (area.removeFromRight (kSquareButton));
    area.removeFromRight (kControlGap);
    parameterSelector.setBounds (area.removeFromRight (kSelectorWidth));
    area.removeFromRight (kControlGap);
    helpButton.setBounds (area.removeFromRight (kSquareButton));
}

void ParamMappingStrip::paint (juce::Graphics& g)
{
    g.fillAll (kStripFill);
    g.setColour (kStripBorder);
    g.drawHorizontalLine (getHeight() - 1, 0.0f, (float) getWidth());

    g.setFont (makeDisplayFontSemiBold (13.0f));
    g.setColour (ThemeManager::instance().getAccentColour());
    const auto text = synthSubtitle.isEmpty() ? synthName : synthName + "  " + synthSubtitle.upToFirstOccurrenceOf ("\n", false, false);
    const int textRight = controlsLent ? floatButton.getX() : helpButton.getX();
    g.drawText (text, getLocalBounds().reduced (kTextInset, 0).withRight (juce::jmax (kTextInset, textRight - kControlGap)),
                juce::Justification::centredLeft, true);
}

void ParamMappingStrip::startLearn()
{
    if (processor == nullptr)
        return;
    if (! learnButton.getToggleState())
    {
        finishLearn (false, -1, {}, -1, false);
        return;
    }

    auto& chain = processor->getFxChain();
    bool anyEffect = false;
    for (int slot = 0; slot < FxChain::kNumSlots; ++slot)
        anyEffect = anyEffect || chain.getSlot (slot).plugin != nullptr;

    if (! processor->getSynthHost().isPluginLoaded() && ! anyEffect)
    {
        learnButton.setToggleState (false, juce::dontSendNotification);
        learnButton.setButtonText ("Load a synth first");
        messageHoldTicks = kBoundHoldTicks;
        startTimer (kLearnTimerMs);
        return;
    }

    processor->getSynthHost().beginParameterLearn();
    chain.beginLearn();
    learning = true;
    learnTicks = 0;
    pulsePhase = 0.0f;
    learnButton.setButtonText ("Move a knob");
    setLearnLook (learnButton, kLearnActive);
    startTimer (kLearnTimerMs);
}

void ParamMappingStrip::timerCallback()
{
    pulsePhase += 0.12f;
    if (pulsePhase > kTwoPi)
        pulsePhase -= kTwoPi;

    if (learning && processor != nullptr)
    {
        auto& host = processor->getSynthHost();
        auto& chain = processor->getFxChain();
        juce::String name;
        const int instrumentParameter = host.pollParameterLearn (name);
        if (instrumentParameter >= 0)
        {
            chain.cancelLearn();
            finishLearn (true, instrumentParameter, name, -1, false);
            return;
        }

        if (chain.isLearning())
        {
            int slot = -1;
            int effectParameter = chain.takeLearnedGesture (slot, name);
            if (effectParameter < 0)
                effectParameter = chain.pollLearn (slot, name);
            if (effectParameter >= 0)
            {
                juce::String ignored;
                host.finishParameterLearn (ignored);
                finishLearn (true, effectParameter, "FX" + juce::String (slot + 1) + ": " + name, slot, false);
                return;
            }
        }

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
        learnButton.setButtonText ("Learn");
        stopTimer();
    }
    repaint();
}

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
        processor->setParameterMapping (chosen, boundIndex, boundName, boundSource);
        refreshParameterNames();
        parameterSelector.setSelectedId (chosen + 1, juce::dontSendNotification);
    }

    learnButton.setToggleState (false, juce::dontSendNotification);
    learnButton.setButtonText ("Learn");
    setLearnLook (learnButton, kLearnIdle);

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
