/*
 * Checks the render settings section: its defaults, its saved text, how texts of minor versions 0
 * to 9 are read, and the hook that adds it to the application settings. Most tests fill a section
 * with known values, save it, edit the text to look like an older version and load it into a fresh
 * section. One shared check then decides field by field whether the filled value or the default
 * must appear. The last test works on the global application settings and restores their section
 * lists at the end.
 */
#include "render/RenderSettings.h"

#include "app/SettingsTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using qCSection = qCRenderApplicationSettingsSection;

class RenderSectionTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureMetaStarted(); }

    // Every field unlike its default; profile p holds values that tell the profiles apart.
    static void Fill(qCSection& section)
    {
        section.m_sName = "Render"_qs;
        for (u32 p = 0; p < kPerformanceProfileCount; ++p)
        {
            // Adding the profile index gives each slot its own value, 256 for profile 0 and 268
            // for profile 12, so a swapped or shifted slot shows up.
            section.m_oShadowMapSize.GetForProfile(p) = 256 + i32(p);
            section.m_oResolutionFactor.GetForProfile(p) = 0.5f;
            section.m_oSsaoDistanceCap.GetForProfile(p) = 50.0f + f32(p);
            section.m_oSsaoSampleCap.GetForProfile(p) = 8;
            section.m_oBloomTapCap.GetForProfile(p) = 9;
            section.m_oVSync.GetForProfile(p) = qSVSync::Fps60;
            section.m_oFlagA.GetForProfile(p) = true;
            // Odd profiles get true and even ones keep the default false, so neighbouring slots
            // differ.
            section.m_oMeshParticles.GetForProfile(p) = p % 2 == 1;
            section.m_oInstancingThreshold.GetForProfile(p) = 4 + p;
        }
        section.m_uCameraAngle = 45;
        section.m_fNearDistance = 0.5f;
        section.m_fFarDistance = 200.0f;
    }

    // The saved text of a filled section, recorded as minor version minor, with the fields from
    // label on cut off (the object's closing brace stays) and tail put in their place.
    static std::string OlderText(u32 minor, const std::string& label, const std::string& tail = "")
    {
        qCSection written;
        Fill(written);
        std::string text = SaveToText(written);
        EXPECT_TRUE(SetRecordedVersion(text, "qCRenderApplicationSettingsSection", "1." + std::to_string(minor)));
        if (!label.empty())
        {
            // The newline in front and the equals sign behind make the search match a whole field
            // name at the start of a line.
            const size_t from = text.find("\n" + label + "=");
            const size_t to = text.rfind('}');
            EXPECT_NE(from, std::string::npos) << label;
            // Keeps the newline before the label and the closing brace. With from at 100 and to at
            // 180, the 79 characters 101 to 179 are replaced. This drops every later field as
            // well, so the label must be the first one the older version lacks.
            text.replace(from + 1, to - from - 1, tail);
        }
        return text;
    }

    // Each threshold is the minor version from which a field is read as filled; below it the
    // default must remain. At minor 5, for example, profile 2 has shadow map size 258, while the
    // far distance stays at its default. VSync is left out because its form changed between
    // versions, so callers check it themselves.
    static void ExpectDefaultsFrom(const qCSection& read, u32 minor)
    {
        const qCSection defaults;
        const std::string at = "minor " + std::to_string(minor);
        for (u32 p = 0; p < kPerformanceProfileCount; ++p)
        {
            EXPECT_EQ(read.m_oSsaoDistanceCap.GetForProfile(p), 50.0f + f32(p)) << at;
            EXPECT_EQ(read.m_oSsaoSampleCap.GetForProfile(p), minor >= 1 ? 8 : 32) << at;
            EXPECT_EQ(read.m_oBloomTapCap.GetForProfile(p), minor >= 2 ? 9 : 32) << at;
            EXPECT_EQ(read.m_oShadowMapSize.GetForProfile(p), minor >= 4 ? 256 + i32(p) : 1024) << at;
            EXPECT_EQ(read.m_oResolutionFactor.GetForProfile(p), minor >= 5 ? 0.5f : 1.0f) << at;
            EXPECT_EQ(read.m_oFlagA.GetForProfile(p), minor >= 8) << at;
            EXPECT_EQ(read.m_oMeshParticles.GetForProfile(p), minor >= 10 && p % 2 == 1) << at;
            EXPECT_EQ(read.m_oInstancingThreshold.GetForProfile(p), minor >= 10 ? 4 + p : 1u) << at;
        }
        EXPECT_EQ(read.m_uCameraAngle, minor >= 3 ? 45u : defaults.m_uCameraAngle) << at;
        EXPECT_EQ(read.m_fNearDistance, minor >= 3 ? 0.5f : defaults.m_fNearDistance) << at;
        EXPECT_EQ(read.m_fFarDistance, minor >= 6 ? 200.0f : defaults.m_fFarDistance) << at;
    }
};
} // namespace

