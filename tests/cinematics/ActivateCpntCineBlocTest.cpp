/*
 * Checks a cinematic bloc that switches an entity component on or off, by calling its start and
 * stop directly instead of playing the cinematic. The fixture builds an entity whose component B
 * starts inactive, and names component A as the cinematic's owner, through which the bloc finds
 * the entity. A test adds a bloc with a mode and a picked component, activates the cinematic, then
 * looks at B's state. The rest covers the duration, the label, the report for an empty picker and
 * the reading of older text files.
 */
#include "cinematics/EntityCineBlocs.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityLogicTestSupport.h"
#include "game_framework/Cinematic.h"
#include "game_framework/CheckReport.h"
#include "game_objects/RoundTripTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// An entity of components A, B and C; A's component owns the cinematic.
class ActivateCpntCineBloc : public EntityLogicTest
{
protected:
    // B's initial state has to be set before Build creates the components. The owner is appended
    // last because Find needs the built entity.
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        m_oB.m_bInitiallyActive = false;
        Add(m_oA);
        Add(m_oB);
        Build();
        m_oCinematic.m_pScene = &m_oScene;
        m_oCinematic.m_vOwners.Append({Find("A"), qIEntityCpnt::GetStaticMetaClass()});
    }
    // The cinematic points at the base fixture's scene and at component A, so it lets go of its
    // blocs before the base tears those down.
    void TearDown() override
    {
        m_oCinematic.Deactivate();
        m_oCinematic.ClearBlocs();
        EntityLogicTest::TearDown();
    }
    // The cinematic takes the bloc and the tests never delete it; TearDown clears it. The returned
    // pointer is for changing the bloc afterwards.
    qCActivateEntityCpntCineBloc* AddBloc(qSActivateEntityCpntCineBlocMode::EType mode, const char* cpnt)
    {
        auto* bloc = new qCActivateEntityCpntCineBloc;
        bloc->m_eMode = mode;
        PickCpnt(bloc->m_oCpntPicker, cpnt);
        m_oCinematic.AddBloc(bloc);
        return bloc;
    }
    std::string Label(const qCActivateEntityCpntCineBloc& bloc)
    {
        qCTString<qChar> text;
        bloc.GetClassLabel(text);
        // CStr may be null for an empty text, and a std::string must not be built from null.
        return text.CStr() ? text.CStr() : "";
    }

    qCCinematic m_oCinematic;
};

TEST_F(ActivateCpntCineBloc, EachModeActsOnThePickedComponent)
{
    qIEntityCpnt* b = Find("B");
    ASSERT_NE(b, nullptr);
    // The check after OnStart proves something only if B is off beforehand.
    ASSERT_FALSE(b->IsActive());
    qCActivateEntityCpntCineBloc* link = AddBloc(qSActivateEntityCpntCineBlocMode::Link, "B");
    EXPECT_EQ(Label(*link), "Link::B");
    EXPECT_STREQ(link->GetEditorIcon().CStr(), "");
    m_oCinematic.Activate();
    link->OnStart({});
    EXPECT_TRUE(b->IsActive());
    link->OnStop({});
    EXPECT_FALSE(b->IsActive()) << "a linked component goes off with the bloc";

    // The mode is changed on a bloc that is already active, which works because it is read at the
    // call and not fixed at activation.
    link->m_eMode = qSActivateEntityCpntCineBlocMode::Activate;
    EXPECT_STREQ(link->GetEditorIcon().CStr(), "Editor\\Icon\\icon_power_green_32.png");
    link->OnStart({});
    // Unlike Link, Activate leaves the component on when the bloc stops.
    link->OnStop({});
    EXPECT_TRUE(b->IsActive());
    link->m_eMode = qSActivateEntityCpntCineBlocMode::Deactivate;
    EXPECT_STREQ(link->GetEditorIcon().CStr(), "Editor\\Icon\\icon_power_red_32.png");
    EXPECT_EQ(Label(*link), "Deactivate::B");
    link->OnStart({});
    EXPECT_FALSE(b->IsActive());

    // Outside a scene nothing happens.
    m_oCinematic.m_pScene = nullptr;
    link->m_eMode = qSActivateEntityCpntCineBlocMode::Activate;
    // B is off from the step before, so an Activate that still acted would show here.
    link->OnStart({});
    EXPECT_FALSE(b->IsActive());
}

TEST_F(ActivateCpntCineBloc, OnlyTheLinkModeHasADuration)
{
    qCActivateEntityCpntCineBloc* bloc = AddBloc(qSActivateEntityCpntCineBlocMode::Link, "B");
    bloc->SetDuration(2.5f);
    EXPECT_TRUE(bloc->HasDuration());
    EXPECT_EQ(bloc->GetDuration(), 2.5f);
    // The mode decides what is reported: the 2.5 set above now reads as 0.
    bloc->m_eMode = qSActivateEntityCpntCineBlocMode::Activate;
    EXPECT_FALSE(bloc->HasDuration());
    EXPECT_EQ(bloc->GetDuration(), 0.0f);
}

