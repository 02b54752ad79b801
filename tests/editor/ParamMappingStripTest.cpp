// The mapping strip's own layout and buttons: the learn group centred before any source is named,
// the source buttons laid from the right edge, everything but the background gone without a
// source, the selector following the bound names, clear, the MPE guide, the space lock and the
// automation help card.
#include "EditorTestSupport.h"
#include "fx/MappableParameter.h"

#include "hosting/panels/MpeGuideDialog.h"
#include "support/PicturesForPeople.h"

#include <optional>

using namespace editortest;

// The strip is tested on its own here, without a parent component, so its fields can be read
// directly after a call. It is a member of the fixture, so it is built before SetUp runs and
// destroyed after TearDown. A test that needs bindings has to hand it the processor first.
class ParamMappingStripLayout : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // The new size makes JUCE call resized(), which lays the strip out. The pixel figures in
        // the layout test follow from this width of 1000.
        strip.setSize (1000, 36);
    }

    ParamMappingStrip strip;
};

TEST_F (ParamMappingStripLayout, theLearnGroupIsCentredAndTheSourceButtonsStackFromTheRight)
{
    const int width = strip.getWidth();
    EXPECT_TRUE (strip.learnButton.isVisible()) << "laid out before any source is named";
    const auto group = strip.helpButton.getBounds().getUnion (strip.learnButton.getBounds());
    // One pixel of slack, because the centre comes from whole-number halving.
    EXPECT_LE (std::abs (group.getCentreX() - width / 2), 1);
    // A quarter of 1000 would be 250, so it is the cap that decides here.
    EXPECT_EQ (strip.parameterSelector.getWidth(), 180) << "a quarter of the width, at most 180";
    EXPECT_EQ (strip.helpButton.getWidth(), 24);
    // Item ids are the parameter index plus one, since a JUCE ComboBox reserves id 0 for "nothing
    // selected".
    EXPECT_EQ (strip.parameterSelector.getSelectedId(), 1);

    strip.setSynthInfo ("Sine Lab", {}, 7);
    for (auto* button : { &strip.newSynthButton, &strip.floatButton, &strip.resetSizeButton, &strip.spaceToggle, &strip.mpeGuideButton })
        EXPECT_TRUE (button->isVisible()) << button->getButtonText();
    // The chain starts 6 px inside the right edge, at 994, and each further button ends 4 px left
    // of the one before it.
    EXPECT_EQ (strip.newSynthButton.getRight(), width - 6);
    EXPECT_EQ (strip.floatButton.getRight(), strip.newSynthButton.getX() - 4);
    EXPECT_EQ (strip.resetSizeButton.getRight(), strip.floatButton.getX() - 4);
    EXPECT_EQ (strip.spaceToggle.getRight(), strip.resetSizeButton.getX() - 4);
    EXPECT_EQ (strip.floatButton.getButtonText(), "Detach");
    EXPECT_EQ (&strip.mpeGuideButton.getLookAndFeel(), &strip.kindLooks[3]) << "an unknown kind takes the last look";
    testpictures::keep (strip.createComponentSnapshot (strip.getLocalBounds()), "mapping-strip");

    const int learnWidth = strip.learnButton.getWidth();
    const int detachWidth = strip.floatButton.getWidth();
    // The flag is set before setSynthInfo, because the label and the visible buttons are checked
    // straight after that call.
    strip.detached = true;
    strip.setSynthInfo ("Sine Lab", {}, 0);
    EXPECT_EQ (strip.floatButton.getButtonText(), "Re-dock");
    EXPECT_EQ (strip.floatButton.getWidth(), detachWidth) << "sized on its longer label either way";
    EXPECT_FALSE (strip.resetSizeButton.isVisible());
    // The hidden size button leaves no gap: the space toggle moves up to the button that is still
    // shown.
    EXPECT_EQ (strip.spaceToggle.getRight(), strip.floatButton.getX() - 4);
    strip.learnButton.setButtonText ("No knob move seen");
    // The layout is run again by hand, so the check covers a fresh layout with the longer text and
    // not just the old bounds.
    strip.resized();
    EXPECT_EQ (strip.learnButton.getWidth(), learnWidth);

    strip.setSynthInfo ({}, {}, 0);
    // The casts give the list one element type; without them the differing pointer types would not
    // deduce.
    for (auto* control : { (juce::Component*) &strip.newSynthButton, (juce::Component*) &strip.learnButton,
                           (juce::Component*) &strip.parameterSelector, (juce::Component*) &strip.mpeGuideButton })
        EXPECT_FALSE (control->isVisible());
    EXPECT_TRUE (strip.newSynthButton.getBounds().isEmpty());
}

