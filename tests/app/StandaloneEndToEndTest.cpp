// The stand-alone app as a musician meets it, end to end: the built program runs on a private X
// server with a fresh home folder and is driven by synthesized pointer and key events. It answers
// the first-start question, draws and bends notes, saves a sketch through the File menu, crashes,
// starts again with the state it kept, quits on SIGTERM, opens the sketch and quits again; the
// notes are read back from the sketch file and from the state the app keeps for its next start.
// The voice settings window is opened and closed in every way a user has, and no control covers
// another at the window's minimum size. An expression edit's undo and redo show at once. Play runs
// through an audio device of the test's own and reaches a MIDI port of the test's own, and the
// window, the roll's view and the pitch names come back the same after two restarts. The app's
// windows, components and the editor's state are found through the layout dump it writes when
// started with "--layout-dump". Without Xvfb, or when no X server starts, the tests skip and say
// why; so do the play tests without their audio device or MIDI port.
#include "ExitStatus.h"
#include "TemporaryHome.h"
#include "support/VirtualDisplay.h"
#include "AppObservations.h"
#include "DummyAudioDevice.h"
#include "AlsaMidiPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

// Xlib last: its macros (None, Bool, Status...) must not reach the headers above.
#include "XInput.h"

namespace
{
using namespace glimmerode::testing;

// A slower build of the app (a sanitizer's, one under a memory checker) gets its waits stretched
// by the whole factor in GLIMMERODE_E2E_TIME_SCALE.
int timeScale()
{
    const char* text = std::getenv ("GLIMMERODE_E2E_TIME_SCALE");
    return text != nullptr ? std::clamp (std::atoi (text), 1, 100) : 1;
}

const auto stepTimeout = std::chrono::seconds (20 * timeScale());
const auto startTimeout = std::chrono::seconds (45 * timeScale());
const auto exitTimeout = std::chrono::seconds (20 * timeScale());

// The editor's and the roll's measures at a UI scale of 100 % (a fresh home has no other).
constexpr int kMinEditorWidth = 600, kMinEditorHeight = 400;
constexpr int kKeyColumnWidth = 46;
constexpr int kRollHeaderHeight = 52 + 22 + 26;   // toolbar, navigation strip, ruler
constexpr double kStartTimelineBeats = 64.0, kStartZoomX = 2.0;
constexpr double kStartVisibleRows = 128.0 / 5.12;
constexpr int kTopRowNote = 127 - 55;

// One sketch note: the beat and note number where the pencil draws it (1 beat long by default).
struct DrawnNote
{
    double beat;
    int number;
};

const std::string kVoiceWindowTitle = "Voice / Input Settings";
const std::string kAudioSettingsTitle = "Audio Settings  (MIDI: gear > MIDI Settings)";

constexpr DrawnNote noteA { 0.0, 67 }, noteB { 2.0, 64 }, noteC { 4.0, 69 }, noteD { 6.0, 60 };

std::string describeNotes (const std::vector<StoredNote>& notes)
{
    std::string text;

    for (const auto& n : notes)
    {
        text += "  note " + std::to_string (n.number) + " at " + std::to_string (n.start) + " for " + std::to_string (n.length);

        for (const auto& [t, p] : n.pitchPoints)
            text += " (" + std::to_string (t) + ": " + std::to_string (p) + ")";

        text += "\n";
    }

    return text;
}

const StoredNote* noteAt (const std::vector<StoredNote>& notes, double beat)
{
    for (const auto& n : notes)
        if (std::abs (n.start - beat) < 1.0e-6)
            return &n;

    return nullptr;
}

bool isBent (const StoredNote& n)
{
    if (n.pitchPoints.size() < 2)
        return false;

    for (const auto& point : n.pitchPoints)
        if (std::abs (point.second - n.pitchPoints.front().second) > 1.0e-6)
            return true;

    return false;
}

/** Where the roll draws at the start: the view of a fresh instance (64 beats at zoom 2, 25 rows
    from note 72 down), so a beat and a note number map to a point on the screen. */
struct RollGeometry
{
    juce::Rectangle<int> onScreen;

    double pixelsPerBeat() const { return (onScreen.getWidth() - kKeyColumnWidth) / (kStartTimelineBeats / kStartZoomX); }
    double keyHeight() const { return (onScreen.getHeight() - kRollHeaderHeight) / kStartVisibleRows; }

    juce::Point<int> at (double beat, int note, double rowFraction = 0.5) const
    {
        return { onScreen.getX() + kKeyColumnWidth + (int) std::lround (pixelsPerBeat() * beat),
                 onScreen.getY() + kRollHeaderHeight + (int) std::lround (keyHeight() * (kTopRowNote - note + rowFraction)) };
    }
};

class StandaloneEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto xvfb = findOnPath ("Xvfb");

        if (! xvfb.has_value())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the stand-alone app has no display to start on";

        ASSERT_FALSE (home.path.empty()) << "no temporary folder";
        ASSERT_TRUE (fs::exists (appPath())) << appPath();

        display = std::make_unique<VirtualDisplay> (*xvfb, home.path / "xvfb.log");

        if (! display->failure.empty())
            GTEST_SKIP() << "no X server could start here: " << display->failure;

        x = std::make_unique<XInput> (display->name);

