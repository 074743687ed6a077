// The files of a localised text: the string-list layout (versions, flag block, the old vector form,
// limits, short reads, expected counts) and a family read in its slot's language.
#include "ui/LocalText.h"

#include "kernel/files/File.h"
#include "kernel/system/LogTestSupport.h"
#include "kernel/text/Language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Builds the bytes of a test file word by word. Each call returns the object itself, so a whole
// layout can be written as one chain.
struct SBytes
{
    std::vector<u8> m_v;
    // Low byte first, whatever the machine's own order: 0xAABB1111 is stored as 11 11 BB AA.
    SBytes& U32(u32 value)
    {
        for (u32 i = 0; i < 4; ++i)
            m_v.push_back(u8(value >> (8 * i)));
        return *this;
    }
    // A string is its byte length and then its bytes, with no terminator: "b" becomes 01 00 00 00
    // 62.
    SBytes& Str(const std::string& text)
    {
        U32(u32(text.size()));
        m_v.insert(m_v.end(), text.begin(), text.end());
        return *this;
    }
};

// Version 2: reserved, count, then the vector.
SBytes Plain(const std::vector<std::string>& strings)
{
    // The count stands twice, at byte 8 for the header and at byte 12 for the vector. For "one"
    // and "two" that makes four words and two strings of 4 + 3 bytes, 30 bytes in all.
    SBytes b;
    b.U32(2).U32(0).U32(u32(strings.size())).U32(u32(strings.size()));
    for (const std::string& s : strings)
        b.Str(s);
    return b;
}

// Runs the copying reader and hands back its strings even when it fails, so that a case can also
// check what was read before the failure. Texts are taken by length, so a zero byte inside one is
// kept.
std::vector<std::string> Read(const SBytes& b, u32 expected, bool& ok)
{
    qCTVector<qCTString<>> out;
    ok = qCLocalText::ReadStrings(b.m_v.data(), b.m_v.size(), expected, out);
    std::vector<std::string> texts;
    for (const qCTString<>& s : out)
        texts.emplace_back(s.CStr(), s.GetLength());
    return texts;
}
} // namespace

