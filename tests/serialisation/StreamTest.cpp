/*
 * Checks the exact behaviour of the text and binary streams, in memory and on disk, by feeding
 * them known bytes and comparing results, positions and end flags. Both kinds share interfaces but
 * differ in details: the memory text stream swallows blank lines and writes plain line feeds,
 * while the file text stream keeps blank lines and writes CR LF. Memory tests reach into the
 * streams' buffers and positions directly. File tests run in a temporary folder of their own and
 * compare raw bytes through the standard library. CopyTextStream, WriteMemoryStreamTo and
 * ReadWholeFile connect the two kinds.
 */
#include "serialisation/FileStream.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/Stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
std::vector<std::string> ReadAllLines(qIReadTextStream& in, u32 size = 256)
{
    std::vector<std::string> lines;
    // One byte more than the stream is told about. It must still be '#' after each read, which
    // catches a write past the given size.
    std::vector<char> buffer(size + 1, '#');
    // The bound ends the loop even if a stream never reports its end.
    for (int guard = 0; guard < 100; ++guard)
    {
        const i32 n = in.ReadLine(buffer.data(), size);
        EXPECT_EQ(buffer[size], '#') << "wrote past the buffer";
        // A negative result means failure. It is added as a visible entry, so the comparison with
        // the expected lines fails instead of the error being lost.
        if (n < 0)
        {
            lines.push_back("<error>");
            break;
        }
        EXPECT_EQ(size_t(n), std::strlen(buffer.data()));
        // A length of 0 alone may be a real blank line. Only together with the end flag does it
        // mean that nothing is left.
        if (n == 0 && in.IsEof())
            break;
        lines.emplace_back(buffer.data(), size_t(n));
    }
    return lines;
}

// Takes the length explicitly, so that a text can contain a NUL. The overload below stops at the
// first one.
qCMemoryTextStream MemoryText(const char* text, u32 length)
{
    qCMemoryTextStream stream;
    stream.m_sText = qCTString<qChar>(text, length);
    stream.m_iReadPos = 0;
    return stream;
}

qCMemoryTextStream MemoryText(const char* text)
{
    return MemoryText(text, u32(std::strlen(text)));
}

std::vector<u8> Bytes(const qCMemoryBinaryStream& stream)
{
    return std::vector<u8>(stream.m_Buffer.begin(), stream.m_Buffer.end());
}
} // namespace

TEST(MemoryTextStream, ReadLineSplitsAtLineEndsAndSwallowsBlankLines)
{
    struct Case
    {
        const char* text;
        u32 size;
        std::vector<std::string> lines;
    };
    // Line ends that follow a line are swallowed as one run, so "b\n\nc" has no empty line in
    // between. A line end at the very start has no line before it, which is why the second case
    // begins with an empty line.
    const Case cases[] = {
        {"a\r\nb\n\nc", 256, {"a", "b", "c"}},
        {"\nfirst\r\r\n\nsecond\n", 256, {"", "first", "second"}},
        {"last line without end", 256, {"last line without end"}},
        {"", 256, {}},
        // A line longer than the buffer comes back in pieces of size - 1.
        {"abcdefg\nh", 4, {"abc", "def", "g", "h"}},
    };
    for (const Case& c : cases)
    {
        qCMemoryTextStream stream = MemoryText(c.text);
        EXPECT_EQ(ReadAllLines(stream, c.size), c.lines) << c.text;
        EXPECT_TRUE(stream.IsEof());
    }
}

TEST(MemoryTextStream, TextEndsAtItsFirstNul)
{
    // Six characters with a NUL at index 2. The "cd" behind it is never returned, and the stream
    // counts as finished.
    qCMemoryTextStream stream = MemoryText("ab\0cd\n", 6);
    EXPECT_EQ(ReadAllLines(stream), std::vector<std::string>{"ab"});
    EXPECT_TRUE(stream.IsEof());
}

