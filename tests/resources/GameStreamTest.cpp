/*
 * Checks how a level's game stream is filled: from its cooked copy, from the level file's path
 * alone, or through the installed level reader. The fixture saves a stream as the cooked copy,
 * reads and rewrites its bytes, and requests it through the game stream library. A request hands
 * back a stream even when the copy is absent or damaged, so the tests look at its missing mark,
 * buffer and path and at the log. The level reader is a global pointer, which a test that sets it
 * has to clear again.
 */
#include "resources/GameStream.h"
#include "resources/LibraryTestSupport.h"

#include "kernel/system/LogTestSupport.h"

#include <algorithm>

namespace
{
// The cooked copy of Levels\Test\Hub.level.ot, as the cook tool writes it.
constexpr const char* kCooked = "Root/_Cooking/Levels/Test/Hub.level.ot.GameStream.gen";

// Makes n bytes that differ from their neighbours, so a shifted or reordered buffer shows up.
// Values wrap at 256: index 36 gives 253 and index 37 gives 260, stored as 4.
std::vector<u8> Pattern(u32 n)
{
    std::vector<u8> bytes(n);
    for (u32 i = 0; i < n; ++i)
        bytes[i] = u8(i * 7 + 1);
    return bytes;
}

class GameStreamTest : public LibraryTest
{
protected:
    // Saves a stream with the given buffer as the cooked copy.
    void WriteCooked(const std::vector<u8>& buffer)
    {
        // The folder has to exist before the save; the stream is built in memory and goes through
        // the ordinary object saver, so its layout is that of a real cooked file.
        MakeFolder("Root/_Cooking/Levels/Test");
        qCGameStream stream;
        stream.m_sSourcePath = "C:\\Levels\\Hub.level.ot"_qs;
        for (u8 b : buffer)
            stream.m_oBuffer.m_Buffer.Append(b);
        ASSERT_TRUE(SaveObjectToFile(&stream, EnginePath(kCooked), true));
    }
    std::vector<u8> ReadCooked() const
    {
        std::ifstream in(m_sTemp + "/" + kCooked, std::ios::binary);
        return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
    }
    void WriteBytes(const std::vector<u8>& bytes) const
    {
        std::ofstream(m_sTemp + "/" + kCooked, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The library takes the flags by pointer, so the address of the by-value parameter is passed;
    // it need only live for the call. The returned slot keeps the stream referenced.
    qCTResourcePtr<qCGameStream> Request(u32 flags)
    {
        qCTResourcePtr<qCGameStream> slot;
        GetGameStreamLibrary().GetResource(qCResourceRef("Levels"_qs, "Test\\Hub.level.ot"_qs), &flags, slot);
        return slot;
    }
};
} // namespace

TEST_F(GameStreamTest, CookedCopyLoadsWithItsBufferIntact)
{
    Write("Root/Levels/Test/Hub.level.ot", "//QPROJECT qCTextSaver\n");
    const std::vector<u8> buffer = Pattern(300);
    WriteCooked(buffer);
    Open();
    auto stream = Request(1);
    ASSERT_NE(stream.Get(), nullptr);
    EXPECT_FALSE(stream->IsMissing());
    EXPECT_EQ(stream->GetSourcePath(), "C:\\Levels\\Hub.level.ot"_qs);
    // This has to be an assertion that stops the test: the comparison below reads 300 bytes from
    // the stream's data and would run past a shorter buffer.
    ASSERT_EQ(stream->GetBuffer().GetSize(), 300u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), stream->GetBuffer().m_Buffer.GetData()));
    u64 ram = 0, vram = 0;
    stream->GetMemoryUsage(ram, vram);
    // Memory use is the object itself plus the bytes in its buffer.
    EXPECT_EQ(ram, sizeof(qCGameStream) + 300u);
    EXPECT_EQ(qCGameStream::s_pMetaClass->GetLabel(), "Game Stream"_qs);
    // Seeds for the cooked-stream fuzz target, on demand.
    if (const char* seeds = std::getenv("Q_GAME_STREAM_SEED_DIR"))
        std::filesystem::copy_file(m_sTemp + "/" + kCooked, std::string(seeds) + "/cooked-300.gen",
                                   std::filesystem::copy_options::overwrite_existing);
}