TEST(LocalTextFiles, TheStringListLayoutAndItsLimits)
{
    using V = std::vector<std::string>;
    SBytes flagged;
    // Version 3 puts a flag block after the version: the number of flags, then a name and a value
    // for each. The reserved word, the count and the vector follow as in version 2.
    flagged.U32(3).U32(1).Str("Cooked").Str("1").U32(0).U32(2).U32(2).Str("a").Str("");
    SBytes oldForm;
    // In the old form the mark 0xAABB1111 stands where the vector's count would be, followed by a
    // class name. The name decides what comes next: "qCTVector" has one more string and two more
    // words before the count than "qISerializable". Both end with one word after the last string.
    oldForm.U32(2).U32(0).U32(1).U32(0xAABB1111u).Str("qCTVector").U32(0).U32(0).Str("x").U32(0).U32(0).U32(1).Str("b").U32(9);
    SBytes oldSerializable;
    oldSerializable.U32(2).U32(0).U32(1).U32(0xAABB1111u).Str("qISerializable").U32(0).U32(0).U32(1).Str("c").U32(9);
    SBytes oldShort = oldSerializable;
    // Takes away just the closing word. The string before it is complete and is still returned,
    // but the read as a whole fails.
    oldShort.m_v.resize(oldShort.m_v.size() - 4);
    SBytes tooMany;
    // One above the limit, in the vector's count. The case at the end of this test reads exactly a
    // million.
    tooMany.U32(2).U32(0).U32(0).U32(1000001);
    SBytes longString;
    // 0x4000000 is 64 MiB, so this length is one byte above the limit.
    longString.U32(2).U32(0).U32(1).U32(1).U32(0x4000001u);
    SBytes cut = Plain({"one", "two"});
    // The last byte of "two" is gone, so only "one" comes back.
    cut.m_v.resize(cut.m_v.size() - 1);
    const struct
    {
        const char* m_pName;
        SBytes m_oBytes;
        // 0 takes the list as long as the file has it. Another value sets the length of the
        // result: longer lists lose their tail and shorter ones gain empty strings.
        u32 m_uExpected;
        bool m_bOk;
        // What must have been read, also in the cases that fail.
        V m_vStrings;
    } cases[] = {
        {"version 2", Plain({"Name_OK", ""}), 0, true, {"Name_OK", ""}},
        {"version 3 flags", flagged, 0, true, {"a", ""}},
        {"old vector form", oldForm, 0, true, {"b"}},
        {"old form of qISerializable", oldSerializable, 0, true, {"c"}},
        {"old form without its last word", oldShort, 0, false, {"c"}},
        {"version 1", SBytes().U32(1).U32(0).U32(0).U32(0), 0, false, {}},
        {"old mark first", SBytes().U32(0xAABB1111u).U32(0).U32(0).U32(0), 0, false, {}},
        {"version 65536", SBytes().U32(65536).U32(0).U32(0).U32(0), 0, false, {}},
        {"empty file", SBytes(), 0, false, {}},
        {"above a million strings", tooMany, 0, false, {}},
        {"a string above 64 MiB", longString, 0, false, {}},
        {"a short string", cut, 0, false, {"one"}},
        {"cut to the expected count", Plain({"1", "2", "3", "4", "5", "6", "7"}), 5, true, {"1", "2", "3", "4", "5"}},
        {"padded to the expected count", Plain({"1", "2", "3"}), 5, true, {"1", "2", "3", "", ""}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        bool ok = false;
        const V strings = Read(c.m_oBytes, c.m_uExpected, ok);
        EXPECT_EQ(ok, c.m_bOk);
        EXPECT_EQ(strings, c.m_vStrings);
    }
    SBytes million;
    // The header's count is 0 here and the vector's is a million. A million strings come back, so
    // the length of the list follows the vector's count.
    million.U32(2).U32(0).U32(0).U32(1000000);
    for (u32 i = 0; i < 1000000; ++i)
        million.U32(0);
    bool ok = false;
    EXPECT_EQ(Read(million, 0, ok).size(), 1000000u);
    EXPECT_TRUE(ok);
}

TEST(LocalTextFiles, AFamilyReadsInItsSlotsLanguage)
{
    // mkdtemp writes the folder's real name over the X's, so the pattern has to be a writable
    // array and not a literal.
    char pattern[] = "/tmp/qtexts-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    auto write = [&folder](const std::string& name, const SBytes& b) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.m_v.data()), std::streamsize(b.m_v.size()));
    };
    // The plain file holds the ids, LangRAW the raw texts, and the other suffixes one language
    // each. The part of the name after the tilde asks for the slot "GAM".
    write("Menu~GAM.csv", Plain({"Yes", "No", "Gone"}));
    write("Menu~GAM.csv.LangRAW", Plain({"Yes!", "No!", "Gone!"}));
    write("Menu~GAM.csv.LangFR", Plain({"Oui", "<null>"}));
    const qCTString<> path(FromPosixPath((folder + "/Menu~GAM.csv").c_str()));

    // The language slots are global. The test replaces them with its own and at the end sets them
    // up again only if there were some before.
    const bool hadSlots = GetLanguageSlotCount() > 0;
    DestroyLanguageSlots();
    AddLanguageSlot("SYS"_qs, qLanguageEN);
    {
        CLogCapture log;
        qCLocalText english;
        ASSERT_TRUE(english.LoadFile(path)) << "no GAM slot: SYS, and no English file";
        EXPECT_EQ(english.m_sSlot, qCTString<>("SYS"_qs));
        EXPECT_EQ(english.m_uLanguage, u32(qLanguageEN));
        // English has no file, so its translations are all empty and each sentence falls back to
        // its raw text.
        EXPECT_EQ(english.GetSentence(1), qCTString<>("No!"_qs)) << "the raw text stands in";
        ASSERT_TRUE(english.LoadFile(path));
        EXPECT_TRUE(log.Lines().empty()) << "a missing language file is no failure: nothing is logged\n"
                                         << log.Text();
    }
    // A folder or a zeroed file in the language file's place is refused, naming what is at fault.
    std::filesystem::create_directory(folder + "/Menu~GAM.csv.LangEN");
    {
        CLogCapture log;
        qCLocalText english;
        EXPECT_FALSE(english.LoadFile(path));
        EXPECT_TRUE(log.Contains({"Menu~GAM.csv.LangEN", "cannot be opened"}, qSLogLevel::Error)) << log.Text();
    }
    std::filesystem::remove(folder + "/Menu~GAM.csv.LangEN");
    // Unlike a missing file, one that is there but holds only zeros fails the load and is logged.
    write("Menu~GAM.csv.LangEN", SBytes{std::vector<u8>(256, 0)});
    {
        CLogCapture log;
        qCLocalText english;
        EXPECT_FALSE(english.LoadFile(path));
        EXPECT_TRUE(log.Contains({"Menu~GAM.csv.LangEN", "damaged"}, qSLogLevel::Error)) << log.Text();
    }
    std::filesystem::remove(folder + "/Menu~GAM.csv.LangEN");
    // From here on the slot named in the file exists, so the same path now loads in French instead
    // of the language of SYS.
    AddLanguageSlot("GAM"_qs, qLanguageFR);
    {
        qCLocalText french;
        ASSERT_TRUE(french.LoadFile(path));
        EXPECT_EQ(french.m_sSlot, qCTString<>("GAM"_qs));
        EXPECT_EQ(french.GetSentenceCount(), 3u);
        EXPECT_EQ(french.GetSentence(0), qCTString<>("Oui"_qs));
        // "<null>" is a translation that is meant to be empty, so it does not fall back to the raw
        // text "No!". An entry that is merely empty or absent does, as the next sentence shows.
        EXPECT_EQ(french.GetSentence(1).GetLength(), 0u) << "\"<null>\" shows empty";
        EXPECT_EQ(french.GetSentence(2), qCTString<>("Gone!"_qs)) << "padded, then the raw text";
    }
    write("Menu~GAM.csv.LangRAW", Plain({"Yes!", "No!"}));
    {
        qCLocalText shorter;
        ASSERT_TRUE(shorter.LoadFile(path)) << "two raw texts for three ids";
        EXPECT_EQ(shorter.GetSentenceCount(), 3u);
        // The last step of the fallback: French has no third string, the raw list has none either,
        // and so the id itself is shown.
        EXPECT_EQ(shorter.GetSentence(2), qCTString<>("Gone"_qs)) << "no raw text there: the id";
        EXPECT_EQ(shorter.GetRaw(2), qCTString<>("<no raw, invalid sentence index>"_qs));
    }
    std::filesystem::remove(folder + "/Menu~GAM.csv.LangRAW");
    {
        qCLocalText noRaw;
        EXPECT_FALSE(noRaw.LoadFile(path)) << "the raw file is required";
        // A failed load leaves the text without sentences and without a language, not half filled.
        EXPECT_EQ(noRaw.GetSentenceCount(), 0u);
        EXPECT_EQ(noRaw.m_uLanguage, u32(qLanguageNone));
    }
    DestroyLanguageSlots();
    if (hadSlots)
        LanguageSlotsHook(true);
    std::filesystem::remove_all(folder);
}