        if (! x->failure.empty())
            GTEST_SKIP() << "the X server cannot take synthesized input: " << x->failure;
    }

    /** A window manager on the private display when one is installed (Debian package openbox):
        the voice window's ways of closing then pass through it as on a desktop. */
    void startWindowManagerIfInstalled()
    {
        if (const auto openbox = findOnPath ("openbox"))
        {
            windowManager = std::make_unique<ChildProcess>();
            windowManager->start ({ openbox->string(), "--sm-disable" },
                                  { "DISPLAY=" + display->name, "HOME=" + home.path.string(), "PATH=/usr/bin:/bin" },
                                  home.path / "openbox.log");
        }
    }

    void TearDown() override
    {
        app.reset();
        windowManager.reset();
        x.reset();
        display.reset();
    }

    /** The app this build made, or another build of it (a sanitizer build, say) named by
        GLIMMERODE_E2E_APP. */
    static std::string appPath()
    {
        const char* other = std::getenv ("GLIMMERODE_E2E_APP");
        return other != nullptr && *other != 0 ? std::string (other) : std::string (GLIMMERODE_STANDALONE_APP);
    }

    fs::path sketchFile() const { return home.path / "sketches" / "three notes.gl"; }
    juce::File settingsFile() const { return juce::File (home.path.string()).getChildFile (".config/Glimmerode.settings"); }
    fs::path dumpFile() const { return home.path / "layout.txt"; }

    // The app ---------------------------------------------------------------------------------
    void startApp (const std::string& session)
    {
        SCOPED_TRACE (session);
        log = home.path / (session + ".log");
        std::error_code ignored;
        fs::remove (dumpFile(), ignored);
        app = std::make_unique<ChildProcess>();

        // A private home keeps the app's settings file away from the user running the tests.
        std::vector<std::string> environment { "DISPLAY=" + display->name, "HOME=" + home.path.string(), "PATH=/usr/bin:/bin",
                                               "LANG=C.UTF-8" };

        environment.insert (environment.end(), extraEnvironment.begin(), extraEnvironment.end());

        // A sanitizer build of the app reads its options from the environment.
        for (const char* name : { "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS" })
            if (const char* value = std::getenv (name))
                environment.push_back (std::string (name) + "=" + value);

        ASSERT_TRUE (app->start ({ appPath(), "--layout-dump", dumpFile().string() }, environment, log));
        ASSERT_TRUE (waitFor ([this] { return editorOf (mainWindow()) != nullptr; }, startTimeout, "the editor's window"));
    }

    void quitApp()
    {
        const auto window = x->windowTitled (app->pid, "Glimmerode");
        ASSERT_TRUE (window.has_value()) << "the main window is not showing";

        // While it starts up the framework may replace its native window; like an impatient user,
        // press close again on whatever main window shows until the app has gone.
        std::optional<int> status;
        const auto deadline = Clock::now() + exitTimeout;

        while (! status.has_value() && Clock::now() < deadline)
        {
            if (auto showing = x->windowTitled (app->pid, "Glimmerode"))
                x->requestClose (*showing);

            status = app->waitForEnd (std::chrono::milliseconds (2000));
        }

        ASSERT_TRUE (status.has_value()) << "still running " << exitTimeout.count() << " s after its window was closed\n" << readFile (log);
        EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << "the app " << describeStatus (*status) << "\n" << readFile (log);
    }

    /** Quits by the main window's close button (signal 0) or by the signal, and expects a clean end. */
    void quitBy (int signal)
    {
        if (signal == 0)
        {
            quitApp();
            return;
        }
        const auto ended = signalApp (signal);
        ASSERT_TRUE (ended.has_value()) << "the app ignored signal " << signal;
        EXPECT_TRUE (WIFEXITED (*ended) && WEXITSTATUS (*ended) == 0) << "the app " << describeStatus (*ended) << "\n" << readFile (log);
    }

    /** Ends the app with a signal; returns how it ended. */
    std::optional<int> signalApp (int signal)
    {
        ::kill (app->pid, signal);
        return app->waitForEnd (std::chrono::duration_cast<std::chrono::milliseconds> (exitTimeout));
    }

    std::vector<DumpedWindow> layout() const { return parseLayoutDump (juce::String (readFile (dumpFile()))); }
    EditorState editorState() const { return parseEditorState (juce::String (readFile (dumpFile()))); }

    std::optional<DumpedWindow> windowNamed (const std::string& title) const
    {
        for (auto& w : layout())
            if (w.title == title)
                return w;

        return std::nullopt;
    }

    std::optional<DumpedWindow> mainWindow() const { return windowNamed ("Glimmerode"); }

    static const DumpedComponent* editorOf (const std::optional<DumpedWindow>& w)
    {
        return w.has_value() ? w->find ("GlimmerodeAudioProcessorEditor") : nullptr;
    }

    /** The centre of a component on the screen. */
    static juce::Point<int> centreOf (const DumpedWindow& w, const DumpedComponent& c)
    {
        return w.screenBounds.getPosition() + c.bounds.getCentre();
    }

    /** Polls until the condition holds; false when the time ran out or the app ended first. */
    bool poll (const std::function<bool()>& condition, std::chrono::milliseconds timeout)
    {
        const auto deadline = Clock::now() + timeout;

        while (Clock::now() < deadline)
        {
            if (condition())
                return true;

            if (app != nullptr && app->hasEnded())
                return false;

            std::this_thread::sleep_for (pollInterval);
        }

        return condition();
    }

    bool waitFor (const std::function<bool()>& condition, std::chrono::seconds timeout, const std::string& what)
    {
        if (poll (condition, timeout))
            return true;

        if (app != nullptr && app->hasEnded())
            ADD_FAILURE() << "the app " << describeStatus (*app->status) << " while waiting for " << what << "\n" << readFile (log);
        else
            ADD_FAILURE() << "no " << what << " within " << timeout.count() << " s; the app shows:\n"
                          << readFile (dumpFile()) << "the app's log:\n" << readFile (log) << audioServerLog();

        return false;
    }

    // Gestures --------------------------------------------------------------------------------
    void answerFirstStartQuestionWithPitchWheel()
    {
        // A loaded machine may still be placing and sizing the new window: the click goes where the
        // card stands in two dumps in a row (the dump is refreshed every 200 ms), once the window is
        // on the screen. The app shows it as soon as it asks for it; a window manager maps it when it
        // has framed it, and a click before then reaches the desktop behind.
        std::optional<DumpedWindow> settled;
        ASSERT_TRUE (waitFor ([this, &settled]
                              {
                                  const auto now = mainWindow();
                                  if (! now.has_value() || now->find ("ModeOnboardingDialog") == nullptr
                                      || ! x->windowTitled (app->pid, "Glimmerode").has_value())
                                      return false;
                                  const bool same = settled.has_value() && settled->screenBounds == now->screenBounds
                                                    && settled->find ("ModeOnboardingDialog")->bounds == now->find ("ModeOnboardingDialog")->bounds;
                                  settled = now;
                                  std::this_thread::sleep_for (std::chrono::milliseconds (250));
                                  return same;
                              },
                              stepTimeout, "first-start question on a settled window"));
        const auto w = *settled;
        const auto& card = *w.find ("ModeOnboardingDialog");
        // The two choices sit side by side in a panel at most 720 px wide, centred on the editor.
        const int panelWidth = std::min (card.bounds.getWidth() - 32, 720);
        const auto centre = w.screenBounds.getPosition() + card.bounds.getCentre();
        x->click (centre.x + panelWidth / 4, centre.y + 60);
        ASSERT_TRUE (waitFor ([this] { return mainWindow().has_value() && mainWindow()->find ("ModeOnboardingDialog") == nullptr; },
                              stepTimeout, "first-start question to close"));
    }

    RollGeometry roll() const
    {
        const auto w = mainWindow();
        const auto* r = w.has_value() ? w->find ("PianoRollEditor") : nullptr;
        return { r != nullptr ? r->bounds + w->screenBounds.getPosition() : juce::Rectangle<int>() };
    }

    /** A click on FILE, then a click on the menu's first item, "New Workspace": the card shows. */
    void openNewWorkspaceCard()
    {
        clickHeaderButton ("FileButton");
        std::optional<DumpedWindow> menu;
        ASSERT_TRUE (waitFor ([&]
        {
            for (const auto& m : layout())
                if (! m.findAll ("ItemComponent").empty())
                    menu = m;
            return menu.has_value();
        }, stepTimeout, "File menu"));
        auto items = menu->findAll ("ItemComponent");
        std::sort (items.begin(), items.end(), [] (auto* a, auto* b) { return a->bounds.getY() < b->bounds.getY(); });
        // As a hand does: onto the item, a moment for it to light, then the click.
        const auto first = centreOf (*menu, *items.front());
        x->moveTo (first.x, first.y);
        std::this_thread::sleep_for (std::chrono::milliseconds (400 * timeScale()));
        x->click (first.x, first.y);
        ASSERT_TRUE (waitFor ([this] { return mainWindow().has_value() && mainWindow()->find ("ConfirmDialog") != nullptr; }, stepTimeout,
                              "the New Workspace card"));
    }

    void draw (const DrawnNote& n)
    {
        // A little past the beat: the press snaps back to it at one or two grid lines per beat.
        const auto p = roll().at (n.beat + 0.2, n.number);
        x->click (p.x, p.y);
    }

    /** Alt-click on the note's body gives it pitch points; dragging its first point two rows up
        bends it. */
    void bend (const DrawnNote& n)
    {
        const auto g = roll();
        const auto body = g.at (n.beat + 0.5, n.number);
        x->keyDown (XK_Alt_L);
        x->click (body.x, body.y);
        x->keyUp (XK_Alt_L);
        const auto start = g.at (n.beat, n.number);
        x->drag (start.x, start.y, start.x, start.y - (int) std::lround (2 * g.keyHeight()));
    }

    std::optional<DumpedWindow> voiceWindow() const { return windowNamed (kVoiceWindowTitle); }

    /** A right-click on the microphone button opens the voice settings window. A window manager
        frames and places a new window after it shows, and a click aimed at it before then lands
        where the window was (on a loaded machine, on the panel's input line, whose Audio Settings
        dialog then holds every other click): the window is handed back once it is viewable and
        stands where the app's dump says, still there 300 ms later. */
    void openVoiceWindow()
    {
        clickHeaderButton ("MicButton", 3);
        ASSERT_TRUE (waitFor ([this] { return voiceWindow().has_value() && x->windowTitled (app->pid, kVoiceWindowTitle).has_value(); },
                              stepTimeout, "voice settings window"));
        const auto placedAsDumped = [this]
        {
            const auto w = x->windowTitled (app->pid, kVoiceWindowTitle);
            const auto dumped = voiceWindow();
            const auto at = w.has_value() ? x->screenPosition (*w) : std::nullopt;
            return at.has_value() && dumped.has_value() && x->isViewable (*w)
                   && juce::Point<int> (at->first, at->second) == dumped->screenBounds.getPosition();
        };
        ASSERT_TRUE (waitFor ([&]
                              {
                                  if (! placedAsDumped())
                                      return false;
                                  std::this_thread::sleep_for (std::chrono::milliseconds (300));
                                  return placedAsDumped();
                              },
                              stepTimeout, "voice settings window placed where the app shows it"));
    }

    /** The header's controls: the editor's children above the roll (screen coordinates). */
    std::vector<std::pair<std::string, juce::Rectangle<int>>> headerControls() const
    {
        std::vector<std::pair<std::string, juce::Rectangle<int>>> controls;
        const auto w = mainWindow();
        const auto* editor = editorOf (w);
        const auto* rollView = w.has_value() ? w->find ("PianoRollEditor") : nullptr;

        if (editor == nullptr || rollView == nullptr)
            return controls;

        for (const auto& c : w->components)
            if (c.depth == editor->depth + 1 && ! c.bounds.isEmpty() && c.bounds.getBottom() <= rollView->bounds.getY()
                && c.className.find ("PianoRollEditor") == std::string::npos)
                controls.emplace_back (c.className, c.bounds + w->screenBounds.getPosition());

        return controls;
    }

    /** The voice window, with room for a window manager's title bar above its content, comes to
        cover none of the header's controls (it stays on top of them). A window manager frames a
        new window first where it was made and moves it after; the window is looked at once it
        is viewable, until it is clear of the header, and the last place seen is reported when it
        never is. */
    void expectVoiceWindowClearOfTheHeader()
    {
        constexpr int titleBarAllowance = 32;
        std::string lastSeen = "the voice window never showed";
        const auto clear = [&]
        {
            const auto xWindow = x->windowTitled (app->pid, kVoiceWindowTitle);
            const auto voice = voiceWindow();

            if (! xWindow.has_value() || ! x->isViewable (*xWindow) || ! voice.has_value())
            {
                lastSeen = "the voice window is not viewable";
                return false;
            }

            const auto covered = voice->screenBounds.withTop (voice->screenBounds.getY() - titleBarAllowance);
            const auto controls = headerControls();

            if (controls.size() < 10)
            {
                lastSeen = "only " + std::to_string (controls.size()) + " header controls found\n" + readFile (dumpFile());
                return false;
            }

            for (const auto& [name, bounds] : controls)
            {
                if (covered.intersects (bounds))
                {
                    lastSeen = "the voice window " + covered.toString().toStdString() + " covers " + name + " " + bounds.toString().toStdString();
                    return false;
                }
            }

            return true;
        };

        EXPECT_TRUE (poll (clear, stepTimeout)) << lastSeen;
    }

    void clickHeaderButton (const std::string& className, unsigned int button = 1)
    {
        const auto w = mainWindow();
        ASSERT_TRUE (w.has_value());
        const auto* b = w->find (className);
        ASSERT_NE (b, nullptr) << "no " << className;
        const auto c = centreOf (*w, *b);
        x->click (c.x, c.y, button);
    }

    /** Whether a pop-up menu shows (a window of menu items in the dump). */
    bool menuShowing() const
    {
        for (const auto& m : layout())
            if (! m.findAll ("ItemComponent").empty())
                return true;
        return false;
    }

    /** The header's buttons of one class are told apart by their place, left to right. */
    void clickNthHeaderButton (const std::string& className, size_t index)
    {
        const auto w = mainWindow();
        ASSERT_TRUE (w.has_value());
        auto buttons = w->findAll (className);
        ASSERT_GT (buttons.size(), index) << "no " << className << " number " << index + 1;
        std::sort (buttons.begin(), buttons.end(), [] (auto* a, auto* b) { return a->bounds.getX() < b->bounds.getX(); });
        const auto c = centreOf (*w, *buttons[index]);
        x->click (c.x, c.y);
    }

    /** A click at the centre of a rectangle given in the main window's coordinates. */
    void clickInWindow (juce::Rectangle<int> r)
    {
        const auto w = mainWindow();
        ASSERT_TRUE (w.has_value());
        const auto c = w->screenBounds.getPosition() + r.getCentre();
        x->click (c.x, c.y);
    }

    /** The Expression panel opens from its title at the roll's bottom-left corner. */
    void openExpressionPanel()
    {
        const auto w = *mainWindow();
        const auto& editor = *editorOf (w);
        x->click (w.screenBounds.getX() + editor.bounds.getX() + 45, w.screenBounds.getY() + editor.bounds.getBottom() - 26);
        ASSERT_TRUE (waitFor ([this] { return editorState().expressionOpen && editorState().expressionSlide >= 1.0; }, stepTimeout,
                              "the Expression panel to open"));
    }

    /** Opens the File menu and picks the item at that position (first item 1) with the keys. */
    void chooseFileMenuItem (int position) { chooseMenuItem ("FileButton", position); }

    /** Opens the menu of a header button and picks the item at that position (first item 1) with the keys. */
    void chooseMenuItem (const std::string& buttonClass, int position)
    {
        const auto w = mainWindow();
        ASSERT_TRUE (w.has_value());
        const auto* button = w->find (buttonClass);
        ASSERT_NE (button, nullptr) << "no " << buttonClass;
        const auto c = centreOf (*w, *button);
        x->click (c.x, c.y);
        ASSERT_TRUE (waitFor ([this] { return menuShowing(); }, stepTimeout, buttonClass + "'s menu"));

        for (int i = 0; i < position; ++i)
            x->tap (XK_Down);

        x->tap (XK_Return);
    }

    /** Types the path into the file box of the framework's chooser and confirms it. */
    void answerChooser (const std::string& title, const fs::path& file)
    {
        // A slow build lists the dialog before the window manager shows it; a click before then lands
        // on the window below, and the typed path goes to the roll as shortcuts.
        const auto shown = [&]
        {
            const auto xWindow = x->windowTitled (app->pid, title);
            return windowNamed (title).has_value() && xWindow.has_value() && x->isViewable (*xWindow);
        };
        ASSERT_TRUE (waitFor (shown, stepTimeout, "chooser \"" + title + "\""));
        const auto w = *windowNamed (title);
        const DumpedComponent* fileBox = nullptr;

        // The file name box is the lowest text box of the dialog (the path box sits above it).
        for (const auto* box : w.findAll ("TextEditor"))
            if (fileBox == nullptr || box->bounds.getY() > fileBox->bounds.getY())
                fileBox = box;

        ASSERT_NE (fileBox, nullptr) << "no file name box in \"" << title << "\"";
        const auto c = centreOf (w, *fileBox);
        x->click (c.x, c.y);
        x->type (file.string());

        // The first Return may only open the folder that the typed path names; a second one
        // confirms the file then.
        for (int attempt = 0; attempt < 3 && windowNamed (title).has_value(); ++attempt)
        {
            x->tap (XK_Return);
            poll ([&] { return ! windowNamed (title).has_value(); }, std::chrono::seconds (2 * timeScale()));
        }

        ASSERT_FALSE (windowNamed (title).has_value()) << "the chooser \"" << title << "\" stayed open";
    }

    std::vector<StoredNote> keptNotes()
    {
        const auto blob = keptState (settingsFile());

        if (! blob.has_value())
        {
            ADD_FAILURE() << "the app kept no state in " << settingsFile().getFullPathName();
            return {};
        }

        const auto xml = stateXml (*blob);

        if (xml == nullptr)
        {
            ADD_FAILURE() << "the kept state is not a state";
            return {};
        }

        return notesOf (*xml);
    }

    /** Changes the state the app keeps for its next start (the app is not running). */
    void changeKeptState (const std::function<void (juce::XmlElement&)>& change)
    {
        const auto settings = juce::XmlDocument::parse (settingsFile());
        ASSERT_NE (settings, nullptr) << "no settings file " << settingsFile().getFullPathName();

        for (auto* value : settings->getChildWithTagNameIterator ("VALUE"))
        {
            if (value->getStringAttribute ("name") != "filterState")
                continue;

            juce::MemoryBlock blob;
            ASSERT_TRUE (blob.fromBase64Encoding (value->getStringAttribute ("val")));
            const auto state = stateXml (blob);
            ASSERT_NE (state, nullptr) << "the kept state is not a state";
            change (*state);
            juce::MemoryBlock changed;
            juce::AudioProcessor::copyXmlToBinary (*state, changed);
            value->setAttribute ("val", changed.toBase64Encoding());
            ASSERT_TRUE (settings->writeTo (settingsFile()));
            return;
        }

        FAIL() << "the app kept no state in " << settingsFile().getFullPathName();
    }

    /** The log of the test's own audio server, when the test started one, and the ports its
        clients hold now: whether the app's device reached the server at all. */
    std::string audioServerLog() const
    {
        const auto jackLog = home.path / "jackd.log";
        if (! fs::exists (jackLog))
            return {};

        // Its end: a server that keeps running logs every late block.
        auto logged = readFile (jackLog);
        if (constexpr size_t kTail = 6000; logged.size() > kTail)
            logged = "...\n" + logged.substr (logged.size() - kTail);
        std::string text = "the audio server's log:\n" + logged;
        if (const auto lsp = findOnPath ("jack_lsp"))
        {
            std::vector<std::string> environment { "HOME=" + home.path.string(), "PATH=/usr/bin:/bin" };
            for (const auto& e : extraEnvironment)
                if (e.rfind ("JACK_", 0) == 0)
                    environment.push_back (e);
            ChildProcess ports;
            ports.start ({ lsp->string() }, environment, home.path / "jack_lsp.log");
            ports.waitForEnd (std::chrono::seconds (10));
            text += "the audio server's ports:\n" + readFile (home.path / "jack_lsp.log");
        }
        return text;
    }

    /** The app's environment without an audio device: its JACK server is not running. */
    static std::vector<std::string> withoutAudioDevice()
    {
        return { "JACK_DEFAULT_SERVER=glimmerode-e2e-none-" + std::to_string (::getpid()), "JACK_NO_START_SERVER=1",
                 "JACK_NO_AUDIO_RESERVATION=1" };
    }

    bool audioSettingsShowing() const
    {
        return windowNamed (kAudioSettingsTitle).has_value() && x->windowTitled (app->pid, kAudioSettingsTitle).has_value();
    }

    /** Escape, with the pointer over the Audio Settings window, closes it. */
    void closeAudioSettingsWithEscape()
    {
        const auto dumped = windowNamed (kAudioSettingsTitle);
        ASSERT_TRUE (dumped.has_value());
        x->moveTo (dumped->screenBounds.getCentreX(), dumped->screenBounds.getCentreY());
        x->tap (XK_Escape);
        ASSERT_TRUE (waitFor ([this] { return ! windowNamed (kAudioSettingsTitle).has_value(); }, stepTimeout,
                              "Escape to close the audio settings"));
    }

    /** An attribute of the audio device setup the settings file keeps for the next start. */
    std::string savedAudioSetup (const char* attribute) const
    {
        const auto settings = juce::XmlDocument::parse (settingsFile());
        if (settings == nullptr)
            return "(no settings file)";
        for (auto* value : settings->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == "audioSetup")
                if (auto* setup = value->getChildByName ("DEVICESETUP"))
                    return setup->getStringAttribute (attribute, "(absent)").toStdString();
        return "(no audio setup)";
    }

    std::unique_ptr<juce::XmlElement> keptXml()
    {
        const auto blob = keptState (settingsFile());
        return blob.has_value() ? stateXml (*blob) : nullptr;
    }

    TemporaryHome home;
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<XInput> x;
    std::unique_ptr<ChildProcess> app, windowManager;
    fs::path log;
    std::vector<std::string> extraEnvironment;   // more for the app's environment
};

