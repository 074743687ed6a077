/*
 * Bridges a scene object to the element animation manager: the animation it holds is registered
 * under the object's name when the object enters a scene and withdrawn when it leaves. A
 * registration flag keeps adding and removing paired, also when the object is destroyed while
 * still in a scene. The debug drawing runs separately, turning wall-clock time into a looped
 * animation time and drawing a transformed rectangle.
 */
#include "ui/navigation/ElementAnimGo.h"

#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "platform/Clock.h"

#include <cmath>

namespace
{
void FillElementAnimGo(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("2d Element Anim"_qs);
    metaClass->SetVersion(qC2dElementAnimGo::kVersionMajor, qC2dElementAnimGo::kVersionMinor);
}
} // namespace

qC2dElementAnimGo::~qC2dElementAnimGo()
{
    // The manager never keeps an animation that is gone.
    if (m_bRegistered)
        qC2dElementAnimMgr::Get().RemoveAnim(&m_oAnim);
}

bool qC2dElementAnimGo::Serialize(qISerializer& s)
{
    return qIImmaterialGo::Serialize(s) && s.SerializeObject(m_oAnim, "");
}

void qC2dElementAnimGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    // The name is copied before the animation is added, since it is shared by name. Entering again
    // refreshes the name but does not add the animation twice.
    m_oAnim.m_sName = qCTString<>(GetName());
    if (!m_bRegistered)
        qC2dElementAnimMgr::Get().AddAnim(&m_oAnim);
    m_bRegistered = true;
}

void qC2dElementAnimGo::OnExitScene()
{
    if (m_bRegistered)
        qC2dElementAnimMgr::Get().RemoveAnim(&m_oAnim);
    // Cleared so that the destructor does not remove the same animation a second time.
    m_bRegistered = false;
    qIImmaterialGo::OnExitScene();
}

void qC2dElementAnimGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (renderer)
        DrawPreviewAt(*renderer, params, GetWallClockMicroseconds());
}

f32 qC2dElementAnimGo::PreviewTime(i64 wallMicroseconds, f32 duration)
{
    // Written as a negated comparison so that a NaN duration also gives 0 and never reaches fmod.
    if (!(duration > 0.0f))
        return 0.0f;
    const i64 msInHour = (wallMicroseconds / 1000) % 3600000;
    // The remainder of a negative time is negative, so an hour is added. For example 3,725,500,000
    // microseconds leave 125,500 ms, which is 125.5 s; with a duration of 2 the result is 1.5.
    const f64 seconds = f64(msInHour < 0 ? msInHour + 3600000 : msInHour) / 1000.0;
    return f32(std::fmod(seconds, f64(duration)));
}

void qC2dElementAnimGo::DrawPreviewAt(qCImRenderer& renderer, const qSGoDebugDrawParams& params,
                                      i64 wallMicroseconds) const
{
    const f32 duration = m_oAnim.m_fDuration;
    if (!params.m_abRequests[1] || !(duration > 0.0f))
        return;
    qS2dAffine m;
    // Evaluate takes the time as a fraction of the duration. The rectangle is given as corner,
    // width and height; the height is negative because y points up here, so it ends at (7.5, -5),
    // as in the corners below.
    m_oAnim.Evaluate(-7.5f, 5.0f, 15.0f, -10.0f, PreviewTime(wallMicroseconds, duration) / duration, m);
    const f32 corners[4][2] = {{-7.5f, 5.0f}, {7.5f, 5.0f}, {7.5f, -5.0f}, {-7.5f, -5.0f}};
    qCVec3 points[4];
    for (u32 i = 0; i < 4; ++i)
    {
        const f32 x = corners[i][0], y = corners[i][1];
        points[i] = qCVec3(m.m_fA * x + m.m_fC * y + m.m_fTx, m.m_fB * x + m.m_fD * y + m.m_fTy, 0.0f);
    }
    const qSImDrawParams& lines = qSImDrawParams::GetDefault();
    for (u32 i = 0; i < 4; ++i)
        renderer.DrawLine(points[i], points[(i + 1) % 4], lines);
}

Q_META_CLASS_REGISTER(qC2dElementAnimGo, qIImmaterialGo, MetaClassOption_NoCopy, &FillElementAnimGo)