TEST_F(ActivateCpntCineBloc, AnEmptyPickerActsOnNothing)
{
    qCActivateEntityCpntCineBloc* bloc = AddBloc(qSActivateEntityCpntCineBlocMode::Activate, "B");
    bloc->m_oCpntPicker = qCEntityCpntPicker();
    EXPECT_EQ(Label(*bloc), "Activate entity cpnt");
    m_oCinematic.Activate();
    // With nothing picked there is no target, so OnStart must cope with null, and the label falls
    // back to a fixed text.
    EXPECT_EQ(bloc->FindTargetCpnt(), nullptr);
    bloc->OnStart({});
    EXPECT_FALSE(Find("B")->IsActive());
}

TEST_F(ActivateCpntCineBloc, AnEmptyPickerWarnsWithTheOwningSettingsPath)
{
    qCActivateEntityCpntCineBloc* bloc = AddBloc(qSActivateEntityCpntCineBlocMode::Activate, "B");
    bloc->m_oCpntPicker = qCEntityCpntPicker();
    m_oA.m_sDescription = "Door"_qs;
    // Owned by settings alone, the selector finds no entity: no warning.
    const auto owners = m_oCinematic.m_vOwners;
    // The list was copied first, because the second half of the test needs the component owner
    // again.
    m_oCinematic.m_vOwners.Clear();
    m_oCinematic.m_vOwners.Append({&m_oA, m_oA.GetMetaClass()});
    m_oCinematic.Activate();
    qCCheckReport alone;
    bloc->Check(0, alone, bloc);
    EXPECT_EQ(alone.GetEntryCount(), 0u);
    // With the owning component's entity found as well, the empty picker is reported.
    m_oCinematic.m_vOwners = owners;
    // The two owners do different work: the component leads the selector to an entity, and the
    // settings supply the path in the message, the description Door followed by A.
    m_oCinematic.m_vOwners.Append({&m_oA, m_oA.GetMetaClass()});
    qCCheckReport report;
    bloc->Check(0, report, bloc);
    ASSERT_EQ(report.GetEntryCount(), 1u);
    EXPECT_EQ(report.GetEntry(0)->m_uSeverity, qSCheckSeverity::Warn);
    EXPECT_EQ(report.GetEntry(0)->m_sMessage, "\\Door\\A::ActivateEntityCpntCineBloc : cpnt picker is empty"_qs);
}

TEST(ActivateCpntCineBlocStore, OldFilesTakeTheirModeFromTheBoolAndBadModesFail)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCActivateEntityCpntCineBloc>([](qCActivateEntityCpntCineBloc& bloc) {
        bloc.m_eMode = qSActivateEntityCpntCineBlocMode::Link;
        bloc.SetDuration(3.0f);
        bloc.m_oCpntName = qCHashId("Door"_qs);
        // The default is true, so false makes the round trip carry a value that a fresh bloc does
        // not have.
        bloc.m_oSelector.m_bThisEntity = false;
    });
    qCActivateEntityCpntCineBloc bloc;
    bloc.m_eMode = qSActivateEntityCpntCineBlocMode::Deactivate;
    // The duration is stored even in a mode that reports none, which is why the old files below
    // can still return 3.
    bloc.SetDuration(3.0f);
    const std::string saved = SaveToText(bloc);
    const std::string header = "qCActivateEntityCpntCineBloc[" + std::to_string(qCActivateEntityCpntCineBloc::kTypeId) + "](1.2)";
    const std::string mode = "u|m_eMode=1\n";
    ASSERT_NE(saved.find(header), std::string::npos) << saved;
    ASSERT_NE(saved.find(mode), std::string::npos) << saved;
    for (bool activate : {true, false})
    {
        std::string text = saved;
        // The version suffix is five characters long, so cutting five and adding (1.0) relabels
        // the text. The mode line is then swapped for the old bool and the later fields are cut.
        ASSERT_TRUE(ReplaceOnce(text, header, header.substr(0, header.size() - 5) + "(1.0)"));
        ASSERT_TRUE(ReplaceOnce(text, mode, std::string("b|m_bActivate=") + (activate ? "1" : "0") + "\n"));
        // 1.0 files end after the picker.
        const std::string tail = "m_oSelector=C5\n{\n=NULL\nb|=1\n}\ns|(null)=\n";
        ASSERT_TRUE(ReplaceOnce(text, tail, "")) << text;
        qCActivateEntityCpntCineBloc back;
        ASSERT_TRUE(LoadFromText(text, back)) << text;
        // A stored false becomes Link, not Deactivate: the old form could not express a plain
        // switch-off.
        EXPECT_EQ(back.m_eMode, activate ? qSActivateEntityCpntCineBlocMode::Activate : qSActivateEntityCpntCineBlocMode::Link);
        EXPECT_EQ(back.m_fLinkDuration, 3.0f);
        // The selector is absent from the 1.0 text, so it keeps its default of this entity.
        EXPECT_TRUE(back.m_oSelector.m_bThisEntity);
    }
    std::string bad = saved;
    // Deactivate is stored as 1. A value of 3 names no mode, and the whole load is refused instead
    // of falling back to one.
    ASSERT_TRUE(ReplaceOnce(bad, mode, "u|m_eMode=3\n"));
    qCActivateEntityCpntCineBloc refused;
    EXPECT_FALSE(LoadFromText(bad, refused));
}
} // namespace