TEST(MemoryTextStream, LinesEndAtEveryPositionOfALongLine)
{
    // The line scan takes several bytes at a time: each line end, at each offset from the start,
    // and a buffer limit inside a run of plain bytes must still cut the line exactly there.
    for (u32 at = 0; at < 20; ++at)
        for (const char end : {'\n', '\r', '\0'})
        {
            std::string text(at, 'x');
            text += end;
            text += "next";
            // The length is passed along because for the '\0' case c_str() alone would hide the
            // "next" that must not be read.
            qCMemoryTextStream stream = MemoryText(text.c_str(), u32(text.size()));
            const std::vector<std::string> expected =
                end == '\0' ? std::vector<std::string>{std::string(at, 'x')}
                             : std::vector<std::string>{std::string(at, 'x'), "next"};
            // A NUL in first place makes the text empty, so there is not even one empty line to
            // return.
            if (at == 0 && end == '\0')
                EXPECT_TRUE(ReadAllLines(stream).empty()) << at;
            else
                EXPECT_EQ(ReadAllLines(stream), expected) << at << " " << int(end);
        }
    qCMemoryTextStream stream = MemoryText("0123456789abcdefghij\n");
    // A size of 12 leaves 11 characters besides the terminator. The 20 characters before the line
    // feed therefore come back as 11 and 9.
    EXPECT_EQ(ReadAllLines(stream, 12), (std::vector<std::string>{"0123456789a", "bcdefghij"}));
}

TEST(MemoryTextStream, ReadHexAlwaysMovesOnByTwo)
{
    qCMemoryTextStream stream = MemoryText("0A 1B");
    u32 value = 0;
    ASSERT_TRUE(stream.ReadHex(&value));
    EXPECT_EQ(value, 0x0Au);
    EXPECT_EQ(stream.m_iReadPos, 2);
    // The blank is skipped by the scan, yet the position moves by 2 only: onto the B.
    ASSERT_TRUE(stream.ReadHex(&value));
    EXPECT_EQ(value, 0x1Bu);
    EXPECT_EQ(stream.m_iReadPos, 4);

    // A failed scan leaves the value alone but still moves on by 2, so the next call reads the
    // "12" behind the bad pair.
    qCMemoryTextStream bad = MemoryText("zz12");
    value = 7;
    EXPECT_FALSE(bad.ReadHex(&value));
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(bad.m_iReadPos, 2);
    EXPECT_TRUE(bad.ReadHex(&value));
    EXPECT_EQ(value, 0x12u);
    EXPECT_TRUE(bad.IsEof());
    EXPECT_FALSE(bad.ReadHex(&value));
}

TEST(MemoryTextStream, WritesAppendToTheTextAndReadBack)
{
    qCMemoryTextStream stream;
    EXPECT_TRUE(stream.WriteLine(qCTString<qChar>("one")));
    EXPECT_TRUE(stream.Printf("%d-%s", 2, "two"));
    // Printing an empty string succeeds on a memory stream. The file stream returns false for the
    // same call.
    EXPECT_TRUE(stream.Printf("%s", ""));
    EXPECT_TRUE(stream.Format("\n%u\n", 3u));
    EXPECT_STREQ(stream.m_sText.CStr(), "one\n2-two\n3\n");
    EXPECT_EQ(ReadAllLines(stream), (std::vector<std::string>{"one", "2-two", "3"}));
}

TEST(Streams, NamesForMessages)
{
    qCMemoryTextStream text;
    qCMemoryBinaryStream binary;
    EXPECT_STREQ(static_cast<qIReadTextStream&>(text).GetName().CStr(), "<Unbknown Text Stream>");
    EXPECT_EQ(static_cast<qIReadBinaryStream&>(binary).GetName().GetLength(), 0u);
}

TEST(Streams, MemoryStreamsTellWhatRemains)
{
    qCMemoryTextStream text = MemoryText("ab\ncd\0ef", 8);
    EXPECT_EQ(text.GetRemaining(), 5); // up to the NUL
    char line[8];
    text.ReadLine(line);
    // "ab" and its line feed took three of the five characters.
    EXPECT_EQ(text.GetRemaining(), 2);
    text.ReadLine(line);
    EXPECT_EQ(text.GetRemaining(), 0);
    EXPECT_TRUE(text.IsEof());
    // A new text in the same stream is measured anew.
    text.m_sText = qCTString<qChar>("xyz");
    text.m_iReadPos = 1;
    EXPECT_EQ(text.GetRemaining(), 2);

    qCMemoryBinaryStream binary;
    binary.Write("12345", 5);
    EXPECT_EQ(binary.GetRemaining(), 5);
    char bytes[4];
    ASSERT_TRUE(binary.Read(bytes, 4));
    EXPECT_EQ(binary.GetRemaining(), 1);
    // A read position past the end is accepted here. What remains is then 0 and not a negative
    // number.
    binary.SetReadPos(9);
    EXPECT_EQ(binary.GetRemaining(), 0);
}