namespace
{
// The listener's first argument is the pointer given to AddListener, here the vector that collects
// the event numbers in the order they arrive.
void NoteEvent(void* events, qIResource*, u32 event)
{
    static_cast<std::vector<u32>*>(events)->push_back(event);
}
} // namespace

TEST(LocalTextFiles, ATextReloadsWhenItsSlotChangesLanguage)
{
    char pattern[] = "/tmp/qtexts-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    auto write = [&folder](const std::string& name, const SBytes& b) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.m_v.data()), std::streamsize(b.m_v.size()));
    };
    write("Menu~GAM.csv", Plain({"Yes", "No"}));
    write("Menu~GAM.csv.LangRAW", Plain({"Yes!", "No!"}));
    write("Menu~GAM.csv.LangFR", Plain({"Oui", "Non"}));
    write("Menu~GAM.csv.LangEN", Plain({"Yes", "No"}));
    const qCTString<> path(FromPosixPath((folder + "/Menu~GAM.csv").c_str()));

    const bool hadSlots = GetLanguageSlotCount() > 0;
    DestroyLanguageSlots();
    AddLanguageSlot("SYS"_qs, qLanguageEN);
    AddLanguageSlot("GAM"_qs, qLanguageFR);
    {
        qCLocalText text;
        ASSERT_TRUE(text.LoadFile(path));
        std::vector<u32> events;
        text.AddListener(&events, &NoteEvent);
        EXPECT_EQ(text.GetSentence(1), qCTString<>("Non"_qs));

        // Setting the language a slot already has returns false and reloads nothing, so no event
        // may arrive.
        EXPECT_FALSE(SetSlotLanguage("GAM"_qs, qLanguageFR)) << "the same language";
        EXPECT_TRUE(events.empty());
        SetSlotLanguage("SYS"_qs, qLanguageFR);
        EXPECT_TRUE(events.empty()) << "another slot";

        EXPECT_TRUE(SetSlotLanguage("GAM"_qs, qLanguageEN));
        // One reload sends exactly these two events, in this order.
        EXPECT_EQ(events, (std::vector<u32>{1, 3}));
        EXPECT_EQ(text.m_uLanguage, u32(qLanguageEN));
        EXPECT_EQ(text.GetSentence(1), qCTString<>("No"_qs));
        // The vector is declared after the text and so is destroyed first. Were the listener still
        // in place, an event sent while the text goes away would write into a dead vector.
        text.RemoveListener(&events, &NoteEvent);
    }
    // The text is gone: its listener left the slot with it.
    EXPECT_TRUE(SetSlotLanguage("GAM"_qs, qLanguageFR));
    DestroyLanguageSlots();
    if (hadSlots)
        LanguageSlotsHook(true);
    std::filesystem::remove_all(folder);
}

