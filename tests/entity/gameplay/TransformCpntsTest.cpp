// The components that set their entity's transform: the scale modifier following a picked factor
// and the teleport to a locator.
#include "entity/EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/gameplay/EntityScaleModifier.h"
#include "entity/gameplay/Teleport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Publishes one float under value id 1 whenever the test sets it.
class CFactorSourceCpnt : public CJournalCpnt
{
    Q_META_CLASS(CFactorSourceCpnt, 0x7E6C01B1u)

public:
    static constexpr u32 kValueId = 1;
    // Id 1 yields the list that Set publishes to, and any other id falls through to the base
    // class. A picker naming this component and id 1 as its source therefore follows Set.
    qCEntityValueListeners* GetValueListeners(u32 valueId) override
    {
        return valueId == kValueId ? &m_vListeners : qIEntityCpnt::GetValueListeners(valueId);
    }
    void Set(f32 value) { PublishEntityValue(m_vListeners, qCEntityValueUnionArg(qCEntityValueUnion(value))); }

    qCEntityValueListeners m_vListeners;
};

class CFactorSourceCpntSettings : public CJournalCpntSettings
{
    Q_META_CLASS(CFactorSourceCpntSettings, 0x7E6C01B2u)

public:
    using CJournalCpntSettings::CJournalCpntSettings;
    // Ties these settings to the component class above; the test's static_cast of component 1
    // relies on it.
    const qIMetaClass* GetCpntMetaClass() const override { return CFactorSourceCpnt::s_pMetaClass; }
};

void ExpectNearVec(const qCVec3& a, const qCVec3& b)
{
    EXPECT_NEAR(a.m_fX, b.m_fX, 1e-5f);
    EXPECT_NEAR(a.m_fY, b.m_fY, 1e-5f);
    EXPECT_NEAR(a.m_fZ, b.m_fZ, 1e-5f);
}

class TransformCpntsTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureMetaStarted(); }

    // Builds a fresh entity from the settings in the given order and brings it into the scene. The
    // list holds plain pointers, so the caller keeps ownership of the settings.
    void Make(std::initializer_list<qIEntityCpntSettings*> settings, const qCVec3& scale = qCVec3(1.0f, 1.0f, 1.0f))
    {
        // Without this a second call in one test, as in the teleport loop, would also build from
        // the previous case's settings.
        m_vpSettings.Clear();
        for (qIEntityCpntSettings* s : settings)
            m_vpSettings.Append(s);
        m_pEntity = std::make_unique<qCEntity>();
        m_pEntity->SetSceneHost(&m_oHost);
        // Set before the components are built and bound, because the scale modifier takes its base
        // from the entity.
        m_pEntity->SetScale(scale);
        m_pEntity->Build(m_vpSettings);
        m_pEntity->EnterScene();
    }
    // The index follows the order of the settings passed to Make.
    qIEntityCpnt* Cpnt(u32 index) const { return m_pEntity->GetCpnts()[index]; }

    // Declared before the entity, so it is destroyed after the entity that points to it.
    CTestEntityHost m_oHost;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    std::unique_ptr<qCEntity> m_pEntity;
};
} // namespace

Q_META_CLASS_REGISTER(CFactorSourceCpnt, CJournalCpnt, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CFactorSourceCpntSettings, CJournalCpntSettings, MetaClassOption_NoCopy, nullptr)

