/*
 * Checks colour scheme settings from three sides: storing them as text, the light and dark
 * presets, and applying a scheme to the process-wide colour table. Save and Load go through an
 * in-memory stream, so a test can turn an object into text, edit the text to look like an older
 * record and read it into a fresh object. SetDarkColors is compared with GetSchemeDefaultColor,
 * SetLightColors with GetSchemeAlternateColor. The fixture starts the meta system before the first
 * test, and the test that applies schemes puts the shared table back at its end.
 */
#include "kernel/color/ColorConvert.h"
#include "app/ColorSchemeSettings.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class ColorSchemeSettingsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    // A failed open or write gives an empty string, so callers notice it when the line they search
    // for is not found.
    static std::string Save(qISerializable& root)
    {
        qCMemoryTextStream stream;
        qCTextSaver saver;
        if (!(saver.Open(stream) && saver.SerializeRoot(&root, "Object")))
            return {};
        return std::string(stream.m_sText.CStr(), stream.m_sText.GetLength());
    }

    // Reads into an object the caller passes in, so values set beforehand show whether the load
    // touched them.
    static bool Load(const std::string& text, qISerializable& root)
    {
        qCMemoryTextStream stream;
        stream.m_sText.Assign(qCTStringRef<qChar>(text.c_str(), u32(text.size())));
        qCTextLoader loader;
        return loader.Open(stream) && loader.SerializeRoot(&root, "Object");
    }
};
} // namespace

TEST_F(ColorSchemeSettingsTest, MetaClassIsRegistered)
{
    auto* meta = static_cast<qCMetaClass*>(qCColorSchemeSettings::GetStaticMetaClass());
    ASSERT_NE(meta, nullptr);
    // The hexadecimal id is the decimal number in the stored texts below: 0x13C230EA is 331493610.
    EXPECT_EQ(meta, FindMetaClassById(0x13C230EAu));
    EXPECT_STREQ(meta->GetName().CStr(), "qCColorSchemeSettings");
    EXPECT_STREQ(meta->GetLabel().CStr(), "Color scheme settings");
    EXPECT_EQ(meta->GetVersion().m_u16Major, 0u);
    EXPECT_EQ(meta->GetVersion().m_u16Minor, 5u);
}

// Stored schemes record the class as version 0.5; a class registered under another major version
// refused every one of them.
TEST_F(ColorSchemeSettingsTest, StoredSchemesOfVersion05Load)
{
    // A fixed text rather than the output of Save, so a change in what is written cannot hide a
    // change in what can be read. It holds one colour as four unnamed floats, then the name.
    const std::string stored = "//QPROJECT qCTextSaver\n"
                               "//V1.15\n"
                               "//FLAGS=0\n"
                               "*Classes=2\n"
                               "*Class0=qISerializable[1941868](1.0)\n"
                               "*Class1=qCColorSchemeSettings[331493610](0.5)<[1941868]\n"
                               "*Objects=0\n"
                               "Object=C1\n"
                               "{\n"
                               "u|Vector.Length=1\n"
                               "f|(null)=0.25\n"
                               "f|(null)=0.5\n"
                               "f|(null)=0.75\n"
                               "f|(null)=1\n"
                               "s|Name=Stored\n"
                               "}\n";
    qCColorSchemeSettings loaded;
    ASSERT_TRUE(Load(stored, loaded));
    EXPECT_STREQ(loaded.m_sName.CStr(), "Stored");
    ASSERT_EQ(loaded.m_vColors.GetCount(), kSchemeColorCount);
    EXPECT_EQ(loaded.m_vColors[0], qCColor(0.25f, 0.5f, 0.75f, 1));

    // And what is saved now is recorded the same way.
    EXPECT_NE(Save(loaded).find("*Class1=qCColorSchemeSettings[331493610](0.5)<[1941868]\n"), std::string::npos);
}

