// The note settings dialog reports what the user chose and nothing more: a trimmed name, the
// colour last picked (also with Auto Color off), and Clear whatever the field and toggle show.
#include "ToolDialogTestSupport.h"

#include "dialogs/CustomNoteSettingsDialog.h"
#include "theme/UiFonts.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
struct NoteSettingsDialogTest : ::testing::Test
{
    // Builds a fresh dialog for key 61 with an empty name, replacing any earlier one. The scale is
    // set first because the dialog's height and layout depend on it. Results are not cleared, so a
    // test that opens twice must do that itself.
    void open (int percent, bool autoColour = false)
    {
        scale.emplace (percent);
        dialog.emplace (61, "C#5", "", autoColour, 0xFF3B82F6u);
        const float s = percent / 100.0f;
        dialog->setBounds (0, 0, (int) (300 * s), CustomNoteSettingsDialog::noteSettingsDialogHeight (autoColour));
        dialog->onResult = [this] (const CustomNoteSettingsDialog::Result& r) { results.push_back (r); };
        // Stands in for the dialog's owner: when the toggle changes, it gives the dialog the
        // height for the new state. That is how 190 grows to 260 at 100%.
        dialog->onAutoColourChanged = [this] (bool on)
        { dialog->setSize (dialog->getWidth(), CustomNoteSettingsDialog::noteSettingsDialogHeight (on)); };
        paintInto (*dialog);
    }

    void click (juce::Rectangle<float> r) { pressAt (*dialog, r.getCentre()); }

    // Declared before the dialog so that it is destroyed after it, and the scale holds for the
    // dialog's whole life.
    std::optional<ScopedUiScale> scale;
    std::optional<CustomNoteSettingsDialog> dialog;
    std::vector<CustomNoteSettingsDialog::Result> results;
};
} // namespace

TEST_F (NoteSettingsDialogTest, AKeyWithoutSettingsOpensShortWithoutSwatchesAndGrowsWithAutoColour)
{
    open (100);
    EXPECT_EQ (dialog->getHeight(), 190);
    EXPECT_TRUE (dialog->getSwatchBounds().empty());
    EXPECT_EQ (dialog->getColour(), CustomNoteSettingsDialog::kDefaultColour) << "a colour is taken only with auto colour";

    click (dialog->getToggleBounds());
    EXPECT_EQ (dialog->getHeight(), 260);
    EXPECT_EQ (dialog->getSwatchBounds().size(), 12u);
}

TEST_F (NoteSettingsDialogTest, ApplyReportsTheTrimmedNameAndTheLastPickedColour)
{
    open (100);
    dialog->getNameField().setText ("   ");
    // The dialog opened with auto colour off and so has no swatches. It must be switched on before
    // one can be picked, and switching it off again must not lose the pick.
    click (dialog->getToggleBounds());
    click (dialog->getSwatchBounds()[3]);
    click (dialog->getToggleBounds());
    click (dialog->getApplyBounds());

    ASSERT_EQ (results.size(), 1u);
    EXPECT_TRUE (results[0].name.isEmpty());
    EXPECT_FALSE (results[0].autoColour);
    EXPECT_EQ (results[0].colour, 0xFFF59E0Bu);
    EXPECT_FALSE (results[0].clear);

    dialog->getNameField().setText ("  Kick ");
    // Clear ignores the "Kick" in the field and the colour picked earlier, reporting an empty name
    // and the default colour. Results accumulate, so this is the second entry.
    click (dialog->getClearBounds());
    ASSERT_EQ (results.size(), 2u);
    EXPECT_TRUE (results[1].clear);
    EXPECT_TRUE (results[1].name.isEmpty());
    EXPECT_EQ (results[1].colour, CustomNoteSettingsDialog::kDefaultColour);
}

TEST_F (NoteSettingsDialogTest, TheNameFieldIsScaledOnceAtDoubleSize)
{
    open (200, true);
    // The expected height comes from makeUiFont under the same 200% scale, so a second scaling
    // inside the dialog would make the two differ.
    EXPECT_FLOAT_EQ (dialog->getNameField().getFont().getHeight(), makeUiFont (12.0f).getHeight());
    // Each number is twice its 100% value: a margin of 16 on both sides, a top of 72 and a height
    // of 24, in a dialog 300 wide.
    EXPECT_EQ (dialog->getNameField().getBounds(), juce::Rectangle<int> (32, 144, 600 - 64, 48));
}

TEST_F (NoteSettingsDialogTest, ReturnAppliesAndEscapeCancelsInTheNameFieldAndOnTheDialog)
{
    struct Case
    {
        const char* where;
        bool inField;
        juce::KeyPress key;
        int results, cancels;
    };
    const Case cases[] = {
        { "Return in the name field", true, juce::KeyPress (juce::KeyPress::returnKey), 1, 0 },
        { "Escape in the name field", true, juce::KeyPress (juce::KeyPress::escapeKey), 0, 1 },
        { "Return on the dialog", false, juce::KeyPress (juce::KeyPress::returnKey), 1, 0 },
        { "Escape on the dialog", false, juce::KeyPress (juce::KeyPress::escapeKey), 0, 1 },
    };

    for (const auto& c : cases)
    {
        // Every case gets its own dialog, so neither the text nor the callbacks of the previous
        // case carry over.
        open (100);
        int cancels = 0;
        dialog->onCancel = [&cancels] { ++cancels; };
        dialog->getNameField().setText ("  Kick ");

        if (c.inField)
        {
            dialog->getNameField().keyPressed (c.key);
            runMessageLoop();   // the field answers its keys in a later message
        }
        else
            dialog->keyPressed (c.key);

        // Fatal on purpose: the checks below read results[0], which must exist when one result is
        // expected.
        ASSERT_EQ ((int) results.size(), c.results) << c.where;
        EXPECT_EQ (cancels, c.cancels) << c.where;
        if (c.results == 1)
        {
            EXPECT_EQ (results[0].name, "Kick") << c.where;
            EXPECT_FALSE (results[0].clear) << c.where;
        }
        // The vector belongs to the fixture and outlives each dialog. Left uncleared, the result
        // of the first Return would be counted in the Escape case that follows, which expects
        // none.
        results.clear();
    }
}