namespace
{
// Read in place: the text is neither shared nor owned.
bool IsBorrowedText(const qCTString<>& s)
{
    // A borrowed string has a length but no capacity and no sharers. An empty string never counts
    // as borrowed, so callers must test this on strings with content.
    return !s.IsEmpty() && !s.IsShared() && s.GetCapacity() == 0;
}

// The in-place reader over a copy with its spare byte: the result and the strings.
std::vector<std::string> ReadInPlaceCopy(const std::vector<u8>& bytes, u32 expected, bool& ok,
                                         std::vector<u8>& buffer, bool& inside)
{
    // The buffer belongs to the caller because the strings point into it. It has to live and stay
    // in place as long as they are used.
    buffer = bytes;
    // The spare byte is not zero and is not counted in the size passed on. If the last string ends
    // the file, the zero found behind it can only have been written by the reader.
    buffer.push_back(0x5A);
    qCTVector<qCTString<>> out;
    ok = qCLocalText::ReadStringsInPlace(buffer.data(), bytes.size(), expected, out);
    std::vector<std::string> texts;
    inside = true;
    for (const qCTString<>& s : out)
    {
        // Copied out, so the comparison with the other reader does not depend on the buffer.
        texts.emplace_back(s.CStr(), s.GetLength());
        const auto* at = reinterpret_cast<const u8*>(s.CStr());
        if (s.IsEmpty())
            continue;
        // Borrowed from the buffer and terminated there.
        inside = inside && IsBorrowedText(s) && at >= buffer.data() && at + s.GetLength() < buffer.data() + buffer.size() &&
                 s.CStr()[s.GetLength()] == 0;
    }
    return texts;
}
} // namespace

TEST(LocalTextFiles, ReadInPlaceTheListGivesWhatTheCopyingReaderGives)
{
    SBytes flagged;
    flagged.U32(3).U32(2).Str("Cooked").Str("1").Str("Other").Str("x").U32(0).U32(3).U32(3).Str("ab").Str("").Str("<null>");
    SBytes oldForm;
    // Two strings instead of one: the terminator of "b" falls on the first byte of the length of
    // "cd", which must therefore have been read before it is overwritten.
    oldForm.U32(2).U32(0).U32(2).U32(0xAABB1111u).Str("qCTVector").U32(0).U32(0).Str("x").U32(0).U32(0).U32(2).Str("b").Str("cd").U32(9);
    SBytes oldSerializable;
    oldSerializable.U32(2).U32(0).U32(1).U32(0xAABB1111u).Str("qISerializable").U32(0).U32(0).U32(1).Str("c").U32(9);
    SBytes trailing = Plain({"last", "one"});
    // With a word behind the last string its terminator falls inside the file instead of on the
    // spare byte.
    trailing.U32(7);
    const SBytes files[] = {Plain({"Name_OK", "", "Phrase num\xC3\xA9ro 1", std::string(40, 'L')}), flagged, oldForm,
                            oldSerializable, trailing, Plain({})};
    // Every file, every cut of it and one changed byte at each place: the same answer, the same
    // strings (those read before a failure too), each borrowed from the buffer.
    u32 compared = 0;
    for (const SBytes& file : files)
        for (u64 cut = 0; cut <= file.m_v.size(); ++cut)
            for (i64 flip = -1; flip < i64(cut); ++flip)
                for (u32 expected : {0u, 2u})
                {
                    SBytes input;
                    input.m_v.assign(file.m_v.begin(), file.m_v.begin() + i64(cut));
                    // A flip of -1 leaves the input as it is. The exclusive or with 0x41 changes
                    // whatever byte it meets, so no round repeats the unchanged input. The empty
                    // list of 16 bytes alone gives 1 + 2 + ... + 17 = 153 inputs, each read with
                    // both expected counts.
                    if (flip >= 0)
                        input.m_v[u64(flip)] ^= 0x41;
                    bool copyOk = false, inPlaceOk = false, inside = false;
                    // The copying reader is the measure: the in-place one must agree with it on
                    // success and failure alike, not merely on good files.
                    const std::vector<std::string> copied = Read(input, expected, copyOk);
                    std::vector<u8> buffer;
                    const std::vector<std::string> inPlace = ReadInPlaceCopy(input.m_v, expected, inPlaceOk, buffer, inside);
                    ASSERT_EQ(inPlaceOk, copyOk) << "file of " << file.m_v.size() << " bytes cut to " << cut
                                                 << ", byte " << flip << " changed";
                    ASSERT_EQ(inPlace, copied) << "cut to " << cut << ", byte " << flip << " changed";
                    ASSERT_TRUE(inside) << "cut to " << cut << ", byte " << flip << " changed";
                    ++compared;
                }
    // Guards against loops that end early and compare next to nothing.
    EXPECT_GT(compared, 1000u);

    // A missing file with an expected count is that many empty strings; without one it fails.
    qCTVector<qCTString<>> out;
    qCTVector<u8> bytes;
    EXPECT_TRUE(qCLocalText::ReadStringsFile("/tmp/qtexts-none\\Gone.csv.LangFR"_qs, 3, out, bytes));
    EXPECT_EQ(out.GetCount(), 3u);
    EXPECT_FALSE(qCLocalText::ReadStringsFile("/tmp/qtexts-none\\Gone.csv.LangFR"_qs, 0, out, bytes));
}

