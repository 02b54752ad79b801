// What the scanner's tests share: scan folders in a private temporary tree (with the product folder
// redirected there too), the build's test instruments copied under other names, module
// descriptions, python3 reading the cache files as another program would, and a loopback HTTP
// server for the remote compatibility list.
#pragma once

#include "HostingTestSupport.h"
#include "hosting/PluginScanner.h"
#include "settings/RedirectedFolders.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace scannertest
{
inline juce::File testBundle (TestVariantIndex variant = kSineVariant)
{
    return juce::File (HostingTestSupport::pluginPath (variant));
}

/** Copies a test instrument into the folder as "<name>.vst3", its library renamed to match, so the
    copy loads as a plug-in of its own. Returns the new bundle. */
inline juce::File copyBundleAs (const juce::File& folder, const juce::String& name, TestVariantIndex variant = kSineVariant)
{
    const auto source = testBundle (variant);
    const auto target = folder.getChildFile (name + ".vst3");
    const auto libraryFolder = target.getChildFile ("Contents").getChildFile ("x86_64-linux");
    EXPECT_TRUE (libraryFolder.createDirectory().wasOk());
    const auto library = source.getChildFile ("Contents").getChildFile ("x86_64-linux").getChildFile (source.getFileNameWithoutExtension() + ".so");
    EXPECT_TRUE (library.copyFileTo (libraryFolder.getChildFile (name + ".so")));
    return target;
}

/** A bundle folder that only looks like one (no scan loads it). */
inline juce::File fakeBundle (const juce::File& folder, const juce::String& fileName)
{
    const auto bundle = folder.getChildFile (fileName);
    EXPECT_TRUE (bundle.getChildFile ("Contents").createDirectory().wasOk());
    return bundle;
}

/** Writes a module description naming the given categories into the bundle's resources. */
inline void writeModuleInfo (const juce::File& bundle, const juce::StringArray& categories)
{
    const auto resources = bundle.getChildFile ("Contents").getChildFile ("Resources");
    ASSERT_TRUE (resources.createDirectory().wasOk());
    juce::StringArray quoted;
    for (const auto& c : categories)
        quoted.add ("\"" + c + "\"");
    const juce::String text = "{\n  \"Name\": \"" + bundle.getFileNameWithoutExtension() + "\",\n  \"Classes\": [ {\n    \"Category\": "
                            "\"Audio Module Class\",\n    \"Sub Categories\": [ " + quoted.joinIntoString (", ") + " ]\n  } ]\n}\n";
    ASSERT_TRUE (resources.getChildFile ("moduleinfo.json").replaceWithText (text));
}

/** The system's python3 (version shims on the path start slowly), else whatever the path finds. */
inline juce::String python3()
{
    return juce::File ("/usr/bin/python3").existsAsFile() ? juce::String ("/usr/bin/python3") : juce::String ("python3");
}

/** The entries of a cache file as another program reads them: one "tier|name|file|note|format"
    line per plug-in (quick cache fields decoded from Base64). */
inline juce::StringArray readCacheWithPython (const juce::File& cache, bool quickCache)
{
    const juce::String script = quickCache
        ? "import base64,sys\n"
          "lines=open(sys.argv[1],'rb').read().decode('utf-8').split('\\r\\n')\n"
          "assert lines[0]=='GLIMMERODE_QUICK_V2'\n"
          "for l in lines[2:]:\n"
          "  if not l: continue\n"
          "  f=l.split('|')\n"
          "  d=lambda s: base64.b64decode(s).decode('utf-8')\n"
          "  print('|'.join([f[0],d(f[1]),d(f[2]),d(f[3]),f[4]]))\n"
        : "import sys\n"
          "for l in open(sys.argv[1],'rb').read().decode('utf-8').split('\\r\\n'):\n"
          "  if l: print(l)\n";

    juce::ChildProcess python;
    if (! python.start (juce::StringArray { python3(), "-c", script, cache.getFullPathName() }))
        return {};
    const auto output = python.readAllProcessOutput();
    if (python.getExitCode() != 0)
        return { "python3 failed: " + output };
    return juce::StringArray::fromLines (output.trimEnd());
}

inline juce::String asCacheLine (const ScannedPlugin& p)
{
    return juce::String (p.tier) + "|" + p.name + "|" + p.file + "|" + p.setupNote + "|" + (p.isAU != 0 ? "AU" : "VST3");
}

inline juce::StringArray asCacheLines (const juce::Array<ScannedPlugin>& list)
{
    juce::StringArray lines;
    for (const auto& p : list)
        lines.add (asCacheLine (p));
    return lines;
}

using HostingTestSupport::runUntil;

/** "python3 -m http.server" on a free loopback port, serving one folder; stopped with the object. */
class LoopbackServer
{
public:
    explicit LoopbackServer (const juce::File& folder)
    {
        if (! server.start (juce::StringArray { python3(), "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory",
                                                folder.getFullPathName() }))
            return;

        // The banner names the port; it is read a byte at a time, since a longer read waits for
        // more than the server writes.
        juce::String banner;
        char c = 0;

        while (! banner.contains ("port ") || ! banner.fromFirstOccurrenceOf ("port ", false, false).containsChar (' '))
        {
            if (server.readProcessOutput (&c, 1) != 1)
                return;
            banner += c;
        }

        port = banner.fromFirstOccurrenceOf ("port ", false, false).getIntValue();
    }

    ~LoopbackServer() { server.kill(); }

    juce::String address (const juce::String& fileName) const
    {
        return "http://127.0.0.1:" + juce::String (port) + "/" + fileName;
    }

    int port = 0;

private:
    juce::ChildProcess server;
};

/** Scan folders and the product folder in a fresh temporary tree; no network unless a test asks. */
class ScannerFixture : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        PluginScanner::setCompatListAddress ({});
        scanFolder = root.getChildFile ("scan");
        ASSERT_TRUE (scanFolder.createDirectory().wasOk());
    }

    void TearDown() override
    {
        PluginScanner::setCompatListAddress ({});
        RedirectedFolders::TearDown();
    }

    juce::Array<juce::File> folders() const { return { scanFolder }; }

    juce::File scanFolder;
};
} // namespace scannertest
