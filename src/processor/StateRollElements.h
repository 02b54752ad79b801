// The roll's saved designs, saved expression gradients and per-key settings in the plug-in state
// document ("SavedDesigns", "SavedExprGrads", "CustomNoteSettings").
#pragma once

#include "processor/KeyNoteSettings.h"
#include "processor/SavedExpressionGradient.h"
#include "processor/SavedNoteDesign.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

namespace StateRollElements
{
    std::unique_ptr<juce::XmlElement> writeDesigns (const std::vector<SavedNoteDesign>& designs);
    /** Every child, whatever its tag. */
    std::vector<SavedNoteDesign> readDesigns (const juce::XmlElement& element);

    std::unique_ptr<juce::XmlElement> writeGradients (const std::vector<SavedExpressionGradient>& gradients);
    /** Every child at both levels, whatever its tag. */
    std::vector<SavedExpressionGradient> readGradients (const juce::XmlElement& element);

    /** One "CNS" per key, in key order. */
    std::unique_ptr<juce::XmlElement> writeKeySettings (const std::map<int, KeyNoteSettings>& settings);
    /** Every child; keys outside 0..127 are skipped. */
    std::map<int, KeyNoteSettings> readKeySettings (const juce::XmlElement& element);
}