TEST_F (ParamMappingStripLayout, theSelectorShowsBoundNamesAndClearRemovesTheSelectedBinding)
{
    strip.setProcessor (processor.get());
    // Far above the parameters the built-in synthesizer binds by default.
    constexpr int index = 100;
    processor->setParameterMapping (index, 5, "Wobble", -1);
    strip.refreshParameterNames();
    EXPECT_EQ (strip.parameterSelector.getItemText (index), "Wobble");
    // The default names count from one, so the unbound neighbour at index 101 reads "Param 102".
    EXPECT_EQ (strip.parameterSelector.getItemText (index + 1), "Param 102");

    // Selected without a notification, so no change callback runs before the clear button is
    // tried.
    strip.parameterSelector.setSelectedId (index + 1, juce::dontSendNotification);
    EXPECT_EQ (strip.parameterSelector.getText(), "Wobble");
    strip.clearButton.triggerClick();
    // triggerClick posts its click as a message, so the loop has to run before the effect can be
    // seen.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (processor->getMappableParameter (index)->isMapped());
    EXPECT_EQ (strip.parameterSelector.getText(), "Param 101") << "the shown text follows the cleared binding";
}

TEST_F (ParamMappingStripLayout, guideSpaceLockAndHelpReachTheirOwners)
{
    juce::String guideName, guideText;
    // The callback holds references to locals while the strip outlives the test body, so it must
    // not be fired after the test ends.
    strip.onShowMpeGuide = [&] (const juce::String& name, const juce::String& text) { guideName = name; guideText = text; };
    strip.setSynthInfo ("Sine Lab", {}, 1);
    strip.mpeGuideButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (guideName, "Sine Lab");
    EXPECT_TRUE (guideText.startsWith ("No specific MPE guide available for this synth.\n\nGeneral tips:"));

    const bool locked = UserSettings::instance().getSynthSpaceLock();
    // Left empty at first, which tells "not called" apart from "called with false".
    std::optional<bool> reported;
    strip.onSpaceLockChanged = [&reported] (bool on) { reported = on; };
    strip.spaceToggle.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // Compared with the value read beforehand, so the test works whichever way the shared setting
    // starts.
    EXPECT_EQ (UserSettings::instance().getSynthSpaceLock(), ! locked);
    EXPECT_EQ (reported, std::optional<bool> (! locked));
    EXPECT_EQ (strip.spaceToggle.getButtonText(), locked ? "Space: Synth" : "Space: Roll");

    // Steps of 0.12 up to 6.3 cover one full turn (about 6.283), so the peak of a periodic glow is
    // sampled too. The small addition allows for float rounding.
    for (float phase = 0.0f; phase < 6.3f; phase += 0.12f)
        EXPECT_LE (ParamMappingStrip::learnGlowAlpha (phase), 0.55f + 1e-6f);

    auto& shell = openEditor();
    shell.showParameterAutomationHelp();
    ASSERT_NE (shell.getGuideDialog(), nullptr);
    EXPECT_EQ (shell.getGuideDialog()->synthName, "Parameter Automation");
    EXPECT_EQ (shell.getGuideDialog()->steps.size(), 6);
    EXPECT_EQ (shell.getGuideDialog()->getBounds(), shell.getLocalBounds());
}
