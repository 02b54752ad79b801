// Tab switching, the keys the window takes, and the editor's life: painting without a display,
// destruction, and repeated opening and closing without leaks.
#include "EditorTestSupport.h"

#include "editor/ConfirmDialog.h"
#include "files/AlertWindowMessages.h"
#include "files/NativeFileChooserLauncher.h"
#include "files/sketch/TemplateFileCommands.h"
#include "hosting/HostingTestSupport.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/SavedViewSettings.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>

using namespace editortest;
using Tab = GlimmerodeAudioProcessorEditor::Tab;
using Access = GlimmerodeAudioProcessorEditorTestAccess;

class EditorTabs : public EditorFixture {};

TEST_F (EditorTabs, theRollTabNamesTheInstrumentInUseOnTheTabButton)
{
    auto& shell = openEditor();
    auto& tab = child<SynthTabButton>();

    const struct
    {
        bool builtIn, sampler;
        const char* label;
    } cases[] = { { true, true, "Sampler" }, { false, true, "Sampler" }, { true, false, "Built-in Synth" }, { false, false, "Synth" } };

    for (const auto& c : cases)
    {
        processor->useBuiltInSynth = c.builtIn;
        processor->useSamplerMode = c.sampler;
        shell.setActiveTab (Tab::synthView);
        EXPECT_EQ (tab.label, "Piano Roll");
        shell.setActiveTab (Tab::pianoRoll);
        EXPECT_EQ (tab.label, c.label);
    }
}

TEST_F (EditorTabs, aNewWorkspaceFromTheRollNamesTheBuiltInSynthThatNowSoundsAlsoAfterTheTick)
{
    using namespace HostingTestSupport;
    auto& shell = openEditor();
    auto& tab = child<SynthTabButton>();
    EXPECT_EQ (tab.label, "Built-in Synth") << "a fresh instance plays the built-in synth";

    // A hosted synth was playing: the tick has seen it loaded.
    LoadResult loaded;
    ASSERT_TRUE (loadAndWait (processor->getSynthHost(), pluginPath (kSineVariant), loaded));
    ASSERT_TRUE (loaded.success) << loaded.message;
    processor->useBuiltInSynth = false;
    Access::tick (shell, 2);
    ASSERT_EQ (tab.label, processor->getSynthHost().getPluginName());

    shell.newWorkspace (true);
    EXPECT_EQ (tab.label, "Built-in Synth");
    Access::tick (shell);
    EXPECT_EQ (tab.label, "Built-in Synth") << "the tick that sees the synth gone names what sounds now";
    drainMessages();
}

TEST_F (EditorTabs, theSynthViewHidesTheRollAndTheRollTabHidesTheStripAndBothSynthViews)
{
    auto& shell = openEditor();
    auto& roll = *shell.getPianoRoll();
    auto& page = child<HostedPluginEditor>();
    auto& strip = child<ParamMappingStrip>();
    auto& instruments = child<BuiltInSynthShell>();

    processor->useSamplerMode = true;
    shell.setActiveTab (Tab::synthView);
    EXPECT_FALSE (roll.isVisible());
    EXPECT_TRUE (instruments.isVisible());
    EXPECT_TRUE (strip.isVisible());
    EXPECT_EQ (instruments.page, BuiltInSynthShell::samplerPage);
    EXPECT_EQ (processor->savedView->uiTab, 1);

    shell.setActiveTab (Tab::pianoRoll);
    EXPECT_TRUE (roll.isVisible());
    EXPECT_FALSE (page.isVisible());
    EXPECT_FALSE (instruments.isVisible());
    EXPECT_FALSE (strip.isVisible());
    EXPECT_EQ (processor->savedView->uiTab, 0);
}