TEST(Streams, CopyTextStreamCopiesLines)
{
    qCMemoryTextStream from = MemoryText("x\r\ny\n\nz");
    qCMemoryTextStream to;
    EXPECT_TRUE(CopyTextStream(from, to));
    // CR LF and the blank line are already gone when the source returns its lines. Each copied
    // line gets one line feed, even the last, which had none.
    EXPECT_STREQ(to.m_sText.CStr(), "x\ny\nz\n");

    qCMemoryTextStream empty;
    qCMemoryTextStream untouched;
    // An empty source is a successful copy that writes nothing, not even a line feed.
    EXPECT_TRUE(CopyTextStream(empty, untouched));
    EXPECT_EQ(untouched.m_sText.GetLength(), 0u);
}

TEST(MemoryBinaryStream, WritesGrowOrOverwriteAtTheWritePosition)
{
    qCMemoryBinaryStream stream;
    const u8 four[] = {1, 2, 3, 4};
    const u8 two[] = {9, 8};
    EXPECT_EQ(stream.Write(four, 0), 0);
    EXPECT_EQ(stream.Write(four, 4), 4);
    // Moving back turns the next write into an overwrite: bytes 1 and 2 are replaced, the size
    // stays 4 and the position ends at 3.
    ASSERT_TRUE(stream.SetWritePos(1));
    EXPECT_EQ(stream.Write(two, 2), 2);
    EXPECT_EQ(Bytes(stream), (std::vector<u8>{1, 9, 8, 4}));
    EXPECT_EQ(stream.m_uWritePos, 3u);
    // Writing over the end grows by the missing bytes only.
    EXPECT_EQ(stream.Write(two, 2), 2);
    EXPECT_EQ(Bytes(stream), (std::vector<u8>{1, 9, 8, 9, 8}));

    // The end itself is a valid write position, anything beyond it is not. With 5 bytes, 6 is
    // refused and leaves the position where it was.
    EXPECT_FALSE(stream.SetWritePos(6));
    EXPECT_EQ(stream.m_uWritePos, 5u);
    EXPECT_TRUE(stream.SetWritePos(5));

    // A write position left beyond a replaced buffer zero-fills the gap.
    stream.m_Buffer.Resize(2);
    // The position is still 5 while the buffer has shrunk to 2 bytes. The new byte lands at index
    // 5, and indexes 2 to 4 are filled with zeros.
    EXPECT_EQ(stream.Write(two, 1), 1);
    EXPECT_EQ(Bytes(stream), (std::vector<u8>{1, 9, 0, 0, 0, 9}));
}

TEST(MemoryBinaryStream, ReadsFailAtTheEndAndPastItWithoutMoving)
{
    qCMemoryBinaryStream stream;
    const u8 data[] = {10, 20, 30};
    stream.Write(data, 3);
    u8 out[4] = {};
    EXPECT_TRUE(stream.Read(out, 0));
    // Reads are all or nothing: 4 bytes from 3 fail and the position stays at 0.
    EXPECT_FALSE(stream.Read(out, 4));
    EXPECT_EQ(stream.m_uReadPos, 0u);
    EXPECT_TRUE(stream.Read(out, 2));
    EXPECT_EQ(out[1], 20);
    EXPECT_FALSE(stream.IsEof());
    EXPECT_FALSE(stream.Read(out, 2));
    EXPECT_EQ(stream.m_uReadPos, 2u);
    EXPECT_TRUE(stream.Read(out, 1));
    EXPECT_TRUE(stream.IsEof());
    // At the end even an empty read fails.
    EXPECT_FALSE(stream.Read(out, 0));

    // Rewind resets the read position only. The next write would still append after the third
    // byte.
    stream.Rewind();
    EXPECT_EQ(stream.m_uReadPos, 0u);
    EXPECT_EQ(stream.m_uWritePos, 3u);
    const qSMemoryUnread all = stream.GetUnread();
    EXPECT_EQ(all.uSize, 3u);
    EXPECT_EQ(all.pData, stream.m_Buffer.GetData());
    stream.SetReadPos(7);
    // Past the end there is no unread part, so the size is 0 and the pointer is null.
    EXPECT_EQ(stream.GetUnread().uSize, 0u);
    EXPECT_EQ(stream.GetUnread().pData, nullptr);
}

