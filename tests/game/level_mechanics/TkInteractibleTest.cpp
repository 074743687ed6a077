// The interactible's delay rule: refusals while not ready, the on-new-contact component only after
// a quiet spell (strictly longer than the delay since the last refusal), the while-interacting
// component driven by the post-update, and a static sphere that registers no post-update.
#include "game/level_mechanics/TkInteractible.h"

#include "app/SettingsTestSupport.h"
#include "game/player/TkPlayerTestSupport.h"

#include "maths/ImRenderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// An interactor that only offers itself to OnInteract.
struct STouch : qITkInteractor
{
    u32 GetInteractionType() const override { return 0; }
    u32 GetQueryMode() const override { return 0; }
    f32 GetInteractionRadius() const override { return 0.5f; }
    qCVec3 GetInteractionPosition() const override { return qCVec3(0.0f, 0.0f, 0.0f); }
    void ReportInteraction(qITkInteractible&) override {}
    void EndInteractionReports() override {}
};

class TkInteractibleTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        TkName(m_oSettings, "interactible");
        TkPick(m_oSettings.m_oOnInteractionCpnt, "each");
        TkPick(m_oSettings.m_oOnNewContactCpnt, "new");
        TkPick(m_oSettings.m_oWhileInteractingCpnt, "while");
        for (auto [mark, name] : {std::pair{&m_oEach, "each"}, std::pair{&m_oNew, "new"}, std::pair{&m_oWhile, "while"}})
        {
            TkName(*mark, name);
            Add(*mark);
        }
        Add(m_oSettings);
    }
    void Start()
    {
        Build();
        Interactible()->Activate();
    }
    qCTkEntityCpntInteractible* Interactible() const { return Get<qCTkEntityCpntInteractible>("interactible"); }
    qIEntityCpnt* Mark(const char* name) const { return Get<qIEntityCpnt>(name); }
    // An attempt at time t: accepted or not, and which of the two activated components came on
    // (both are switched off again after it).
    std::string Attempt(f32 t)
    {
        m_oHost.m_fSceneTime = t;
        const bool accepted = Interactible()->OnInteract(m_oTouch);
        std::string out = accepted ? "accepted" : "refused";
        for (const char* name : {"each", "new"})
            if (Mark(name)->IsActive())
            {
                out += std::string(" ") + name;
                Mark(name)->Deactivate();
            }
        return out;
    }
    qCTkEntityCpntInteractibleSettings m_oSettings;
    CTkMarkCpntSettings m_oEach, m_oNew, m_oWhile;
    STouch m_oTouch;
};
} // namespace

TEST_F(TkInteractibleTest, TheDelayRefusesAndANewContactNeedsAQuietSpell)
{
    Start();
    const struct
    {
        f32 m_fTime;
        const char* m_pResult;
    } attempts[] = {
        {0.5f, "refused"},           // right after activation the last acceptance reads 0
        {1.0f, "accepted each"},     // exactly the delay: ready, but a refusal 0.5 s before
        {1.5f, "refused"},
        {2.5f, "accepted each"},     // 1 s after the refusal: not strictly longer
        {4.0f, "accepted each new"}, // a quiet spell
    };
    for (const auto& a : attempts)
        EXPECT_EQ(Attempt(a.m_fTime), a.m_pResult) << a.m_fTime;
    EXPECT_FLOAT_EQ(Interactible()->GetLastRefusedTime(), 1.5f);
    EXPECT_FLOAT_EQ(Interactible()->GetLastAcceptedTime(), 4.0f);
    Interactible()->Deactivate();
}

TEST_F(TkInteractibleTest, WithoutADelayEveryAttemptIsANewContact)
{
    m_oSettings.m_fDelay = 0.0f;
    Start();
    for (f32 t : {0.1f, 0.1f, 0.2f})
        EXPECT_EQ(Attempt(t), "accepted each new") << t;
    EXPECT_FLOAT_EQ(Interactible()->GetLastRefusedTime(), 0.0f);
    Interactible()->Deactivate();
}