TEST_F (EditorTabs, aFreshInstanceWithoutAnInstrumentRaisesTheNoticeOnceAndAClickClosesIt)
{
    processor->useBuiltInSynth = false;
    processor->useSamplerMode = false;
    UserSettings::instance().showSynthQuickStart = true;
    auto& shell = openEditor();

    shell.setActiveTab (Tab::synthView);
    ASSERT_TRUE (shell.isMpeNoticeVisible());
    auto* overlay = shell.getNoticeOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getBounds(), shell.getLocalBounds());

    click (*overlay, { 10.0f, 10.0f });
    EXPECT_FALSE (shell.isMpeNoticeVisible());
    EXPECT_EQ (shell.getNoticeOverlay(), nullptr);

    shell.setActiveTab (Tab::pianoRoll);
    shell.setActiveTab (Tab::synthView);
    EXPECT_FALSE (shell.isMpeNoticeVisible()) << "once per editor";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

TEST_F (EditorTabs, docksNothingWhenNothingFloats)
{
    auto& shell = openEditor();
    shell.closeDetachedSynthWindow();
    EXPECT_EQ (shell.getDetachedSynthWindow(), nullptr);
}

TEST_F (EditorTabs, theSwitchSynthQuestionIsAFullWindowCardThatAnswersOnce)
{
    auto& shell = openEditor();
    shell.confirmSwitchSynth();
    auto* card = shell.getActiveDialog();
    ASSERT_NE (card, nullptr);
    EXPECT_EQ (card->getBounds(), shell.getLocalBounds());

    shell.setSize (900, 640);
    EXPECT_EQ (card->getBounds(), shell.getLocalBounds()) << "an open card follows the window";

    card->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (shell.getActiveDialog(), nullptr) << "the answered card goes after its handler";
}

//==================================================================================================
class EditorKeys : public EditorFixture {};

TEST_F (EditorKeys, theSpaceBarStartsPlaybackUnlessTheOutputIsOffOrTheHostPlays)
{
    auto& shell = openEditor();
    auto& roll = *shell.getPianoRoll();
    const juce::KeyPress space (juce::KeyPress::spaceKey);

    processor->outputEnabled = false;
    EXPECT_TRUE (shell.keyPressed (space));
    EXPECT_EQ (roll.getToastTitle(), "Output is disabled");
    EXPECT_FALSE (processor->internalPlaying.load());

    processor->outputEnabled = true;
    processor->hostPlaying = true;
    EXPECT_TRUE (shell.keyPressed (space));
    EXPECT_EQ (roll.getToastTitle(), "Pause the DAW to use plugin playback");
    EXPECT_FALSE (processor->internalPlaying.load());

    processor->hostPlaying = false;
    EXPECT_TRUE (shell.keyPressed (space));
    EXPECT_TRUE (processor->internalPlaying.load());
    EXPECT_TRUE (shell.keyPressed (space));
    EXPECT_FALSE (processor->internalPlaying.load());
    EXPECT_TRUE (processor->stopRequested.load());
}

TEST_F (EditorKeys, aSpaceBarForTheHostIsSwallowedEvenWithNoHostWindowToTakeIt)
{
    processor->savedView->spaceBarDAW = true;
    auto& shell = openEditor();
    EXPECT_TRUE (shell.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey))) << "no window to hand it to, still taken";
    EXPECT_FALSE (processor->internalPlaying.load());
}