/** Writes what a device's capture side reads as sung: 220 Hz (A3) with two weaker partials, scaled
    by the loudness (0 for silence), both channels, 32-bit float at 48 kHz. */
void writeSungInput (const fs::path& file, double seconds, double loudness)
{
    constexpr int kRate = 48000;
    std::vector<float> frames;
    frames.reserve ((size_t) (seconds * kRate) * 2);
    for (int i = 0; i < (int) (seconds * kRate); ++i)
    {
        const double w = 2.0 * M_PI * 220.0 * i / kRate;
        const auto v = (float) (loudness * (0.3 * std::sin (w) + 0.12 * std::sin (2.0 * w) + 0.05 * std::sin (3.0 * w)));
        frames.push_back (v);
        frames.push_back (v);
    }
    std::ofstream (file, std::ios::binary).write (reinterpret_cast<const char*> (frames.data()), (std::streamsize) (frames.size() * sizeof (float)));
}

void expectDrawn (const std::vector<StoredNote>& notes, const DrawnNote& drawn)
{
    const auto* n = noteAt (notes, drawn.beat);
    ASSERT_NE (n, nullptr) << "no note at beat " << drawn.beat << "\n" << describeNotes (notes);
    EXPECT_EQ (n->number, drawn.number) << "at beat " << drawn.beat;
    EXPECT_DOUBLE_EQ (n->length, 1.0) << "a pencil note is one beat long at the start";
    EXPECT_TRUE (n->pitchPoints.empty()) << "note at beat " << drawn.beat << " was not bent";
}
} // namespace

TEST_F (StandaloneEndToEnd, SketchSavedThroughTheFileMenuAndTheLastStateSurviveACrashAndRestarts)
{
    // First start: the question, three notes, one bent, the sketch saved, a fourth note, then a
    // crash once the app has kept that note for its next start.
    startApp ("first-start");
    ASSERT_FALSE (HasFatalFailure());
    answerFirstStartQuestionWithPitchWheel();
    ASSERT_FALSE (HasFatalFailure());

    for (const auto& n : { noteA, noteB, noteC })
        draw (n);

    bend (noteB);
    fs::create_directories (sketchFile().parent_path());
    chooseFileMenuItem (3);   // "Save Sketch (.gl)..."
    ASSERT_FALSE (HasFatalFailure());
    answerChooser ("Save Sketch", sketchFile());
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_TRUE (waitFor ([this] { return fs::exists (sketchFile()); }, stepTimeout, "sketch file"));

    draw (noteD);
    const auto keptFourNotes = [this]
    {
        const auto blob = keptState (settingsFile());
        const auto xml = blob.has_value() ? stateXml (*blob) : nullptr;
        return xml != nullptr && notesOf (*xml).size() == 4;
    };
    EXPECT_TRUE (poll (keptFourNotes, std::chrono::seconds (10 * timeScale())))
        << "the running app keeps its last state for the next start within seconds of an edit";
    const auto crash = signalApp (SIGKILL);
    ASSERT_TRUE (crash.has_value() && WIFSIGNALED (*crash));

    juce::MemoryBlock sketch;
    ASSERT_TRUE (juce::File (sketchFile().string()).loadFileAsData (sketch));
    const auto sketchXml = stateXml (sketch);
    ASSERT_NE (sketchXml, nullptr) << "the sketch file holds no state";
    EXPECT_EQ (sketchXml->getIntAttribute ("midiOutputMode", -1), 1) << "the first-start answer (Pitch Wheel) is in the sketch";
    const auto sketchNotes = notesOf (*sketchXml);
    ASSERT_EQ (sketchNotes.size(), 3u) << describeNotes (sketchNotes);
    expectDrawn (sketchNotes, noteA);
    expectDrawn (sketchNotes, noteC);
    const auto* bent = noteAt (sketchNotes, noteB.beat);
    ASSERT_NE (bent, nullptr) << describeNotes (sketchNotes);
    EXPECT_TRUE (isBent (*bent)) << "the second note carries the bend\n" << describeNotes (sketchNotes);
    EXPECT_DOUBLE_EQ (bent->length, 1.0);

    // Second start: the kept state comes back (no question); SIGTERM quits as the desktop's quit
    // does, keeping that state again.
    startApp ("after-crash");
    ASSERT_FALSE (HasFatalFailure());
    std::this_thread::sleep_for (std::chrono::milliseconds (1500 * timeScale()));
    EXPECT_EQ (mainWindow()->find ("ModeOnboardingDialog"), nullptr) << "a restored instance does not ask again";
    const auto terminated = signalApp (SIGTERM);
    ASSERT_TRUE (terminated.has_value()) << "the app ignored SIGTERM";
    EXPECT_TRUE (WIFEXITED (*terminated) && WEXITSTATUS (*terminated) == 0) << "the app " << describeStatus (*terminated);

    const auto restored = keptNotes();
    EXPECT_EQ (restored.size(), 4u) << "the state restored after the crash has every note, the one drawn after saving too\n"
                                    << describeNotes (restored);
    expectDrawn (restored, noteD);

    // Third start: the sketch is opened over the restored notes, and the window closed.
    startApp ("open-sketch");
    ASSERT_FALSE (HasFatalFailure());
    chooseFileMenuItem (2);   // "Open Sketch (.gl)..."
    ASSERT_FALSE (HasFatalFailure());
    answerChooser ("Open Sketch", sketchFile());
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_TRUE (waitFor ([this] { return mainWindow().has_value() && mainWindow()->find ("SketchOpenDialog") != nullptr; },
                          stepTimeout, "the sketch's open card"));
    // Return answers "Everything": the card has the keys while it is open, though the window got
    // them back from the closed chooser.
    x->tap (XK_Return);
    ASSERT_TRUE (waitFor ([this] { return mainWindow().has_value() && mainWindow()->find ("SketchOpenDialog") == nullptr; },
                          stepTimeout, "the open card to close"));
    quitApp();
    ASSERT_FALSE (HasFatalFailure());

    const auto opened = keptNotes();
    ASSERT_EQ (opened.size(), sketchNotes.size()) << "the opened sketch replaced the restored notes\n" << describeNotes (opened);

    for (const auto& n : sketchNotes)
    {
        const auto* o = noteAt (opened, n.start);
        ASSERT_NE (o, nullptr) << describeNotes (opened);
        EXPECT_EQ (o->number, n.number);
        EXPECT_DOUBLE_EQ (o->length, n.length);
        EXPECT_EQ (o->pitchPoints, n.pitchPoints) << "at beat " << n.start;
    }
}

// The New Workspace card answers Enter and keypad Enter as soon as it shows: the window hands its
// keys back to the roll when the File menu closes, and the card takes them back. Right after the
// card one click on FILE opens the menu again.
TEST_F (StandaloneEndToEnd, TheNewWorkspaceCardAnswersEnterAndKeypadEnterWithoutAClickFirst)
{
    startApp ("new-workspace");
    ASSERT_FALSE (HasFatalFailure());
    answerFirstStartQuestionWithPitchWheel();
    ASSERT_FALSE (HasFatalFailure());
    const auto cardShowing = [this] { return mainWindow().has_value() && mainWindow()->find ("ConfirmDialog") != nullptr; };

    for (const KeySym enter : { (KeySym) XK_KP_Enter, (KeySym) XK_Return })
    {
        SCOPED_TRACE (enter == XK_Return ? "Return" : "keypad Enter");
        draw (noteA);

        openNewWorkspaceCard();
        ASSERT_FALSE (HasFatalFailure());
        x->tap (enter);
        ASSERT_TRUE (waitFor ([&] { return mainWindow().has_value() && ! cardShowing(); }, stepTimeout, "the card to answer the key"));
        EXPECT_TRUE (poll ([this] { const auto xml = keptXml(); return xml != nullptr && notesOf (*xml).empty(); },
                           std::chrono::seconds (10 * timeScale())))
            << "the key confirmed: the workspace is empty";

        // One click on FILE opens the menu; Escape closes it.
        clickHeaderButton ("FileButton");
        EXPECT_TRUE (waitFor ([this] { return menuShowing(); }, std::chrono::seconds (5 * timeScale()), "the File menu after one click"));
        x->tap (XK_Escape);
        poll ([this] { return ! menuShowing(); }, std::chrono::seconds (5 * timeScale()));
    }

    quitApp();
}

