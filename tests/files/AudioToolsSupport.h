// Reads rendered audio files back with Debian's sox, soxi and flac: tools that share no code with
// the writers, so a test sees the files as any other program would.
#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>

namespace AudioTools
{
    constexpr int kTimeoutMs = 60000;

    inline bool hasProgram (const char* name)
    {
        for (const auto* folder : { "/usr/bin/", "/usr/local/bin/", "/bin/" })
            if (juce::File (juce::String (folder) + name).existsAsFile())
                return true;
        return false;
    }

    inline bool available()
    {
        static const bool found = hasProgram ("sox") && hasProgram ("soxi") && hasProgram ("flac");
        return found;
    }

    /** The program's output (standard output, and standard error when asked); exit code through
        the last argument. */
    inline juce::String run (const juce::StringArray& command, bool withErrors = true, juce::uint32* exitCode = nullptr)
    {
        juce::ChildProcess process;
        const int streams = juce::ChildProcess::wantStdOut | (withErrors ? juce::ChildProcess::wantStdErr : 0);
        if (! process.start (command, streams))
            return {};
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (kTimeoutMs);
        if (exitCode != nullptr)
            *exitCode = process.getExitCode();
        return output;
    }

    /** One soxi answer ("-c" channels, "-s" samples, "-r" rate, "-b" bits, "-e" encoding). */
    inline juce::String soxi (const juce::File& file, const char* flag)
    {
        // Warnings go to standard error; the answer alone to standard output.
        return run ({ "soxi", flag, file.getFullPathName() }, false).trim();
    }

    /** A value of "sox ... stat" for the channels mixed to one ("Maximum amplitude", "Rough   frequency"). */
    inline double stat (const juce::File& file, const juce::String& name, bool mixToMono = false)
    {
        juce::StringArray command { "sox", file.getFullPathName(), "-n" };
        if (mixToMono)
            command.addArray ({ "remix", "1" });
        command.add ("stat");
        for (const auto& line : juce::StringArray::fromLines (run (command)))
            if (line.startsWith (name + ":"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();
        return std::nan ("");
    }

    /** The largest absolute sample value of any channel. */
    inline double maximumAmplitude (const juce::File& file)
    {
        return juce::jmax (std::abs (stat (file, "Maximum amplitude")), std::abs (stat (file, "Minimum amplitude")));
    }

    inline bool flacTestPasses (const juce::File& file)
    {
        juce::uint32 exitCode = 1;
        run ({ "flac", "-t", "-s", file.getFullPathName() }, true, &exitCode);
        return exitCode == 0;
    }
}

/** In a test: skips with the reason when sox, soxi or flac are missing. */
#define SKIP_WITHOUT_AUDIO_TOOLS()                                                            \
    if (! AudioTools::available())                                                            \
        GTEST_SKIP() << "sox and flac (Debian packages sox, flac) are needed to read renders back";