TEST_F(RenderSectionTest, TheClassAndItsDefaults)
{
    qIMetaClass* meta = qCSection::GetStaticMetaClass();
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->GetTypeId(), 1941662u);
    EXPECT_STREQ(meta->GetLabel().CStr(), "Render");
    EXPECT_EQ(meta->GetVersion().m_u16Major, 1);
    // Minor 10 is the current version, the one for which ExpectDefaultsFrom expects every filled
    // value.
    EXPECT_EQ(meta->GetVersion().m_u16Minor, 10);
    // The section is made through the meta class, as a loader would do it. The steps pair up:
    // Construct needs allocated memory, and Destruct must come before Free.
    auto* section = static_cast<qCSection*>(meta->Allocate());
    ASSERT_TRUE(meta->Construct(section));
    for (u32 p = 0; p < kPerformanceProfileCount; ++p)
    {
        EXPECT_EQ(section->m_oShadowMapSize.GetForProfile(p), 1024);
        EXPECT_EQ(section->m_oResolutionFactor.GetForProfile(p), 1.0f);
        EXPECT_EQ(section->m_oSsaoDistanceCap.GetForProfile(p), 1000.0f);
        EXPECT_EQ(section->m_oSsaoSampleCap.GetForProfile(p), 32);
        EXPECT_EQ(section->m_oBloomTapCap.GetForProfile(p), 32);
        EXPECT_EQ(section->m_oVSync.GetForProfile(p), qSVSync::None);
        EXPECT_FALSE(section->m_oFlagA.GetForProfile(p));
        EXPECT_FALSE(section->m_oMeshParticles.GetForProfile(p));
        EXPECT_EQ(section->m_oInstancingThreshold.GetForProfile(p), 1u);
    }
    EXPECT_EQ(section->m_uCameraAngle, 30u);
    EXPECT_EQ(section->m_fNearDistance, 0.01f);
    EXPECT_EQ(section->m_fFarDistance, 1000.0f);
    meta->Destruct(section);
    meta->Free(section);
}

TEST_F(RenderSectionTest, EveryFieldSurvivesTheTextForm)
{
    qCSection written;
    Fill(written);
    // Fill gives all profiles the same VSync value. Changing the last one shows that the slots are
    // stored separately.
    written.m_oVSync.GetForProfile(12) = qSVSync::Fps20;
    const std::string text = SaveToText(written);
    qCSection read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_STREQ(read.m_sName.CStr(), "Render");
    ExpectDefaultsFrom(read, 10);
    EXPECT_EQ(read.m_oVSync.GetForProfile(0), qSVSync::Fps60);
    EXPECT_EQ(read.m_oVSync.GetForProfile(12), qSVSync::Fps20);
    // Saving the loaded section again must give the same text, which also covers what the field
    // checks above leave out.
    EXPECT_EQ(SaveToText(read), text);
}

TEST_F(RenderSectionTest, OlderFilesReadWhatTheirVersionHolds)
{
    struct qSCase
    {
        u32 m_uMinor;
        const char* m_pFirstAbsent; // the first field the version lacks ("": none)
    };
    // Plain values carry a type prefix such as "u|" or "f|" in the text, while per-profile objects
    // start with the bare name. Minor 7 and 8 are missing here because their texts need more than
    // a cut; they have tests of their own below.
    const qSCase cases[] = {
        {0, "m_oSsaoSampleCap"}, {1, "m_oBloomTapCap"}, {2, "u|m_uCameraAngle"}, {3, "m_oShadowMapSize"},
        {5, "f|m_fFarDistance"}, {6, "m_oVSync"},       {9, "m_oMeshParticles"},
    };
    for (const qSCase& c : cases)
    {
        const std::string text = OlderText(c.m_uMinor, c.m_pFirstAbsent);
        qCSection read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        ExpectDefaultsFrom(read, c.m_uMinor);
        // Of the versions in this table only 9 holds VSync for each profile. The others must leave
        // it at None.
        const bool vsyncRead = c.m_uMinor >= 8;
        EXPECT_EQ(read.m_oVSync.GetForProfile(0), vsyncRead ? qSVSync::Fps60 : qSVSync::None) << c.m_uMinor;
    }
}

