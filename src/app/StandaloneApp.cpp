// The stand-alone application: the framework's stand-alone window around the plug-in, with the same
// settings file ("~/.config/Glimmerode.settings"; read only when it is an ordinary file), window and
// device handling as the framework's own application class, and four things more:
// - the last state, which the window keeps in that settings file for the next start, is refreshed
//   while the app runs (a few seconds after each change) and again on every way of quitting, so a
//   crash or a kill loses at most those seconds of work instead of the whole session;
// - SIGTERM asks the app to quit as the desktop's own quit request does (state saved first);
// - started with "--layout-dump <file>" (the end-to-end tests do this; nobody else has a reason
//   to), it keeps that file up to date with the bounds of every showing window and component;
// - X input that the framework's connection has read but its message loop has not noticed (see
//   platform/XEventBacklog.h) is dispatched within a tick, so a click on a busy machine is not lost.
// Built into the stand-alone program only, never into the plug-in.
#include "app/LayoutDump.h"
#include "app/TerminationRequest.h"
#include "editor/StandaloneDeviceChoice.h"
#include "platform/RegularFileReader.h"
#include "platform/WholeFileWriter.h"
#include "platform/XEventBacklog.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
constexpr int kTickMs = 100;
constexpr int kStateCheckTicks = 30;      // the state is compared every 3 s
constexpr int kLayoutDumpTicks = 2;       // the layout dump is refreshed every 200 ms
constexpr int kQuitRetryMs = 100;
const char* const kLayoutDumpSwitch = "--layout-dump";
constexpr int kPositionWatchTicks = 300;  // a window manager starved by a busy machine may frame the window late
constexpr int kPlacedTicks = 20;          // framed and in its place this long: the window manager is done with it
constexpr int kMaxPlacements = 3;         // never a tug of war with a window manager that wants it elsewhere

