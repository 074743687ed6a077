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
#include <vector>

namespace
{
struct SBytes
{
    std::vector<u8> m_v;
    SBytes& U32(u32 value)
    {
        for (u32 i = 0; i < 4; ++i)
            m_v.push_back(u8(value >> (8 * i)));
        return *this;
    }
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
    SBytes b;
    b.U32(2).U32(0).U32(u32(strings.size())).U32(u32(strings.size()));
    for (const std::string& s : strings)
        b.Str(s);
    return b;
}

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
    flagged.U32(3).U32(1).Str("Cooked").Str("1").U32(0).U32(2).U32(2).Str("a").Str("");
    SBytes oldForm;
    oldForm.U32(2).U32(0).U32(1).U32(0xAABB1111u).Str("qCTVector").U32(0).U32(0).Str("x").U32(0).U32(0).U32(1).Str("b").U32(9);
    SBytes oldSerializable;
    oldSerializable.U32(2).U32(0).U32(1).U32(0xAABB1111u).Str("qISerializable").U32(0).U32(0).U32(1).Str("c").U32(9);
    SBytes oldShort = oldSerializable;
    oldShort.m_v.resize(oldShort.m_v.size() - 4);
    SBytes tooMany;
    tooMany.U32(2).U32(0).U32(0).U32(1000001);
    SBytes longString;
    longString.U32(2).U32(0).U32(1).U32(1).U32(0x4000001u);
    SBytes cut = Plain({"one", "two"});
    cut.m_v.resize(cut.m_v.size() - 1);
    const struct
    {
        const char* m_pName;
        SBytes m_oBytes;
        u32 m_uExpected;
        bool m_bOk;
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
    million.U32(2).U32(0).U32(0).U32(1000000);
    for (u32 i = 0; i < 1000000; ++i)
        million.U32(0);
    bool ok = false;
    EXPECT_EQ(Read(million, 0, ok).size(), 1000000u);
    EXPECT_TRUE(ok);
}

TEST(LocalTextFiles, AFamilyReadsInItsSlotsLanguage)
{
    char pattern[] = "/tmp/qtexts-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    auto write = [&folder](const std::string& name, const SBytes& b) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.m_v.data()), std::streamsize(b.m_v.size()));
    };
    write("Menu~GAM.csv", Plain({"Yes", "No", "Gone"}));
    write("Menu~GAM.csv.LangRAW", Plain({"Yes!", "No!", "Gone!"}));
    write("Menu~GAM.csv.LangFR", Plain({"Oui", "<null>"}));
    const qCTString<> path(FromPosixPath((folder + "/Menu~GAM.csv").c_str()));

    const bool hadSlots = GetLanguageSlotCount() > 0;
    DestroyLanguageSlots();
    AddLanguageSlot("SYS"_qs, qLanguageEN);
    {
        qCLocalText english;
        ASSERT_TRUE(english.LoadFile(path)) << "no GAM slot: SYS, and no English file";
        EXPECT_EQ(english.m_sSlot, qCTString<>("SYS"_qs));
        EXPECT_EQ(english.m_uLanguage, u32(qLanguageEN));
        EXPECT_EQ(english.GetSentence(1), qCTString<>("No!"_qs)) << "the raw text stands in";
    }
    AddLanguageSlot("GAM"_qs, qLanguageFR);
    {
        qCLocalText french;
        ASSERT_TRUE(french.LoadFile(path));
        EXPECT_EQ(french.m_sSlot, qCTString<>("GAM"_qs));
        EXPECT_EQ(french.GetSentenceCount(), 3u);
        EXPECT_EQ(french.GetSentence(0), qCTString<>("Oui"_qs));
        EXPECT_EQ(french.GetSentence(1).GetLength(), 0u) << "\"<null>\" shows empty";
        EXPECT_EQ(french.GetSentence(2), qCTString<>("Gone!"_qs)) << "padded, then the raw text";
    }
    write("Menu~GAM.csv.LangRAW", Plain({"Yes!", "No!"}));
    {
        CLogCapture log;
        qCLocalText mismatched;
        EXPECT_FALSE(mismatched.LoadFile(path)) << "two raw texts for three ids";
        EXPECT_EQ(mismatched.GetSentenceCount(), 0u);
        EXPECT_TRUE(log.Contains({"Menu~GAM.csv.LangRAW", "2 raw texts for 3"}, qSLogLevel::Error));
    }
    std::filesystem::remove(folder + "/Menu~GAM.csv.LangRAW");
    {
        qCLocalText noRaw;
        EXPECT_FALSE(noRaw.LoadFile(path)) << "the raw file is required";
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

        EXPECT_FALSE(SetSlotLanguage("GAM"_qs, qLanguageFR)) << "the same language";
        EXPECT_TRUE(events.empty());
        SetSlotLanguage("SYS"_qs, qLanguageFR);
        EXPECT_TRUE(events.empty()) << "another slot";

        EXPECT_TRUE(SetSlotLanguage("GAM"_qs, qLanguageEN));
        EXPECT_EQ(events, (std::vector<u32>{1, 3}));
        EXPECT_EQ(text.m_uLanguage, u32(qLanguageEN));
        EXPECT_EQ(text.GetSentence(1), qCTString<>("No"_qs));
        text.RemoveListener(&events, &NoteEvent);
    }
    // The text is gone: its listener left the slot with it.
    EXPECT_TRUE(SetSlotLanguage("GAM"_qs, qLanguageFR));
    DestroyLanguageSlots();
    if (hadSlots)
        LanguageSlotsHook(true);
    std::filesystem::remove_all(folder);
}