TEST_F (EditorKeys, onlyTheWindowsOwnKeysAreTaken)
{
    auto& shell = openEditor();
    EXPECT_FALSE (shell.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "escape outside fullscreen";
    EXPECT_FALSE (shell.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (shell.keyPressed (juce::KeyPress (juce::KeyPress::F11Key)));
    EXPECT_FALSE (shell.isFullscreenNow()) << "fullscreen belongs to the stand-alone app";

    EXPECT_TRUE (shell.keyPressed (juce::KeyPress (juce::KeyPress::F10Key)));
    EXPECT_TRUE (processor->loadFigures.timingEnabled.load());
    EXPECT_TRUE (shell.keyPressed (juce::KeyPress ('c', {}, 'c')));
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().startsWith ("=== Glimmerode perf report ===")
                 || juce::SystemClipboard::getTextFromClipboard().isEmpty()) << "no clipboard without a display";
    EXPECT_TRUE (shell.keyPressed (juce::KeyPress (juce::KeyPress::F10Key)));
    EXPECT_FALSE (processor->loadFigures.timingEnabled.load());
}

//==================================================================================================
class EditorLifetime : public EditorFixture
{
protected:
    /** Bytes the allocator holds as in use, read the same way each time. glibc keeps up to seven
        freed small blocks of each size per thread and counts them as in use, so a bare reading
        moves by kilobytes with whatever the cache happens to hold. Taking seven blocks of every
        cached size and giving them back leaves this thread's cache full in every size, whatever
        it held before, and so takes it out of the figure. */
    static size_t bytesInUse()
    {
        constexpr int kCachedPerSize = 7;
        constexpr size_t kLargestCachedRequest = 1032;

        for (size_t size = 8; size <= kLargestCachedRequest; size += 16)
        {
            void* volatile blocks[kCachedPerSize];   // volatile, so that the pairs are not optimised away
            for (auto& b : blocks)
                b = std::malloc (size);
            for (auto& b : blocks)
                std::free (b);
        }
        return mallinfo2().uordblks;
    }

    static void pumpMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (15); }

    void openAndClose()
    {
        openEditor();
        editor->setSize (1200, 800);
        editor->setActiveTab (Tab::synthView);
        editor->setActiveTab (Tab::pianoRoll);
        editor->confirmSwitchSynth();
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        editor.reset();
        pumpMessages();
    }
};

TEST_F (EditorLifetime, paintsWithoutADisplayAndLeavesNoChildAndNoCallbackBehind)
{
    auto& shell = openEditor();
    shell.setSize (1400, 850);
    const auto image = shell.createComponentSnapshot (shell.getLocalBounds());
    EXPECT_EQ (image.getWidth(), 1400);

    const auto header = image.getPixelAt (20, 20);
    const auto roll = image.getPixelAt (700, 400);
    EXPECT_NE (header, juce::Colour()) << "the header is painted";
    EXPECT_TRUE (roll.isOpaque());

    std::vector<juce::Component::SafePointer<juce::Component>> descendants;
    std::vector<juce::Component*> all;
    findChildren (shell, all);
    for (auto* c : all)
        descendants.emplace_back (c);
    ASSERT_GT (descendants.size(), 20u);

    editor.reset();
    pumpMessages();

    for (const auto& d : descendants)
        EXPECT_EQ (d.getComponent(), nullptr);
    EXPECT_FALSE ((bool) processor->getSynthHost().onBeforePluginRelease);
    EXPECT_FALSE (processor->loadFigures.timingEnabled.load());
}

TEST_F (EditorLifetime, closingTheWindowEndsTheNoteTheVoiceHolds)
{
    openEditor();
    auto& voice = processor->getVoiceEngine();
    voice.heldNote.store (64);

    editor.reset();
    EXPECT_EQ (voice.getHeldNote(), -1) << "a voice note left held would sound on with no window to end it";
}

TEST_F (EditorLifetime, openingAndClosingTheEditorAgainAndAgainLeaksNothing)
{
    // The first rounds fill the process-wide caches (typefaces, glyphs and the renderer's shadow
    // and glyph edge tables, which the toolbar's shadowed text fills over a few dozen rounds) and
    // let the work the first editor started in the background (the plug-in scanner's list) settle:
    // rounds go on until three in a row hand back all that they took, a hundred at most (one equal
    // pair can happen by chance while a cache is still filling). A leak grows every round, so it
    // never settles and still shows in every window of ten rounds measured after.
    openAndClose();
    for (int i = 0, last = -1, equalRounds = 0; i < 100 && equalRounds < 3; ++i)
    {
        const auto reading = (int) bytesInUse();
        equalRounds = reading == last ? equalRounds + 1 : 0;
        last = reading;
        openAndClose();
    }

    // Three windows of ten rounds each: work finishing in the background on a busy machine can land
    // in one or two of them, a leak lands in all.
    const auto tenRoundsGrowth = [this]
    {
        const auto before = bytesInUse();
        for (int i = 0; i < 10; ++i)
            openAndClose();
        const auto after = bytesInUse();
        return after > before ? after - before : size_t { 0 };
    };

    const size_t windows[] { tenRoundsGrowth(), tenRoundsGrowth(), tenRoundsGrowth() };
    const auto grown = *std::min_element (std::begin (windows), std::end (windows));
    EXPECT_LT (grown, 16u * 1024u) << "ten editors left " << grown << " bytes behind (windows: "
                                   << windows[0] << ", " << windows[1] << ", " << windows[2] << ")";
}