// The voice settings window closed in every way a user has: its close button (what a window
// manager's close button sends too), Escape, its own close control, switching voice input off at
// the microphone button, and quitting the app while it is open. It opens clear of the header's
// controls. The app stays up through each and quits cleanly at the end.
TEST_F (StandaloneEndToEnd, VoiceSettingsWindowClosesEveryWayAndTheAppQuitsCleanly)
{
    startWindowManagerIfInstalled();
    startApp ("voice-window");
    ASSERT_FALSE (HasFatalFailure());
    answerFirstStartQuestionWithPitchWheel();
    ASSERT_FALSE (HasFatalFailure());

    const auto voiceWindowGone = [this] { return ! voiceWindow().has_value(); };

    // Its close button (what a window manager's close button sends), twice in a row; the first
    // time it also shows where it opens: beside the editor, clear of the header's controls.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE ("close button, round " + std::to_string (round + 1));
        openVoiceWindow();
        ASSERT_FALSE (HasFatalFailure());

        if (round == 0)
            expectVoiceWindowClearOfTheHeader();

        x->requestClose (*x->windowTitled (app->pid, kVoiceWindowTitle));
        ASSERT_TRUE (waitFor (voiceWindowGone, stepTimeout, "voice window to close"));
    }

    // The window manager's close while the panel shows a tooltip, and while a list of its own
    // is open: both pop-ups are windows of their own that outlive a click on the title bar.
    {
        SCOPED_TRACE ("close with a tooltip showing");
        openVoiceWindow();
        ASSERT_FALSE (HasFatalFailure());
        const auto w = *voiceWindow();
        const DumpedComponent* save = nullptr;

        for (const auto& c : w.components)
            if (c.name == "SAVE")
                save = &c;

        ASSERT_NE (save, nullptr) << readFile (dumpFile());
        const auto at = centreOf (w, *save);
        x->moveTo (at.x, at.y);
        x->moveTo (at.x + 1, at.y);
        std::this_thread::sleep_for (std::chrono::milliseconds (1500 * timeScale()));
        x->requestClose (*x->windowTitled (app->pid, kVoiceWindowTitle));
        ASSERT_TRUE (waitFor (voiceWindowGone, stepTimeout, "voice window to close over its tooltip"));
    }
    {
        SCOPED_TRACE ("close with a list open");
        openVoiceWindow();
        ASSERT_FALSE (HasFatalFailure());
        const auto w = *voiceWindow();
        const auto* presets = w.find ("ComboBox");
        ASSERT_NE (presets, nullptr) << readFile (dumpFile());
        const auto at = centreOf (w, *presets);
        x->click (at.x, at.y);
        poll ([this] { return windowNamed ("menu").has_value(); }, std::chrono::seconds (2 * timeScale()));
        x->requestClose (*x->windowTitled (app->pid, kVoiceWindowTitle));
        ASSERT_TRUE (waitFor (voiceWindowGone, stepTimeout, "voice window to close with its list open"));
        x->tap (XK_Escape);   // a list the close left behind goes with Escape, as a user would do
    }

    // Escape, with the window just opened (it takes the keys).
    {
        SCOPED_TRACE ("Escape");
        openVoiceWindow();
        ASSERT_FALSE (HasFatalFailure());
        x->tap (XK_Escape);
        ASSERT_TRUE (waitFor (voiceWindowGone, stepTimeout, "voice window to close on Escape"));
    }

    // The panel's own close control, at the right end of its top row.
    {
        SCOPED_TRACE ("close control");
        openVoiceWindow();
        ASSERT_FALSE (HasFatalFailure());
        const auto w = *voiceWindow();
        const auto* close = w.find ("GlyphButton");
        ASSERT_NE (close, nullptr) << "no close control in the voice window\n" << readFile (dumpFile());
        EXPECT_LT (close->bounds.getY(), 40) << "the close control sits in the top row";
        EXPECT_GT (close->bounds.getX(), w.screenBounds.getWidth() - 60);
        x->click (centreOf (w, *close).x, centreOf (w, *close).y);

        // On a loaded machine the window manager can still be placing the just-opened window when
        // the click arrives, and the click then lands where the control no longer is: the control
        // is clicked again, where the window now shows it, while the window stays open.
        for (int retry = 0; retry < 2 && ! poll (voiceWindowGone, stepTimeout / 3); ++retry)
            if (const auto now = voiceWindow(); now.has_value())
                if (const auto* again = now->find ("GlyphButton"); again != nullptr)
                    x->click (centreOf (*now, *again).x, centreOf (*now, *again).y);

        ASSERT_TRUE (waitFor (voiceWindowGone, stepTimeout / 3, "voice window to close from its close control"));
    }

    // Voice input switched on and off again at the microphone button while the window is open.
    // Without an input device the first click opens the audio settings instead and switches no
    // input on, so the button stays off and its next click asks for an input again.
    {
        SCOPED_TRACE ("voice input off");
        openVoiceWindow();
        ASSERT_FALSE (HasFatalFailure());
        clickHeaderButton ("MicButton");
        const auto audioSettings = [this]() -> std::optional<Window>
        {
            for (const auto& [w, title] : x->windowsOf (app->pid))
                if (title.rfind ("Audio Settings", 0) == 0)
                    return w;

            return std::nullopt;
        };

        // Asked again while it stays: a slow build may not yet listen for the request when it is first sent.
        const auto closeAudioSettings = [&]
        {
            auto nextRequest = Clock::now();
            const auto closed = [&]
            {
                const auto w = audioSettings();

                if (w.has_value() && Clock::now() >= nextRequest)
                {
                    x->requestClose (*w);
                    nextRequest = Clock::now() + std::chrono::seconds (2 * timeScale());
                }

                return ! w.has_value();
            };
            return waitFor (closed, stepTimeout, "audio settings to close");
        };

        if (poll ([&] { return audioSettings().has_value(); }, std::chrono::seconds (3 * timeScale())))
        {
            ASSERT_TRUE (closeAudioSettings());

            if (! voiceWindow().has_value())
                openVoiceWindow();

            clickHeaderButton ("MicButton");
            ASSERT_TRUE (waitFor ([&] { return audioSettings().has_value(); }, stepTimeout, "the audio settings asked for again"));
            EXPECT_TRUE (voiceWindow().has_value()) << "nothing switched voice input off";
            ASSERT_TRUE (closeAudioSettings());
        }
        else
        {
            if (! voiceWindow().has_value())
                openVoiceWindow();

            clickHeaderButton ("MicButton");
            ASSERT_TRUE (waitFor (voiceWindowGone, stepTimeout, "voice window to close with voice input off"));
        }
    }

    // Quitting while it is open.
    openVoiceWindow();
    ASSERT_FALSE (HasFatalFailure());
    quitApp();
}

// At the editor's minimum size every control still has a place of its own, with the Expression
// panel closed and open on each of its tabs: the header's components and the controls the roll
// paints itself (its toolbar row, the action column, the corner buttons, the snap toolbar and the
// expression strip), each inside the window and clear of every other, the open lane's body whole
// in the window, and some of the note grid stays in sight.
TEST_F (StandaloneEndToEnd, NoControlCoversAnotherAtTheMinimumSizeWithTheExpressionPanelClosedOrOpen)
{
    startApp ("minimum-size");
    ASSERT_FALSE (HasFatalFailure());
    answerFirstStartQuestionWithPitchWheel();
    ASSERT_FALSE (HasFatalFailure());

    const auto window = x->windowTitled (app->pid, "Glimmerode");
    ASSERT_TRUE (window.has_value());
    x->resize (*window, kMinEditorWidth, kMinEditorHeight);
    ASSERT_TRUE (waitFor ([this]
                          {
                              const auto* e = editorOf (mainWindow());
                              return e != nullptr && e->bounds.getWidth() == kMinEditorWidth && e->bounds.getHeight() == kMinEditorHeight;
                          },
                          stepTimeout, "the editor at its minimum size"));

    // The floating mixer a first start shows is closed from its header button, and so is the Help
    // panel, as a user does first; the corner buttons take the Help panel's place.
    clickHeaderButton ("MixerNavButton");
    ASSERT_TRUE (waitFor ([this] { return mainWindow().has_value() && mainWindow()->find ("FxMixerPanel") == nullptr; }, stepTimeout,
                          "the mixer to close"));
    ASSERT_TRUE (waitFor ([this] { return editorState().rollControl ("card: Help close").has_value(); }, stepTimeout, "the Help panel"));
    clickInWindow (*editorState().rollControl ("card: Help close"));
    ASSERT_TRUE (waitFor ([this] { return ! editorState().helpOpen; }, stepTimeout, "the Help panel to close"));

    const auto expectNoOverlap = [&] (bool panelOpen)
    {
        // The roll keeps its corner buttons where it last painted them, so a dump written between a
        // layout change and the next paint holds two frames at once: read one that has stayed.
        ASSERT_TRUE (waitFor (
            [this]
            {
                const auto before = editorState().rollControls;
                std::this_thread::sleep_for (std::chrono::milliseconds (500));
                return before == editorState().rollControls;
            },
            stepTimeout, "the roll's controls to stay where they are"));

        const auto header = headerControls();
        EXPECT_GE (header.size(), 12u) << "the header's buttons, tempo display and pill\n" << readFile (dumpFile());

        const auto w = mainWindow();
        ASSERT_TRUE (w.has_value());
        const auto state = editorState();
        std::vector<std::pair<std::string, juce::Rectangle<int>>> controls;

        for (const auto& [name, bounds] : header)
            controls.emplace_back (name, bounds - w->screenBounds.getPosition());

        for (const auto& [name, bounds] : state.rollControls)
            if (name.rfind ("card: ", 0) != 0)
                controls.emplace_back (name, bounds);

        // Every action of the column at the grid's right edge stays reachable: its chevron shows
        // (folded on a short grid, it offers the rows that do not fit), and with the panel open
        // the lane's body lies whole in the window, so is every value it can take.
        for (const char* expected : { "tool 1", "tool 7", "AUTO", "TRIGGER", "OFF", "gear", "link", "corner help", "time snap",
                                      "action chevron", "lane body" })
            EXPECT_TRUE (state.rollControl (expected).has_value() || (panelOpen && std::string (expected) == "time snap")
                         || (! panelOpen && std::string (expected) == "lane body"))
                << "no " << expected << " drawn\n" << readFile (dumpFile());

        const juce::Rectangle<int> inside (0, 0, kMinEditorWidth, kMinEditorHeight);

        for (size_t i = 0; i < controls.size(); ++i)
        {
            EXPECT_TRUE (inside.contains (controls[i].second)) << controls[i].first << " " << controls[i].second.toString()
                                                               << " reaches out of the window";

            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE (controls[i].second.intersects (controls[j].second))
                    << controls[i].first << " " << controls[i].second.toString() << " overlaps " << controls[j].first << " "
                    << controls[j].second.toString();
        }

        EXPECT_GT (state.grid.getHeight(), 0) << "nothing is left of the note grid";
    };

    {
        SCOPED_TRACE ("Expression panel closed");
        expectNoOverlap (false);
    }

    openExpressionPanel();
    ASSERT_FALSE (HasFatalFailure());

    const std::pair<int, std::string> tabs[] { { 0, "Velocity" }, { 1, "Pressure (Z)" }, { 2, "Slide (Y)" }, { 3, "Pan (X)" } };

    for (const auto& [index, tab] : tabs)
    {
        SCOPED_TRACE ("Expression panel open on " + tab);
        const auto bounds = editorState().rollControl (tab);
        ASSERT_TRUE (bounds.has_value()) << readFile (dumpFile());
        clickInWindow (*bounds);
        ASSERT_TRUE (waitFor ([&, i = index] { return editorState().expressionTab == i; }, stepTimeout, "the " + tab + " tab"));
        expectNoOverlap (true);
    }

    quitApp();
}