TEST(MemoryBinaryStream, SkipsStayInsideTheBuffer)
{
    struct Case
    {
        u32 from;
        // 64 bits wide, so the cases can include the extreme offsets, where simply adding the
        // position could overflow.
        i64 offset;
        bool ok;
        u32 to;
    };
    // Over 4 bytes.
    const Case reads[] = {
        {0, 4, true, 4},  {1, 3, true, 4},  {1, 4, false, 1}, {2, -2, true, 0},
        {2, -3, false, 2}, {4, -1, false, 4}, {0, INT64_MIN, false, 0}, {3, INT64_MAX, false, 3},
    };
    // Skipping back from the end works for writes, as {4, -4} lands on 0. For reads the table
    // above refuses -1 from 4, because a finished read stream cannot be skipped.
    const Case writes[] = {
        {0, 4, true, 4},  {4, -4, true, 0},          {4, 1, false, 4},       {1, -2, false, 1},
        {4, 0, true, 4},  {2, INT64_MIN, false, 2}, {2, INT64_MAX, false, 2},
    };
    const u8 data[] = {1, 2, 3, 4};
    for (const Case& c : reads)
    {
        qCMemoryBinaryStream stream;
        stream.Write(data, 4);
        stream.SetReadPos(c.from);
        EXPECT_EQ(stream.SkipRead(c.offset), c.ok) << c.from << " " << c.offset;
        // A refused skip must leave the position at its start value, which is why failing cases
        // repeat it as their target.
        EXPECT_EQ(stream.m_uReadPos, c.to);
    }
    for (const Case& c : writes)
    {
        qCMemoryBinaryStream stream;
        stream.Write(data, 4);
        ASSERT_TRUE(stream.SetWritePos(c.from));
        EXPECT_EQ(stream.SkipWrite(c.offset), c.ok) << c.from << " " << c.offset;
        EXPECT_EQ(stream.m_uWritePos, c.to);
    }
}

TEST(MemoryBinaryStream, BufferSizeAndClear)
{
    qCMemoryBinaryStream stream;
    const u8 data[] = {5, 6};
    stream.Write(data, 2);
    stream.Read(const_cast<u8*>(data), 1);
    // The write and read above moved both positions off 0, so the zeros checked below show that
    // setting a size resets them. The buffer gets exactly the requested capacity, and the bytes
    // added are zero.
    u8* bytes = stream.SetBufferSize(5);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes, stream.m_Buffer.GetData());
    EXPECT_EQ(stream.m_Buffer.GetCount(), 5u);
    EXPECT_EQ(stream.m_Buffer.GetCapacity(), 5u);
    EXPECT_EQ(bytes[4], 0);
    EXPECT_EQ(stream.m_uReadPos, 0u);
    EXPECT_EQ(stream.m_uWritePos, 0u);

    // A size of 0 frees the buffer, so the null result here is the expected outcome and not a
    // failure.
    EXPECT_EQ(stream.SetBufferSize(0), nullptr);
    EXPECT_EQ(stream.m_Buffer.GetData(), nullptr);

    stream.Write(data, 2);
    stream.Clear();
    EXPECT_EQ(stream.m_Buffer.GetData(), nullptr);
    EXPECT_EQ(stream.m_uWritePos, 0u);
    EXPECT_TRUE(stream.IsEof());
}

TEST(MemoryBinaryStream, WriteMemoryStreamToWritesTheWholeBuffer)
{
    qCMemoryBinaryStream from;
    const u8 data[] = {1, 2, 3};
    from.Write(data, 3);
    // Both positions of the source are moved away from the start. The copy must ignore them and
    // still write all three bytes.
    from.SetWritePos(1);
    from.SkipRead(2);
    qCMemoryBinaryStream to;
    EXPECT_EQ(WriteMemoryStreamTo(to, from), 3);
    EXPECT_EQ(Bytes(to), (std::vector<u8>{1, 2, 3}));
    qCMemoryBinaryStream empty;
    EXPECT_EQ(WriteMemoryStreamTo(to, empty), 0);

    // Appending a stream to itself reads from the buffer that the write grows.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(WriteMemoryStreamTo(to, to), i64(3) << i);
    // The buffer doubles with each pass, from 3 through 6, 12 and 24 to 48 bytes, and each call
    // returns the size before it. The last byte must still be the 3 that ended the original data.
    EXPECT_EQ(to.m_Buffer.GetCount(), 48u);
    EXPECT_EQ(to.m_Buffer[47], 3);
}

// ---------------------------------------------------------------------------------------------
// File streams

namespace
{
// Gives each test a fresh folder, as gtest builds a new fixture and calls SetUp and TearDown
// around every single test.
class FileStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/streamtestXXXXXX";
        // mkdtemp replaces the six X characters in place, so it needs the string's own writable
        // buffer. The pattern is the real folder name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_Folder); }

    std::string PathOf(const char* name) const { return m_Folder + "/" + name; }