TEST(LocalTextFiles, ALoadedTableLendsItsTextsAndCopiesOutliveAReload)
{
    char pattern[] = "/tmp/qtexts-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    auto write = [&folder](const std::string& name, const SBytes& b) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.m_v.data()), std::streamsize(b.m_v.size()));
    };
    // Each file in another form: the ids in the old vector form, French cooked with more strings
    // than ids, English shorter than the ids.
    SBytes ids;
    ids.U32(2).U32(0).U32(3).U32(0xAABB1111u).Str("qISerializable").U32(0).U32(0).U32(3).Str("YES").Str("NO").Str("GONE").U32(0);
    SBytes french;
    // Four strings for three ids: "extra" is read but must not become a sentence.
    french.U32(3).U32(1).Str("Cooked").Str("1").U32(0).U32(4).U32(4).Str("Oui").Str("<null>").Str("Parti").Str("extra");
    write("Words~GAM.csv", ids);
    write("Words~GAM.csv.LangRAW", Plain({"Yes!", "No!", ""}));
    write("Words~GAM.csv.LangFR", french);
    write("Words~GAM.csv.LangEN", Plain({"Yes"}));
    const qCTString<> path(FromPosixPath((folder + "/Words~GAM.csv").c_str()));

    const bool hadSlots = GetLanguageSlotCount() > 0;
    DestroyLanguageSlots();
    AddLanguageSlot("SYS"_qs, qLanguageEN);
    AddLanguageSlot("GAM"_qs, qLanguageFR);
    // Declared outside the block so that they are still there when the text has been destroyed.
    qCTString<> copied, assigned;
    {
        qCLocalText text;
        ASSERT_TRUE(text.LoadFile(path));
        ASSERT_EQ(text.GetSentenceCount(), 3u) << "cut to the ids";
        EXPECT_EQ(text.GetSentence(0), qCTString<>("Oui"_qs));
        EXPECT_EQ(text.GetSentence(1).GetLength(), 0u) << "\"<null>\" shows empty";
        EXPECT_EQ(text.GetSentence(2), qCTString<>("Parti"_qs));
        EXPECT_EQ(text.GetId(2), qCTString<>("GONE"_qs));
        EXPECT_EQ(text.FindSentence("NO"_qs), 1);
        EXPECT_TRUE(IsBorrowedText(text.GetSentence(0))) << "read in place";
        // In the file this byte is the low byte of the next length, 6 for "<null>". Finding zero
        // here shows that the load wrote a terminator over it.
        EXPECT_EQ(text.GetSentence(0).CStr()[3], 0) << "terminated in place";
        EXPECT_EQ(text.GetId(2).CStr()[4], 0) << "the last id before the old form's last word";

        // Copies taken on the way out own their bytes: they outlive the reload that frees the
        // table's (ASan sees any read of the old block).
        copied = text.GetSentence(0);
        // A copy by construction, next to the one by assignment above: both ways must take the
        // bytes along.
        const qCTString<> held(text.GetSentence(2));
        EXPECT_FALSE(IsBorrowedText(copied));
        // The text is loaded from this slot, so the switch reloads it at once and every string
        // below comes from the English table.
        SetSlotLanguage("GAM"_qs, qLanguageEN);
        EXPECT_EQ(copied, qCTString<>("Oui"_qs));
        EXPECT_EQ(held, qCTString<>("Parti"_qs));
        EXPECT_EQ(text.GetSentence(0), qCTString<>("Yes"_qs));
        EXPECT_EQ(text.GetSentence(1), qCTString<>("No!"_qs)) << "padded, then the raw text";
        EXPECT_EQ(text.GetSentence(2), qCTString<>("GONE"_qs)) << "padded, no raw text: the id";
        assigned = text.GetId(0);
        // Empties the table while the copied id is still held. The id is checked once the text
        // itself is gone too.
        text.Reset();
    }
    EXPECT_EQ(assigned, qCTString<>("YES"_qs));

    // A translation file cut inside its last string (beyond the ids) fails the whole load.
    SBytes cut = french;
    cut.m_v.resize(cut.m_v.size() - 3);
    write("Words~GAM.csv.LangFR", cut);
    // No text is loaded at this point, so the switch reloads nothing. It only makes the load below
    // pick the damaged French file.
    SetSlotLanguage("GAM"_qs, qLanguageFR);
    {
        qCLocalText text;
        EXPECT_FALSE(text.LoadFile(path));
        EXPECT_EQ(text.GetSentenceCount(), 0u);
        EXPECT_EQ(text.m_vIds.GetCount(), 0u);
    }
    DestroyLanguageSlots();
    if (hadSlots)
        LanguageSlotsHook(true);
    std::filesystem::remove_all(folder);
}