// An undo or a redo of an expression edit shows in the expression lane at once, with the pointer
// left where it was: a lane that waits for the next hover makes one undo look like nothing and the
// next like two. The edit is a note's velocity, set by a press in the lane above its bar; the
// undo and redo come from the keys and from the header's buttons.
TEST_F (StandaloneEndToEnd, UndoAndRedoOfAVelocityEditShowInTheExpressionLaneAtOnce)
{
    startApp ("expression-undo");
    ASSERT_FALSE (HasFatalFailure());
    answerFirstStartQuestionWithPitchWheel();
    ASSERT_FALSE (HasFatalFailure());

    const auto window = x->windowTitled (app->pid, "Glimmerode");
    ASSERT_TRUE (window.has_value());
    x->resize (*window, 1000, 700);
    ASSERT_TRUE (waitFor ([this] { const auto* e = editorOf (mainWindow()); return e != nullptr && e->bounds.getWidth() == 1000; },
                          stepTimeout, "the editor at 1000 x 700"));
    draw (noteB);
    openExpressionPanel();
    ASSERT_FALSE (HasFatalFailure());

    // The lane's body fills the roll's bottom 150 px (its height in a fresh state) right of the
    // key column. A new note has velocity 100, its bar reaching 99/126 of the body up; a press
    // 15 px below the body's top sets 114 (135/150 of the body). The band looked at lies between
    // the two bar tops, clear of both knobs.
    constexpr int kBodyHeight = 150;
    const auto g = roll();
    const int bodyTop = g.onScreen.getBottom() - kBodyHeight;
    const int barX = g.at (noteB.beat, noteB.number).x;
    const juce::Rectangle<int> band (barX - 2, bodyTop + 22, 5, 5);
    const auto bandPixels = [&] { return x->pixels (band.getX(), band.getY(), band.getWidth(), band.getHeight()); };

    const auto pointerAway = [&]
    {
        const auto w = mainWindow()->screenBounds;
        const juce::Point<int> away (1275, 1019);
        ASSERT_FALSE (w.contains (away)) << "the window " << w.toString() << " covers the pointer's resting place";
        x->moveTo (away.x, away.y);
    };

    pointerAway();
    ASSERT_FALSE (HasFatalFailure());
    std::this_thread::sleep_for (std::chrono::milliseconds (500 * timeScale()));
    const auto atVelocity100 = bandPixels();
    ASSERT_FALSE (atVelocity100.empty());

    x->click (barX, bodyTop + 15);
    pointerAway();
    ASSERT_TRUE (waitFor ([&] { return bandPixels() != atVelocity100; }, stepTimeout, "the lane to show the raised velocity"));

    const auto showsUndone = [&] { return bandPixels() == atVelocity100; };
    const auto showsRedone = [&] { return bandPixels() != atVelocity100; };

    struct Way
    {
        std::string name;
        std::function<void()> undo, redo;
    };

    const std::vector<Way> ways {
        { "Ctrl+Z and Ctrl+Shift+Z", [&] { x->tap (XK_z, { XK_Control_L }); }, [&] { x->tap (XK_z, { XK_Control_L, XK_Shift_L }); } },
        { "Ctrl+Z and Ctrl+Y", [&] { x->tap (XK_z, { XK_Control_L }); }, [&] { x->tap (XK_y, { XK_Control_L }); } },
        { "the header's undo and redo buttons", [&] { clickNthHeaderButton ("UndoRedoButton", 0); },
          [&] { clickNthHeaderButton ("UndoRedoButton", 1); } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        way.undo();
        EXPECT_TRUE (poll (showsUndone, stepTimeout)) << "the lane still shows the raised velocity after the undo";
        way.redo();
        EXPECT_TRUE (poll (showsRedone, stepTimeout)) << "the lane still shows the old velocity after the redo";
    }

    quitApp();
}

// Clicking a note, or Shift-clicking one, without moving it changes nothing and so must leave the
// undo history alone: Ctrl+Z afterwards undoes the last real edit, not the click.
TEST_F (StandaloneEndToEnd, ClickingNotesWithoutChangingThemAddsNoUndoStep)
{
    startApp ("clicks");
    ASSERT_FALSE (HasFatalFailure());
    answerFirstStartQuestionWithPitchWheel();
    ASSERT_FALSE (HasFatalFailure());

    draw (noteA);
    draw (noteC);

    const auto g = roll();
    const auto a = g.at (noteA.beat + 0.5, noteA.number);
    const auto c = g.at (noteC.beat + 0.5, noteC.number);
    x->click (a.x, a.y);
    x->keyDown (XK_Shift_L);
    x->click (c.x, c.y);
    x->keyUp (XK_Shift_L);
    x->tap (XK_z, { XK_Control_L });
    quitApp();
    ASSERT_FALSE (HasFatalFailure());

    const auto notes = keptNotes();
    EXPECT_EQ (notes.size(), 1u) << "Ctrl+Z took back the last note drawn\n" << describeNotes (notes);
    expectDrawn (notes, noteA);
}

// Play, as a musician meets it on a machine with sound: through an audio device the test owns (a
// JACK server with the dummy driver, reached through ALSA's default device, with a tee into a
// file). The play head moves, the built-in synth is heard, Stop stops both.
TEST_F (StandaloneEndToEnd, PlayThroughARunningAudioDeviceMovesThePlayHeadSoundsAndStops)
{
    DummyAudioDevice device (home.path, "glimmerode-e2e-" + std::to_string (::getpid()));
    if (! device.failure.empty())
        GTEST_SKIP() << "no audio device of the test's own: " << device.failure;

    extraEnvironment = device.appEnvironment();
    startApp ("play");
    ASSERT_FALSE (HasFatalFailure());
    answerFirstStartQuestionWithPitchWheel();
    ASSERT_FALSE (HasFatalFailure());

    for (const auto& n : { noteA, noteB })
        draw (n);

    ASSERT_TRUE (waitFor ([this] { return editorState().chip == "IDLE"; }, stepTimeout, "the transport to find its device running"))
        << readFile (home.path / "jackd.log");
    const auto before = device.played().size();
    EXPECT_GT (before, 0u) << "the device runs before Play";

    clickHeaderButton ("PlayButton");
    ASSERT_TRUE (waitFor ([this] { return editorState().chip == "PLAYING" && editorState().playButtonPlaying; }, stepTimeout,
                          "the transport to play"));
    ASSERT_TRUE (waitFor ([this] { return editorState().playhead > 0.5; }, stepTimeout, "the play head to move"));
    const double first = editorState().playhead;
    ASSERT_TRUE (waitFor ([&] { return editorState().playhead > first + 0.5; }, stepTimeout, "the play head to move on"));
    ASSERT_TRUE (waitFor ([this] { return editorState().playhead > noteB.beat + 0.5; }, stepTimeout, "the play head to pass the second note"));

    const auto whilePlaying = device.played();
    EXPECT_GT (DummyAudioDevice::peak (whilePlaying, before, whilePlaying.size()), 0.01f)
        << "the built-in synth played the notes into the device";

    clickHeaderButton ("PlayButton");
    ASSERT_TRUE (waitFor ([this] { return editorState().chip == "IDLE" && ! editorState().playButtonPlaying; }, stepTimeout,
                          "the transport to stop"));
    const double stoppedAt = editorState().playhead;
    std::this_thread::sleep_for (std::chrono::milliseconds (1500));
    EXPECT_EQ (editorState().playhead, stoppedAt) << "the play head stays where Stop left it";

    // The device goes on running; what it plays once the notes' release has passed is silence.
    const auto tailStart = device.played().size();
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    const auto afterStop = device.played();
    EXPECT_GT (afterStop.size(), tailStart) << "the device still runs after Stop";
    EXPECT_LT (DummyAudioDevice::peak (afterStop, tailStart, afterStop.size()), 1.0e-4f) << "Stop silenced the synth";

    quitApp();
}

// The audio server behind the app's device goes away, or freezes, while the app plays: nothing
// can be heard any more, so the transport stops, the chip says NO AUDIO and the log names the
// device that stopped. A frozen server that runs on again lets the app quit as usual.
TEST_F (StandaloneEndToEnd, AnAudioDeviceThatGoesAwayOrStallsWhilePlayingStopsPlaybackAndSaysSo)
{
    for (const int signal : { SIGTERM, SIGSTOP })
    {
        SCOPED_TRACE (signal == SIGTERM ? "server gone" : "server frozen");
        DummyAudioDevice device (home.path, "glimmerode-e2e-gone-" + std::to_string (::getpid()) + "-" + std::to_string (signal));
        if (! device.failure.empty())
            GTEST_SKIP() << "no audio device of the test's own: " << device.failure;

        extraEnvironment = device.appEnvironment();
        startApp (signal == SIGTERM ? "gone" : "frozen");
        ASSERT_FALSE (HasFatalFailure());
        if (signal == SIGTERM)
            answerFirstStartQuestionWithPitchWheel();
        ASSERT_FALSE (HasFatalFailure());
        ASSERT_TRUE (waitFor ([this] { return editorState().chip == "IDLE"; }, stepTimeout, "the transport to find its device running"));
        clickHeaderButton ("PlayButton");
        ASSERT_TRUE (waitFor ([this] { return editorState().chip == "PLAYING"; }, stepTimeout, "the transport to play"));

        device.signalServer (signal);
        EXPECT_TRUE (waitFor ([this] { return editorState().chip == "NO AUDIO" && ! editorState().playButtonPlaying; }, stepTimeout,
                              "the transport to stop and say that its device stopped"));
        EXPECT_NE (readFile (log).find ("stopped"), std::string::npos) << "the log says which device stopped:\n" << readFile (log);
        if (signal == SIGSTOP)
        {
            device.signalServer (SIGCONT);
            quitApp();
        }
        else
        {
            // The framework's ALSA device, closed while its audio thread still waits on the server
            // that went away, closes its handles under that thread, which then crashes. That is the
            // framework's, below the app (whose state is saved by then), so the app is ended here.
            signalApp (SIGKILL);
        }
        ASSERT_FALSE (HasFatalFailure());
    }
}

// The notes played reach a MIDI port: the test's own port in the ALSA sequencer, named in the
// state as the app's MIDI output (as the routing window leaves it), is opened at the next start,
// and Play sends it the drawn note. Play needs a running audio device, the test's own as above.
TEST_F (StandaloneEndToEnd, PlayedNotesReachAnAlsaMidiPortNamedAsTheMidiOutput)
{
    if (! fs::exists ("/dev/snd/seq"))
        GTEST_SKIP() << "this kernel has no ALSA sequencer (/dev/snd/seq): no MIDI port of the test's own can be made here";

    AlsaMidiInPort port ("Glimmerode e2e input " + std::to_string (::getpid()));
    if (! port.failure.empty())
        GTEST_SKIP() << "no MIDI port of the test's own: " << port.failure;

    DummyAudioDevice device (home.path, "glimmerode-e2e-midi-" + std::to_string (::getpid()));
    if (! device.failure.empty())
        GTEST_SKIP() << "no audio device of the test's own: " << device.failure;

    extraEnvironment = device.appEnvironment();
    startApp ("midi-port-draw");
    ASSERT_FALSE (HasFatalFailure());
    answerFirstStartQuestionWithPitchWheel();
    ASSERT_FALSE (HasFatalFailure());
    draw (noteA);
    quitApp();
    ASSERT_FALSE (HasFatalFailure());

    changeKeptState ([&] (juce::XmlElement& state) { state.setAttribute ("midiOutDev", juce::String (port.name)); });
    ASSERT_FALSE (HasFatalFailure());

    startApp ("midi-port-play");
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_TRUE (waitFor ([this] { return editorState().chip == "IDLE"; }, stepTimeout, "the transport to find its device running"));
    clickHeaderButton ("PlayButton");
    ASSERT_TRUE (waitFor ([this] { return editorState().chip == "PLAYING"; }, stepTimeout, "the transport to play"));

    const auto note = port.waitForNoteOn (std::chrono::duration_cast<std::chrono::milliseconds> (stepTimeout));
    ASSERT_TRUE (note.has_value()) << "no note-on reached the port \"" << port.name << "\"\n" << readFile (log);
    EXPECT_EQ (*note, noteA.number) << "the drawn note";

    clickHeaderButton ("PlayButton");
    quitApp();
}

// Each start puts the window where the last one left it, at the same size, with the roll's view;
// and the key column and the chord ghost name a pitch the same way.
TEST_F (StandaloneEndToEnd, WindowBoundsAndTheRollsViewComeBackExactlyAfterTwoRestarts)
{
    startWindowManagerIfInstalled();
    startApp ("bounds-1");
    ASSERT_FALSE (HasFatalFailure());
    answerFirstStartQuestionWithPitchWheel();
    ASSERT_FALSE (HasFatalFailure());

    const auto settled = [this]
    {
        // Two dumps 600 ms apart that agree: the window manager and the editor have placed it.
        const auto a = mainWindow();
        std::this_thread::sleep_for (std::chrono::milliseconds (600));
        const auto b = mainWindow();
        return a.has_value() && b.has_value() && a->screenBounds == b->screenBounds && editorOf (a) != nullptr && editorOf (b) != nullptr
               && editorOf (a)->bounds == editorOf (b)->bounds;
    };
    ASSERT_TRUE (waitFor (settled, stepTimeout, "the window to settle"));

    // A size and a place of the user's own, and a zoom: Ctrl and the wheel over the roll.
    const auto window = x->windowTitled (app->pid, "Glimmerode");
    ASSERT_TRUE (window.has_value());
    x->resize (*window, 1000, 700);
    x->move (*window, 90, 120);
    ASSERT_TRUE (waitFor ([this] { const auto* e = editorOf (mainWindow()); return e != nullptr && e->bounds.getWidth() == 1000; },
                          stepTimeout, "the editor at the user's size"));
    const auto centre = roll().onScreen.getCentre();
    const double zoomBefore = editorState().zoomX;
    x->moveTo (centre.x, centre.y);
    x->keyDown (XK_Control_L);
    for (int notch = 0; notch < 3; ++notch)
        x->click (centre.x, centre.y, 4);
    x->keyUp (XK_Control_L);
    ASSERT_TRUE (waitFor (settled, stepTimeout, "the window to settle"));
    // A busy app takes the wheel's notches a while after they were turned: the view read is the
    // one the notches leave, zoomed and no longer changing over several dumps.
    const auto viewSettled = [this, zoomBefore]
    {
        const auto a = editorState();
        std::this_thread::sleep_for (std::chrono::milliseconds (600));
        const auto b = editorState();
        return a.present && b.present && a.zoomX != zoomBefore && a.zoomX == b.zoomX && a.scrollBeat == b.scrollBeat;
    };
    ASSERT_TRUE (waitFor (viewSettled, stepTimeout, "the zoom to take the wheel and settle")) << readFile (dumpFile());
    const auto firstWindow = mainWindow()->screenBounds;
    const auto firstEditor = editorOf (mainWindow())->bounds;
    const auto firstView = editorState();
    ASSERT_TRUE (firstView.present) << readFile (dumpFile());

    // Sharp names and the octave n / 12, so middle C (60) is C5: the key column's naming, which
    // the chord ghost beside it follows.
    const std::map<int, std::string> expectedNames { { 58, "A#4" }, { 60, "C5" } };
    ASSERT_EQ (firstView.pitchNames.size(), expectedNames.size()) << readFile (dumpFile());
    for (const auto& [note, keyColumn, ghost] : firstView.pitchNames)
    {
        EXPECT_EQ (keyColumn, expectedNames.at (note)) << "the key column's name of note " << note;
        EXPECT_EQ (ghost, expectedNames.at (note)) << "the chord ghost's name of note " << note;
    }

    quitApp();
    ASSERT_FALSE (HasFatalFailure());

    for (const char* session : { "bounds-2", "bounds-3" })
    {
        SCOPED_TRACE (session);
        startApp (session);
        ASSERT_FALSE (HasFatalFailure());
        ASSERT_TRUE (waitFor (settled, stepTimeout, "the window to settle"));
        EXPECT_EQ (mainWindow()->screenBounds, firstWindow) << "the window came back at " << mainWindow()->screenBounds.toString()
                                                            << " instead of " << firstWindow.toString();
        EXPECT_EQ (editorOf (mainWindow())->bounds, firstEditor);
        const auto view = editorState();
        EXPECT_DOUBLE_EQ (view.zoomX, firstView.zoomX);
        EXPECT_DOUBLE_EQ (view.zoomY, firstView.zoomY);
        EXPECT_DOUBLE_EQ (view.scrollBeat, firstView.scrollBeat);
        EXPECT_DOUBLE_EQ (view.scrollKey, firstView.scrollKey);
        quitApp();
        ASSERT_FALSE (HasFatalFailure());
    }
}

// The header's buttons show their tooltips when the pointer rests on them, in the stand-alone
// app's window as a user meets it.
TEST_F (StandaloneEndToEnd, HeaderButtonsShowTheirTooltipsWhenThePointerRestsOnThem)
{
    // As on a desktop: the framework shows tips only while one of the app's windows has the focus,
    // which a window manager gives it.
    startWindowManagerIfInstalled();
    startApp ("tooltips");
    ASSERT_FALSE (HasFatalFailure());
    answerFirstStartQuestionWithPitchWheel();
    ASSERT_FALSE (HasFatalFailure());

    const struct
    {
        const char* button;
        size_t index;   // among the buttons of its class, left to right
        const char* tip;
    } cases[] = {
        { "FileButton", 0, "File menu" },
        { "UndoRedoButton", 0, "Undo (Ctrl+Z)" },
        { "MixerNavButton", 0, "Mixer" },
        { "MicButton", 0, "Voice / audio recording - click to enable, right-click for settings" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        const auto w = mainWindow();
        ASSERT_TRUE (w.has_value());
        auto buttons = w->findAll (c.button);
        ASSERT_GT (buttons.size(), c.index) << readFile (dumpFile());
        std::sort (buttons.begin(), buttons.end(), [] (auto* a, auto* b) { return a->bounds.getX() < b->bounds.getX(); });
        const auto at = centreOf (*w, *buttons[c.index]);

        // Away first, so that the tip of the last button is gone, then onto the button and still.
        x->moveTo (at.x, at.y + 200);
        ASSERT_TRUE (waitFor ([this] { return editorState().tooltip.empty(); }, stepTimeout, "the last tooltip to go"));
        x->moveTo (at.x, at.y);
        x->moveTo (at.x + 1, at.y);
        EXPECT_TRUE (waitFor ([&] { return editorState().tooltip == c.tip; }, stepTimeout, std::string ("the tooltip \"") + c.tip + "\""));
    }

    quitApp();
}

// A start that finds no audio device (its JACK server is not running) is not a choice, even when
// the musician tries voice input there: the next start, with the device back, opens it and plays;
// and once voice input has named the device, a start without it keeps that name for the next.
TEST_F (StandaloneEndToEnd, AStartWithoutAnAudioDeviceIsNotRememberedAndTheDeviceThatComesBackPlays)
{
    // The device's input is quiet: it is there for voice input to switch on, not to be sung into.
    const auto quiet = home.path / "quiet.raw";
    writeSungInput (quiet, 120.0, 0.0);
    DummyAudioDevice device (home.path, "glimmerode-e2e-back-" + std::to_string (::getpid()), quiet);
    if (! device.failure.empty())
        GTEST_SKIP() << "no audio device of the test's own: " << device.failure;

    const std::vector<std::string> deviceAway { "JACK_DEFAULT_SERVER=glimmerode-e2e-away-" + std::to_string (::getpid()),
                                                "JACK_NO_START_SERVER=1", "JACK_NO_AUDIO_RESERVATION=1" };
    const auto savedOutputDevice = [this] { return savedAudioSetup ("audioOutputDeviceName"); };
    const auto audioSettingsShow = [this] { return windowNamed (kAudioSettingsTitle).has_value(); };
    const auto tryVoiceInputWithoutADevice = [&]
    {
        ASSERT_TRUE (waitFor ([this] { return editorState().chip == "NO AUDIO"; }, stepTimeout, "the transport to say it has no device"));
        clickHeaderButton ("MicButton");
        ASSERT_TRUE (waitFor (audioSettingsShow, stepTimeout, "the audio settings, for want of an input"));
    };

    extraEnvironment = deviceAway;
    startApp ("no-device");
    ASSERT_FALSE (HasFatalFailure());
    answerFirstStartQuestionWithPitchWheel();
    ASSERT_FALSE (HasFatalFailure());
    draw (noteA);
    tryVoiceInputWithoutADevice();
    ASSERT_FALSE (HasFatalFailure());
    quitApp();
    ASSERT_FALSE (HasFatalFailure());

    extraEnvironment = device.appEnvironment();
    startApp ("device-back");
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_TRUE (waitFor ([this] { return editorState().chip == "IDLE"; }, stepTimeout, "the transport to find the device that came back"))
        << "the settings name the output device \"" << savedOutputDevice() << "\"";
    const auto before = device.played().size();
    clickHeaderButton ("PlayButton");
    ASSERT_TRUE (waitFor ([this] { return editorState().chip == "PLAYING"; }, stepTimeout, "the transport to play"));
    ASSERT_TRUE (waitFor ([this] { return editorState().playhead > noteA.beat + 0.5; }, stepTimeout, "the play head to pass the note"));
    const auto played = device.played();
    EXPECT_GT (DummyAudioDevice::peak (played, before, played.size()), 0.01f) << "the drawn note is heard";
    clickHeaderButton ("PlayButton");
    ASSERT_TRUE (waitFor ([this] { return editorState().chip == "IDLE"; }, stepTimeout, "the transport to stop"));

    // Voice input switches the device's input on, which names the device in the settings.
    clickHeaderButton ("MicButton");
    ASSERT_TRUE (waitFor ([this] { return voiceWindow().has_value(); }, stepTimeout, "the voice window"));
    quitApp();
    ASSERT_FALSE (HasFatalFailure());
    const auto chosen = savedOutputDevice();
    ASSERT_FALSE (chosen.empty() || chosen.front() == '(') << "the device that played is named: \"" << chosen << "\"";

    extraEnvironment = deviceAway;
    startApp ("device-away-again");
    ASSERT_FALSE (HasFatalFailure());
    tryVoiceInputWithoutADevice();
    ASSERT_FALSE (HasFatalFailure());
    quitApp();
    ASSERT_FALSE (HasFatalFailure());
    EXPECT_EQ (savedOutputDevice(), chosen) << "a device that failed to open keeps its name for the next start";
}

// The Audio Settings window, opened for want of a device, is still open when the musician closes
// the main window or the desktop asks the app to quit: the app ends cleanly either way. Freed memory
// is overwritten (glibc's MALLOC_PERTURB_, with a byte that makes stale counts and pointers large),
// so a window that outlives the device settings it shows fails at once instead of now and then.
TEST_F (StandaloneEndToEnd, QuittingWithTheAudioSettingsOpenEndsTheAppCleanly)
{
    enum class Quit
    {
        closeButton,
        terminate
    };
    for (const auto quit : { Quit::closeButton, Quit::terminate })
    {
        const std::string way = quit == Quit::closeButton ? "the window's close button" : "SIGTERM";
        SCOPED_TRACE (way);
        extraEnvironment = withoutAudioDevice();
        extraEnvironment.push_back ("MALLOC_PERTURB_=90");
        startApp (quit == Quit::closeButton ? "settings-open-close" : "settings-open-term");
        ASSERT_FALSE (HasFatalFailure());
        if (quit == Quit::closeButton)   // the next start remembers the answer
            answerFirstStartQuestionWithPitchWheel();
        ASSERT_FALSE (HasFatalFailure());
        ASSERT_TRUE (waitFor ([this] { return editorState().chip == "NO AUDIO"; }, stepTimeout, "the transport to say it has no device"));
        clickHeaderButton ("MicButton");
        ASSERT_TRUE (waitFor ([this] { return audioSettingsShowing(); }, stepTimeout, "the audio settings, for want of an input"));

        quitBy (quit == Quit::closeButton ? 0 : SIGTERM);
    }
}

// Each way of opening the Audio Settings window (the Settings menu, the microphone without an
// input, Play without a device, the voice window's input line), closed with Escape and opened
// again, is still open when the musician quits by each way there is (the window's close button,
// SIGTERM, SIGINT): the app ends cleanly every time. Freed memory is overwritten, so a window that
// outlives what it shows fails.
TEST_F (StandaloneEndToEnd, EachWayOfOpeningTheAudioSettingsLeftOpenAtEachWayOfQuittingEndsTheAppCleanly)
{
    enum class Open { settingsMenu, microphone, play, voicePanel };
    enum class Quit { closeButton, terminate, interrupt };
    const auto open = [&] (Open way)
    {
        if (way == Open::settingsMenu)
            chooseMenuItem ("SettingsButton", 7);
        else if (way == Open::voicePanel)
        {
            if (! voiceWindow().has_value())
                openVoiceWindow();
            ASSERT_FALSE (HasFatalFailure());
            // The input line spans the panel: the widest of its buttons.
            const auto voice = voiceWindow();
            ASSERT_TRUE (voice.has_value());
            auto buttons = voice->findAll ("TextButton");
            ASSERT_FALSE (buttons.empty()) << readFile (dumpFile());
            const auto* line = *std::max_element (buttons.begin(), buttons.end(),
                                                  [] (auto* a, auto* b) { return a->bounds.getWidth() < b->bounds.getWidth(); });
            const auto c = centreOf (*voice, *line);
            x->click (c.x, c.y);
        }
        else
            clickHeaderButton (way == Open::microphone ? "MicButton" : "PlayButton");
        ASSERT_TRUE (waitFor ([this] { return audioSettingsShowing(); }, stepTimeout, "the audio settings"));
    };

    bool answered = false;
    for (const auto way : { Open::settingsMenu, Open::microphone, Open::play, Open::voicePanel })
    {
        for (const auto quit : { Quit::closeButton, Quit::terminate, Quit::interrupt })
        {
            const auto session = "open-" + std::to_string ((int) way) + "-quit-" + std::to_string ((int) quit);
            SCOPED_TRACE (session);
            extraEnvironment = withoutAudioDevice();
            extraEnvironment.push_back ("MALLOC_PERTURB_=90");
            startApp (session);
            ASSERT_FALSE (HasFatalFailure());
            if (! answered)
                answerFirstStartQuestionWithPitchWheel();
            answered = true;
            ASSERT_FALSE (HasFatalFailure());
            ASSERT_TRUE (waitFor ([this] { return editorState().chip == "NO AUDIO"; }, stepTimeout, "the transport to say it has no device"));

            open (way);
            ASSERT_FALSE (HasFatalFailure());
            closeAudioSettingsWithEscape();
            ASSERT_FALSE (HasFatalFailure());
            // A second click on the microphone ends the voice input the first one asked for.
            open (way == Open::microphone ? Open::settingsMenu : way);
            ASSERT_FALSE (HasFatalFailure());

            quitBy (quit == Quit::closeButton ? 0 : quit == Quit::terminate ? SIGTERM : SIGINT);
            ASSERT_FALSE (HasFatalFailure());
        }
    }
}

// A buffer size picked in the Audio Settings window, which is then left open while the musician
// quits (the window's close button, SIGINT, SIGTERM), is the one the next start opens the device
// with.
TEST_F (StandaloneEndToEnd, ABufferSizePickedInTheAudioSettingsLeftOpenAtQuitIsKeptForTheNextStart)
{
    DummyAudioDevice device (home.path, "glimmerode-e2e-buffer-" + std::to_string (::getpid()));
    if (! device.failure.empty())
        GTEST_SKIP() << "no audio device of the test's own: " << device.failure;
    extraEnvironment = device.appEnvironment();
    extraEnvironment.push_back ("MALLOC_PERTURB_=90");
    const auto showing = [this] { return audioSettingsShowing(); };
    const auto deviceRuns = [this]
    {
        return waitFor ([this] { return editorState().chip == "IDLE"; }, stepTimeout, "the transport to find its device");
    };

    startApp ("buffer-first");
    ASSERT_FALSE (HasFatalFailure());
    answerFirstStartQuestionWithPitchWheel();
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_TRUE (deviceRuns());
    quitApp();
    ASSERT_FALSE (HasFatalFailure());
    auto before = savedAudioSetup ("audioDeviceBufferSize");

    for (const int signal : { 0, SIGINT, SIGTERM })
    {
        SCOPED_TRACE (signal == 0 ? "the window's close button" : strsignal (signal));
        startApp ("buffer-pick-" + std::to_string (signal));
        ASSERT_FALSE (HasFatalFailure());
        ASSERT_TRUE (deviceRuns());
        chooseMenuItem ("SettingsButton", 7);
        ASSERT_FALSE (HasFatalFailure());
        ASSERT_TRUE (waitFor (showing, stepTimeout, "the audio settings"));
        closeAudioSettingsWithEscape();
        ASSERT_FALSE (HasFatalFailure());
        chooseMenuItem ("SettingsButton", 7);
        ASSERT_FALSE (HasFatalFailure());
        ASSERT_TRUE (waitFor ([&] { return showing() && ! windowNamed (kAudioSettingsTitle)->findAll ("ComboBox").empty(); }, stepTimeout,
                              "the audio settings' lists, a second time"));
        const auto dumped = windowNamed (kAudioSettingsTitle);
        const auto box = centreOf (*dumped, *dumped->findAll ("ComboBox").back());   // the buffer size's, made last
        x->click (box.x, box.y);
        ASSERT_TRUE (waitFor ([this] { return menuShowing(); }, stepTimeout, "the buffer sizes"));
        x->tap (XK_Down);
        x->tap (XK_Down);
        x->tap (XK_Return);
        ASSERT_TRUE (waitFor ([this] { return ! menuShowing(); }, stepTimeout, "the buffer size to be picked"));
        ASSERT_TRUE (showing());
        quitBy (signal);
        ASSERT_FALSE (HasFatalFailure());
        const auto picked = savedAudioSetup ("audioDeviceBufferSize");
        EXPECT_NE (picked, before) << "the buffer size picked is saved";
        EXPECT_FALSE (picked.empty() || picked.front() == '(') << picked;

        startApp ("buffer-next-" + std::to_string (signal));
        ASSERT_FALSE (HasFatalFailure());
        ASSERT_TRUE (deviceRuns());
        quitApp();
        ASSERT_FALSE (HasFatalFailure());
        EXPECT_EQ (savedAudioSetup ("audioDeviceBufferSize"), picked)
            << "the next start kept the buffer size picked (before: " << before << ")";
        before = picked;
    }
}

// Singing into the app through a device whose capture side sings (a voice-like tone read in real
// time): one click on the microphone finds the default input, the built-in synth follows the
// voice, a take armed in the voice window records while Play runs, and after the take the synth
// follows the voice again.
TEST_F (StandaloneEndToEnd, LiveVoiceFollowsTheSingerBeforeDuringAndAfterATake)
{
    constexpr int kRate = 48000;
    const auto sung = home.path / "sung.raw";
    writeSungInput (sung, 150.0, 1.0);

    DummyAudioDevice device (home.path, "glimmerode-e2e-voice-" + std::to_string (::getpid()), sung);
    if (! device.failure.empty())
        GTEST_SKIP() << "no audio device of the test's own: " << device.failure;

    // What the device played in the last 300 ms, read from the end of its file.
    const auto recentPeak = [&]
    {
        const auto samples = device.played();
        const size_t window = (size_t) (0.3 * kRate) * 2;
        return DummyAudioDevice::peak (samples, samples.size() > window ? samples.size() - window : 0, samples.size());
    };
    const auto heard = [&] (const std::string& when)
    { return waitFor ([&] { return recentPeak() > 0.01f; }, stepTimeout, "the synth to follow the voice " + when); };

    extraEnvironment = device.appEnvironment();
    startApp ("voice-take");
    ASSERT_FALSE (HasFatalFailure());
    answerFirstStartQuestionWithPitchWheel();
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_TRUE (waitFor ([this] { return editorState().chip == "IDLE"; }, stepTimeout, "the transport to find its device running"));

    clickHeaderButton ("MicButton");
    ASSERT_TRUE (waitFor ([this] { return voiceWindow().has_value(); }, stepTimeout, "the voice window after one click on the microphone"))
        << "windows: " << readFile (dumpFile());
    EXPECT_FALSE (windowNamed (kAudioSettingsTitle).has_value()) << "the default input was taken";
    ASSERT_TRUE (heard ("before the take"));

    const auto w = *voiceWindow();
    const DumpedComponent* record = nullptr;
    for (const auto* s : w.findAll ("VoiceSwitch"))
        if (s->name == "RECORD")
            record = s;
    ASSERT_NE (record, nullptr) << readFile (dumpFile());
    const auto at = centreOf (w, *record);
    x->click (at.x, at.y);

    // Sung with the window closed, as after setting up: the window's own timer is not there to
    // start input again.
    const auto voiceXWindow = x->windowTitled (app->pid, kVoiceWindowTitle);
    ASSERT_TRUE (voiceXWindow.has_value());
    x->requestClose (*voiceXWindow);
    ASSERT_TRUE (waitFor ([this] { return ! voiceWindow().has_value(); }, stepTimeout, "the voice window to close"));

    clickHeaderButton ("PlayButton");
    ASSERT_TRUE (waitFor ([this] { return editorState().chip == "PLAYING"; }, stepTimeout, "the transport to play"));
    ASSERT_TRUE (waitFor ([this] { return editorState().playhead > 4.0; }, stepTimeout, "the take to run a while"));
    EXPECT_TRUE (heard ("during the take"));
    clickHeaderButton ("PlayButton");
    ASSERT_TRUE (waitFor ([this] { return editorState().chip == "IDLE"; }, stepTimeout, "the transport to stop"));

    // The take's last note ends with it; what sounds after its release is the live voice.
    std::this_thread::sleep_for (std::chrono::milliseconds (1500));
    EXPECT_TRUE (heard ("after the take"));
    quitApp();
}

//==================================================================================================
// The window's size limits follow the UI scale: a minimum of 600 x 400 times the scale, kept by the
// editor, by the window and by the window manager (its grip and a client's resize request go
// through the size hints), whichever came first: the start, a restored small size from the last
// run, or a change of the scale in the app. A window grown by a scale change stays on the display.
namespace
{
class StandaloneWindowLimits : public StandaloneEndToEnd
{
protected:
    void SetUp() override
    {
        StandaloneEndToEnd::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        // The limits are kept against the window manager's own resizing: without one there is
        // nothing to keep them against.
        if (! findOnPath ("openbox").has_value())
            GTEST_SKIP() << "openbox is not installed (Debian package openbox): no window manager to resize the window";

        startWindowManagerIfInstalled();
    }

    juce::File userSettingsFile() const { return juce::File (home.path.string()).getChildFile (".config/Glimmerode/settings.json"); }

    /** Sets the UI scale the next start reads, as the app's own Preferences would have left it. */
    void setUiScaleForNextStart (int percent)
    {
        auto settings = juce::JSON::parse (userSettingsFile());
        auto* object = settings.getDynamicObject();
        ASSERT_NE (object, nullptr) << "no settings in " << userSettingsFile().getFullPathName();
        object->setProperty ("uiScale", percent);
        ASSERT_TRUE (userSettingsFile().replaceWithText (juce::JSON::toString (settings)));
    }

    std::optional<Window> appWindow() { return x->windowTitled (app->pid, "Glimmerode"); }

    /** Two dumps 600 ms apart that agree, with the editor filling the window. */
    bool settled()
    {
        const auto a = mainWindow();
        std::this_thread::sleep_for (std::chrono::milliseconds (600));
        const auto b = mainWindow();
        return a.has_value() && b.has_value() && a->screenBounds == b->screenBounds && editorOf (a) != nullptr && editorOf (b) != nullptr
               && editorOf (a)->bounds == editorOf (b)->bounds;
    }

    /** The window manager frames and places a new window after it shows; a click aimed before
        then lands where the window was. */
    void answerFirstStartQuestionOnceSettled()
    {
        ASSERT_TRUE (waitFor ([this] { return settled(); }, stepTimeout, "the window to settle"));
        answerFirstStartQuestionWithPitchWheel();
        ASSERT_FALSE (HasFatalFailure());
        ASSERT_TRUE (waitFor ([this] { return settled(); }, stepTimeout, "the window to settle"));
    }

    /** The minimum at a scale: the editor, the window manager's hints and a resize request that
        asks for less all agree on it, and the editor still fills the window afterwards. */
    void expectMinimum (int minW, int minH)
    {
        const auto window = appWindow();
        ASSERT_TRUE (window.has_value());
        std::optional<std::pair<int, int>> hinted;
        EXPECT_TRUE (poll ([&] { hinted = x->minimumSize (*window); return hinted == std::make_pair (minW, minH); }, stepTimeout))
            << "the window manager is told a minimum of "
            << (hinted.has_value() ? std::to_string (hinted->first) + " x " + std::to_string (hinted->second) : std::string ("nothing"));

        // What the frame's grip asks for when dragged far inwards. The window manager answers
        // first, the app after it: the editor is looked at once it has the window's new size.
        x->resize (*window, 420, 250);
        std::pair<int, int> windowSize;
        const DumpedComponent* editor = nullptr;
        std::optional<DumpedWindow> shown;
        const auto filled = [&]
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (300));
            windowSize = x->size (*window);
            shown = mainWindow();
            editor = editorOf (shown);
            return editor != nullptr && editor->bounds.getWidth() == windowSize.first && editor->bounds.getHeight() == windowSize.second;
        };
        EXPECT_TRUE (poll (filled, stepTimeout)) << "the editor does not fill the " << windowSize.first << " x " << windowSize.second
                                                 << " window: its content is clipped or framed\n"
                                                 << readFile (dumpFile());
        EXPECT_GE (windowSize.first, minW) << "the window manager made the window narrower than the minimum";
        EXPECT_GE (windowSize.second, minH) << "the window manager made the window lower than the minimum";
        ASSERT_NE (editor, nullptr);
        EXPECT_GE (editor->bounds.getWidth(), minW);
        EXPECT_GE (editor->bounds.getHeight(), minH);
    }

    /** The height of the header's File button, which follows the UI scale; 0 while no window shows. */
    int fileButtonHeight()
    {
        const auto w = mainWindow();
        const auto* b = w.has_value() ? w->find ("FileButton") : nullptr;
        return b != nullptr ? b->bounds.getHeight() : 0;
    }

    /** Clicks one of the Quick Start panel's UI scale buttons and waits for the header to take the
        new scale. The editor's size is no sign of it: a window as wide as the display keeps that
        width at every scale. */
    void chooseUiScaleOnQuickStart (int percent)
    {
        const std::string name = "card: Help scale " + std::to_string (percent);
        ASSERT_TRUE (waitFor ([&] { return editorState().rollControl (name).has_value(); }, stepTimeout, "the Quick Start panel's " + name));
        const int before = fileButtonHeight();
        ASSERT_GT (before, 0) << "no File button";
        clickInWindow (*editorState().rollControl (name));
        ASSERT_TRUE (waitFor ([&] { const int now = fileButtonHeight(); return now > 0 && now != before; }, stepTimeout,
                              "the header to take the new scale"));
        ASSERT_TRUE (waitFor ([this] { return settled(); }, stepTimeout, "the window to settle"));
    }
};
} // namespace