TEST_F(RenderSectionTest, MinorSevenHeldOneVSyncValueForProfilesEightAndNine)
{
    // The tail replaces everything from VSync on, so flag A and the fields of minor 10 are gone
    // too. The single value 2 means Fps30 and lands in profiles 8 and 9; all others stay at None.
    const std::string text = OlderText(7, "m_oVSync", "i|m_oVSync=2\n");
    qCSection read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    ExpectDefaultsFrom(read, 7);
    for (u32 p = 0; p < kPerformanceProfileCount; ++p)
        EXPECT_EQ(read.m_oVSync.GetForProfile(p), p == 8 || p == 9 ? qSVSync::Fps30 : qSVSync::None) << p;

    // Values past "20 FPS" fail the read, in either form.
    for (const char* value : {"4", "-1", "100"})
    {
        qCSection refused;
        EXPECT_FALSE(LoadFromText(OlderText(7, "m_oVSync", std::string("i|m_oVSync=") + value + "\n"), refused))
            << value;
    }
    qCSection written;
    Fill(written);
    std::string current = SaveToText(written);
    const size_t vsync = current.find("m_oVSync=");
    ASSERT_NE(vsync, std::string::npos);
    // The search starts at the VSync field because other per-profile fields use the same entry
    // names. Profile 3 holds 1 for Fps60, and the 12 characters of that entry are swapped for one
    // holding 4, the first value out of range.
    const size_t entry = current.find("i|Array[3]=1", vsync);
    ASSERT_NE(entry, std::string::npos);
    current.replace(entry, 12, "i|Array[3]=4");
    qCSection refused;
    EXPECT_FALSE(LoadFromText(current, refused));
}

TEST_F(RenderSectionTest, MinorEightHeldAFlagThatIsReadAndDropped)
{
    // A copy of the flag-A object stands for the dropped one; its values must not land anywhere.
    qCSection written;
    Fill(written);
    std::string text = SaveToText(written);
    ASSERT_TRUE(SetRecordedVersion(text, "qCRenderApplicationSettingsSection", "1.8"));
    const size_t flag = text.find("\nm_oFlagA=");
    const size_t end = text.find("\nm_oMeshParticles=");
    ASSERT_NE(flag, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    // Takes the whole flag-A object including its last newline, so it can be inserted again as
    // complete lines.
    std::string dropped = text.substr(flag + 1, end - flag);
    // Replaces the text with itself just to count the entries: 13, one for each profile.
    ASSERT_EQ(ReplaceAllOf(dropped, "b|Array[", "b|Array["), 13) << dropped;
    // The copy holds false throughout while the real flag A holds true. If the dropped values
    // landed in flag A, the check at the end would see false.
    ReplaceAllOf(dropped, "=1\n", "=0\n");
    dropped.replace(0, std::string("m_oFlagA").size(), "m_oDiscarded");
    // Flag A follows the dropped value; the fields of minor 10 go.
    text.replace(end + 1, text.rfind('}') - end - 1, "");
    // Inserting comes after the cut because end was measured on the unchanged text; the insertion
    // shifts everything behind it.
    text.insert(flag + 1, dropped);
    qCSection read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    ExpectDefaultsFrom(read, 8);
}

TEST_F(RenderSectionTest, TheStartHookAddsARenderSectionOnceAndTheEngineReadsItsProfileValues)
{
    // Keeps the section lists so they can be put back after the test has worked with empty ones.
    qCApplicationSettings saved(qGlApplicationSettings);
    qGlApplicationSettings.m_vuSectionIds.Clear();
    qGlApplicationSettings.m_vpSections.Clear();
    u8 byte = 7;
    i32 value = 7;
    // With no section present the read reports failure.
    EXPECT_FALSE(ReadRenderProfileValues(0, byte, value));
    CreateRenderSectionHook(true);
    auto* section = qGlApplicationSettings.FindSection<qCSection>();
    ASSERT_NE(section, nullptr);
    EXPECT_TRUE(qGlApplicationSettings.HasSection(1941662u));
    EXPECT_STREQ(section->m_sName.CStr(), "Render");
    Fill(*section);
    // Neither a repeated call nor one with false may add a second section. The reads below still
    // find the filled values, so the existing section was not replaced either.
    CreateRenderSectionHook(true);
    CreateRenderSectionHook(false);
    EXPECT_EQ(qGlApplicationSettings.m_vpSections.GetCount(), 1u);
    struct qSCase
    {
        u32 m_uProfile;
        bool m_bRead;
        u8 m_uByte;
        i32 m_iValue;
    };
    // The byte is the mesh-particle flag and the value the instancing threshold, 4 plus the
    // profile. Profile 12 is even and gives 0 and 16. Profile 13 is one past the last, so the read
    // fails and both outputs keep their 7.
    const qSCase cases[] = {{0, true, 0, 4}, {3, true, 1, 7}, {12, true, 0, 16}, {13, false, 7, 7}};
    for (const qSCase& c : cases)
    {
        byte = 7;
        value = 7;
        EXPECT_EQ(ReadRenderProfileValues(c.m_uProfile, byte, value), c.m_bRead) << c.m_uProfile;
        EXPECT_EQ(byte, c.m_uByte) << c.m_uProfile;
        EXPECT_EQ(value, c.m_iValue) << c.m_uProfile;
    }
    // Deletes the section made by the hook before the saved lists return; in the other order the
    // restored sections would be deleted instead.
    qGlApplicationSettings.DeleteAllSections();
    qGlApplicationSettings.m_vuSectionIds = saved.m_vuSectionIds;
    qGlApplicationSettings.m_vpSections = saved.m_vpSections;
}