TEST(LocalTextFiles, ALoadedTableChangedAfterItsLoadReleasesWhatItWasGiven)
{
    // Strings that own their bytes, put in each list of a loaded table in each way its lists take
    // them: LeakSanitizer reports any that the next load or the text's end does not release.
    char pattern[] = "/tmp/qtexts-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    auto write = [&folder](const std::string& name, const SBytes& b) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.m_v.data()), std::streamsize(b.m_v.size()));
    };
    write("Owned.csv", Plain({"ONE", "TWO"}));
    write("Owned.csv.LangRAW", Plain({"One", "Two"}));
    write("Owned.csv.LangFR", Plain({"Un", "<null>"}));
    const qCTString<> path(FromPosixPath((folder + "/Owned.csv").c_str()));
    // A string with 40 bytes of its own, so putting it into a table that otherwise borrows its
    // texts mixes both kinds in one list.
    const qCTString<> owning(qCTString<>(std::string(40, 'o').c_str()));

    const bool hadSlots = GetLanguageSlotCount() > 0;
    DestroyLanguageSlots();
    AddLanguageSlot("SYS"_qs, qLanguageFR);
    for (u32 way = 0; way < 5; ++way)
    {
        qCLocalText text;
        ASSERT_TRUE(text.LoadFile(path));
        ASSERT_TRUE(IsBorrowedText(text.GetSentence(0)));
        // The ways are appending to a list, assigning to one entry, replacing a whole list,
        // setting the translations through the method, and appending a temporary.
        switch (way)
        {
        case 0: text.m_vIds.Append(owning); break;
        case 1: text.m_vRaws[1] = owning; break;
        case 2: text.m_vTranslations = qCTVector<qCTString<>>(text.m_vIds); break;
        case 3: text.SetTranslations(text.m_vRaws); break;
        case 4: text.m_vRaws.Append(qCTString<>(owning)); break;
        }
        if (way == 1)
        {
            EXPECT_EQ(text.GetRaw(1), owning);
        }
        if (way == 2)
        {
            // The translations are now a copy of the ids, so the "<null>" that stood here no
            // longer hides the sentence.
            EXPECT_EQ(text.GetSentence(1), qCTString<>("TWO"_qs));
        }
        // Ways 1 and 3 load again over the changed table. Ways 0, 2 and 4 leave the release to the
        // destructor at the end of the round.
        if (way % 2)
        {
            ASSERT_TRUE(text.LoadFile(path)) << "the next load releases the changed table";
            EXPECT_EQ(text.GetSentence(0), qCTString<>("Un"_qs));
            EXPECT_TRUE(IsBorrowedText(text.GetSentence(0)));
        }
    }
    DestroyLanguageSlots();
    if (hadSlots)
        LanguageSlotsHook(true);
    std::filesystem::remove_all(folder);
}