TEST_F (StandaloneWindowLimits, AStartAtTwoHundredPercentAfterASmallWindowKeepsTheScaledMinimum)
{
    startApp ("limits-100");
    ASSERT_FALSE (HasFatalFailure());
    answerFirstStartQuestionOnceSettled();
    ASSERT_FALSE (HasFatalFailure());

    // The last run leaves the smallest window 100 % allows.
    expectMinimum (600, 400);
    ASSERT_FALSE (HasFatalFailure());
    x->resize (*appWindow(), 600, 400);
    ASSERT_TRUE (waitFor ([this] { const auto* e = editorOf (mainWindow()); return e != nullptr && e->bounds.getWidth() == 600; },
                          stepTimeout, "the editor at 600 x 400"));
    quitApp();
    ASSERT_FALSE (HasFatalFailure());

    setUiScaleForNextStart (200);
    ASSERT_FALSE (HasFatalFailure());
    startApp ("limits-200");
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_TRUE (waitFor ([this] { return settled(); }, stepTimeout, "the window to settle"));
    const auto* editor = editorOf (mainWindow());
    ASSERT_NE (editor, nullptr);
    EXPECT_GE (editor->bounds.getWidth(), 1200) << "the restored window is narrower than 200 % allows";
    EXPECT_GE (editor->bounds.getHeight(), 800) << "the restored window is lower than 200 % allows";
    expectMinimum (1200, 800);
    quitApp();
}

