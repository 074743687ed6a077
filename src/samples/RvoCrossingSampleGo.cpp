/*
 * Draws a ring and a ball at the simulated position of each RVO test agent that has a test scene,
 * and logs once per game start where the first one's target falls on screen. It keeps no list of
 * agents but goes through the scene's objects at each drawing.
 */
#include "samples/RvoCrossingSampleGo.h"

#include "samples/RvoTestObjects.h"
#include "samples/TestObjectSupport.h"

#include "game_framework/GameScene.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/system/Log.h"
#include "maths/ImRenderer.h"
#include "maths/ShapeRecords.h"
#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCRvoCrossingSampleGo, qIImmaterialGo, MetaClassOption_NoCopy,
                      &qCRvoCrossingSampleGo::_RegisterMembers)

void qCRvoCrossingSampleGo::_RegisterMembers(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("RVO crossing sample"_qs);
    metaClass->SetVersion(kVersionMajor, kVersionMinor);
    SetClassCategory(meta, GetSampleCategory());
}

void qCRvoCrossingSampleGo::OnGameStart()
{
    qIImmaterialGo::OnGameStart();
    m_bTargetLogged = false;
}

void qCRvoCrossingSampleGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams&)
{
    if (!renderer || !GetScene())
        return;
    qSImDrawParams ring;
    ring.m_fSize = 3.0f;
    qSImDrawParams ball;
    ball.m_bWireframe = false;
    const qCRVOTestAgentGo* first = nullptr;
    u32 n = 0;
    for (qIGameSceneObject* object : GetScene()->GetGameObjects())
    {
        const auto* agent = dynamic_cast<const qCRVOTestAgentGo*>(object);
        // An agent without a scene never moves (nor draws itself).
        if (!agent || !agent->GetTestScene())
            continue;
        first = first ? first : agent;
        // n counts only the agents drawn, so other objects use up no colour, and the remainder
        // starts the table again when it runs out. Bytes become fractions: 51 gives 0.2.
        const u8* rgb = kColours[n++ % kColourCount];
        ring.m_oColor = ball.m_oColor = qCColor(f32(rgb[0]) / 255.0f, f32(rgb[1]) / 255.0f, f32(rgb[2]) / 255.0f, 1.0f);
        const qCVec3& at = agent->GetSimulatedPosition();
        renderer->DrawCircle(at, agent->GetTestScene()->m_fRadius, qCVec3(0.0f, 1.0f, 0.0f), ring);
        // The sphere takes its radius and the radius squared, and the two must agree.
        renderer->DrawSphere(qSImSphere(at, kBallRadius, kBallRadius * kBallRadius), ball);
    }
    qCVec3 ndc;
    // The order matters: first is tested before it is followed. If the target has no view point,
    // the flag stays clear and the next drawing tries again.
    if (m_bTargetLogged || !first || !qTestObjects::ViewPointOf(first->m_v3Target, ndc))
        return;
    m_bTargetLogged = true;
    qLogInfo("RVO crossing sample: first agent's target at %.3f,%.3f", f64(ndc[0]), f64(ndc[1]));
}
