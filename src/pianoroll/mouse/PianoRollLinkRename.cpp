// Mouse handling: renaming this instance in place from the Link panel. The field ends through
// asynchronous calls: its own callbacks must not delete it while it is still inside them, and the
// focus loss that follows a Return then finds nothing left to commit, so a name commits once.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "processor/GlimmerodeAudioProcessor.h"
#include "processor/InstanceLinkRegistry.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/panels/RollLinkPanel.h"

namespace
{
constexpr int kMaxNameLength = 32;
constexpr float kFieldInsetLeft = 28.0f, kFieldInsetTop = 4.0f, kFieldReserveRight = 30.0f, kFieldHeight = 20.0f;
} // namespace

void RollMouseHandlers::beginLinkRename (juce::Rectangle<float> nameRow)
{
    if (roll.linkPanelState->linkRenameEditor != nullptr || roll.processor == nullptr)
        return;

    auto field = std::make_unique<juce::TextEditor> ("linkRename");
    field->setMultiLine (false);
    field->setInputRestrictions (kMaxNameLength);
    field->setFont (makeUiFontSemiBold (12.0f));
    const auto accent = ThemeManager::instance().getAccentColour();
    field->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF0D1117));
    field->setColour (juce::TextEditor::textColourId, juce::Colour (0xFFF1F5F9));
    field->setColour (juce::TextEditor::outlineColourId, accent);
    field->setColour (juce::TextEditor::focusedOutlineColourId, accent);
    field->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xFF3B82F6));
    field->setColour (juce::CaretComponent::caretColourId, juce::Colour (0xFFFFFFFF));
    field->setText (InstanceLinkRegistry::instance().getInstanceName (roll.processor), false);
    field->selectAll();

    const auto finishLater = [safe = juce::Component::SafePointer<PianoRollEditor> (&roll)] (bool commit)
    {
        juce::MessageManager::callAsync ([safe, commit]
        {
            if (safe != nullptr)
                RollMouseHandlers { *safe }.finishLinkRename (commit);
        });
    };
    field->onReturnKey = [finishLater] { finishLater (true); };
    field->onFocusLost = [finishLater] { finishLater (true); };
    field->onEscapeKey = [finishLater] { finishLater (false); };

    roll.addAndMakeVisible (*field);
    field->setBounds (juce::roundToInt (nameRow.getX() + kFieldInsetLeft), juce::roundToInt (nameRow.getY() + kFieldInsetTop),
                      juce::roundToInt (std::max (std::max (nameRow.getWidth() - kFieldInsetLeft, 0.0f) - kFieldReserveRight, 0.0f)),
                      juce::roundToInt (kFieldHeight));
    roll.linkPanelState->linkRenameEditor = std::move (field);
    roll.linkPanelState->linkRenameEditor->grabKeyboardFocus();
}

void RollMouseHandlers::finishLinkRename (bool commit)
{
    if (roll.linkPanelState->linkRenameEditor == nullptr)
        return;

    // Taken out first: removing the field moves the focus, which calls back here.
    const auto field = std::move (roll.linkPanelState->linkRenameEditor);
    if (commit && roll.processor != nullptr)
    {
        const auto name = InstanceLinkRegistry::tidyName (field->getText());
        InstanceLinkRegistry::instance().updateInstance (roll.processor, name);
        roll.processor->setInstanceName (name);
    }

    roll.removeChildComponent (field.get());
    roll.repaint();
}
