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
} // namespace

ParamMappingStrip::ParamMappingStrip()
{
    parameterSelector.setTextWhenNothingSelected ("Select Parameter");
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