// On in the post-update of the first frame with an acceptance, off in the first one without.
TEST_F(TkInteractibleTest, ThePostUpdateDrivesTheWhileInteractingComponent)
{
    m_oSettings.m_fDelay = 0.0f;
    Start();
    EXPECT_TRUE(Interactible()->IsPhaseRegistered(EntityPhase_PostUpdate));
    const bool frames[] = {true, true, false, true};
    const bool expected[] = {true, true, false, true};
    for (u32 i = 0; i < 4; ++i)
    {
        if (frames[i])
            Attempt(1.0f + f32(i));
        m_oHost.RunPhase(EntityPhase_PostUpdate, 0.1f);
        EXPECT_EQ(Mark("while")->IsActive(), expected[i]) << "frame " << i;
    }
    Interactible()->Deactivate();
    EXPECT_FALSE(Interactible()->IsPhaseRegistered(EntityPhase_PostUpdate));
}

TEST_F(TkInteractibleTest, AStaticSphereRegistersNoPostUpdate)
{
    m_oSettings.m_bStatic = true;
    m_oSettings.m_fDelay = 0.0f;
    Start();
    EXPECT_FALSE(Interactible()->IsPhaseRegistered(EntityPhase_PostUpdate));
    Attempt(1.0f);
    m_oHost.RunPhase(EntityPhase_PostUpdate, 0.1f);
    EXPECT_FALSE(Mark("while")->IsActive()) << "never driven";
    Interactible()->Deactivate();
}

// The debug view: the interaction sphere, light green while active and grey after; nothing
// unless the settings' debug-draw switch is on (the view's request alone draws nothing).
TEST_F(TkInteractibleTest, TheDebugSphereShowsTheRadiusAndTheActiveState)
{
    struct CSphereRecorder : qCImRenderer
    {
        void DrawSphere(const qSImSphere& sphere, const qSImDrawParams& params) override
        {
            m_vRadii.push_back(sphere.m_fRadius);
            m_vGreens.push_back(params.m_oColor.m_fG);
        }
        std::vector<f32> m_vRadii, m_vGreens;
    } recorder;
    m_oSettings.m_fRadius = 1.5f;
    Start();
    Interactible()->DebugDraw(&recorder, nullptr);
    qSEntityDebugDrawParams unasked;
    Interactible()->DebugDraw(&recorder, &unasked);
    EXPECT_TRUE(recorder.m_vRadii.empty()) << "debug drawing is off";
    qSEntityDebugDrawParams asked;
    asked.m_abViewFlags[0] = asked.m_abViewFlags[1] = true;
    Interactible()->DebugDraw(&recorder, &asked);
    EXPECT_TRUE(recorder.m_vRadii.empty()) << "the view's request is not the switch";
    m_oSettings.m_bDebugDraw = true;
    Interactible()->DebugDraw(&recorder, nullptr);
    Interactible()->Deactivate();
    Interactible()->DebugDraw(&recorder, nullptr);
    EXPECT_EQ(recorder.m_vRadii, (std::vector<f32>{1.5f, 1.5f}));
    EXPECT_EQ(recorder.m_vGreens, (std::vector<f32>{1.0f, 0.5f}));
}

// The player interactible keeps its targeted component on while targeted, and switches it off at
// once when it is deactivated as the target; its stored field has no version gate.
using TkPlayerInteractibleTest = TkPlayerEntityTest;

TEST_F(TkPlayerInteractibleTest, TheTargetedComponentFollowsTheTargetAndTheDeactivation)
{
    qCTkEntityCpntPlayerInteractibleSettings settings;
    TkName(settings, "lever");
    TkPick(settings.m_oTargetedCpnt, "glow");
    CTkMarkCpntSettings glow;
    TkName(glow, "glow");
    Add(glow);
    Add(settings);
    Build();
    auto* lever = Get<qCTkEntityCpntPlayerInteractible>("lever");
    qIEntityCpnt* mark = Get<qIEntityCpnt>("glow");
    lever->Activate();
    lever->SetTargeted(true);
    EXPECT_TRUE(mark->IsActive());
    lever->SetTargeted(false);
    EXPECT_FALSE(mark->IsActive());
    lever->SetTargeted(true);
    lever->Deactivate();
    EXPECT_FALSE(mark->IsActive()) << "deactivated while targeted";

    qCTkEntityCpntPlayerInteractibleSettings read;
    ASSERT_TRUE(LoadFromText(SaveToText(settings), read));
    EXPECT_EQ(read.m_oTargetedCpnt.m_oMainId.GetId(), settings.m_oTargetedCpnt.m_oMainId.GetId());
}