TEST_F(TransformCpntsTest, ScaleFollowsTheFactorOnlyWhileActive)
{
    qCEntityCpntEntityScaleModifierSettings modifier;
    // The name matches the settings created below. The source comes after the modifier in the
    // list, so the lookup must not depend on build order.
    modifier.m_oScaleFactorPicker.SetSource("factor"_qs, i32(CFactorSourceCpnt::kValueId));
    modifier.m_oScaleFactorPicker.m_oDefault.SetFloat(2.0f);
    CFactorSourceCpntSettings factor("factor");
    Make({&modifier, &factor}, qCVec3(1.0f, 2.0f, 4.0f));
    auto* scale = static_cast<qCEntityCpntEntityScaleModifier*>(Cpnt(0));
    auto* source = static_cast<CFactorSourceCpnt*>(Cpnt(1));

    // The default holds until the source publishes.
    scale->Activate();
    // Each axis is base times factor: (1, 2, 4) by the default 2.
    EXPECT_EQ(m_pEntity->GetScale(), qCVec3(2.0f, 4.0f, 8.0f));
    source->Set(3.0f);
    EXPECT_EQ(m_pEntity->GetScale(), qCVec3(3.0f, 6.0f, 12.0f));
    scale->Deactivate();
    EXPECT_EQ(m_pEntity->GetScale(), qCVec3(1.0f, 2.0f, 4.0f));
    // The published 5 is not lost: the next activation below picks it up.
    source->Set(5.0f);
    EXPECT_EQ(m_pEntity->GetScale(), qCVec3(1.0f, 2.0f, 4.0f)) << "a change while inactive moves nothing";

    // The base is not compounded by repeated activations: it is the scale read at binding.
    scale->Activate();
    scale->Deactivate();
    scale->Activate();
    // 5 times the base (1, 2, 4). Taking an already scaled (5, 10, 20) as the base would give (25,
    // 50, 100).
    EXPECT_EQ(m_pEntity->GetScale(), qCVec3(5.0f, 10.0f, 20.0f));
    scale->Deactivate();

    // Binding again re-reads the base.
    m_pEntity->SetScale(qCVec3(1.0f, 1.0f, 1.0f));
    // The modifier is inactive here, so the entity keeps the new scale until the base is read.
    // Without the rebinding the old base would bring back (5, 10, 20).
    scale->UnbindPersistentData();
    scale->BindPersistentData();
    scale->Activate();
    // The factor is still 5 although nothing was published again; falling back to the default
    // would give (2, 2, 2).
    EXPECT_EQ(m_pEntity->GetScale(), qCVec3(5.0f, 5.0f, 5.0f));
}