TEST_F (StandaloneWindowLimits, AScaleChangeOnTheQuickStartPanelMovesTheMinimumAndKeepsTheWindowOnTheDisplay)
{
    startApp ("scale-change");
    ASSERT_FALSE (HasFatalFailure());
    answerFirstStartQuestionOnceSettled();
    ASSERT_FALSE (HasFatalFailure());

    const auto screen = juce::Rectangle<int> (0, 0, 1280, 1024);   // the private display's size
    const auto checkOnDisplay = [&] (const std::string& when)
    {
        const auto w = mainWindow();
        ASSERT_TRUE (w.has_value());
        EXPECT_TRUE (screen.contains (w->screenBounds)) << when << ": the window " << w->screenBounds.toString() << " reaches past the display";
    };

    // Up: 1400 x 850 doubled would be 2000 x 1200 at most, which the display cannot hold.
    chooseUiScaleOnQuickStart (200);
    ASSERT_FALSE (HasFatalFailure());
    checkOnDisplay ("at 200 %");
    expectMinimum (1200, 800);
    ASSERT_FALSE (HasFatalFailure());

    // And down again, from the smallest window 200 % allows, where the Quick Start panel keeps its
    // UI scale buttons inside the window: the minimum follows, and the window may then be made
    // that small.
    const auto atMinimum = mainWindow();
    ASSERT_TRUE (atMinimum.has_value());
    const auto inside = juce::Rectangle<int> (0, 0, atMinimum->screenBounds.getWidth(), atMinimum->screenBounds.getHeight());
    for (const int percent : { 100, 125, 150, 175, 200 })
    {
        const auto button = editorState().rollControl ("card: Help scale " + std::to_string (percent));
        ASSERT_TRUE (button.has_value()) << "no UI scale button " << percent << "\n" << readFile (dumpFile());
        EXPECT_TRUE (inside.contains (*button)) << "the Quick Start panel's " << percent << " % button " << button->toString()
                                                << " reaches out of the window " << inside.toString();
    }
    chooseUiScaleOnQuickStart (100);
    ASSERT_FALSE (HasFatalFailure());
    checkOnDisplay ("at 100 %");
    expectMinimum (600, 400);
    quitApp();
}