TEST_F(ColorSchemeSettingsTest, LoadFillsMissingColoursFromSecondSetAndReadsNameFromVersion3)
{
    qCColorSchemeSettings saved;
    saved.m_sName.Assign("Mine"_qs);
    // Shrinking keeps colour 0 as the constructor set it and drops the rest, so the text holds two
    // colours and the load has to supply the others.
    saved.m_vColors.Resize(2);
    saved.m_vColors[1] = qCColor(0.5f, 0.25f, 0, 1);
    const std::string text = Save(saved);
    ASSERT_NE(text.find("s|Name=Mine\n"), std::string::npos) << text;

    qCColorSchemeSettings loaded;
    ASSERT_TRUE(Load(text, loaded));
    EXPECT_STREQ(loaded.m_sName.CStr(), "Mine");
    ASSERT_EQ(loaded.m_vColors.GetCount(), kSchemeColorCount);
    EXPECT_EQ(loaded.m_vColors[0], GetSchemeAlternateColor(0)); // constructed with the light preset
    EXPECT_EQ(loaded.m_vColors[1], qCColor(0.5f, 0.25f, 0, 1));
    for (u32 i = 2; i < kSchemeColorCount; ++i)
        EXPECT_EQ(loaded.m_vColors[i], GetSchemeAlternateColor(i)) << i;

    // Written before the name was stored: the name line is absent and must not be read.
    std::string old = text;
    const std::string version = "[331493610](0.5)";
    ASSERT_NE(old.find(version), std::string::npos) << old;
    // An old record needs both edits, the lower version and the missing name line. The two
    // searches are checked beforehand because replace and erase throw when given npos.
    old.replace(old.find(version), version.size(), "[331493610](0.2)");
    old.erase(old.find("s|Name=Mine\n"), std::string("s|Name=Mine\n").size());
    qCColorSchemeSettings older;
    // A name set before the load shows that it was left alone, not merely read as empty.
    older.m_sName.Assign("Keep"_qs);
    ASSERT_TRUE(Load(old, older));
    EXPECT_STREQ(older.m_sName.CStr(), "Keep");
    EXPECT_EQ(older.m_vColors.GetCount(), kSchemeColorCount);
}