// With the no-cooked-copy flag the load succeeds without reading the level: the buffer stays empty
// and the stream only learns the full path, here the one ending in Root\Levels\Test\Hub.level.ot.
TEST_F(GameStreamTest, FlagEightOnlyRecordsTheLevelPath)
{
    Write("Root/Levels/Test/Hub.level.ot", "level");
    Open();
    auto stream = Request(1 | ResourceLoad_NoCookedCopy);
    EXPECT_FALSE(stream->IsMissing());
    EXPECT_EQ(stream->GetBuffer().GetSize(), 0u);
    EXPECT_TRUE(stream->GetSourcePath().EndsWith("Root\\Levels\\Test\\Hub.level.ot"_qs)) << stream->GetSourcePath().CStr();
}

// The level file is the entry's full path alone: an entry known only by its cooked copy (cache
// mode) has none, whatever copy lies beside the cooked one.
TEST(GameStream, TheLevelFileIsTheEntrysFullPath)
{
    struct Case
    {
        const char* m_pFullPath;
        const char* m_pCookedPath;
        const char* m_pSourcePath;
    };
    const Case cases[] = {
        {"C:\\Res\\Levels\\Hub.level.ot", "", "C:\\Res\\Levels\\Hub.level.ot"},
        {"", "C:\\Res\\_Cooking\\Levels\\Hub.level.ot.GameStream.gen", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pCookedPath);
        qSResourceDbEntry entry;
        entry.m_sFullPath = qCTString<>(c.m_pFullPath);
        entry.m_sCookedPath = qCTString<>(c.m_pCookedPath);
        qCGameStream stream;
        stream.m_pDatabaseEntry = &entry;
        stream.m_uLoadFlags = ResourceLoad_NoCookedCopy;
        EXPECT_TRUE(stream.Load());
        EXPECT_EQ(stream.GetSourcePath(), qCTString<>(c.m_pSourcePath));
        // The entry is a local that no database owns, so the stream is detached from it before its
        // destructor runs.
        stream.m_pDatabaseEntry = nullptr;
    }
    // A stream with no database entry at all still loads under this flag; it just has no path to
    // record.
    qCGameStream alone;
    alone.m_uLoadFlags = ResourceLoad_NoCookedCopy;
    EXPECT_TRUE(alone.Load());
    EXPECT_TRUE(alone.GetSourcePath().IsEmpty());
}

