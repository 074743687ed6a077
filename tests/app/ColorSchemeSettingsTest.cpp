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

    static std::string Save(qISerializable& root)
    {
        qCMemoryTextStream stream;
        qCTextSaver saver;
        if (!(saver.Open(stream) && saver.SerializeRoot(&root, "Object")))
            return {};
        return std::string(stream.m_sText.CStr(), stream.m_sText.GetLength());
    }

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
    old.replace(old.find(version), version.size(), "[331493610](0.2)");
    old.erase(old.find("s|Name=Mine\n"), std::string("s|Name=Mine\n").size());
    qCColorSchemeSettings older;
    older.m_sName.Assign("Keep"_qs);
    ASSERT_TRUE(Load(old, older));
    EXPECT_STREQ(older.m_sName.CStr(), "Keep");
    EXPECT_EQ(older.m_vColors.GetCount(), kSchemeColorCount);
}

TEST_F(ColorSchemeSettingsTest, ResetAndApply)
{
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
    shortOne.m_vColors.Resize(1);
    shortOne.m_vColors[0] = qCColor(0, 0, 0, 0);
    shortOne.Apply();
    EXPECT_EQ(GetSchemeColor(0), qCColor(0, 0, 0, 0));
    EXPECT_EQ(GetSchemeColor(1), GetSchemeAlternateColor(1));

    for (u32 i = 0; i < kSchemeColorCount; ++i)
        SetSchemeColor(i, before[i]);
}
