// The animated camera settings' defaults and stored versions, and the registrations by type id of
// them and of the render-to-texture classes.
#include "game/cameras/TkAnimatedCamera.h"

#include "app/SettingsTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "ui/entity_ui/EntityCpntRenderUiToTexture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
TEST(TkAnimatedCameraTest, ClassesRegisterByTypeIdUnderTheirBasesWithTheirLabels)
{
    EnsureMetaStarted();
    struct SCase
    {
        u32 m_uTypeId;
        const char* m_pName;
        const char* m_pBase;
        const char* m_pLabel;
    };
    for (const SCase& c : {SCase{0x144C29D7u, "qCTkEntityCpntAnimatedCameraSettings", "qCEntityCpntCinematicSettings",
                                 "Tiklins Animated Camera"},
                           SCase{0x144C29D1u, "qCTkEntityCpntAnimatedCamera", "qCEntityCpntCinematic", nullptr},
                           SCase{0x1446D99Au, "qCEntityCpntRenderUiToTextureSettings", "qIEntityCpntSettings",
                                 "Render Ui To Texture"},
                           SCase{0x1446D99Bu, "qCEntityCpntRenderUiToTexture", "qIEntityCpnt", nullptr}})
    {
        const qIMetaClass* meta = FindMetaClassById(c.m_uTypeId, false);
        ASSERT_NE(meta, nullptr) << c.m_pName;
        EXPECT_EQ(Str(meta->GetName()), c.m_pName);
        ASSERT_NE(meta->GetBaseClass(), nullptr) << c.m_pName;
        EXPECT_EQ(Str(meta->GetBaseClass()->GetName()), c.m_pBase);
        if (c.m_pLabel)
        {
            EXPECT_EQ(Str(static_cast<const qCMetaClass*>(meta)->GetLabel()), c.m_pLabel);
        }
    }
    std::unique_ptr<qCTkEntityCpntAnimatedCameraSettings> made(static_cast<qCTkEntityCpntAnimatedCameraSettings*>(
        qCTkEntityCpntAnimatedCameraSettings::GetStaticMetaClass()->CreateInstance()));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetBlendInTime(), 0.0f);
    EXPECT_EQ(made->GetBlendOutTime(), 0.0f);
    EXPECT_FALSE(made->IsNearFarOverridden());
    EXPECT_EQ(made->GetNearFar().m_fX, 0.3f);
    EXPECT_EQ(made->GetNearFar().m_fY, 100.0f);
    EXPECT_EQ(made->GetCpntMetaClass(), qCTkEntityCpntAnimatedCamera::GetStaticMetaClass());
}

TEST(TkAnimatedCameraTest, SettingsReadTheirFieldsFromTheVersionsThatBroughtThem)
{
    EnsureMetaStarted();
    qCTkEntityCpntAnimatedCameraSettings settings;
    settings.m_fBlendInTime = 0.25f;
    settings.m_fBlendOutTime = 0.75f;
    settings.m_bOverrideNearFar = true;
    settings.m_vNearFar = qCVec2(1.0f, 50.0f);
    const std::string saved = SaveToText(settings);
    const std::string tail = "f|=0.25\nf|=0.75\nb|=1\nf|=1\nf|=50\n}";
    ASSERT_NE(saved.find(tail), std::string::npos) << saved;
    const std::string record = "qCTkEntityCpntAnimatedCameraSettings[340535767](1.";
    ASSERT_NE(saved.find(record + "2)"), std::string::npos) << saved;
    struct SCase
    {
        char m_cMinor;
        const char* m_pTail;
        f32 m_fBlendOut;
        bool m_bOverride;
        f32 m_fFar;
    };
    for (const SCase& c : {SCase{'0', "}", 0.0f, false, 100.0f}, SCase{'1', "f|=0.25\nf|=0.75\n}", 0.75f, false, 100.0f},
                           SCase{'2', "f|=0.25\nf|=0.75\nb|=1\nf|=1\nf|=50\n}", 0.75f, true, 50.0f}})
    {
        std::string text = saved;
        text[text.find(record) + record.size()] = c.m_cMinor;
        text.replace(text.find(tail), tail.size(), c.m_pTail);
        qCTkEntityCpntAnimatedCameraSettings back;
        ASSERT_TRUE(LoadFromText(text, back)) << text;
        EXPECT_EQ(back.GetBlendOutTime(), c.m_fBlendOut) << c.m_cMinor;
        EXPECT_EQ(back.IsNearFarOverridden(), c.m_bOverride) << c.m_cMinor;
        EXPECT_EQ(back.GetNearFar().m_fY, c.m_fFar) << c.m_cMinor;
    }
}
} // namespace