TEST_F(ColorSchemeSettingsTest, ResetAndApply)
{
    // The table is shared by the process, so its values are copied here and written back at the
    // end. The one check that can leave the test early stands before the first Apply, so a changed
    // table still reaches the restore.
    qCColor before[kSchemeColorCount];
    for (u32 i = 0; i < kSchemeColorCount; ++i)
        before[i] = GetSchemeColor(i);

    qCColorSchemeSettings s;
    s.SetDarkColors();
    ASSERT_EQ(s.m_vColors.GetCount(), kSchemeColorCount);
    EXPECT_EQ(s.m_vColors[26], GetSchemeDefaultColor(26));
    s.SetLightColors();
    EXPECT_EQ(s.m_vColors[0], GetSchemeAlternateColor(0));
    s.m_vColors.Resize(kSchemeColorCount + 2); // extra colours are not scheme entries
    s.m_vColors[3] = qCColor(0.1f, 0.2f, 0.3f, 0.4f);
    s.Apply();
    EXPECT_EQ(GetSchemeColor(3), qCColor(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(GetSchemeColor(27), GetSchemeAlternateColor(27));

    qCColorSchemeSettings shortOne; // fewer colours than the scheme: only those are applied
    // The table still holds the light colours from the Apply above, so colour 1 keeping its light
    // value shows that a list of one entry did not reach it.
    shortOne.m_vColors.Resize(1);
    shortOne.m_vColors[0] = qCColor(0, 0, 0, 0);
    shortOne.Apply();
    EXPECT_EQ(GetSchemeColor(0), qCColor(0, 0, 0, 0));
    EXPECT_EQ(GetSchemeColor(1), GetSchemeAlternateColor(1));

    for (u32 i = 0; i < kSchemeColorCount; ++i)
        SetSchemeColor(i, before[i]);
}

TEST_F(ColorSchemeSettingsTest, NewSchemesHoldTheLightPresetAndNoName)
{
    qCColorSchemeSettings scheme;
    EXPECT_TRUE(scheme.m_sName.IsEmpty());
    ASSERT_EQ(scheme.m_vColors.GetCount(), kSchemeColorCount);
    // Literal numbers pin the presets themselves; a comparison with the scheme accessors would
    // still pass if both sides changed together.
    EXPECT_EQ(scheme.m_vColors[0], qCColor(0.91f, 0.92f, 0.94f, 1));
    EXPECT_EQ(scheme.m_vColors[13], qCColor(0.7f, 0.7f, 1, 1));
    EXPECT_EQ(scheme.m_vColors[27], qCColor(0.7f, 0.7f, 1, 1));
    scheme.SetDarkColors();
    EXPECT_EQ(scheme.m_vColors[0], qCColor(0.15f, 0.15f, 0.15f, 0.75f));
    EXPECT_EQ(scheme.m_vColors[22], qCColor(0, 1, 1, 1));
    EXPECT_EQ(qCColorSchemeSettings::GetLightPresetColor(28), qCColor(1, 0, 1, 1)); // past the presets: magenta
}

// Schemes written by older versions of the class are brought up to date as they are read.
TEST_F(ColorSchemeSettingsTest, OlderVersionsAreUpgraded)
{
    const qCColor black(0, 0, 0, 1);
    // Saves a copy of the scheme, rewrites its recorded version and loads the result into a new
    // object. Resizing the copy sets how many colours the text holds and leaves the caller's
    // scheme unchanged.
    auto written = [&](const qCColorSchemeSettings& scheme, const char* version, u32 colours) {
        qCColorSchemeSettings copy;
        copy.m_vColors = scheme.m_vColors;
        copy.m_vColors.Resize(colours);
        copy.m_sName.Assign("Old"_qs);
        std::string text = Save(copy);
        const std::string recorded = "[331493610](0.5)";
        text.replace(text.find(recorded), recorded.size(), std::string("[331493610](") + version + ")");
        // Comparing as text works because the versions passed differ in one digit: "0.2" sorts
        // before "0.3".
        const bool named = std::string(version) >= "0.3"; // names were not stored before
        if (!named)
            text.erase(text.find("s|Name=Old\n"), std::string("s|Name=Old\n").size());
        qCColorSchemeSettings loaded;
        loaded.m_sName.Assign("Kept"_qs);
        EXPECT_TRUE(Load(text, loaded)) << text;
        EXPECT_STREQ(loaded.m_sName.CStr(), named ? "Old" : "Kept");
        return loaded;
    };

    // 0.2, twenty colours: the rest come from the light preset; 0.1 also resets 14 to 16.
    qCColorSchemeSettings dark;
    dark.SetDarkColors();
    qCColorSchemeSettings from02 = written(dark, "0.2", 20);
    ASSERT_EQ(from02.m_vColors.GetCount(), kSchemeColorCount);
    EXPECT_EQ(from02.m_vColors[19], GetSchemeDefaultColor(19));
    EXPECT_EQ(from02.m_vColors[20], GetSchemeAlternateColor(20));
    EXPECT_EQ(from02.m_vColors[14], GetSchemeDefaultColor(14));
    // With 28 colours stored, filling a short list cannot be the reason why 14 to 16 come back
    // light.
    qCColorSchemeSettings from01 = written(dark, "0.1", 28);
    for (u32 i = 14; i <= 16; ++i)
        EXPECT_EQ(from01.m_vColors[i], GetSchemeAlternateColor(i)) << i;

    // 0.3: a black tab background takes the preset's that colour 0 points to; the light scheme's
    // folder colour is renewed.
    qCColorSchemeSettings blackTab = dark;
    blackTab.m_vColors[10] = black;
    EXPECT_EQ(written(blackTab, "0.3", 28).m_vColors[10], qCColor(0.18f, 0.18f, 0.18f, 0.75f));
    qCColorSchemeSettings light;
    light.m_vColors[10] = black;
    light.m_vColors[8] = qCColor(0.1f, 0.1f, 0.1f, 1);
    const qCColorSchemeSettings lightFrom03 = written(light, "0.3", 28);
    EXPECT_EQ(lightFrom03.m_vColors[10], GetSchemeAlternateColor(10));
    EXPECT_EQ(lightFrom03.m_vColors[8], GetSchemeAlternateColor(8));
    EXPECT_EQ(written(light, "0.5", 28).m_vColors[10], black); // current data is taken as it is

    // 0.4: tool tips follow the lightness of colour 22 (0.5 is not above 0.5) or the dark preset's colour 22.
    struct Case
    {
        qCColor help;
        bool dark;
    };
    // With lightness as half the sum of the largest and smallest channel, the rows give 0.5, 0.5,
    // 0.55 and 0.2. The third is above the limit; the second is not, and counts as dark because it
    // equals the dark preset's colour 22.
    const Case cases[] = {{qCColor(0, 0, 1, 1), false}, {qCColor(0, 1, 1, 1), true}, {qCColor(0.6f, 0.5f, 0.5f, 1), true},
                          {qCColor(0.1f, 0.2f, 0.3f, 1), false}};
    for (const Case& c : cases)
    {
        qCColorSchemeSettings scheme;
        scheme.m_vColors[22] = c.help;
        // Both start black, so a light or a dark result shows that the load wrote them.
        scheme.m_vColors[26] = black;
        scheme.m_vColors[27] = black;
        const qCColorSchemeSettings loaded = written(scheme, "0.4", 28);
        for (u32 i : {26u, 27u})
            EXPECT_EQ(loaded.m_vColors[i], c.dark ? GetSchemeDefaultColor(i) : GetSchemeAlternateColor(i))
                << c.help.m_fR << " " << i;
    }
    EXPECT_EQ(written(dark, "0.5", 28).m_vColors[26], GetSchemeDefaultColor(26));
}