TEST_F(GameStreamTest, MissingOrBrokenCookedCopiesGiveMissingStreams)
{
    Write("Root/Levels/Test/Hub.level.ot", "level");
    Open();
    {
        // Nothing has been cooked yet. The level file itself exists, but it is not used as a
        // substitute: the stream is missing and the log names both the level and the absent copy.
        CLogCapture log;
        auto stream = Request(1);
        EXPECT_TRUE(stream->IsMissing());
        EXPECT_TRUE(log.Contains({"Test\\Hub.level.ot", "GameStream.gen", "missing"}, qSLogLevel::Error));
    }
    const std::vector<u8> buffer(100, 0xAB);
    WriteCooked(buffer);
    const std::vector<u8> good = ReadCooked();
    // "BufferLen" 100 followed by the buffer: made to claim far more than the file holds.
    const u8 needle[] = {100, 0, 0, 0, 0xAB, 0xAB};
    // The four length bytes are stored lowest first, so 100 reads as 100, 0, 0, 0. Two buffer
    // bytes are added to the pattern to avoid matching some other 100 in the file.
    const auto at = std::search(good.begin(), good.end(), std::begin(needle), std::end(needle));
    ASSERT_NE(at, good.end());
    std::vector<u8> lying = good;
    // Setting the highest length byte to 0x7F turns 100 (0x64) into 0x7F000064, which is
    // 2130706532, the number looked for in the log below.
    lying[size_t(at - good.begin()) + 3] = 0x7F;
    // Here the length still says 100, but the last 40 bytes of the file are gone.
    std::vector<u8> truncated(good.begin(), good.end() - 40);
    for (const std::vector<u8>* bytes : {&lying, &truncated})
    {
        // The stream of the previous request is unreferenced but still cached. Without the purge
        // the next request would get that same missing stream back and never read the new bytes.
        PurgeUnusedResources();
        WriteBytes(*bytes);
        CLogCapture log;
        auto stream = Request(1);
        EXPECT_TRUE(stream->IsMissing());
        EXPECT_EQ(stream->GetBuffer().GetSize(), 0u);
        // A failed read leaves nothing half filled: both the buffer and the source path are empty.
        EXPECT_TRUE(stream->GetSourcePath().IsEmpty());
        EXPECT_TRUE(log.Contains({"GameStream.gen", "cannot be read"}, qSLogLevel::Error));
        if (bytes == &lying)
        {
            // Refused on its length, before anything is allocated.
            EXPECT_TRUE(log.Contains("2130706532", qSLogLevel::Error)) << log.Text();
        }
    }
}

// Follows one stream through its states: failing to load without a reader, filled by one, marked
// missing, and reset.
TEST_F(GameStreamTest, LoadGoesThroughTheInstalledLevelReader)
{
    Write("Root/Levels/Test/Hub.level.ot", "level");
    Open();
    CLogCapture log;
    auto without = Request(1 | ResourceLoad_NoCookedCopy | 0x20);
    EXPECT_FALSE(without->IsMissing());
    // Under its default flags a stream needs the reader, so with none installed Load returns false
    // and logs why.
    SetGameStreamLevelReader(nullptr);
    qCGameStream stream;
    EXPECT_FALSE(stream.Load());
    EXPECT_TRUE(log.Contains("no level reader", qSLogLevel::Error));

    // A reader whose levels hold nothing: the stream writes what the reader makes of them.
    struct CTagReader : qIGameStreamLevelReader
    {
        void CreateLevel(qSGameStreamLevel&) override {}
        void DestroyLevel(qSGameStreamLevel& level) override { level = qSGameStreamLevel(); }
        bool ReadLevelText(qSGameStreamLevel&, const qCTString<>&) override { return true; }
        void DropExcludedObjects(qCGameLevel*) override {}
        void ApplyGameObjectContext(qCGameLevel*) override {}
        bool WriteLevelBinary(const qSGameStreamLevel&, qCMemoryBinaryStream& out) override
        {
            const u32 tag = qCGameStream::kLevelBufferTag;
            // Write returns the number of bytes written; anything but the full four counts as
            // failure. These four bytes are the whole buffer checked below.
            return out.Write(&tag, sizeof(tag)) == i64(sizeof(tag));
        }
    } reader;
    SetGameStreamLevelReader(&reader);
    EXPECT_TRUE(stream.Load());
    EXPECT_EQ(stream.GetBuffer().GetSize(), 4u);
    // Marking the stream missing empties its path; Reset then empties the buffer and lifts the
    // missing mark, so the object could be loaded afresh.
    stream.MarkMissing();
    EXPECT_TRUE(stream.GetSourcePath().IsEmpty());
    stream.Reset();
    EXPECT_EQ(stream.GetBuffer().GetSize(), 0u);
    EXPECT_FALSE(stream.IsMissing());
    // The reader is a local object and the installed pointer is global, so it has to be cleared
    // before the function returns or it would dangle.
    SetGameStreamLevelReader(nullptr);
}
