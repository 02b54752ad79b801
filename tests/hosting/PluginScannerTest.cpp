// The plug-in scanner on real folders: the built-in table finding bundles by name, the deep scan's
// walk and ratings, both caches as another program reads them, the process-wide reuse of a quick
// scan, teardown in the middle of a deep scan (held by a file system of the test's own), and the
// remote compatibility list from a loopback server.
#include "ScannerTestSupport.h"

#include "hosting/BoundedTextFile.h"
#include "processor/GlimmerodeAudioProcessor.h"

#include <linux/fuse.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/uio.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace scannertest;

namespace
{
// Builds a list entry without touching the disk: entry ("Vital", 0, 0) gets the path "/p/Vital",
// tier 0, no note and the VST3 format. An isAU of 1 marks an Audio Unit.
ScannedPlugin entry (const char* name, int tier, int isAU, const char* note = "")
{
    return { name, juce::String ("/p/") + name, tier, note, isAU };
}

/** A folder whose one file, `name`, is served by this object through the kernel's user-space file
    system interface: an ordinary file to every reader, except that opening it waits until `release`
    says so, as a file on a slow network share would. It holds a reader exactly there, where a named
    pipe (which readers refuse) used to. Needs the right to mount (`failure` says why not). */
class HeldFileSystem
{
public:
    // Takes its steps in order and stops at the first that fails, leaving `failure` set and no
    // thread running, so a caller checks `failure` before relying on the mount. `release` is
    // called on the server thread, not the caller's, and may be called many times, so it has to be
    // cheap and fit for use from another thread.
    HeldFileSystem (const juce::File& folder, const juce::String& name, const juce::String& contents, std::function<bool()> release)
        : mountPoint (folder.getFullPathName().toStdString()), fileName (name.toStdString()),
          text (contents.toStdString()), mayOpen (std::move (release))
    {
        if (! folder.createDirectory().wasOk())
        {
            failure = "cannot make the folder";
            return;
        }
        fd = ::open ("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fd < 0)
        {
            failure = std::string ("no /dev/fuse: ") + std::strerror (errno);
            return;
        }
        // The kernel learns from these options which descriptor carries its requests. It reads
        // rootmode as octal, where 40000 is the directory type, so the mount point appears as a
        // folder.
        const auto options = "fd=" + std::to_string (fd) + ",rootmode=40000,user_id=" + std::to_string (::getuid())
                             + ",group_id=" + std::to_string (::getgid());
        if (::mount ("glimmerode-held", mountPoint.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        {
            failure = std::string ("cannot mount: ") + std::strerror (errno);
            ::close (fd);
            // Marks the descriptor as closed, so the destructor does not close the same number a
            // second time.
            fd = -1;
            return;
        }
        mounted = true;
        server = std::thread ([this] { serve(); });
    }

    ~HeldFileSystem()
    {
        // The order matters. The flag first frees an open that is still held, since the server
        // thread reads no further request while it waits there. Detaching the mount then makes its
        // next read fail, which ends the loop and lets the join return. The descriptor is closed
        // last because the thread reads and writes it until then.
        stopping = true;
        if (mounted)
            ::umount2 (mountPoint.c_str(), MNT_DETACH);
        if (server.joinable())
            server.join();
        if (fd >= 0)
            ::close (fd);
    }

    std::string failure;
    // Both flags are written by the server thread and read by the test's thread, hence the
    // atomics. They are never reset, so they tell of the first open only.
    std::atomic<bool> opening { false };   // a reader waits in the file's open
    std::atomic<bool> opened { false };    // and was let through

private:
    // Node 1 is the root in this protocol (FUSE_ROOT_ID), so the file takes the next number.
    static constexpr std::uint64_t kFileNode = 2;

    // Answers one request at a time on a single thread, until the mount goes away. While an open
    // is held, everything else asked of this mount waits as well.
    void serve()
    {
        // The kernel refuses a read into a buffer smaller than FUSE_MIN_READ_BUFFER; the mebibyte
        // on top leaves ample room for any request at the small write size agreed below.
        std::vector<char> buffer (FUSE_MIN_READ_BUFFER + (1 << 20));
        for (;;)
        {
            const auto got = ::read (fd, buffer.data(), buffer.size());
            // None of these ends the session: a signal broke the read, the request was withdrawn
            // before it could be fetched, or there was nothing to fetch yet.
            if (got < 0 && (errno == EINTR || errno == ENOENT || errno == EAGAIN))
                continue;
            // The cast keeps the comparison signed. Against the unsigned sizeof, a failed read's
            // -1 would turn into a huge number and pass as a full request.
            if (got < (ssize_t) sizeof (fuse_in_header))
                return;   // unmounted

            // Each read delivers one whole request: this header, then a body whose layout depends
            // on the opcode.
            const auto& in = *reinterpret_cast<const fuse_in_header*> (buffer.data());
            const char* body = buffer.data() + sizeof (fuse_in_header);
            switch (in.opcode)
            {
                case FUSE_INIT:
                {
                    const auto& init = *reinterpret_cast<const fuse_init_in*> (body);
                    fuse_init_out out {};
                    out.major = FUSE_KERNEL_VERSION;
                    // Both sides go on with the lower minor version: a kernel at 40 with headers
                    // at 36 settles on 36, and with the numbers swapped the result is still 36.
                    out.minor = std::min<std::uint32_t> (init.minor, FUSE_KERNEL_MINOR_VERSION);
                    out.max_readahead = init.max_readahead;
                    out.max_write = 4096;
                    reply (in, 0, &out, sizeof (out));
                    break;
                }
                case FUSE_LOOKUP:
                    // The body of a lookup is the bare name, ended by a null, so it compares
                    // directly with the string. The reply's zeroed validity times tell the kernel
                    // not to rely on the answer later but to ask again.
                    if (in.nodeid == FUSE_ROOT_ID && fileName == body)
                    {
                        fuse_entry_out out {};
                        out.nodeid = kFileNode;
                        fillAttributes (out.attr, kFileNode);
                        reply (in, 0, &out, sizeof (out));
                    }
                    else
                    {
                        // Errors travel as negative errno values. Any other name is simply absent,
                        // so a reader that tries several paths in this folder moves on as it would
                        // on a real disk.
                        reply (in, -ENOENT, nullptr, 0);
                    }
                    break;
                case FUSE_GETATTR:
                {
                    fuse_attr_out out {};
                    fillAttributes (out.attr, in.nodeid);
                    reply (in, 0, &out, sizeof (out));
                    break;
                }
                case FUSE_OPEN:
                {
                    // `opening` is set before the wait, so a test that sees it knows a reader is
                    // blocked here. `opened` is set before the reply, so by the time the reader
                    // goes on it is already true. The wait also ends on `stopping`, or the
                    // destructor's join would hang if `release` never agreed.
                    opening = true;
                    while (! mayOpen() && ! stopping)
                        std::this_thread::sleep_for (std::chrono::milliseconds (1));
                    opened = true;
                    fuse_open_out out {};
                    reply (in, 0, &out, sizeof (out));
                    break;
                }
                case FUSE_OPENDIR:
                {
                    fuse_open_out out {};
                    reply (in, 0, &out, sizeof (out));
                    break;
                }
                case FUSE_READ:
                {
                    const auto& read = *reinterpret_cast<const fuse_read_in*> (body);
                    // The offset is clamped first, since the subtraction below is unsigned and
                    // would wrap for an offset past the end. With a text of 26 bytes, a read of
                    // 4096 at offset 0 returns 26 bytes, and one at offset 26 returns none, which
                    // the reader takes as the end of the file.
                    const auto from = std::min<std::uint64_t> (read.offset, text.size());
                    const auto count = std::min<std::uint64_t> (read.size, text.size() - from);
                    reply (in, 0, text.data() + from, (size_t) count);
                    break;
                }
                case FUSE_READDIR:
                case FUSE_RELEASE:
                case FUSE_RELEASEDIR:
                case FUSE_FLUSH:
                    // For a directory read, an empty answer means the end of the listing. The
                    // folder therefore lists as empty, and the file is found only by a reader that
                    // asks for it by name.
                    reply (in, 0, nullptr, 0);
                    break;
                case FUSE_FORGET:
                case FUSE_BATCH_FORGET:
                case FUSE_INTERRUPT:
                    break;   // these take no answer
                default:
                    // Tells the kernel that the operation does not exist here. Writing, creating
                    // and renaming all end up in this branch, which keeps the mount read-only in
                    // practice.
                    reply (in, -ENOSYS, nullptr, 0);
                    break;
            }
        }
    }

    // The current user owns both nodes. The file's size has to match the text, because readers may
    // size their buffers by it or stop at it. Any node other than the file is described as the
    // folder, since lookups hand out no further nodes.
    void fillAttributes (fuse_attr& attr, std::uint64_t node) const
    {
        attr.ino = node;
        attr.uid = ::getuid();
        attr.gid = ::getgid();
        if (node == kFileNode)
        {
            attr.mode = S_IFREG | 0644;
            attr.nlink = 1;
            attr.size = text.size();
        }
        else
        {
            attr.mode = S_IFDIR | 0755;
            attr.nlink = 2;
        }
    }

    void reply (const fuse_in_header& in, int error, const void* data, size_t size)
    {
        fuse_out_header header {};
        // The length counts the header as well as the payload, and `unique` is what ties the
        // answer to its request; the kernel rejects a reply where either is wrong.
        header.len = (std::uint32_t) (sizeof (header) + size);
        header.error = error;
        header.unique = in.unique;
        // The kernel expects a whole reply in a single write, so header and payload go out
        // together through writev instead of two calls. The const_cast is needed only because
        // iovec has no const form; writev does not change the data.
        iovec parts[] = { { &header, sizeof (header) }, { const_cast<void*> (data), size } };
        // The result is dropped on purpose: a request may be aborted before its answer arrives,
        // and then there is nobody left to tell.
        [[maybe_unused]] const auto written = ::writev (fd, parts, size > 0 ? 2 : 1);
    }

    std::string mountPoint, fileName, text;
    std::function<bool()> mayOpen;
    int fd = -1;
    bool mounted = false;
    std::atomic<bool> stopping { false };
    std::thread server;
};

// Matches the exact name, case included. The pointer leads into the list passed in, so that list
// has to outlive it unchanged; a temporary would leave it dangling.
const ScannedPlugin* findByName (const juce::Array<ScannedPlugin>& list, const juce::String& name)
{
    for (const auto& p : list)
        if (p.name == name)
            return &p;
    return nullptr;
}
} // namespace

//==================================================================================================
TEST (PluginScannerList, sortingAndDeduplicationKeepOneEntryPerNameWithVst3AndTheBetterTierWinning)
{
    // A lower tier number is the better one. Names are matched without regard to case or outer
    // blanks, yet the winner keeps its own spelling: "diva " replaces "Diva", and its trailing
    // blank plus the separator make the two spaces in "diva  0 0". Format outranks tier, which is
    // why Zeta stays at tier 3 against a tier 0 Audio Unit.
    const struct
    {
        const char* what;
        juce::Array<ScannedPlugin> input;
        juce::StringArray expected;   // name, tier, format of each kept entry
    } cases[] = {
        { "VST3 replaces AU in the AU's place", { entry ("Diva", 3, 1), entry ("Bass", 1, 0), entry ("diva ", 0, 0) },
          { "Bass 1 0", "diva  0 0" } },
        { "the better tier of one format wins", { entry ("Hive", 3, 0), entry ("Hive", 1, 0) }, { "Hive 1 0" } },
        { "equal tiers keep the first", { entry ("Hive", 1, 0, "first"), entry ("Hive", 1, 0, "second") }, { "Hive 1 0" } },
        { "an AU never replaces a VST3", { entry ("Zeta", 3, 0), entry ("zeta", 0, 1) }, { "Zeta 3 0" } },
        { "order ignores case", { entry ("beta", 1, 0), entry ("Alpha", 1, 0), entry ("gamma", 1, 0) }, { "Alpha 1 0", "beta 1 0", "gamma 1 0" } },
    };

    for (const auto& c : cases)
    {
        auto list = c.input;
        // Sorting comes first, as the kept entries are expected in name order. For equal tiers the
        // entry given first has to win after both steps, so the sort must not swap entries of
        // equal name.
        PluginScanner::sortPluginsByName (list);
        PluginScanner::dedupePluginList (list);
        juce::StringArray got;
        for (const auto& p : list)
            got.add (p.name + " " + juce::String (p.tier) + " " + juce::String (p.isAU));
        EXPECT_EQ (got, c.expected) << c.what;

        // The compared strings leave out the note, and two entries of equal tier differ in nothing
        // else, so this case needs a look at the note itself.
        if (juce::String (c.what) == "equal tiers keep the first")
        {
            EXPECT_EQ (list[0].setupNote, "first");
        }
    }
}

TEST (PluginScannerList, aTierWithoutEntriesIsEmptyAndOnlyADeepScanOrCacheMakesTheListReady)
{
    PluginScanner scanner;
    // Appending makes the list non-empty without making it ready. These are separate states:
    // hasList says there is something to show, isListReady that a full result is in.
    scanner.appendToList ({ entry ("Vital", 0, 0) });
    EXPECT_TRUE (scanner.copyListWithTier (PluginTier::NotCompatible).isEmpty());
    EXPECT_EQ (scanner.copyListWithTier (PluginTier::MpeCompatible).size(), 1);
    EXPECT_TRUE (scanner.hasList());
    EXPECT_FALSE (scanner.isListReady());
}

TEST (PluginScannerRemoteList, recordsAreParsedAsTheyStandWithinTheirOwnRecordAndWithoutBreaks)
{
    // After C++ unescaping, the fifth name reads Quote\"d in the JSON. The parser does not treat
    // the backslash as an escape, so it stops at that quote and the key becomes "quote\". In
    // "a|b\r\nc" the bar, the carriage return and the line feed each turn into a space, giving "a
    // b  c".
    const auto body = juce::String ("[{\"name\":\"Nova\",\"tier\":\"compatible\",\"notes\":\"old\"},"
                                    "{\"name\":\" nova \",\"tier\":\"verified\",\"notes\":\"MPE ready\"},"
                                    "{\"name\":\"Bare\",\"tier\":\"not_synth\"},"
                                    "{\"name\":\"Next\",\"tier\":\"Verified\",\"notes\":\"belongs to Next\"},"
                                    "{\"name\":\"Quote\\\"d\",\"tier\":\"verified\"},"
                                    "{\"name\":\"Pipe|Name\",\"tier\":\"verified\",\"notes\":\"a|b\r\nc\"},"
                                    "{\"name\":\"NoTier\"}]");
    const auto entries = PluginScanner::parseRemoteCompatList (body);

    const struct
    {
        const char* key;
        int tier;
        const char* notes;
    } expected[] = {
        { "nova", PluginTier::MpeCompatible, "MPE ready" },         // the later record of a name wins
        { "bare", PluginTier::NotCompatible, "" },                  // no notes: not the next record's
        { "next", PluginTier::Unknown, "belongs to Next" },         // tier words are exact
        { "quote\\", PluginTier::MpeCompatible, "" },               // a value ends at the first quote
        { "pipe name", PluginTier::MpeCompatible, "a b  c" },       // no bar or line break survives
    };

    // Seven records make five entries: the two spellings of Nova share the key "nova", and NoTier
    // is dropped. The count also catches surplus entries, which the loop below would not notice,
    // as it looks up only the expected keys.
    EXPECT_EQ (entries.size(), std::size (expected)) << "a record without a tier ends the list";

    for (const auto& e : expected)
    {
        const auto found = entries.find (e.key);
        ASSERT_NE (found, entries.end()) << e.key;
        EXPECT_EQ (found->second.tier, e.tier) << e.key;
        EXPECT_EQ (found->second.notes, e.notes) << e.key;
    }
}

//==================================================================================================
class PluginScannerScans : public ScannerFixture {};

TEST (PluginScannerRemoteList, theMakersEndpointIsRebuiltFromScrambledBytesAndATestAddressReplacesIt)
{
    const auto makers = PluginScanner::makersCompatListAddress();
    EXPECT_TRUE (makers.startsWith ("https://"));
    EXPECT_TRUE (makers.endsWith (".json"));
    EXPECT_EQ (makers, "https://pellwick.com/glimmerode/synth-compat.json");

    // The address is shared by the whole process, so it is saved here and put back at the end. The
    // checks in between are EXPECTs, which carry on after a failure, so the restoring line is
    // still reached.
    const auto before = PluginScanner::getCompatListAddress();
    PluginScanner::setCompatListAddress ("http://127.0.0.1:1/list.json");
    EXPECT_EQ (PluginScanner::getCompatListAddress(), "http://127.0.0.1:1/list.json");
    PluginScanner::setCompatListAddress ({});
    EXPECT_EQ (PluginScanner::getCompatListAddress(), "") << "an empty address still fetches nothing";
    PluginScanner::setCompatListAddress (before);
}

TEST_F (PluginScannerScans, aQuickScanFindsTheTablesBundlesByNameInTheFolderOrOneVendorFolderDown)
{
    copyBundleAs (scanFolder, "Vital");
    copyBundleAs (scanFolder, "Synplant");
    copyBundleAs (scanFolder, "Tal-U-No-Lx-V2");
    copyBundleAs (scanFolder, "Ozone");                                             // tier 2: never probed
    copyBundleAs (scanFolder.getChildFile ("SomeVendor"), "Kontakt 7");
    copyBundleAs (scanFolder.getChildFile ("Deeper").getChildFile ("Again"), "Serum");   // two levels down

    PluginScanner scanner;
    // The true forces a probe, so no cache or earlier scan in this process can supply the list.
    scanner.runQuickScan (true, folders());
    const auto list = scanner.copyList();

    // The name listed is the table's own, not the file's: the bundle copied as "Synplant" appears
    // as "Synplant 2".
    const struct
    {
        const char* name;
        int tier;
        const char* note;
    } found[] = {
        { "Vital", 0, "Advanced Tab > MPE Enabled (bottom-left checkbox), Voices: 16+, Pitch Bend Range: 48" },
        { "Synplant 2", 0, "Menu > MIDI Settings > Pitch Wheel: 48, click Make Default to save" },
        { "Tal-U-No-Lx-V2", 0, "Settings > Enable MPE, MPE Pitch Bend Range: 48" },
        { "Kontakt 7", 1, "No native MPE  --  requires multi-channel routing, library must support per-channel pitch bend" },
    };

    // Six bundles were laid out and four may appear. Ozone drops out by its tier and Serum by its
    // depth, so the count is what proves that neither slipped in.
    ASSERT_EQ (list.size(), (int) std::size (found));

    for (const auto& f : found)
    {
        const auto* p = findByName (list, f.name);
        ASSERT_NE (p, nullptr) << f.name;
        EXPECT_EQ (p->tier, f.tier) << f.name;
        EXPECT_EQ (p->setupNote, f.note) << f.name;
        EXPECT_EQ (p->isAU, 0);
        EXPECT_TRUE (juce::File (p->file).isDirectory()) << p->file;
    }

    EXPECT_FALSE (scanner.isListReady()) << "a quick scan alone never makes the list ready";
}

TEST_F (PluginScannerScans, aDeepScanWalksFourFoldersDownSkipsItsOwnBundleAndRatesByTableThenModuleInfo)
{
    // Folder d lies four levels below the scan folder and is still visited; e lies five below and
    // is not. The two bundles differ only in that depth.
    const auto deep4 = scanFolder.getChildFile ("a/b/c/d");
    const auto deep5 = scanFolder.getChildFile ("a/b/c/d/e");
    fakeBundle (deep4, "Depth Four.vst3");
    fakeBundle (deep5, "Depth Five.vst3");
    // The product's real bundle is linked in under its own name and must not be listed.
    // "Glimmerode FX" next to it must be, which shows that sharing the start of the name is not
    // enough to be skipped.
    ASSERT_TRUE (juce::File (GLIMMERODE_VST3_BUNDLE).createSymbolicLink (scanFolder.getChildFile ("Glimmerode.vst3"), true));
    fakeBundle (scanFolder, "Glimmerode FX.vst3");
    // The extra word does not hide it from the table: it is rated as Kontakt 7, with that entry's
    // note.
    fakeBundle (scanFolder, "Kontakt 7 Player.vst3");
    // For bundles the table does not know, the module info decides. An effect without any
    // instrument category is rated NotCompatible, while one that also names Synth might play notes
    // and stays Unknown.
    writeModuleInfo (fakeBundle (scanFolder, "Room Maker.vst3"), { "Fx", "Reverb" });
    writeModuleInfo (fakeBundle (scanFolder, "Both Ways.vst3"), { "Fx", "Synth" });
    fakeBundle (scanFolder, "Diva.vst3");
    fakeBundle (scanFolder, "Diva.component");

    PluginScanner scanner;
    scanner.runDeepScan (folders(), {});
    const auto list = scanner.copyList();

    const struct
    {
        const char* name;
        int tier;
        const char* note;
        int isAU;
    } expected[] = {
        { "Both Ways", PluginTier::Unknown, "", 0 },
        { "Depth Four", PluginTier::Unknown, "", 0 },
        { "Diva", PluginTier::MpeCompatible, "MPE button on main page, Pitch Bend Up/Down > MPE, right-click > Lock", 0 },
        { "Glimmerode FX", PluginTier::Unknown, "", 0 },
        { "Kontakt 7 Player", PluginTier::BasicMidiOnly, "No native MPE  --  requires multi-channel routing, library must support per-channel pitch bend", 0 },
        { "Room Maker", PluginTier::NotCompatible, "Effect plugin", 0 },
    };

    // Nine bundles were laid out and six remain: Depth Five lies too deep, the product's own is
    // skipped, and Diva's Audio Unit gives way to its VST3.
    ASSERT_EQ (list.size(), (int) std::size (expected)) << asCacheLines (list).joinIntoString ("\n");

    // Compared by position, so this also checks that the published list is sorted by name.
    for (int i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ (list[i].name, expected[i].name);
        EXPECT_EQ (list[i].tier, expected[i].tier) << expected[i].name;
        EXPECT_EQ (list[i].setupNote, expected[i].note) << expected[i].name;
        EXPECT_EQ (list[i].isAU, expected[i].isAU) << expected[i].name;
    }

    EXPECT_TRUE (scanner.isListReady());
}

TEST_F (PluginScannerScans, bothCachesHoldThePublishedListAndTheResultsCacheLoadsItAgain)
{
    copyBundleAs (scanFolder, "Vital");
    copyBundleAs (scanFolder.getChildFile ("Vendor"), "Hive");
    writeModuleInfo (fakeBundle (scanFolder, "Tape Echo.vst3"), { "Fx", "Delay" });

    PluginScanner quick;
    quick.runQuickScan (true, folders());
    // A Python reader takes the file apart on its own, so a mistake shared by the scanner's
    // writing and reading code cannot cancel itself out.
    EXPECT_EQ (readCacheWithPython (PluginScanner::getQuickScanCacheFile(), true), asCacheLines (quick.copyList()));

    PluginScanner deep;
    deep.runDeepScan (folders(), {});
    const auto published = deep.copyList();
    ASSERT_EQ (published.size(), 3);
    EXPECT_EQ (readCacheWithPython (PluginScanner::getScanResultsCacheFile(), false), asCacheLines (published));

    // A fresh scanner has no list yet, so what it holds after loading can only have come from the
    // file.
    PluginScanner later;
    ASSERT_TRUE (later.loadScanResultsCache());
    EXPECT_EQ (later.copyList(), published);
    EXPECT_TRUE (later.isListReady());
}

TEST_F (PluginScannerScans, theResultsCacheReadsShortLinesAndAnEmptyCacheLoadsNothing)
{
    PlatformFolders::createProductFolder();
    // The first line stops after the path and is read with an empty note as VST3. The second has
    // too few fields and is dropped. The third has no number for a tier and comes out as 0.
    // Neither path exists on disk, so loading this cache does not check for the files.
    ASSERT_TRUE (PluginScanner::getScanResultsCacheFile().replaceWithText ("1|Three|/p/Three\r\nbroken|line\r\nx|Bad Tier|/p/Bad|n|AU\r\n"));

    PluginScanner scanner;
    ASSERT_TRUE (scanner.loadScanResultsCache());
    const auto list = scanner.copyList();
    ASSERT_EQ (list.size(), 2);
    EXPECT_EQ (asCacheLine (list[0]), "0|Bad Tier|/p/Bad|n|AU");
    EXPECT_EQ (asCacheLine (list[1]), "1|Three|/p/Three||VST3");

    PluginScanner empty;
    // This scan also overwrites the cache written above. The empty file it leaves counts as no
    // cache, so a later scanner reports a failed load instead of an empty list.
    empty.runDeepScan ({ root.getChildFile ("nothing here") }, {});
    EXPECT_TRUE (empty.isListReady()) << "a deep scan that found nothing is a finished list";
    EXPECT_EQ (PluginScanner::getScanResultsCacheFile().getSize(), 0);

    PluginScanner afterEmpty;
    EXPECT_FALSE (afterEmpty.loadScanResultsCache());
}

TEST_F (PluginScannerScans, aCacheLargerThanAnyRealOneIsNotReadAtAll)
{
    // Valid lines padded past the bound: honest caches of a large collection stay far below it.
    PlatformFolders::createProductFolder();
    const auto file = scanFolder.getChildFile ("Held.vst3");
    // The path in the lines has to exist, so that the refusal below cannot be put down to an entry
    // whose file is gone.
    ASSERT_TRUE (file.replaceWithText ("bundle"));
    const juce::String line = "1|Held|" + file.getFullPathName() + "|" + juce::String::repeatedString ("n", 1000) + "|VST3\r\n";
    // Counted as it grows: the string's own length is worked out by walking it.
    juce::MemoryOutputStream text;
    // Runs until the total has passed the bound, not just reached it: at exactly the limit the
    // condition still holds and one more line is added. That gives the strict excess asserted
    // below.
    for (juce::int64 written = 0; written <= kMaxScannedTextFileBytes; written += (juce::int64) line.getNumBytesAsUTF8())
        text << line;
    const auto big = text.toString();

    // Both files start with entries that are valid in their own format. A reader that cut the text
    // at the bound instead of refusing it would still find something to load, and the test would
    // fail.
    const struct { const char* what; juce::File cache; juce::String text; } cases[] = {
        { "results cache", PluginScanner::getScanResultsCacheFile(), big },
        { "quick-scan cache", PluginScanner::getQuickScanCacheFile(),
          "GLIMMERODE_QUICK_V2\r\nx\r\n1|" + juce::Base64::toBase64 ("Held") + "|" + juce::Base64::toBase64 (file.getFullPathName()) + "|"
              + juce::Base64::toBase64 (juce::String::repeatedString ("n", 1000)) + "|VST3\r\n" + big },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (c.cache.replaceWithText (c.text)) << c.what;
        ASSERT_GT (c.cache.getSize(), kMaxScannedTextFileBytes) << c.what;
    }

    PluginScanner scanner;
    EXPECT_FALSE (scanner.loadScanResultsCache()) << "results cache";
    juce::Array<ScannedPlugin> read;
    EXPECT_FALSE (scanner.readQuickCache ({}, read, false)) << "quick-scan cache";
    EXPECT_TRUE (read.isEmpty());
}

TEST_F (PluginScannerScans, aSecondScannerReusesTheFirstOnesQuickScanWithoutProbing)
{
    const auto vendor = scanFolder.getChildFile ("Vendor");
    const auto vital = copyBundleAs (vendor, "Vital");

    PluginScanner first;
    first.runQuickScan (true, folders());
    ASSERT_EQ (first.copyList().size(), 1);

    // Gone from a vendor folder: the scan folder's own time stays, so the key still matches.
    ASSERT_TRUE (vital.deleteRecursively());

    PluginScanner second;
    // The cache on disk cannot explain this hit: its one entry no longer exists, and the next test
    // shows that such a cache is a miss. The list comes from what the process remembers of the
    // first scan, and forcing the third scan passes over that memory too.
    second.runQuickScan (false, folders());
    EXPECT_EQ (second.copyList(), first.copyList()) << "a probe would have found nothing";

    PluginScanner forced;
    forced.runQuickScan (true, folders());
    EXPECT_TRUE (forced.copyList().isEmpty());
}

TEST_F (PluginScannerScans, anUnforcedQuickScanTrustsOnlyACacheWithItsKeyAndAnEntryThatStillExists)
{
    // Diva lives outside the scan folders, so only the cache can name it; Vital lies in the folder,
    // so only the probe finds it.
    const auto elsewhere = root.getChildFile ("elsewhere");
    const auto diva = fakeBundle (elsewhere, "Diva.vst3");
    const auto gone = elsewhere.getChildFile ("Gone.vst3");

    struct Case { const char* what; bool keyMatches; juce::File cachedFile; juce::StringArray names; };
    // In the second case Diva is published first as a preview, and the probe's result then
    // replaces it, so only Vital is left at the end. In the third the key fits, but the missing
    // file makes the cache worthless.
    const Case cases[] = {
        { "its key and a surviving entry: no probe", true, diva, { "Diva" } },
        { "another key: a preview, then the probe's list", false, diva, { "Vital" } },
        { "its key but no surviving entry: a miss, the probe runs", true, gone, { "Vital" } },
    };
    int n = 0;
    for (const auto& c : cases)
    {
        // A folder of its own per case, so no earlier scan in this process holds its key.
        const auto folder = scanFolder.getChildFile ("case" + juce::String (n++));
        fakeBundle (folder, "Vital.vst3");
        const juce::Array<juce::File> scanFolders { folder };
        // Made after the bundle is in place: the key depends on the folder's modification time,
        // which adding the bundle changes. Computed earlier, it would no longer match when the
        // scanner works it out.
        const auto key = PluginScanner::makeQuickScanKey (scanFolders);

        ScannedPlugin cached;
        cached.name = "Diva";
        cached.file = c.cachedFile.getFullPathName();
        cached.tier = PluginTier::MpeCompatible;
        PluginScanner::writeQuickCache (c.keyMatches ? key : key + "-old", { cached });

        PluginScanner scanner;
        scanner.runQuickScan (false, scanFolders);
        juce::StringArray names;
        for (const auto& p : scanner.copyList())
            names.add (p.name);
        EXPECT_EQ (names, c.names) << c.what;

        // In the first case this is the cache as the test wrote it. In the other two the probe
        // must have written its own, as the one before had another key or no surviving entry.
        juce::Array<ScannedPlugin> stored;
        EXPECT_TRUE (scanner.readQuickCache (key, stored, true)) << c.what << ": the cache holds this key afterwards";
    }
}

TEST_F (PluginScannerScans, deletingTheProcessorDuringADeepScanWaitsForItAndLeavesNoCache)
{
    // The module description lies on a file system that holds the scan inside the classification,
    // in the description's open, until the scan is cancelled.
    std::unique_ptr<GlimmerodeAudioProcessor> processor = std::make_unique<GlimmerodeAudioProcessor>();
    // The blocker's thread uses this reference through the lambda. The blocker is declared after
    // the processor and so is destroyed before it on an early return, which ends that thread while
    // the scanner still exists.
    auto& scanner = processor->getPluginScanner();
    HeldFileSystem blocker (scanFolder.getChildFile ("Blocker.vst3"), "moduleinfo.json", "{\"Category\": \"Instrument\"}",
                            [&scanner] { return scanner.isCancelled(); });
    if (! blocker.failure.empty())
        GTEST_SKIP() << "no file system of our own to hold the scan with: " << blocker.failure;

    bool finishedPosted = false;
    scanner.startDeepScanThread (folders(), [&finishedPosted] { finishedPosted = true; });
    // Deleting the processor before this point could cancel the scan before it had opened
    // anything, and the test would not cover a scan caught midway.
    ASSERT_TRUE (runUntil ([&] { return blocker.opening.load(); }));

    // Deletion cancels the scan, which makes isCancelled true; the blocker then answers the open,
    // the scan runs out and the destructor can return. `opened` is set before that answer, so if
    // it is still false on the next line, the destructor did not wait.
    processor.reset();
    EXPECT_TRUE (blocker.opened.load()) << "teardown returned before the scan had ended";

    EXPECT_FALSE (PluginScanner::getScanResultsCacheFile().exists());
    // The end of the scan is reported through the message loop, so the callback runs only when the
    // loop is given a moment.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (finishedPosted) << "a cancelled scan still reports its end";
}

TEST_F (PluginScannerScans, aLoopbackServersListRatesABundleAtTheNextDeepScan)
{
    fakeBundle (scanFolder, "Nova Lead.vst3");
    const auto served = root.getChildFile ("www");
    ASSERT_TRUE (served.createDirectory().wasOk());
    ASSERT_TRUE (served.getChildFile ("compat.json").replaceWithText (
        "[{\"name\":\"Nova Lead\",\"tier\":\"verified\",\"notes\":\"Global > MPE on, MPE presets included\"}]"));

    LoopbackServer server (served);
    ASSERT_GT (server.port, 0) << "python3 http.server did not start";
    PluginScanner::setCompatListAddress (server.address ("compat.json"));

    PluginScanner scanner;
    int listChanges = 0;
    scanner.setListChangedCallback ([&listChanges] { ++listChanges; });

    // The scan starts the fetch but does not wait for it, so it rates the bundle with what is
    // known so far, and neither the table nor a module info covers this one.
    scanner.runDeepScan (folders(), {});
    ASSERT_EQ (scanner.copyList().size(), 1);
    EXPECT_EQ (scanner.copyList()[0].tier, PluginTier::Unknown) << "the fetch has only just started";

    ASSERT_TRUE (runUntil ([&] { return listChanges > 0; }));
    EXPECT_EQ (scanner.copyList()[0].tier, PluginTier::Unknown) << "merged entries wait for the next deep scan";

    // Only a new scan rates the bundle against the merged entries: "verified" becomes
    // MpeCompatible and the served notes become the setup note.
    scanner.runDeepScan (folders(), {});
    const auto rated = scanner.copyList();
    ASSERT_EQ (rated.size(), 1);
    EXPECT_EQ (rated[0].tier, PluginTier::MpeCompatible);
    EXPECT_EQ (rated[0].setupNote, "Global > MPE on, MPE presets included");
}

TEST_F (PluginScannerScans, aRemoteListIsReadUpToOneMebibyte)
{
    const auto served = root.getChildFile ("www");
    ASSERT_TRUE (served.createDirectory().wasOk());
    const juce::String early = "{\"name\":\"Early\",\"tier\":\"verified\"}";
    const juce::String late = "{\"name\":\"Late\",\"tier\":\"verified\"}";
    // The filler alone is as long as the limit, so "Late" starts past it however long the first
    // record is. The text is cut somewhere in the blanks, which leaves the array unclosed, and the
    // record before the cut must still be kept.
    const juce::String filler = juce::String::repeatedString (" ", PluginScanner::kMaxCompatListBytes);
    ASSERT_TRUE (served.getChildFile ("big.json").replaceWithText ("[" + early + "," + filler + late + "]"));

    LoopbackServer server (served);
    ASSERT_GT (server.port, 0) << "python3 http.server did not start";
    PluginScanner::setCompatListAddress (server.address ("big.json"));

    PluginScanner scanner;
    int listChanges = 0;
    scanner.setListChangedCallback ([&listChanges] { ++listChanges; });
    scanner.startCompatListFetch();
    ASSERT_TRUE (runUntil ([&] { return listChanges > 0; }));

    // Remote entries are stored under lower-case names, hence "early" and "late".
    const auto remote = scanner.copyRemoteCompat();
    EXPECT_EQ (remote.count ("early"), 1u);
    EXPECT_EQ (remote.count ("late"), 0u) << "a record past the first mebibyte";
}

TEST_F (PluginScannerScans, aNameWithABarOrLineBreakIsListedWithSpacesAndItsPathStaysOutOfTheResultsCache)
{
    // Linux allows both a bar and a line break in a file name, so a scan can really meet them. The
    // shown name can be cleaned up, but the path has to stay exact or it would no longer lead to
    // the bundle.
    fakeBundle (scanFolder, "Pipe|Dream.vst3");
    fakeBundle (scanFolder, "Two\nLines.vst3");
    fakeBundle (scanFolder, "Plain.vst3");

    PluginScanner scanner;
    scanner.runDeepScan (folders(), {});
    const auto list = scanner.copyList();
    ASSERT_EQ (list.size(), 3);
    EXPECT_EQ (list[0].name, "Pipe Dream");
    EXPECT_EQ (list[2].name, "Two Lines");

    PluginScanner later;
    ASSERT_TRUE (later.loadScanResultsCache());
    // The results cache separates fields with bars and entries with line breaks, so a path holding
    // either would be read back as something else. Of the three entries only Plain can be written.
    ASSERT_EQ (later.copyList().size(), 1) << "paths that cannot be written are left out, nothing else is added";
    EXPECT_EQ (later.copyList()[0].name, "Plain");

    PluginScanner quick;
    quick.appendToList (list);
    // The same three entries go through the other cache, whose encoded fields cannot clash with
    // its separators, so the list comes back complete and in the same order.
    PluginScanner::writeQuickCache ("key", quick.copyList());
    juce::Array<ScannedPlugin> readBack;
    ASSERT_TRUE (quick.readQuickCache ("key", readBack, true));
    EXPECT_EQ (readBack, list) << "the quick cache's Base64 fields carry every character";
}
