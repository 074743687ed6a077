#include "cinematics/EntityCineBlocs.h"

#include "entity/Entity.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntDistanceWithBoundingCalculator.h"
#include "entity/EntitySceneContext.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameScene.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class EntityCineBlocs : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    // A bloc of a cinematic that the test owns.
    qICineBloc* AddBloc(qICineBloc* bloc)
    {
        m_oCinematic.AddBloc(bloc);
        return bloc;
    }

    qCCinematic m_oCinematic;
};

std::string LabelOf(const qISerializable& object)
{
    qCTString<qChar> label;
    object.GetClassLabel(label);
    return label.CStr() ? label.CStr() : "";
}

TEST_F(EntityCineBlocs, ThisEntityIsTheOneWhoseComponentOwnsTheCinematic)
{
    EXPECT_EQ(qCCineEntityRetrieverSelector::kTypeId, 0x12C09D0Bu);
    qICineBloc* bloc = AddBloc(new qCDisableEntitySectorizationCineBloc);
    qCCineEntityRetrieverSelector selector;
    EXPECT_TRUE(selector.m_bThisEntity);
    EXPECT_EQ(LabelOf(selector), "This entity");
    EXPECT_EQ(selector.Retrieve(), nullptr) << "no bloc";
    selector.SetBloc(bloc);
    EXPECT_EQ(selector.Retrieve(), nullptr) << "a bloc not owned by an entity";

    // The owner list may hold other things first; the first component is taken.
    qCEntityCpntDistanceWithBoundingCalculatorSettings settings;
    qCEntity entity;
    qIEntityCpnt cpnt;
    cpnt.Init(&entity);
    m_oCinematic.m_vOwners.Append({&settings, settings.GetMetaClass()});
    m_oCinematic.m_vOwners.Append({&cpnt, qIEntityCpnt::GetStaticMetaClass()});
    EXPECT_EQ(selector.Retrieve(), &entity);

    // Without the flag the retriever answers: null without one, and the label is the retriever's.
    selector.m_bThisEntity = false;
    EXPECT_EQ(selector.Retrieve(), nullptr);
    EXPECT_EQ(LabelOf(selector), "CineBloc Entity Retriever Selector");
    cpnt.Uninit();
}

TEST_F(EntityCineBlocs, TheCheckWarnsWhenThisEntityHasNoOwner)
{
    qICineBloc* bloc = AddBloc(new qCDisableEntitySectorizationCineBloc);
    qCCineEntityRetrieverSelector selector;
    selector.SetBloc(bloc);
    {
        qCCheckReport report;
        selector.CheckSelector(2, report, bloc);
        EXPECT_EQ(report.GetEntryCount(), 0u) << "only the data pass checks";
        selector.CheckSelector(0, report, bloc);
        ASSERT_EQ(report.GetEntryCount(), 1u);
        EXPECT_EQ(report.GetEntry(0)->m_uSeverity, qSCheckSeverity::Warn);
        EXPECT_STREQ(report.GetEntry(0)->m_sMessage.CStr(), "Cine is not owned by an entity");
        EXPECT_EQ(report.GetEntry(0)->m_pSubject, bloc);
    }
    {
        SCOPED_TRACE("the settings of the component that will own it are enough");
        qCEntityCpntDistanceWithBoundingCalculatorSettings settings;
        m_oCinematic.m_vOwners.Append({&settings, settings.GetMetaClass()});
        qCCheckReport report;
        selector.CheckSelector(0, report, bloc);
        EXPECT_EQ(report.GetEntryCount(), 0u);
        m_oCinematic.m_vOwners.Clear();
    }
    {
        SCOPED_TRACE("without the flag the retriever checks, and there is none");
        selector.m_bThisEntity = false;
        qCCheckReport report;
        selector.CheckSelector(0, report, bloc);
        EXPECT_EQ(report.GetEntryCount(), 0u);
    }
}

TEST_F(EntityCineBlocs, DisablingSectorizationLastsTheBlocsSpan)
{
    EXPECT_EQ(qCDisableEntitySectorizationCineBloc::kTypeId, 0x11BBD782u);
    EXPECT_STREQ(qCDisableEntitySectorizationCineBloc::GetStaticMetaClass()->GetLabel().CStr(), "Disable sectorization");
    EXPECT_EQ(qCDisableEntitySectorizationCineBloc::GetStaticMetaClass()->GetBaseClass(),
              qIDurationCineBloc::GetStaticMetaClass());
    qCGameScene scene;
    auto* context = scene.CreateContext<qCEntitySceneContext>();
    ASSERT_NE(context, nullptr);
    auto* bloc = static_cast<qCDisableEntitySectorizationCineBloc*>(AddBloc(new qCDisableEntitySectorizationCineBloc));
    EXPECT_EQ(bloc->GetDuration(), 1.0f);

    bloc->OnStart({});
    EXPECT_FALSE(context->IsSectorizationSuspended()) << "a cinematic outside a scene does nothing";
    bloc->OnStop({});

    m_oCinematic.m_pScene = &scene;
    bloc->OnStart({});
    EXPECT_TRUE(bloc->IsPlaying());
    EXPECT_TRUE(context->IsSectorizationSuspended());
    EXPECT_FALSE(context->IsSectorizationActive());
    bloc->OnStop({});
    EXPECT_FALSE(bloc->IsPlaying());
    EXPECT_FALSE(context->IsSectorizationSuspended());
    EXPECT_TRUE(context->IsSectorizationActive());

    // A copy belongs to the cinematic it is copied into.
    qCCinematic copy;
    copy.CopyFrom(m_oCinematic);
    ASSERT_EQ(copy.m_vpBlocs.GetCount(), 1u);
    EXPECT_EQ(copy.m_vpBlocs[0]->GetCinematic(), &copy);
}

TEST_F(EntityCineBlocs, StoredFormsReadBackByteForByte)
{
    ExpectByteIdenticalRoundTrips<qCCineEntityRetrieverSelector>(
        [](qCCineEntityRetrieverSelector& selector) { selector.m_bThisEntity = false; });
    ExpectByteIdenticalRoundTrips<qCDisableEntitySectorizationCineBloc>(
        [](qCDisableEntitySectorizationCineBloc& bloc) { bloc.SetDuration(2.5f); });
    qCCineEntityRetrieverSelector source;
    source.m_bThisEntity = false;
    qCCineEntityRetrieverSelector back;
    ASSERT_TRUE(LoadFromText(back, SaveAsText(source)));
    EXPECT_FALSE(back.m_bThisEntity);
    qCDisableEntitySectorizationCineBloc bloc;
    bloc.SetDuration(2.5f);
    qCDisableEntitySectorizationCineBloc blocBack;
    ASSERT_TRUE(LoadFromBinary(blocBack, SaveAsBinary(bloc)));
    EXPECT_EQ(blocBack.GetDuration(), 2.5f);
}
} // namespace
