#include "fx/panels/ParamMappingStrip.h"

#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
const juce::Colour kStripFill (0xFF0B1019);
const juce::Colour kStripBorder (0xFF1F2937);
constexpr int kTextInset = 10;
} // namespace

ParamMappingStrip::ParamMappingStrip() = default;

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
}

void ParamMappingStrip::setSynthInfo (const juce::String& name, const juce::String& subtitle, int kind)
{
    synthName = name;
    synthSubtitle = subtitle;
    synthKind = juce::jlimit (0, 3, kind);
    setEnabled (name.isNotEmpty());
    repaint();
}

void ParamMappingStrip::paint (juce::Graphics& g)
{
    g.fillAll (kStripFill);
    g.setColour (kStripBorder);
    g.drawHorizontalLine (getHeight() - 1, 0.0f, (float) getWidth());

    g.setFont (makeDisplayFontSemiBold (13.0f));
    g.setColour (ThemeManager::instance().getAccentColour());
    const auto text = synthSubtitle.isEmpty() ? synthName : synthName + "  " + synthSubtitle;
    g.drawText (text, getLocalBounds().reduced (kTextInset, 0), juce::Justification::centredLeft, true);
}
