// The built-in instrument pages inside the editor window: shown on the synth view while no hosted
// instrument is loaded, on the processor's own engines, and their SYNTH and SAMPLER tabs switch
// the instrument that sounds.
#include "EditorTestSupport.h"

#include "instrumentpanels/BuiltInPanelPainting.h"

using namespace editortest;
using Tab = GlimmerodeAudioProcessorEditor::Tab;

namespace
{
/** A click at a design position of a page that scales its canvas into its bounds. */
void clickDesign (juce::Component& page, juce::Point<float> design, float designWidth, float designHeight)
{
    // The page fits its fixed design into whatever size it has, so the same fit turns a design
    // position into a component position. The design size passed in has to be that page's own.
    const auto canvas = DesignCanvas::fit (page.getWidth(), page.getHeight(), designWidth, designHeight);
    juce::Image image (juce::Image::ARGB, page.getWidth(), page.getHeight(), true);
    juce::Graphics g (image);
    // The page is painted at its current size before the click reaches it.
    page.paint (g);
    click (page, canvas.toComponent (design));
}
} // namespace

class BuiltInPages : public EditorFixture {};

// Which instrument sounds and which page shows are separate: the built-in synth is in use from the
// start, yet the synth view opens on the browser until the callback chooses the page.
TEST_F (BuiltInPages, theBuiltInSynthInUseOpensTheSynthBrowserUntilItsPageIsChosen)
{
    auto& window = openEditor();
    auto& shell = child<BuiltInSynthShell>();
    auto& page = child<HostedPluginEditor>();
    auto& strip = child<ParamMappingStrip>();
    auto& synthPage = child<BuiltInSynthPanel>();
    auto& samplerPage = child<BuiltInSamplerPanel>();
    // Compares addresses, because the pages must work on the processor's own engines and not on
    // copies of them.
    EXPECT_EQ (synthPage.getEngine(), &processor->getBuiltInSynth());
    EXPECT_EQ (samplerPage.getEngine(), &processor->getBuiltInSampler());
    EXPECT_FALSE (shell.isVisible()) << "the roll shows first";
    ASSERT_TRUE (processor->useBuiltInSynth.load());

    window.setActiveTab (Tab::synthView);
    EXPECT_TRUE (page.isVisible()) << "no built-in page was chosen in this window: the browser";
    EXPECT_FALSE (shell.isVisible());
    EXPECT_FALSE (strip.isVisible());

    // Calling an empty std::function throws, so the test stops here if the editor has not
    // connected the callback.
    ASSERT_TRUE (page.onChooseBuiltInSynth != nullptr);
    page.onChooseBuiltInSynth();
    EXPECT_TRUE (shell.isVisible());
    EXPECT_TRUE (synthPage.isVisible());
    EXPECT_FALSE (page.isVisible());
    EXPECT_TRUE (strip.isVisible());
    // Visibility alone would also hold for a page without a size; the width shows that it was laid
    // out.
    EXPECT_GT (synthPage.getWidth(), 400);

    // Leaving for the roll and coming back must not forget the choice.
    window.setActiveTab (Tab::pianoRoll);
    window.setActiveTab (Tab::synthView);
    EXPECT_TRUE (shell.isVisible()) << "the chosen page comes back with the tab";
}

TEST_F (BuiltInPages, theSamplerAndSynthTabsSwitchTheSoundingInstrument)
{
    auto& window = openEditor();
    window.setActiveTab (Tab::synthView);
    // The built-in page has to be chosen first, since otherwise the view shows the browser and the
    // tabs are hidden.
    child<HostedPluginEditor>().onChooseBuiltInSynth();
    auto& shell = child<BuiltInSynthShell>();
    auto& synthPage = child<BuiltInSynthPanel>();
    auto& samplerPage = child<BuiltInSamplerPanel>();

    // This design position is the SAMPLER tab on the synth page. One click must bring four things
    // into line: the processor's flag, the shell's page, the visible panel and the name in the
    // mapping strip.
    clickDesign (synthPage, { 870.0f, 20.0f }, BuiltInSynthPanel::designWidth, BuiltInSynthPanel::designHeight);
    EXPECT_TRUE (processor->useSamplerMode.load());
    EXPECT_EQ (shell.page, BuiltInSynthShell::samplerPage);
    EXPECT_TRUE (samplerPage.isVisible());
    EXPECT_EQ (child<ParamMappingStrip>().getSynthName(), "Glimmerode Sampler");

    // The way back starts from the sampler page, whose SYNTH tab sits at a different design
    // position.
    clickDesign (samplerPage, { 780.0f, 20.0f }, BuiltInSamplerPanel::designWidth, BuiltInSamplerPanel::designHeight);
    EXPECT_FALSE (processor->useSamplerMode.load());
    EXPECT_EQ (shell.page, BuiltInSynthShell::synthPage);
    EXPECT_TRUE (synthPage.isVisible());
    EXPECT_EQ (child<ParamMappingStrip>().getSynthName(), "Glimmerode Synth");
}

TEST_F (BuiltInPages, theCardsCloseButtonLeavesForTheSynthBrowserAndKeepsTheSoundSource)
{
    auto& window = openEditor();
    window.setActiveTab (Tab::synthView);
    child<HostedPluginEditor>().onChooseBuiltInSynth();
    auto& shell = child<BuiltInSynthShell>();
    click (shell, shell.getCloseBounds().getCentre());

    EXPECT_FALSE (shell.isVisible());
    EXPECT_TRUE (child<HostedPluginEditor>().isVisible());
    // Closing changes only what is shown; the built-in synth goes on being the sound source.
    EXPECT_TRUE (processor->useBuiltInSynth.load());

    // The counterpart to the chosen page coming back: after the close button, a tab change must
    // not bring the card back.
    window.setActiveTab (Tab::pianoRoll);
    window.setActiveTab (Tab::synthView);
    EXPECT_FALSE (shell.isVisible()) << "closed stays closed for this window";
}
