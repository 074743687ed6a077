#include "navigation/movement/BasicPadController.h"

#include "cameras/CameraSceneContext.h"
#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "render/Camera.h"

namespace
{
void FillBasicPadControllerSettings(qIMetaClass* meta)
{
    using C = qCEntityCpntBasicPadControllerSettings;
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Basic Pad Controller"_qs);
    metaClass->SetVersion(C::kVersionMajor, C::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Move"));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntBasicPadControllerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillBasicPadControllerSettings)
Q_META_CLASS_REGISTER(qCEntityCpntBasicPadController, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCEntityCpntBasicPadControllerSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oButton1Cpnt, nullptr) &&
           s.SerializeObject(m_oButton2Cpnt, nullptr) && s.SerializeObject(m_oButton3Cpnt, nullptr) &&
           s.SerializeObject(m_oButton4Cpnt, nullptr);
}

const qIMetaClass* qCEntityCpntBasicPadControllerSettings::GetCpntMetaClass() const
{
    return qCEntityCpntBasicPadController::s_pMetaClass;
}

const qCEntityCpntPicker& qCEntityCpntBasicPadControllerSettings::GetButtonPicker(u32 i) const
{
    const qCEntityCpntPicker* pickers[kButtonCount] = {&m_oButton1Cpnt, &m_oButton2Cpnt, &m_oButton3Cpnt,
                                                       &m_oButton4Cpnt};
    return *pickers[i < kButtonCount ? i : 0];
}

qCEntityCpntBasicPadController::qCEntityCpntBasicPadController() = default;

qCEntityCpntBasicPadController::qCEntityCpntBasicPadController(const qCEntityCpntBasicPadController& other)
    : qIEntityCpnt(other), m_oMoveStick(other.m_oMoveStick), m_oSecondStick(other.m_oSecondStick),
      m_aoButtons{qCInputKeyAction(other.m_aoButtons[0]), qCInputKeyAction(other.m_aoButtons[1]),
                  qCInputKeyAction(other.m_aoButtons[2]), qCInputKeyAction(other.m_aoButtons[3])},
      m_vpMoveListeners(other.m_vpMoveListeners), m_vpSecondListeners(other.m_vpSecondListeners)
{
    for (u32 i = 0; i < qCEntityCpntBasicPadControllerSettings::kButtonCount; ++i)
        m_apButtonCpnts[i] = other.m_apButtonCpnts[i];
}

void qCEntityCpntBasicPadController::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntBasicPadControllerSettings*>(m_pSettings);
    for (u32 i = 0; i < qCEntityCpntBasicPadControllerSettings::kButtonCount; ++i)
    {
        m_apButtonCpnts[i] = settings ? settings->GetButtonPicker(i).Pick(m_pEntity) : nullptr;
        m_aoButtons[i].SetKey(0, kFirstButtonKey + i, 0);
        m_aoButtons[i].SetKey(1, 0, 0);
        m_aoButtons[i].SetKey(2, 0, 0);
    }
}

void qCEntityCpntBasicPadController::UnresolveLinks()
{
    for (qIEntityCpnt*& cpnt : m_apButtonCpnts)
        cpnt = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntBasicPadController::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kMoveValueId:
        return &m_vpMoveListeners;
    case kSecondValueId:
        return &m_vpSecondListeners;
    default:
        return qIEntityCpnt::GetValueListeners(valueId);
    }
}

void qCEntityCpntBasicPadController::OnActivate()
{
    for (qCInputKeyAction& button : m_aoButtons)
        button.Activate();
    if (!IsPhaseRegistered(EntityPhase_PreUpdate))
        RegisterPreUpdate(kStepPriority);
}

void qCEntityCpntBasicPadController::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_PreUpdate))
        UnregisterPreUpdate(kStepPriority);
    for (qCInputKeyAction& button : m_aoButtons)
        button.Unregister();
}

void qCEntityCpntBasicPadController::PreUpdate(const qSTime&)
{
    if (!m_pEntity)
        return;
    for (u32 i = 0; i < qCEntityCpntBasicPadControllerSettings::kButtonCount; ++i)
        qIEntityCpnt::SetActivated(this, m_apButtonCpnts[i], m_aoButtons[i].IsPressed());
    qCCameraSceneContext* cameras = FindSceneContextOfKind<qCCameraSceneContext>(m_pEntity->GetScene());
    // Without a camera there is no frame to turn the sticks into: no direction.
    const qCVec3 none(0.0f, 0.0f, 0.0f);
    const qCVec3 move =
        cameras ? ComputeCameraRelativeStick(m_oMoveStick.GetValue(), cameras->GetOutputCamera(), kDeadZone) : none;
    PublishEntityValue(m_vpMoveListeners, qCEntityValueUnionArg(move));
    const qCVec3 second =
        cameras ? ComputeCameraRelativeStick(m_oSecondStick.GetValue(), cameras->GetOutputCamera(), kDeadZone) : none;
    PublishEntityValue(m_vpSecondListeners, qCEntityValueUnionArg(second));
}