TEST(LocalTextFiles, AFamilyLoadAgreesWithTheCopyingReaderOnDamagedFiles)
{
    // Each file of a family cut at every length and each of its bytes set to 0xFF in turn: the
    // load succeeds exactly when the copying reader reads all three files whole, and then every
    // sentence, id and raw text is the one those strings give.
    // Two families: files of one count, each string's end the file's last test; and the old form
    // with counts that differ.
    char pattern[] = "/tmp/qtexts-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    auto write = [&folder](const std::string& name, const SBytes& b) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.m_v.data()), std::streamsize(b.m_v.size()));
    };
    SBytes oldIds;
    // The header says 3 and the vector 4, and the third id is empty. The French file has only
    // three strings, so the last id has no translation at all.
    oldIds.U32(2).U32(0).U32(3).U32(0xAABB1111u).Str("qISerializable").U32(0).U32(0).U32(4).Str("YES").Str("NO").Str("").Str("GONE").U32(0);
    SBytes cooked;
    cooked.U32(3).U32(1).Str("Cooked").Str("1").U32(0).U32(3).U32(3).Str("Oui").Str("<null>").Str("");
    const SBytes families[2][3] = {
        {Plain({"YES", "NO", "ONE"}), cooked, Plain({"Yes!", "", "One!"})},
        {oldIds, cooked, Plain({"Yes!", "No!", "Blank", ""})},
    };
    // The same order as the files in each family, since one index picks both the bytes and the
    // name.
    const std::string names[3] = {"Damaged.csv", "Damaged.csv.LangFR", "Damaged.csv.LangRAW"};
    const qCTString<> path(FromPosixPath((folder + "/Damaged.csv").c_str()));

    const bool hadSlots = GetLanguageSlotCount() > 0;
    DestroyLanguageSlots();
    AddLanguageSlot("SYS"_qs, qLanguageFR);
    u32 loads = 0, loaded = 0;
    for (u32 damaged = 0; damaged < 6; ++damaged)
    {
        // The number splits into family and file: 4 is family 1 and file 1, its French one.
        const SBytes* const family = families[damaged / 3];
        const SBytes& whole = family[damaged % 3];
        // Kind 0 cuts the file and goes up to its full size, so the undamaged family is loaded as
        // well. Kind 1 overwrites one byte and has to stop one earlier.
        for (u32 kind = 0; kind < 2; ++kind)
            for (u64 at = 0; at < whole.m_v.size() + (kind == 0); ++at)
            {
                // Fresh copies for each round, so only one damage is present at a time.
                SBytes files[3] = {family[0], family[1], family[2]};
                if (kind == 0)
                    files[damaged % 3].m_v.resize(at);
                else
                    files[damaged % 3].m_v[at] = 0xFF;
                bool ok[3];
                std::vector<std::string> strings[3];
                for (u32 f = 0; f < 3; ++f)
                {
                    write(names[f], files[f]);
                    // Read at the file's own count. The cutting and padding to the number of ids
                    // is worked out below, apart from the code under test.
                    strings[f] = Read(files[f], 0, ok[f]);
                }
                const std::vector<std::string>& id = strings[0];
                const std::vector<std::string>& tr = strings[1];
                const std::vector<std::string>& raw = strings[2];
                const bool expected = ok[0] && ok[1] && ok[2];
                const std::string where = "family " + std::to_string(damaged / 3) + ", " + names[damaged % 3] + (kind == 0 ? " cut to " : " 0xFF at ") + std::to_string(at);

                CLogCapture log;
                qCLocalText text;
                ++loads;
                ASSERT_EQ(text.LoadFile(path), expected) << where;
                if (!expected)
                {
                    // The copying reader may have got some strings before it failed. The table
                    // must show none of them.
                    EXPECT_EQ(text.GetSentenceCount(), 0u) << where;
                    continue;
                }
                ++loaded;
                ASSERT_EQ(text.GetSentenceCount(), u32(id.size())) << where;
                for (u32 i = 0; i < id.size(); ++i)
                {
                    const std::string t = i < tr.size() ? tr[i] : "";
                    const std::string r = i < raw.size() ? raw[i] : "";
                    // "<null>" shows empty, then the translation, the raw text and the id are
                    // tried in turn. In the second family, undamaged, sentence 2 shows "Blank"
                    // because its translation is empty, and sentence 3 shows "GONE" because its
                    // raw text is empty too.
                    const std::string shown = t == "<null>" ? "" : !t.empty() ? t : !r.empty() ? r : id[i];
                    // Raw texts short of the ids: the sentences past them have none.
                    const std::string rawShown =
                        i < raw.size() || raw.empty() ? r : std::string("<no raw, invalid sentence index>");
                    const qCTString<>& sentence = text.GetSentence(i);
                    EXPECT_EQ(std::string(sentence.CStr(), sentence.GetLength()), shown) << where << ", sentence " << i;
                    EXPECT_EQ(sentence.CStr()[sentence.GetLength()], 0) << where << ", sentence " << i;
                    EXPECT_EQ(std::string(text.GetId(i).CStr()), id[i]) << where << ", sentence " << i;
                    EXPECT_EQ(std::string(text.GetRaw(i).CStr()), rawShown) << where << ", sentence " << i;
                }
            }
    }
    // If every load were expected to fail, the comparisons above would never run and the test
    // would still pass.
    EXPECT_GT(loaded, 10u) << "of " << loads;
    DestroyLanguageSlots();
    if (hadSlots)
        LanguageSlotsHook(true);
    std::filesystem::remove_all(folder);
}

TEST(LocalTextFiles, AFamilyTakesAStringOfExactly64MiBAndRefusesALongerOne)
{
    // The family's walk judges its lengths together and looks closer only when one reaches
    // 64 MiB: a translation of exactly 64 MiB is read, one a byte longer fails the load, each
    // file holding every byte its length claims.
    char pattern[] = "/tmp/qtexts-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    auto write = [&folder](const std::string& name, const SBytes& b) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.m_v.data()), std::streamsize(b.m_v.size()));
    };
    write("Long.csv", Plain({"ID_A", "ID_B"}));
    write("Long.csv.LangRAW", Plain({"A", "B"}));
    const qCTString<> path(FromPosixPath((folder + "/Long.csv").c_str()));
    const bool hadSlots = GetLanguageSlotCount() > 0;
    DestroyLanguageSlots();
    AddLanguageSlot("SYS"_qs, qLanguageFR);
    for (const u32 length : {0x4000000u, 0x4000001u})
    {
        SCOPED_TRACE(length);
        SBytes french = Plain({"Un"});
        // Raises both counts from 1 to 2, the header's at byte 8 and the vector's at byte 12,
        // since the second string is added by hand below.
        french.m_v[8] = 2;
        french.m_v[12] = 2;
        french.U32(length);
        // Supplies every byte the length claims, so the longer string can only be refused for its
        // length and not as a short read.
        french.m_v.resize(french.m_v.size() + length, 'x');
        write("Long.csv.LangFR", french);
        CLogCapture log;
        qCLocalText text;
        const bool fits = length == 0x4000000u;
        ASSERT_EQ(text.LoadFile(path), fits);
        if (fits)
        {
            EXPECT_EQ(std::string(text.GetSentence(0).CStr()), "Un");
            EXPECT_EQ(text.GetSentence(1).GetLength(), length);
            // The long string ends the file, so its terminator has no byte of the file to stand
            // on.
            EXPECT_EQ(text.GetSentence(1).CStr()[length], 0);
        }
    }
    DestroyLanguageSlots();
    if (hadSlots)
        LanguageSlotsHook(true);
    std::filesystem::remove_all(folder);
}