TEST_F(TransformCpntsTest, TeleportPlacesTheEntityAtTheLocator)
{
    struct Case
    {
        const char* name;
        qCVec3 entityScale;
        bool notifyAll;
        bool expectTurn;
    };
    const Case cases[] = {
        {"turns to the locator", {1.0f, 1.0f, 1.0f}, true, true},
        // A zero axis cannot be normalised: the entity moves without turning.
        {"degenerate axis", {0.0f, 1.0f, 1.0f}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qCEntityCpntTeleportSettings teleport;
        teleport.m_bNotifyAll = c.notifyAll;
        // None of these values gets a source, so the defaults set here are the offset used.
        auto& offset = teleport.m_oDestination.m_oOffset.m_aoValues;
        offset[qCEntity3dTransformPicker::PositionZ].m_oDefault.SetFloat(10.0f);
        // A quarter turn about Y in radians. Its quaternion has sine and cosine of the half angle,
        // both about 0.7071, in Y and W.
        offset[qCEntity3dTransformPicker::RotationY].m_oDefault.SetFloat(1.5707964f);
        Make({&teleport}, c.entityScale);
        // From this unturned start at (1, 2, 3), the offset of 10 along Z leads to (1, 2, 13).
        m_pEntity->SetRotation(qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
        m_pEntity->SetPositionRaw(qCVec3(1.0f, 2.0f, 3.0f), "");

        std::vector<std::string> calls;
        auto onTeleport = [&](const char* list) {
            // Logging Z at the moment of the call shows that listeners run after the move: an
            // earlier call would record 3 instead of 13.
            calls.push_back(std::string(list) + "@" + std::to_string(m_pEntity->GetPosition().m_fZ));
        };
        // Gives the lambdas a member function that the listener type can bind to.
        struct CRecorder
        {
            std::function<void(qCEntity*)> m_fn;
            void Call(qCEntity* entity) { m_fn(entity); }
        };
        CRecorder first{[&](qCEntity*) { onTeleport("teleport"); }};
        CRecorder second{[&](qCEntity*) { onTeleport("repositioned"); }};
        m_pEntity->m_vTeleportListeners.Append(qCEntity::EntityListener::FromMember<&CRecorder::Call>(&first));
        m_pEntity->m_vRepositionedListeners.Append(qCEntity::EntityListener::FromMember<&CRecorder::Call>(&second));

        Cpnt(0)->Activate();
        const qCVec3 position = m_pEntity->GetPosition();
        ExpectNearVec(position, qCVec3(1.0f, 2.0f, 13.0f));
        const qCQuaternion r = m_pEntity->GetRotation();
        if (c.expectTurn)
        {
            // Signs are dropped because a quaternion and its negative describe the same rotation.
            EXPECT_NEAR(std::fabs(r.m_fY), 0.70710677f, 1e-5f);
            EXPECT_NEAR(std::fabs(r.m_fW), 0.70710677f, 1e-5f);
        }
        else
        {
            // Exact comparison, since the rotation must be left untouched rather than recomputed.
            EXPECT_EQ(r, qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
        }
        // Built from the actual position, so a rounding difference from 13 cannot break the text
        // comparison.
        const std::string at = "@" + std::to_string(position.m_fZ);
        std::vector<std::string> expected{"teleport" + at};
        if (c.notifyAll)
            expected.push_back("repositioned" + at);
        EXPECT_EQ(calls, expected);
        // Each activation teleports again.
        Cpnt(0)->Deactivate();
        // The offset applies to the entity's current placement, so both rotation and position go
        // back to the start; otherwise the second teleport would set out from Z = 13.
        m_pEntity->SetRotation(qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
        m_pEntity->SetPositionRaw(qCVec3(1.0f, 2.0f, 3.0f), "");
        Cpnt(0)->Activate();
        ExpectNearVec(m_pEntity->GetPosition(), position);
        // The entity goes before the settings and recorders it points to, which are local to this
        // pass.
        m_pEntity.reset();
    }
}

TEST_F(TransformCpntsTest, StoredForms)
{
    qCEntityCpntTeleportSettings teleport;
    // The opposite of the default, so reading false back proves the flag was stored.
    teleport.m_bNotifyAll = false;
    teleport.m_oDestination.m_oOffset.m_aoValues[qCEntity3dTransformPicker::PositionZ].m_oDefault.SetFloat(7.0f);
    const std::string text = SaveToText(teleport);
    qCEntityCpntTeleportSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_FALSE(read.m_bNotifyAll);
    EXPECT_EQ(read.m_oDestination.m_oOffset.GetDefault(qCEntity3dTransformPicker::PositionZ), 7.0f);

    // Minor 0 has no notify-all flag: it stays on.
    std::string older = text;
    ASSERT_TRUE(SetRecordedVersion(older, "qCEntityCpntTeleportSettings", "1.0")) << older;
    // The version change alone leaves the flag's line in the text, so it is cut out too. The
    // search runs from the end because an earlier bool could be stored with the same text.
    const std::size_t flag = older.rfind("b|=0\n");
    ASSERT_NE(flag, std::string::npos) << older;
    // Five characters: the four visible ones and the line break.
    older.erase(flag, 5);
    qCEntityCpntTeleportSettings old;
    ASSERT_TRUE(LoadFromText(older, old)) << older;
    EXPECT_TRUE(old.m_bNotifyAll);

    qCEntityCpntEntityScaleModifierSettings scale;
    // 0.5 has an exact binary form, so the value read back can be compared for equality.
    scale.m_oScaleFactorPicker.m_oDefault.SetFloat(0.5f);
    qCEntityCpntEntityScaleModifierSettings scaleRead;
    ASSERT_TRUE(LoadFromText(SaveToText(scale), scaleRead));
    EXPECT_EQ(scaleRead.m_oScaleFactorPicker.m_oDefault.GetFloat(), 0.5f);
}