//==================================================================================================
class EditorConstruction : public EditorFixture {};

TEST_F (EditorConstruction, onlyTheFirstEditorOfAFreshInstanceTakesThePreferredMpeRange)
{
    auto& settings = UserSettings::instance();
    settings.pitchBendRange = 24;
    openEditor();
    EXPECT_EQ (processor->mpePitchBendRange.load(), 24);

    // The user's later choice in this instance survives the next editor.
    processor->mpePitchBendRange.store (60);
    editor.reset();
    openEditor();
    EXPECT_EQ (processor->mpePitchBendRange.load(), 60);

    // A project's own range is kept.
    juce::MemoryBlock saved;
    {
        GlimmerodeAudioProcessor other;
        other.mpePitchBendRange.store (12);
        other.getStateInformation (saved);
    }
    editor.reset();
    processor = std::make_unique<GlimmerodeAudioProcessor>();
    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    openEditor();
    EXPECT_EQ (processor->mpePitchBendRange.load(), 12);
}

TEST_F (EditorConstruction, everyEditorCopiesTheHighSampleRecordingPreferenceIntoTheRecorder)
{
    auto& settings = UserSettings::instance();
    for (const bool on : { true, false, true })
    {
        settings.mpeHighSampleRecording = on;
        editor.reset();
        openEditor();
        EXPECT_EQ (processor->midiRecorder.recordHighResolution.load(), on);
    }
}

TEST_F (EditorConstruction, theFirstEditorOfAFreshEmptyInstanceAppliesTheDefaultTemplate)
{
    {
        GlimmerodeAudioProcessor author;
        author.monoBendRange.store (7);
        NativeFileChooserLauncher launcher;
        AlertWindowMessages messages;
        TemplateFileCommands commands (author, launcher, messages);
        ASSERT_TRUE (commands.saveTemplateFile (getTemplatesFolder().getChildFile ("Default.glt")));
    }

    juce::MemoryBlock project;
    {
        GlimmerodeAudioProcessor other;
        other.getStateInformation (project);
    }

    struct Case
    {
        const char* what;
        bool restored;
        bool withNote;
        int expectedRange;
    };
    for (const auto& c : { Case { "fresh and empty", false, false, 7 }, Case { "restored from a project", true, false, 12 },
                           Case { "with a note", false, true, 12 } })
    {
        editor.reset();
        processor = std::make_unique<GlimmerodeAudioProcessor>();
        if (c.restored)
            processor->setStateInformation (project.getData(), (int) project.getSize());
        if (c.withNote)
            processor->getNoteSequence().addNoteAt (60, 0.0, 1.0);

        openEditor();
        EXPECT_EQ (processor->monoBendRange.load(), c.expectedRange) << c.what;
    }

    // The user's change after the template survives the instance's next window.
    editor.reset();
    processor = std::make_unique<GlimmerodeAudioProcessor>();
    openEditor();
    ASSERT_EQ (processor->monoBendRange.load(), 7);
    processor->monoBendRange.store (20);
    editor.reset();
    openEditor();
    EXPECT_EQ (processor->monoBendRange.load(), 20);
}