TEST(LocalTextFiles, ThreadsAskingForTheSameSentencesAtOnceGetTheSameStrings)
{
    // A loaded table makes each string when first asked for: eight threads asking for every
    // sentence, id and raw text of a fresh load, each in its own order, all get the same string
    // (one made, at one address) with the right text.
    char pattern[] = "/tmp/qtexts-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    auto write = [&folder](const std::string& name, const SBytes& b) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.m_v.data()), std::streamsize(b.m_v.size()));
    };
    constexpr u32 kCount = 3000;
    std::vector<std::string> ids, french, raws;
    for (u32 i = 0; i < kCount; ++i)
    {
        ids.push_back("ID_" + std::to_string(i));
        // Mixes the three outcomes: 3 gives "<null>" and shows empty, 1 is empty and shows the raw
        // text, 2 has its own phrase. Where both rules meet, as at 31, "<null>" wins.
        french.push_back(i % 7 == 3 ? "<null>" : i % 5 == 1 ? "" : "Phrase " + std::to_string(i));
        raws.push_back("Sentence " + std::to_string(i));
    }
    write("Many.csv", Plain(ids));
    write("Many.csv.LangFR", Plain(french));
    write("Many.csv.LangRAW", Plain(raws));
    const qCTString<> path(FromPosixPath((folder + "/Many.csv").c_str()));

    const bool hadSlots = GetLanguageSlotCount() > 0;
    DestroyLanguageSlots();
    AddLanguageSlot("SYS"_qs, qLanguageFR);
    // A string is made only at the first request, so each round needs a fresh load to have the
    // threads meet again.
    for (u32 round = 0; round < 4; ++round)
    {
        qCLocalText text;
        ASSERT_TRUE(text.LoadFile(path));
        constexpr u32 kThreads = 8;
        // Sized in full before the threads start. Each thread writes only to its own row, so the
        // rows need no lock. A row holds the sentences, then the ids from kCount on, then the raw
        // texts from 2 * kCount on.
        std::vector<std::vector<const qCTString<>*>> seen(kThreads, std::vector<const qCTString<>*>(3 * kCount));
        std::vector<std::thread> threads;
        for (u32 t = 0; t < kThreads; ++t)
            threads.emplace_back([&text, &seen, t] {
                for (u32 k = 0; k < kCount; ++k)
                {
                    // Odd threads walk from the end. Even ones step by 7919, which has no factor
                    // in common with 3000, so each index still comes up exactly once: thread 2 at
                    // k = 1 asks for 7945 % 3000 = 1945.
                    const u32 i = t % 2 ? kCount - 1 - k : (k * 7919u + t * 13u) % kCount;
                    seen[t][i] = &text.GetSentence(i);
                    seen[t][kCount + i] = &text.GetId(i);
                    seen[t][2 * kCount + i] = &text.GetRaw(i);
                }
            });
        // All threads must have finished before the pointers they wrote are read.
        for (std::thread& thread : threads)
            thread.join();
        for (u32 i = 0; i < kCount; ++i)
        {
            const std::string shown = french[i] == "<null>" ? "" : !french[i].empty() ? french[i] : raws[i];
            ASSERT_EQ(std::string(seen[0][i]->CStr(), seen[0][i]->GetLength()), shown) << i;
            ASSERT_EQ(std::string(seen[0][kCount + i]->CStr()), ids[i]) << i;
            ASSERT_EQ(std::string(seen[0][2 * kCount + i]->CStr()), raws[i]) << i;
            // Compares addresses, not texts: a string made twice would have equal text but would
            // show up here.
            for (u32 t = 1; t < kThreads; ++t)
                for (u32 list = 0; list < 3; ++list)
                    ASSERT_EQ(seen[t][list * kCount + i], seen[0][list * kCount + i]) << "thread " << t << ", " << i;
        }
    }
    DestroyLanguageSlots();
    if (hadSlots)
        LanguageSlotsHook(true);
    std::filesystem::remove_all(folder);
}