// At 200 %, under a window manager, the New Workspace card opened from the File menu answers the
// first Escape, every time it opens: nothing else in the window takes that key first, and the
// sketch stays as it was.
TEST_F (StandaloneWindowLimits, AtTwoHundredPercentTheNewWorkspaceCardAnswersTheFirstEscape)
{
    startApp ("escape-200");
    ASSERT_FALSE (HasFatalFailure());
    answerFirstStartQuestionOnceSettled();
    ASSERT_FALSE (HasFatalFailure());
    chooseUiScaleOnQuickStart (200);
    ASSERT_FALSE (HasFatalFailure());

    const auto cardShowing = [this] { return mainWindow().has_value() && mainWindow()->find ("ConfirmDialog") != nullptr; };

    for (int attempt = 0; attempt < 5; ++attempt)
    {
        SCOPED_TRACE ("opening " + std::to_string (attempt + 1));
        openNewWorkspaceCard();
        ASSERT_FALSE (HasFatalFailure());
        ASSERT_TRUE (waitFor ([this] { return ! menuShowing(); }, stepTimeout, "the File menu to close"));

        // One Escape, as a user presses it once the card shows.
        x->tap (XK_Escape);
        EXPECT_TRUE (poll ([&] { return mainWindow().has_value() && ! cardShowing(); }, std::chrono::seconds (5 * timeScale())))
            << "the first Escape left the card open";
        if (cardShowing())
        {
            // Close it for the next opening, as the user would with a second Escape.
            x->tap (XK_Escape);
            ASSERT_TRUE (waitFor ([&] { return ! cardShowing(); }, stepTimeout, "the card to close at the second Escape"));
        }
    }
    quitApp();
}

// In a first session, under a window manager, with playback started by the Play button and stopped
// by the space bar, the first click on FILE opens the File menu, every time.
TEST_F (StandaloneWindowLimits, AfterTheSpaceBarStopsPlaybackTheFirstClickOnFileOpensTheMenu)
{
    DummyAudioDevice device (home.path, "glimmerode-e2e-" + std::to_string (::getpid()));
    if (! device.failure.empty())
        GTEST_SKIP() << "no audio device of the test's own: " << device.failure;

    extraEnvironment = device.appEnvironment();
    startApp ("space-then-file");
    ASSERT_FALSE (HasFatalFailure());
    answerFirstStartQuestionOnceSettled();
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_TRUE (waitFor ([this] { return editorState().chip == "IDLE"; }, stepTimeout, "the transport to find its device running"));

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round + 1));
        clickHeaderButton ("PlayButton");
        ASSERT_TRUE (waitFor ([this] { return editorState().chip == "PLAYING"; }, stepTimeout, "the transport to play"));
        x->tap (XK_space);
        ASSERT_TRUE (waitFor ([this] { return editorState().chip == "IDLE"; }, stepTimeout, "the space bar to stop playback"));

        clickHeaderButton ("FileButton");
        EXPECT_TRUE (poll ([this] { return menuShowing(); }, std::chrono::seconds (5 * timeScale())))
            << "the first click on FILE opened no menu; the app shows:\n" << readFile (dumpFile());
        if (! menuShowing())
            continue;
        x->tap (XK_Escape);
        ASSERT_TRUE (waitFor ([this] { return ! menuShowing(); }, stepTimeout, "the File menu to close"));
    }
    quitApp();
}

// Right after a scale change the window manager already holds the new limits: from the moment the
// editor has its new size, every look at the window's WM_NORMAL_HINTS finds the minimum and the
// maximum of the new scale, so a grip dragged at once stops where the editor does.
TEST_F (StandaloneWindowLimits, AScaleChangeTellsTheWindowManagerItsLimitsAtOnce)
{
    startApp ("scale-hints");
    ASSERT_FALSE (HasFatalFailure());
    answerFirstStartQuestionOnceSettled();
    ASSERT_FALSE (HasFatalFailure());

    struct Step
    {
        int percent;
        std::pair<int, int> minimum;
    };
    for (const auto& step : { Step { 200, { 1200, 800 } }, Step { 100, { 600, 400 } }, Step { 150, { 900, 600 } } })
    {
        SCOPED_TRACE ("to " + std::to_string (step.percent) + " %");
        const std::string name = "card: Help scale " + std::to_string (step.percent);
        ASSERT_TRUE (waitFor ([&] { return editorState().rollControl (name).has_value(); }, stepTimeout, "the Quick Start panel's " + name));
        const auto window = appWindow();
        ASSERT_TRUE (window.has_value());
        const auto* before = editorOf (mainWindow());
        ASSERT_NE (before, nullptr);
        const auto sizeBefore = before->bounds.withZeroOrigin();

        // A window as wide as the display keeps its width at every scale: any change of size is
        // the moment looked for.
        clickInWindow (*editorState().rollControl (name));
        ASSERT_TRUE (waitFor ([&] { const auto* e = editorOf (mainWindow()); return e != nullptr && e->bounds.withZeroOrigin() != sizeBefore; },
                              stepTimeout, "the editor to take the new scale"));

        // Looked at repeatedly over the next moments, as a user who grabs the grip at once would.
        for (int look = 0; look < 12; ++look)
        {
            const auto smallest = x->minimumSize (*window);
            const auto largest = x->maximumSize (*window);
            ASSERT_TRUE (smallest.has_value() && largest.has_value())
                << "look " << look << ": the window manager is told no " << (smallest.has_value() ? "maximum" : "minimum");
            EXPECT_EQ (*smallest, step.minimum) << "look " << look;
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
        ASSERT_TRUE (waitFor ([this] { return settled(); }, stepTimeout, "the window to settle"));
    }
    quitApp();
}

// A start reads the scale the last run chose, up or down, and the window manager is told the
// minimum and maximum of that scale as soon as the window has settled: before anything else moves
// or resizes the window, the frame's grip must already stop at the minimum.
TEST_F (StandaloneWindowLimits, EachStartTellsTheWindowManagerTheLimitsOfItsScaleOnceTheWindowHasSettled)
{
    startApp ("first");
    ASSERT_FALSE (HasFatalFailure());
    answerFirstStartQuestionWithPitchWheel();
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_TRUE (waitFor ([this] { return settled(); }, stepTimeout, "the window to settle"));

    // The user leaves the window where and as large as both scales allow.
    x->move (*appWindow(), 32, 80);
    x->resize (*appWindow(), 1200, 800);
    ASSERT_TRUE (waitFor ([this] { const auto* e = editorOf (mainWindow()); return e != nullptr && e->bounds.getWidth() == 1200; },
                          stepTimeout, "the editor at 1200 x 800"));
    quitApp();
    ASSERT_FALSE (HasFatalFailure());

    for (const int percent : { 200, 100 })
    {
        SCOPED_TRACE ("a start at " + std::to_string (percent) + " %");
        setUiScaleForNextStart (percent);
        ASSERT_FALSE (HasFatalFailure());
        startApp ("start-" + std::to_string (percent));
        ASSERT_FALSE (HasFatalFailure());
        ASSERT_TRUE (waitFor ([this] { return settled(); }, stepTimeout, "the window to settle"));

        const auto window = appWindow();
        ASSERT_TRUE (window.has_value());
        const auto wanted = std::make_pair (6 * percent, 4 * percent);
        std::optional<std::pair<int, int>> hinted;
        EXPECT_TRUE (poll ([&] { hinted = x->minimumSize (*window); return hinted == wanted; }, std::chrono::seconds (3)))
            << "the window manager is told a minimum of "
            << (hinted.has_value() ? std::to_string (hinted->first) + " x " + std::to_string (hinted->second) : std::string ("nothing"));
        quitApp();
        ASSERT_FALSE (HasFatalFailure());
    }
}

// "Reset Size" on the Synth view at 200 %: the editor takes the reset size, kept at the minimum of
// the scale, its limits become the reset's, and the window manager is told those limits, not the
// ones before the reset.
TEST_F (StandaloneWindowLimits, ResetSizeAtTwoHundredPercentTellsTheWindowManagerTheLimitsItSet)
{
    startApp ("reset-size");
    ASSERT_FALSE (HasFatalFailure());
    answerFirstStartQuestionWithPitchWheel();
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_TRUE (waitFor ([this] { return settled(); }, stepTimeout, "the window to settle"));
    chooseUiScaleOnQuickStart (200);
    ASSERT_FALSE (HasFatalFailure());

    // The built-in synth, chosen in the Synth view's browser, brings the strip with "Reset Size".
    clickHeaderButton ("SynthTabButton");
    ASSERT_TRUE (waitFor ([this] { const auto w = mainWindow(); return w.has_value() && w->find ("SynthListBox") != nullptr; }, stepTimeout,
                          "the synth browser"));
    clickInWindow (mainWindow()->find ("SynthListBox")->bounds.withHeight (20));
    const auto resetButton = [this]() -> std::optional<juce::Rectangle<int>>
    {
        if (const auto w = mainWindow())
            for (const auto* b : w->findAll ("TextButton"))
                if (b->name == "Reset Size")
                    return b->bounds;
        return std::nullopt;
    };
    ASSERT_TRUE (waitFor ([&] { return resetButton().has_value(); }, stepTimeout, "the Reset Size button")) << readFile (dumpFile());
    clickInWindow (*resetButton());
    ASSERT_TRUE (waitFor ([this] { const auto* e = editorOf (mainWindow()); return e != nullptr && e->bounds.getWidth() == 1200 && e->bounds.getHeight() == 800; },
                          stepTimeout, "the editor at the reset size, 1200 x 800 at 200 %"));

    const auto window = appWindow();
    ASSERT_TRUE (window.has_value());
    std::optional<std::pair<int, int>> smallest, largest;
    EXPECT_TRUE (poll ([&]
                       {
                           smallest = x->minimumSize (*window);
                           largest = x->maximumSize (*window);
                           return smallest == std::make_pair (1200, 800) && largest == std::make_pair (2000, 1200);
                       },
                       std::chrono::seconds (3)))
        << "the window manager is told a minimum of "
        << (smallest.has_value() ? std::to_string (smallest->first) + " x " + std::to_string (smallest->second) : std::string ("nothing"))
        << " and a maximum of "
        << (largest.has_value() ? std::to_string (largest->first) + " x " + std::to_string (largest->second) : std::string ("nothing"));
    quitApp();
}
