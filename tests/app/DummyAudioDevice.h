// An audio device the end-to-end test owns: a JACK server of its own with the dummy driver (it
// keeps real time without any sound hardware), reached by the app through the ALSA device it opens
// by default. The test's home holds an .asoundrc that sends "default" through a tee into a raw file
// (32-bit float, two channels interleaved) and on into the JACK server, so the test reads what the
// app played. Given a file of sung input (the same raw format), the device's capture side reads
// it, in real time, as a microphone would sing it. Needs the Debian packages jackd2 and
// libasound2-plugins (ALSA's JACK plug-in).
#pragma once

#include "support/VirtualDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace glimmerode::testing
{
class DummyAudioDevice
{
public:
    DummyAudioDevice (const fs::path& home, const std::string& serverName, const fs::path& sungInput = {})
        : server (serverName), output (home / "played.raw")
    {
        const auto jackd = findOnPath ("jackd");
        const auto jackWait = findOnPath ("jack_wait");
        if (! jackd.has_value() || ! jackWait.has_value())
        {
            failure = "jackd is not installed (Debian package jackd2)";
            return;
        }

        if (! hasAlsaJackPlugin())
        {
            failure = "ALSA's JACK plug-in is not installed (Debian package libasound2-plugins)";
            return;
        }

        std::ofstream asoundrc (home / ".asoundrc");
        if (! sungInput.empty())
            asoundrc << "pcm.!default {\n"
                        "    type asym\n"
                        "    playback.pcm \"glimmerode_out\"\n"
                        "    capture.pcm \"glimmerode_in\"\n"
                        "}\n"
                        "pcm.glimmerode_in {\n"
                        "    type plug\n"
                        "    slave { pcm \"glimmerode_sung\"; format FLOAT_LE; channels 2; }\n"
                        "}\n"
                        "pcm.glimmerode_sung {\n"
                        "    type file\n"
                        "    slave.pcm \"glimmerode_jack\"\n"
                        "    file \"/dev/null\"\n"
                        "    infile \""
                     << sungInput.string()
                     << "\"\n"
                        "    format \"raw\"\n"
                        "}\n";

        asoundrc << (sungInput.empty() ? "pcm.!default {\n" : "pcm.glimmerode_out {\n")
                 << "    type plug\n"
                    "    slave { pcm \"glimmerode_tee\"; format FLOAT_LE; channels 2; }\n"
                    "}\n"
                    "pcm.glimmerode_tee {\n"
                    "    type file\n"
                    "    slave.pcm \"glimmerode_jack\"\n"
                    "    file \""
                 << output.string()
                 << "\"\n"
                    "    format \"raw\"\n"
                    "}\n"
                    "pcm.glimmerode_jack {\n"
                    "    type jack\n"
                    "    playback_ports { 0 system:playback_1 1 system:playback_2 }\n"
                 << (sungInput.empty() ? "" : "    capture_ports { 0 system:capture_1 1 system:capture_2 }\n") << "}\n";
        asoundrc.close();

        // A client the server does not hear from within its timeout is refused or dropped, and the
        // app then starts without a device. Half a second (the server's default) is less than a
        // client's start can take on a machine busy with compiles.
        jack.start ({ jackd->string(), "--no-realtime", "--timeout", "10000", "--name", server, "-d", "dummy", "-r", "48000", "-p", "256" },
                    environment (home), home / "jackd.log");

        // Waited for: the app opens its device once, at its start.
        ChildProcess wait;
        wait.start ({ jackWait->string(), "--server", server, "--wait", "--timeout", "20" }, environment (home), home / "jack_wait.log");
        const auto waited = wait.waitForEnd (std::chrono::seconds (25));
        if (! waited.has_value() || ! WIFEXITED (*waited) || WEXITSTATUS (*waited) != 0 || jack.hasEnded())
            failure = "the JACK server with the dummy driver did not start: " + readFile (home / "jackd.log");
    }

    /** A JACK server that does not end by itself keeps its place in the machine's table of JACK
        servers for good (the table has eight), so it is given all the time a busy machine needs,
        and woken first if a test froze it. */
    ~DummyAudioDevice()
    {
        if (jack.pid > 0 && ! jack.hasEnded())
        {
            ::kill (jack.pid, SIGCONT);
            ::kill (jack.pid, SIGTERM);
            jack.waitForEnd (std::chrono::seconds (30));
        }
        jack.terminate();

        // A client that was ended by a signal leaves its semaphores behind.
        std::error_code error;
        for (const auto& entry : fs::directory_iterator ("/dev/shm", error))
        {
            const auto name = entry.path().filename().string();
            if (name.rfind ("jack_sem.", 0) == 0 && name.find ("_" + server + "_") != std::string::npos)
                fs::remove (entry.path(), error);
        }
    }

    /** Sends the device's audio server a signal: SIGTERM takes the device away, SIGSTOP freezes it
        (the app's device then stalls), SIGCONT lets it run on. Never SIGKILL: see above. */
    void signalServer (int signal) { ::kill (jack.pid, signal); }

    /** What the app needs in its environment to reach this device. */
    std::vector<std::string> appEnvironment() const { return { "JACK_DEFAULT_SERVER=" + server, "JACK_NO_AUDIO_RESERVATION=1" }; }

    /** Samples played so far (both channels interleaved). */
    std::vector<float> played() const
    {
        std::ifstream in (output, std::ios::binary);
        std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        std::vector<float> samples (bytes.size() / sizeof (float));
        std::memcpy (samples.data(), bytes.data(), samples.size() * sizeof (float));
        return samples;
    }

    static float peak (const std::vector<float>& samples, size_t from, size_t to)
    {
        float p = 0.0f;
        for (size_t i = from; i < std::min (to, samples.size()); ++i)
            p = std::max (p, std::abs (samples[i]));
        return p;
    }

    std::string failure;

private:
    std::vector<std::string> environment (const fs::path& home) const
    {
        return { "HOME=" + home.string(), "PATH=/usr/bin:/bin", "JACK_NO_AUDIO_RESERVATION=1", "JACK_DEFAULT_SERVER=" + server };
    }

    static bool hasAlsaJackPlugin()
    {
        for (const char* dir : { "/usr/lib/x86_64-linux-gnu/alsa-lib", "/usr/lib/aarch64-linux-gnu/alsa-lib", "/usr/lib/alsa-lib",
                                 "/usr/lib64/alsa-lib" })
            if (fs::exists (fs::path (dir) / "libasound_module_pcm_jack.so"))
                return true;

        return false;
    }

    std::string server;
    fs::path output;
    ChildProcess jack;
};
} // namespace glimmerode::testing
