// The stand-alone application: the framework's stand-alone window around the plug-in, with the same
// settings file ("~/.config/Glimmerode.settings"), window and device handling as the framework's
// own application class, and three things more:
// - the last state, which the window keeps in that settings file for the next start, is refreshed
//   while the app runs (a few seconds after each change) and again on every way of quitting, so a
//   crash or a kill loses at most those seconds of work instead of the whole session;
// - SIGTERM asks the app to quit as the desktop's own quit request does (state saved first);
// - started with "--layout-dump <file>" (the end-to-end tests do this; nobody else has a reason
//   to), it keeps that file up to date with the bounds of every showing window and component.
// Built into the stand-alone program only, never into the plug-in.
#include "app/LayoutDump.h"
#include "app/TerminationRequest.h"
#include "platform/WholeFileWriter.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
constexpr int kTickMs = 100;
constexpr int kStateCheckTicks = 30;      // the state is compared every 3 s
constexpr int kLayoutDumpTicks = 2;       // the layout dump is refreshed every 200 ms
constexpr int kQuitRetryMs = 100;
const char* const kLayoutDumpSwitch = "--layout-dump";

class GlimmerodeStandaloneApp final : public juce::JUCEApplication,
                                      private juce::Timer
{
public:
    GlimmerodeStandaloneApp()
    {
        // The file the framework's own application keeps; existing users' settings live there.
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
       #if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
       #endif
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // Before the window exists: the editor starts SDL, which takes SIGTERM for itself when
        // it finds the default handler there.
        TerminationRequest::install();

        const auto arguments = getCommandLineParameterArray();
        if (const int at = arguments.indexOf (kLayoutDumpSwitch); at >= 0 && at + 1 < arguments.size())
            layoutDumpFile = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[at + 1].unquoted());

        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(), juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            appProperties.getUserSettings(), false);
        mainWindow->setVisible (true);

        startTimer (kTickMs);
    }

    void shutdown() override
    {
        stopTimer();

        // Every way out (the window's close button, the desktop's quit, SIGINT, SIGTERM) keeps
        // the state for the next start, not only the ones that pass through the window.
        saveLastState();
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        saveLastState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (kQuitRetryMs, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
            return;
        }

        quit();
    }

private:
    void timerCallback() override
    {
        if (TerminationRequest::take())
        {
            systemRequestedQuit();
            return;
        }

        ++ticks;

        if (ticks % kStateCheckTicks == 0)
            keepLastStateIfChanged();

        if (layoutDumpFile != juce::File() && ticks % kLayoutDumpTicks == 0)
            refreshLayoutDump();
    }

    juce::StandalonePluginHolder* holder() const
    {
        return mainWindow != nullptr ? mainWindow->getPluginHolder() : nullptr;
    }

    void keepLastStateIfChanged()
    {
        auto* h = holder();
        if (h == nullptr || h->processor == nullptr || h->settings == nullptr)
            return;

        juce::MemoryBlock state;
        h->processor->getStateInformation (state);
        if (state == lastKeptState)
            return;

        h->settings->setValue ("filterState", state.toBase64Encoding());
        lastKeptState = std::move (state);
        // Written now rather than after the settings file's own delay: the point is to be on
        // disk before anything can go wrong.
        appProperties.saveIfNeeded();
    }

    void saveLastState()
    {
        if (auto* h = holder())
            h->savePluginState();
    }

    void refreshLayoutDump()
    {
        auto text = LayoutDump::describeDesktop();
        if (auto* h = holder(); h != nullptr && h->processor != nullptr)
            if (auto* editor = h->processor->getActiveEditor())
                text << LayoutDump::describeEditorState (*editor);

        if (text == lastLayoutDump)
            return;

        if (writeWholeFile (layoutDumpFile, text))
            lastLayoutDump = text;
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    juce::MemoryBlock lastKeptState;
    juce::File layoutDumpFile;
    juce::String lastLayoutDump;
    int ticks = 0;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new GlimmerodeStandaloneApp();
}