    std::string Put(const char* name, const std::string& bytes) const
    {
        const std::string path = PathOf(name);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out. Binary mode keeps the line ends exactly as
        // given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static std::string Get(const std::string& path)
    {
        // Binary mode again, so that a CR LF written by a stream is seen as two bytes.
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    std::string m_Folder;
};
} // namespace

TEST_F(FileStreamTest, ReadLineCutsAtCrOrLfAndReportsTheEnd)
{
    qCFileTextStream stream;
    ASSERT_TRUE(stream.OpenRead(Put("lines.txt", "a\r\nb\n\nc").c_str()));
    char buffer[64];
    // Unlike the memory stream, the file stream returns the blank line between "b" and "c". CR LF
    // still counts as a single line end.
    const char* expected[] = {"a", "b", "", "c"};
    for (const char* line : expected)
    {
        EXPECT_EQ(stream.ReadLine(buffer), i32(std::strlen(line)));
        EXPECT_STREQ(buffer, line);
    }
    EXPECT_TRUE(stream.IsEof());
    // Reading on at the end gives an empty line of length 0, not an error. Callers have to ask
    // IsEof to tell it from a blank line.
    EXPECT_EQ(stream.ReadLine(buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(stream.IsEof());

    // A line feed at the very end: the end shows only after the next, empty, read.
    ASSERT_TRUE(stream.OpenRead(Put("ended.txt", "z\n").c_str()));
    EXPECT_EQ(stream.ReadLine(buffer), 1);
    EXPECT_FALSE(stream.IsEof());
    EXPECT_EQ(stream.ReadLine(buffer), 0);
    EXPECT_TRUE(stream.IsEof());
}

TEST_F(FileStreamTest, ReadLineFailsWhenTheLineDoesNotFit)
{
    struct Case
    {
        std::string bytes;
        // What the first ReadLine must return: the length of the line, or -1 when it does not fit.
        // A lone CR cuts the line, but the bytes behind it still use up room: "ab\rc\n" is 5 bytes
        // and fits, "ab\rcd\n" is 6 and fails.
        i32 first;
    };
    // With a buffer of 6: the line and its line feed get 5 bytes; CR LF counts as one.
    const Case cases[] = {
        {"abcd\nnext\n", 4},
        {"abcd\r\nnext\n", 4},
        {"abcde\nnext\n", -1},
        {"abcde", -1},
        {"abcd", 4},
        {"ab\rc\n", 2},
        {"ab\rcd\n", -1},
    };
    for (const Case& c : cases)
    {
        qCFileTextStream stream;
        ASSERT_TRUE(stream.OpenRead(Put("fit.txt", c.bytes).c_str()));
        // Six marks and a terminator, while the stream is told of 6 bytes. The seventh must stay
        // as it is, and even a failed read has to leave a terminated string.
        char buffer[7] = "######";
        EXPECT_EQ(stream.ReadLine(buffer, 6), c.first) << c.bytes;
        EXPECT_EQ(buffer[6], '\0');
        EXPECT_LT(std::strlen(buffer), 6u);
    }
}

TEST_F(FileStreamTest, WritesLineFeedsAsCrLf)
{
    const std::string path = PathOf("out.ot");
    {
        qCFileTextStream stream;
        ASSERT_TRUE(stream.OpenWrite(path.c_str()));
        EXPECT_TRUE(stream.WriteLine(qCTString<qChar>("x")));
        EXPECT_TRUE(stream.Printf("%d\n%s", 5, "tail\r"));
        // The text before ended with a CR, so this line feed completes the pair across two calls.
        // The expected bytes show "tail" followed by one CR LF and no second CR.
        EXPECT_TRUE(stream.Format("\n"));
        // Nothing to print counts as failure here, unlike on the memory stream.
        EXPECT_FALSE(stream.Printf("%s", ""));
        EXPECT_TRUE(stream.WriteLine(qCTString<qChar>("a\r\nb")));
        // A long text must arrive uncut, both in the file and in the copy made below.
        EXPECT_TRUE(stream.Printf("%s", std::string(3000, 'L').c_str()));
        // Destruction closes and flushes.
    }
    EXPECT_EQ(Get(path), "x\r\n5\r\ntail\r\na\r\nb\r\n" + std::string(3000, 'L'));

    qCFileTextStream in;
    ASSERT_TRUE(in.OpenRead(path.c_str()));
    qCMemoryTextStream copy;
    EXPECT_TRUE(CopyTextStream(in, copy));
    // The CR LF pairs read back as plain line feeds, and the copy puts a line feed after the long
    // last line, which the file does not have.
    EXPECT_EQ(std::string(copy.m_sText.CStr()), "x\n5\ntail\na\nb\n" + std::string(3000, 'L') + "\n");
}

TEST_F(FileStreamTest, CopyTextStreamAddsNoLineAtTheEnd)
{
    // A file ending in a line feed shows its end only after one more empty read. That read must
    // not become an extra line in the copy, whereas the real blank line in "l1\r\n\r\n" is kept
    // and "only" gains its missing line feed.
    const std::pair<std::string, std::string> cases[] = {
        {"l1\nl2\n", "l1\nl2\n"},
        {"l1\r\n\r\n", "l1\n\n"},
        {"", ""},
        {"only", "only\n"},
    };
    for (const auto& [bytes, copied] : cases)
    {
        qCFileTextStream in;
        ASSERT_TRUE(in.OpenRead(Put("copy.txt", bytes).c_str()));
        qCMemoryTextStream out;
        EXPECT_TRUE(CopyTextStream(in, out));
        EXPECT_EQ(std::string(out.m_sText.CStr()), copied) << bytes;
    }
}

TEST_F(FileStreamTest, ReadHexScansTwoDigits)
{
    qCFileTextStream stream;
    // Blanks before the digits are skipped, and the position moves past everything scanned. So 0a
    // and 1B are read one after the other, where a memory stream would move by two characters
    // only. The third call skips the line end and fails on "zz".
    ASSERT_TRUE(stream.OpenRead(Put("hex.txt", " 0a1B\r\nzz").c_str()));
    u32 value = 0;
    EXPECT_TRUE(stream.ReadHex(&value));
    EXPECT_EQ(value, 0x0Au);
    EXPECT_TRUE(stream.ReadHex(&value));
    EXPECT_EQ(value, 0x1Bu);
    EXPECT_FALSE(stream.ReadHex(&value));
}

TEST_F(FileStreamTest, OpenCloseAndStates)
{
    qCFileTextStream stream;
    EXPECT_FALSE(stream.IsOpen());
    // As the checks here show, the state is 3 while closed, 1 while writing and 0 while reading.
    EXPECT_EQ(stream.GetState(), 3u);
    EXPECT_FALSE(stream.OpenRead(PathOf("missing.txt").c_str()));
    // Missing folders are not created, so the open fails.
    EXPECT_FALSE(stream.OpenWrite(PathOf("no/such/folder.txt").c_str()));
    EXPECT_FALSE(stream.IsOpen());

    qIWriteTextStream* writer = nullptr;
    // This overload also hands back the stream's write interface. It points to the same object, so
    // no separate ownership comes with it.
    ASSERT_TRUE(stream.OpenWrite(PathOf("s.txt").c_str(), writer));
    EXPECT_EQ(writer, static_cast<qIWriteTextStream*>(&stream));
    EXPECT_EQ(stream.GetState(), 1u);
    EXPECT_TRUE(stream.IsOpenForWrite());
    EXPECT_FALSE(stream.IsOpenForRead());
    writer->WriteLine(qCTString<qChar>("w"));

    // Opening again closes (and so flushes) the file being written.
    qIReadTextStream* reader = nullptr;
    ASSERT_TRUE(stream.OpenRead(PathOf("s.txt").c_str(), reader));
    EXPECT_EQ(reader, static_cast<qIReadTextStream*>(&stream));
    EXPECT_EQ(stream.GetState(), 0u);
    EXPECT_TRUE(stream.IsOpenForRead());
    EXPECT_FALSE(stream.IsOpenForWrite());
    char line[8];
    // The line is read through a second open of the same stream without an explicit Close before
    // it. Its length of 1 shows that the written "w" had reached the file.
    EXPECT_EQ(reader->ReadLine(line), 1);

    // A failed open leaves the stream closed.
    EXPECT_FALSE(stream.OpenRead(PathOf("missing.txt").c_str()));
    EXPECT_EQ(stream.GetState(), 3u);
    // Closing a stream that is already closed succeeds.
    EXPECT_TRUE(stream.Close());

    qCFileBinaryStream binary;
    ASSERT_TRUE(binary.OpenWrite(PathOf("s.bin").c_str()));
    {
        // The closer shuts the stream at the end of this block, which is what the closed state and
        // the file contents below rely on.
        qSFileStreamCloser closer(&binary);
        EXPECT_EQ(binary.Write("ab", 2), 2);
    }
    EXPECT_FALSE(binary.IsOpen());
    EXPECT_EQ(binary.GetState(), 3u);
    EXPECT_EQ(Get(PathOf("s.bin")), "ab");
    // A closer that was given no stream must be able to go out of scope without doing anything.
    qSFileStreamCloser idle;
}

TEST_F(FileStreamTest, BinaryReadWriteSeekAndSize)
{
    const std::string path = PathOf("data.bin");
    qCFileBinaryStream out;
    ASSERT_TRUE(out.OpenWrite(path.c_str()));
    // Twelve bytes without the terminator. A bare line feed and a CR LF are both included, to show
    // that the binary stream translates neither.
    const char bytes[] = "0123\n\r\n56789";
    EXPECT_EQ(out.Write(bytes, 0), 0);
    EXPECT_EQ(out.Write(bytes, 12), 12);
    EXPECT_EQ(out.GetSize(), 12);
    EXPECT_TRUE(out.Close());
    EXPECT_EQ(Get(path), std::string(bytes, 12));

    qCFileBinaryStream in;
    ASSERT_TRUE(in.OpenRead(path.c_str()));
    EXPECT_EQ(in.GetSize(), 12);
    char got[16] = {};
    EXPECT_TRUE(in.Read(got, 7));
    EXPECT_EQ(std::string(got, 7), "0123\n\r\n");
    // Seven of the 12 bytes are used, so 6 more cannot be had. The failed read sets the end flag.
    EXPECT_FALSE(in.Read(got, 6));
    EXPECT_TRUE(in.IsEof());
    // Reading nothing succeeds even at the end, while a memory stream fails there.
    EXPECT_TRUE(in.Read(got, 0));

    in.Rewind();
    EXPECT_FALSE(in.IsEof());
    // Rewind has cleared the end flag, and offset 10 leaves just the last two bytes, "89".
    ASSERT_TRUE(in.Seek(10));
    u64 count = 99;
    // ReadSome accepts less than was asked for: it returns true with a count of 2, and at the end
    // true with 0. Callers must therefore look at the count and not only at the result.
    EXPECT_TRUE(in.ReadSome(got, 8, count));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(std::string(got, 2), "89");
    EXPECT_TRUE(in.ReadSome(got, 8, count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(in.Seek(-1));
}

TEST_F(FileStreamTest, FileStreamsNameTheirFileAndTellWhatRemains)
{
    const std::string path = Put("named.bin", "0123456789");
    qCFileBinaryStream binary;
    ASSERT_TRUE(binary.OpenRead(path.c_str()));
    EXPECT_STREQ(binary.GetName().CStr(), path.c_str());
    EXPECT_EQ(binary.GetRemaining(), 10);
    char bytes[4];
    ASSERT_TRUE(binary.Read(bytes, 4));
    EXPECT_EQ(binary.GetRemaining(), 6);
    binary.Close();
    EXPECT_EQ(binary.GetName().GetLength(), 0u);
    // Without an open file the answer is -1, which keeps it apart from 0 at the end of an open
    // one.
    EXPECT_EQ(binary.GetRemaining(), -1);

    qCFileTextStream text;
    ASSERT_TRUE(text.OpenRead(path.c_str()));
    EXPECT_STREQ(text.GetName().CStr(), path.c_str());
    EXPECT_EQ(text.GetRemaining(), 10);
    text.Close();
    // After closing, the path is gone. The text stream falls back to its fixed placeholder name,
    // where the binary stream returns an empty one.
    EXPECT_STREQ(text.GetName().CStr(), "<Unbknown Text Stream>");
}

// The stream keeps its read position itself: after every kind of read, seek and failure what
// remains must still match the file's own position.
TEST_F(FileStreamTest, WhatRemainsFollowsEveryReadSeekAndFailure)
{
    // The lines take 4, 6, 2 and 7 bytes with their line ends, and "last" runs on into the long
    // tail. The sums 4, 10, 12 and 19 return in the text checks below.
    std::string content = "ab\r\ncd\ref\n\r\n0a 1B\r\nlast";
    content += std::string(100000, 'x'); // past the read buffer
    const i64 size = i64(content.size());
    const std::string path = Put("walk.txt", content);
    char got[128];

    qCFileBinaryStream binary;
    ASSERT_TRUE(binary.OpenRead(path.c_str()));
    ASSERT_TRUE(binary.Read(got, 3));
    EXPECT_EQ(binary.GetRemaining(), size - 3);
    u64 count = 0;
    ASSERT_TRUE(binary.ReadSome(got, 4, count));
    EXPECT_EQ(binary.GetRemaining(), size - 7);
    ASSERT_TRUE(binary.Seek(i32(size - 2)));
    EXPECT_EQ(binary.GetRemaining(), 2);
    // Only 2 bytes are left when 5 are asked for. The call fails but still uses them up, unlike a
    // memory read, which would not move.
    EXPECT_FALSE(binary.Read(got, 5)); // a short read ends at the end
    EXPECT_EQ(binary.GetRemaining(), 0);
    // A refused seek changes nothing, so the position stays at the end.
    EXPECT_FALSE(binary.Seek(-1));
    EXPECT_EQ(binary.GetRemaining(), 0);
    binary.Rewind();
    EXPECT_EQ(binary.GetRemaining(), size);
    // A thousand reads of 100 bytes take 100000 in total, which leaves 23 and crosses the read
    // buffer many times on the way.
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(binary.Read(got, 100));
    EXPECT_EQ(binary.GetRemaining(), size - 100000);
    // Reopening starts over.
    ASSERT_TRUE(binary.OpenRead(path.c_str()));
    EXPECT_EQ(binary.GetRemaining(), size);

    // CR LF counts two bytes though it reads as one line feed; a lone CR cuts the line, whose rest up
    // to the line feed is read all the same.
    qCFileTextStream text;
    ASSERT_TRUE(text.OpenRead(path.c_str()));
    struct SStep
    {
        i32 length;
        // Bytes consumed from the start of the file, line ends included. The second line returns
        // length 2 yet moves from 4 to 10, since "cd", CR, "ef" and LF are all read.
        i64 readSoFar;
    } lines[] = {{2, 4}, {2, 10}, {0, 12}};
    for (const SStep& step : lines)
    {
        EXPECT_EQ(text.ReadLine(got, sizeof(got)), step.length);
        EXPECT_EQ(text.GetRemaining(), size - step.readSoFar) << step.readSoFar;
    }
    u32 value = 0;
    ASSERT_TRUE(text.ReadHex(&value));
    ASSERT_TRUE(text.ReadHex(&value));
    EXPECT_EQ(value, 0x1Bu);
    // After 12 bytes of lines the two scans take "0a" and " 1B", the blank included: 12 + 2 + 3 =
    // 17.
    EXPECT_EQ(text.GetRemaining(), size - 17);
    EXPECT_EQ(text.ReadLine(got, sizeof(got)), 0); // the rest of the hex line
    EXPECT_EQ(text.GetRemaining(), size - 19);
    EXPECT_EQ(text.ReadLine(got, 8), -1); // too long for the buffer: 7 bytes taken
    EXPECT_EQ(text.GetRemaining(), size - 26);
}

TEST_F(FileStreamTest, ReadWholeFileIntoMemory)
{
    qCMemoryBinaryStream memory;
    EXPECT_FALSE(ReadWholeFile(memory, PathOf("missing.bin").c_str()));

    // The length is given so that the NUL stays part of the file, which must load as 5 bytes with
    // a capacity of exactly 5.
    ASSERT_TRUE(ReadWholeFile(memory, Put("whole.bin", std::string("ab\0cd", 5)).c_str()));
    EXPECT_EQ(Bytes(memory), (std::vector<u8>{'a', 'b', 0, 'c', 'd'}));
    EXPECT_EQ(memory.m_Buffer.GetCapacity(), 5u);

    // Positions survive a non-empty read; an empty file frees the buffer and rewinds.
    memory.m_uReadPos = 3;
    memory.m_uWritePos = 4;
    ASSERT_TRUE(ReadWholeFile(memory, Put("two.bin", "xy").c_str()));
    EXPECT_EQ(Bytes(memory), (std::vector<u8>{'x', 'y'}));
    EXPECT_EQ(memory.m_uReadPos, 3u);
    // An empty file is still a successful read. It ends with no buffer and the read position back
    // at 0.
    ASSERT_TRUE(ReadWholeFile(memory, Put("empty.bin", "").c_str()));
    EXPECT_EQ(memory.m_Buffer.GetData(), nullptr);
    EXPECT_EQ(memory.m_uReadPos, 0u);

    // Through the write interface into a file and back.
    qCMemoryBinaryStream source;
    source.Write("payload", 7);
    qCFileBinaryStream file;
    ASSERT_TRUE(file.OpenWrite(PathOf("copy.bin").c_str()));
    EXPECT_EQ(WriteMemoryStreamTo(file, source), 7);
    // The file must be closed before its bytes are compared, as written data may still be waiting
    // in the stream until then.
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(Get(PathOf("copy.bin")), "payload");
}