class GlimmerodeStandaloneApp final : public juce::JUCEApplication,
                                      private juce::Timer
{
public:
    GlimmerodeStandaloneApp() : settingsFile (openSettingsFile()) {}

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
            settingsFile.get(), false);
        placeInNativeFrame();
        mainWindow->setVisible (true);

        startTimer (kTickMs);
    }

    void shutdown() override
    {
        stopTimer();

        // Every way out (the window's close button, the desktop's quit, SIGINT, SIGTERM) keeps
        // the state for the next start, not only the ones that pass through the window.
        saveLastState();

        // On disk before the audio device closes: a device whose sound server went away can take the
        // process down as it closes.
        auto* settings = settingsFile.get();
        settings->saveIfNeeded();

        // The window's plug-in holder saves the framework's device setup as it closes. The editor
        // has saved every device change as it came, keeping a device that could not open this
        // time for the next start: its device stands, the holder's MIDI ports with it.
        const auto deviceSetup = settings->getXmlValue ("audioSetup");
        mainWindow = nullptr;
        const auto closingSetup = StandaloneDeviceChoice::withDeviceOf (settings->getXmlValue ("audioSetup"), deviceSetup.get());
        settings->setValue ("audioSetup", closingSetup.get());
        settingsFile->saveIfNeeded();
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
    /** The settings file the framework's own application keeps (existing users' settings live
        there), opened only when it is an ordinary file that may be read. A pipe in its place would
        hold the start for ever and a device never ends; such an entry, a folder, or a file that
        may not be read is left as it stands: the app says why on its output and starts with its
        defaults, which it keeps in memory and never writes over the entry. */
    std::unique_ptr<juce::PropertiesFile> openSettingsFile() const
    {
        juce::PropertiesFile::Options options;
        options.applicationName = juce::CharPointer_UTF8 (JucePlugin_Name);
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
       #if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
       #endif
        const auto file = options.getDefaultFile();

        juce::String refusal;
        if ((file.exists() || RegularFileReader::describeNotAFile (file).isNotEmpty())
            && RegularFileReader::open (file, refusal) == nullptr)
        {
            juce::Logger::writeToLog ("Settings not read from " + file.getFullPathName() + ": " + refusal
                                      + ". Glimmerode starts with its default settings and leaves that entry as it is.");
            options.doNotSave = true;
            return std::make_unique<juce::PropertiesFile> (juce::File(), options);
        }
        return std::make_unique<juce::PropertiesFile> (file, options);
    }

    void timerCallback() override
    {
        if (TerminationRequest::take())
        {
            systemRequestedQuit();
            return;
        }

        ++ticks;
        keepIntendedPosition();

        if (ticks % kStateCheckTicks == 0)
            keepLastStateIfChanged();

        if (layoutDumpFile != juce::File() && ticks % kLayoutDumpTicks == 0)
            refreshLayoutDump();
    }

    /** The editor wants the desktop's own title bar. Switched before the window first shows, the
        editor keeps its saved size (the framework's frame would otherwise be added to it on every
        start) and the window its saved place. */
    void placeInNativeFrame()
    {
        intendedPosition = mainWindow->getPosition();
        auto* content = mainWindow->getContentComponent();
        const auto contentSize = content != nullptr ? content->getBounds() : juce::Rectangle<int>();

        framedSize = { mainWindow->getWidth(), mainWindow->getHeight() };
        mainWindow->setUsingNativeTitleBar (true);
        if (! contentSize.isEmpty())
            mainWindow->setContentComponentSize (contentSize.getWidth(), contentSize.getHeight());
        intendedSize = { mainWindow->getWidth(), mainWindow->getHeight() };

        // Kept on its display by the same rule the next start applies to the saved place, so the
        // place a session leaves is the place the next one takes.
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (mainWindow->getBounds()))
        {
            const auto area = display->userArea;
            intendedPosition = { juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - mainWindow->getWidth()), intendedPosition.x),
                                 juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - mainWindow->getHeight()), intendedPosition.y) };
        }
        mainWindow->setTopLeftPosition (intendedPosition);
    }

    /** The first placement happens before the window manager has told the size of its frame, and
        the window then lands lower by the title bar's height; once the frame is known the window
        goes back to the place the last session left it. The frame's size and the window manager's
        move of the framed window reach the app as separate events, in either order and far apart
        on a busy machine: the window is watched until it has stayed in its place for a while, and
        put back each time it turns up shifted by exactly the frame, so the place it is saved at on
        quitting never creeps down by a title bar from one start to the next. */
    void keepIntendedPosition()
    {
        if (positionKept || mainWindow == nullptr)
            return;

        if (ticks > kPositionWatchTicks || mainWindow->isFullScreen())
        {
            positionKept = true;
            return;
        }

        auto* peer = mainWindow->getPeer();
        if (peer == nullptr)
            return;

        // The native window was made at the framework's framed size and then shrunk to the
        // editor's; on a busy machine the window manager may pass the shrink on after the app has
        // read the window's size back, and the window then keeps the framed size, which the next
        // start would grow by the frame again. That size is undone; any other is the user's.
        if (const juce::Point<int> size { mainWindow->getWidth(), mainWindow->getHeight() };
            size == framedSize && size != intendedSize && sizings < kMaxPlacements)
        {
            ++sizings;
            ticksInPlace = 0;
            mainWindow->setSize (intendedSize.x, intendedSize.y);
            return;
        }

        const auto frame = peer->getFrameSizeIfPresent();
        if (! frame)
            return;

        const auto position = mainWindow->getPosition();
        const bool firstSightOfFrame = ! frameSeen;
        frameSeen = true;
        if (position == intendedPosition)
        {
            positionKept = ++ticksInPlace >= kPlacedTicks;
            return;
        }

        // The first sight of the framed window puts it back wherever it went; later, only the
        // frame's own shift is undone: anything else is the user's move.
        const auto shiftedByFrame = intendedPosition + juce::Point<int> (frame->getLeft(), frame->getTop());
        if (placements < kMaxPlacements && (firstSightOfFrame || position == shiftedByFrame))
        {
            ++placements;
            ticksInPlace = 0;
            mainWindow->setTopLeftPosition (intendedPosition);
            return;
        }

        positionKept = true;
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
        settingsFile->saveIfNeeded();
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

    XEventBacklogDrain xEventBacklog;
    std::unique_ptr<juce::PropertiesFile> settingsFile;   // outlives the window, which writes to it
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    juce::MemoryBlock lastKeptState;
    juce::File layoutDumpFile;
    juce::String lastLayoutDump;
    int ticks = 0;
    juce::Point<int> intendedPosition;
    bool positionKept = false;
    int ticksInPlace = 0;
    int placements = 0;
    bool frameSeen = false;
    juce::Point<int> framedSize, intendedSize;
    int sizings = 0;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new GlimmerodeStandaloneApp();
}
