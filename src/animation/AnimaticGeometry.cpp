/*
 * Drives a skinned object's bones from an animatic player that lives as long as the component is
 * in a scene. Entering the scene gives the player its context and skeleton, and starting the game
 * joins the scene's scaled steps. Each step then places the current cinematic, advances the player
 * and turns the blender node's output into world matrices for the graphic object. Stopping and
 * exiting undo this, with m_pSteps recording whether the component is joined.
 */
#include "animation/AnimaticGeometry.h"

#include "animation/AnimGraphic3dObject.h"
#include "game_framework/GameScene.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaRegistry.h"

namespace
{
void FillAnimaticGeometry(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCAnimaticGeometryGoCpt::kVersionMajor,
                                                qCAnimaticGeometryGoCpt::kVersionMinor);
    meta->SetLabel("Animatic geometry component"_qs);
    using C = qCAnimaticGeometryGoCpt;
    RegisterMetaAttribute<C, &C::m_oPlayer>(meta, 0x0B9DBE5Au, "m_oPlayer"_qs);
}

using Step = qCTGameAtomArrayScheduleStep<qCAnimaticGeometryGoCpt, &qCAnimaticGeometryGoCpt::_GameUpdate,
                                          qCAnimaticGeometryGoCpt::kStepPriority, qCAnimaticGeometryGoCpt::kTypeId>;
} // namespace

Q_META_CLASS_REGISTER(qCAnimaticGeometryGoCpt, qCGoCptGeometry, MetaClassOption_NoCopy, &FillAnimaticGeometry)

qCAnimaticGeometryGoCpt::~qCAnimaticGeometryGoCpt()
{
    // Covers destruction without a prior OnGameStop, which would leave the step list holding a
    // dead component.
    if (m_pSteps)
        Step::Leave(*m_pSteps, this);
}

bool qCAnimaticGeometryGoCpt::Serialize(qISerializer& s)
{
    return qCGoCptGeometry::Serialize(s) && s.SerializeObject(m_oPlayer, "");
}

bool qCAnimaticGeometryGoCpt::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (qCGoCptGeometry::UpgradeClassInfo(record))
        return true;
    return RenameLoadedClass(record, "qCGoCptGeometryAnm"_qs, "qCAnimaticGeometryGoCpt"_qs);
}

qCAnimGraphic3dObject* qCAnimaticGeometryGoCpt::GetAnimatedObject() const
{
    // Null for unskinned geometry, another object type or a missing skeleton, so callers may
    // dereference GetSkeleton() after one test.
    auto* animated = IsSkinned() ? dynamic_cast<qCAnimGraphic3dObject*>(GetGraphicObject()) : nullptr;
    return animated && animated->HasSkeleton() ? animated : nullptr;
}

void qCAnimaticGeometryGoCpt::OnEnterScene()
{
    qCGoCptGeometry::OnEnterScene();
    // The context data is the owner's context word, the first of the two every game object carries.
    qCGameObject* owner = GetOwnerGo();
    m_oPlayer.SetContext(GetScene(), owner ? owner->GetGame() : nullptr);
    m_oPlayer.Activate();
    if (qCAnimGraphic3dObject* animated = GetAnimatedObject())
        m_oPlayer.m_oBlender.m_oNode.SetSkeleton(animated->GetSkeleton());
}

void qCAnimaticGeometryGoCpt::OnExitScene()
{
    m_oPlayer.Deactivate();
    m_oPlayer.ClearContext();
    // The object was handed the address of the member m_oWorldPose, so it must let go before this
    // component can die.
    if (qCAnimGraphic3dObject* animated = GetAnimatedObject())
        animated->SetExternalWorldPose(nullptr);
    qCGoCptGeometry::OnExitScene();
}

void qCAnimaticGeometryGoCpt::OnGameStart()
{
    qCGoCptGeometry::OnGameStart();
    m_bStarted = true;
    // Without a skeleton at this moment the component stays unjoined until a later OnGameStart;
    // the m_pSteps test prevents joining twice.
    if (GetAnimatedObject() && GetScene() && !m_pSteps)
    {
        m_pSteps = &GetScene()->GetScaledSteps();
        Step::Join(*m_pSteps, this);
    }
}

void qCAnimaticGeometryGoCpt::OnGameStop()
{
    if (m_pSteps)
        Step::Leave(*m_pSteps, this);
    // Null lets a later start join again and keeps the destructor from leaving a second time.
    m_pSteps = nullptr;
    m_bStarted = false;
    qCGoCptGeometry::OnGameStop();
}

void qCAnimaticGeometryGoCpt::_GameUpdate(const qSTime& time)
{
    if (const qCGameObject* owner = GetOwnerGo(); owner && m_oPlayer.m_oBlender.m_pCurrent)
    {
        // Carries rotation and position only; the owner's scale is not passed on.
        qCMatrix4 transform;
        transform.SetRotationFromQuaternion(owner->GetWorldRotation());
        transform.SetTranslation(owner->GetWorldPosition());
        m_oPlayer.SetCurrentCinematicTransform(transform);
    }
    // Runs before GetOutput() is read below, and also when no world pose is wanted, so playback
    // still advances.
    m_oPlayer.Update(time);
    qCAnimGraphic3dObject* animated = GetAnimatedObject();
    if (!m_bWorldPose || !animated)
        return;
    ComputeBoneWorldMatrices(m_oPlayer.m_oBlender.m_oNode.GetOutput(), m_oWorldPose, *animated->GetSkeleton());
    if (!m_oWorldPose.m_vMatrices.IsEmpty())
        animated->SetExternalWorldPose(&m_oWorldPose);
}
