#include "navigation/gpn/EntityGpnTraversers.h"

#include "entity/Entity.h"
#include "entity/gameplay/StoredLayout.h"
#include "entity/EntityCategories.h"
#include "entity/EntityCpntSettings.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "maths/VectorOps.h"
#include "meta/MetaClass.h"

#include <cmath>

namespace
{
bool IsReadingTraverser(const qISerializer& s)
{
    return !s.IsSaving() && !s.IsReleasing();
}


template <class T>
void FillTraverserSettings(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(T::kVersionMajor, T::kVersionMinor);
}

void FillCommon(qIMetaClass* meta)
{
    FillTraverserSettings<qCEntityGpnTraverserCommonSettings>(meta, "Gpn Traverser Common");
    AddCategory(meta, MetaCategoryGPN());
}
void FillBase(qIMetaClass* meta)
{
    FillTraverserSettings<qIEntityGpnTraverserSettings>(meta, "Gpn Traverser");
}
void FillAround(qIMetaClass* meta)
{
    FillTraverserSettings<qCEntityGpnAroundPositionTraverserSettings>(meta, "Gpn Around Position Traverser");
}
void FillCone(qIMetaClass* meta)
{
    FillTraverserSettings<qCEntityGpnInConeTraverserSettings>(meta, "Gpn In Cone Traverser");
}
void FillLine(qIMetaClass* meta)
{
    FillTraverserSettings<qCEntityGpnInLineTraverserSettings>(meta, "Gpn In Line Traverser");
}
void FillBox(qIMetaClass* meta)
{
    FillTraverserSettings<qCEntityGpnInBoxTraverserSettings>(meta, "Gpn Detector In Box Traverser");
}
void FillClosest(qIMetaClass* meta)
{
    FillTraverserSettings<qCEntityGpnClosestTraverserSettings>(meta, "Gpn Detector Closest Traverser");
}
void FillFacing(qIMetaClass* meta)
{
    FillTraverserSettings<qCEntityGpnBestFacingTraverserSettings>(meta, "Gpn Detector Best Facing Traverser");
}

// The picker's source and default, keeping the target's owner and list place.
void TakeSource(qCEntityCpntValuePicker& to, const qCEntityCpntValuePicker& from)
{
    to.m_oCpntName = from.m_oCpntName;
    to.m_iValueId = from.m_iValueId;
    to.m_bGlobal = from.m_bGlobal;
    to.m_oDefault = from.m_oDefault;
}

bool NamesCpnt(const qCEntityCpntValuePicker& picker)
{
    return picker.m_oCpntName.GetId() != 0;
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityGpnTraverserCommonSettings, qISerializable, MetaClassOption_NoCopy, &FillCommon)
Q_META_CLASS_REGISTER(qIEntityGpnTraverserSettings, qISerializable, MetaClassOption_Abstract, &FillBase)
Q_META_CLASS_REGISTER(qCEntityGpnAroundPositionTraverserSettings, qIEntityGpnTraverserSettings,
                      MetaClassOption_NoCopy, &FillAround)
Q_META_CLASS_REGISTER(qCEntityGpnInConeTraverserSettings, qIEntityGpnTraverserSettings, MetaClassOption_NoCopy,
                      &FillCone)
Q_META_CLASS_REGISTER(qCEntityGpnInLineTraverserSettings, qIEntityGpnTraverserSettings, MetaClassOption_NoCopy,
                      &FillLine)
Q_META_CLASS_REGISTER(qCEntityGpnInBoxTraverserSettings, qIEntityGpnTraverserSettings, MetaClassOption_NoCopy,
                      &FillBox)
Q_META_CLASS_REGISTER(qCEntityGpnClosestTraverserSettings, qIEntityGpnTraverserSettings, MetaClassOption_NoCopy,
                      &FillClosest)
Q_META_CLASS_REGISTER(qCEntityGpnBestFacingTraverserSettings, qIEntityGpnTraverserSettings,
                      MetaClassOption_NoCopy, &FillFacing)

// ---------------------------------------------------------------------------------------------
// Common settings

bool qCEntityGpnTraverserCommonSettings::Serialize(qISerializer& s)
{
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    const bool reading = IsReadingTraverser(s);
    // Older layouts kept the two switches as bools here.
    bool first = !reading && m_oUseVerticalBand.m_oDefault.GetBool();
    bool second = !reading && m_oOldLineOfSight.m_oDefault.GetBool();
    if (!s.SerializeObject(m_oGpnFilter, "") || !s.SerializeObject(m_oOldOriginPicker, "") ||
        !s.SerializeObject(m_oOldOriginNode, "") || !s.SerializeBool(first, "") ||
        !s.SerializeFloat(m_fVerticalBandMax, "") || !s.SerializeFloat(m_fVerticalBandMin, "") ||
        !s.SerializeBool(second, "") || !s.SerializeBool(m_bIgnoreOwnEntity, ""))
        return false;
    if (minor == 0)
    {
        if (reading)
            m_oOldLineOfSight.m_oDefault = qCEntityValueUnion(second);
    }
    else if (!s.SerializeObject(m_oOldLineOfSight, ""))
        return false;
    if (minor <= 1)
    {
        if (reading)
            m_oUseVerticalBand.m_oDefault = qCEntityValueUnion(first);
        return true;
    }
    return s.SerializeObject(m_oUseVerticalBand, "");
}

bool qCEntityGpnTraverserCommonSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    return RenameLoadedClass(record, qCTString<qChar>("qCGpnDetectorTraverserCommonSettings"_qs),
                             qCTString<qChar>(_GetClassName())) ||
           qISerializable::UpgradeClassInfo(record);
}

void qCEntityGpnTraverserCommonSettings::SetOwner(qIEntityCpntSettings* owner)
{
    m_oGpnFilter.SetOwner(owner);
    m_oUseVerticalBand.SetOwner(owner);
}

// ---------------------------------------------------------------------------------------------
// Settings base

bool qIEntityGpnTraverserSettings::Serialize(qISerializer& s)
{
    const u32 minor = StoredMinor(s, *qIEntityGpnTraverserSettings::s_pMetaClass);
    if (!s.SerializeObject(m_oEnabled, ""))
        return false;
    const bool reading = IsReadingTraverser(s);
    if (minor == 0 && reading)
        m_oEnabled.m_oDefault = qCEntityValueUnion(true);
    if (!s.SerializeBool(m_bIgnoreGpnRadius, ""))
        return false;
    if (minor >= 3)
    {
        if (!s.SerializeObject(m_oLocator, ""))
            return false;
    }
    else if (minor == 2)
    {
        qCEntityCpntValuePicker picker(nullptr, qCEntityValueUnion(0.0f), false);
        qCEntity3dNodeCpntLocatorSettings node;
        if (!s.SerializeObject(picker, "") || !s.SerializeObject(node, ""))
            return false;
        if (reading)
            SetOriginFromOldData(node, picker);
    }
    else if (reading)
        SetOriginFromOldData(qCEntity3dNodeCpntLocatorSettings(), qCEntityCpntValuePicker());
    return SerializeOwn(s, StoredMinor(s, *GetMetaClass()));
}

bool qIEntityGpnTraverserSettings::SerializeOwn(qISerializer& s, u32)
{
    for (u32 i = 0; i < GetSizeCount(); ++i)
        if (!s.SerializeObject(GetSize(i), ""))
            return false;
    return true;
}

bool qIEntityGpnTraverserSettings::SerializeOldDirection(qISerializer& s, u32 minor)
{
    if (minor != 0)
        return true;
    qCEntityCpntValuePicker picker(nullptr, qCEntityValueUnion(0.0f), false);
    qCEntity3dNodeCpntLocatorSettings node;
    if (!s.SerializeObject(picker, "") || !s.SerializeObject(node, ""))
        return false;
    if (IsReadingTraverser(s))
        SetDirectionFromOldData(node, picker);
    return true;
}

bool qIEntityGpnTraverserSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    const qCTString<qChar> own = GetMetaClass() ? qCTString<qChar>(GetMetaClass()->GetName()) : qCTString<qChar>();
    return RenameLoadedClass(record, qCTString<qChar>("qIGpnDetectorTraverserSettings"_qs),
                             qCTString<qChar>(qIEntityGpnTraverserSettings::_GetClassName())) ||
           RenameLoadedClass(record, qCTString<qChar>(qCTStringRef<qChar>(GetLegacyName())), own) ||
           qISerializable::UpgradeClassInfo(record);
}

void qIEntityGpnTraverserSettings::SetOwner(qIEntityCpntSettings* owner)
{
    m_oEnabled.SetOwner(owner);
    m_oLocator.SetOwner(owner);
    for (u32 i = 0; i < GetSizeCount(); ++i)
    {
        qCEntityCpntValuePicker& size = GetSize(i);
        size.SetOwner(owner);
        if (CoercesSizesToFloat() && size.m_oDefault.GetType() != qCEntityValueUnion::Type_Float)
        {
            size.ReleaseValueResources();
            size.m_oDefault = qCEntityValueUnion(0.0f);
        }
    }
}

void qIEntityGpnTraverserSettings::LoadResources()
{
    m_oEnabled.AcquireValueResources();
    m_oLocator.AcquireValueResources();
    for (u32 i = 0; i < GetSizeCount(); ++i)
        GetSize(i).AcquireValueResources();
}

void qIEntityGpnTraverserSettings::UnloadResources()
{
    for (u32 i = 0; i < GetSizeCount(); ++i)
        GetSize(i).ReleaseValueResources();
    m_oLocator.ReleaseValueResources();
    m_oEnabled.ReleaseValueResources();
}

void qIEntityGpnTraverserSettings::SetOriginFromOldData(const qCEntity3dNodeCpntLocatorSettings& node,
                                                        const qCEntityCpntValuePicker& picker)
{
    qIEntityCpntSettings* owner = m_oLocator.m_oPositionNode.m_oCpnt.m_pOwner;
    m_oLocator.m_oPositionNode = node;
    m_oLocator.m_oPositionNode.m_oCpnt.m_pOwner = owner;
    if (!NamesCpnt(picker))
        return;
    m_oLocator.m_ePositionOverride = qSEntityLocatorPositionOverride::WorldPositionValue;
    TakeSource(m_oLocator.m_oPositionValue, picker);
}

void qIEntityGpnTraverserSettings::SetDirectionFromOldData(const qCEntity3dNodeCpntLocatorSettings& node,
                                                           const qCEntityCpntValuePicker& picker)
{
    qIEntityCpntSettings* owner = m_oLocator.m_oOrientationNode.m_oCpnt.m_pOwner;
    m_oLocator.m_eOrientationOverride = qSEntityLocatorOrientationOverride::LocatorOrientation;
    m_oLocator.m_oOrientationNode = node;
    m_oLocator.m_oOrientationNode.m_oCpnt.m_pOwner = owner;
    if (!NamesCpnt(picker))
        return;
    m_oLocator.m_eOrientationOverride = qSEntityLocatorOrientationOverride::WorldAtValue;
    TakeSource(m_oLocator.m_oOrientationValue, picker);
}

// ---------------------------------------------------------------------------------------------
// The six settings kinds

#define Q_ENTITY_GPN_TRAVERSER_KIND(X, Runtime, legacy, ...)                                                     \
    qIEntityGpnTraverser* X::CreateTraverser(qCEntity* entity, const qCEntityGpnTraverserCommonSettings* common) \
        const                                                                                                    \
    {                                                                                                            \
        auto* traverser = new Runtime();                                                                         \
        traverser->Bind(entity, common, this);                                                                   \
        return traverser;                                                                                        \
    }                                                                                                            \
    u32 X::GetSizeCount() const                                                                                  \
    {                                                                                                            \
        const qCEntityCpntValuePicker* sizes[] = {__VA_ARGS__};                                                 \
        return u32(sizeof(sizes) / sizeof(sizes[0]));                                                            \
    }                                                                                                            \
    qCEntityCpntValuePicker& X::GetSize(u32 index)                                                               \
    {                                                                                                            \
        qCEntityCpntValuePicker* sizes[] = {__VA_ARGS__};                                                       \
        return *sizes[index < GetSizeCount() ? index : 0];                                                       \
    }                                                                                                            \
    const char* X::GetLegacyName() const { return legacy; }

Q_ENTITY_GPN_TRAVERSER_KIND(qCEntityGpnAroundPositionTraverserSettings, qCEntityGpnAroundPositionTraverser,
                            "qCGpnDetectorAroundPositionTraverserSettings", &m_oMinRadius, &m_oMaxRadius)
Q_ENTITY_GPN_TRAVERSER_KIND(qCEntityGpnInConeTraverserSettings, qCEntityGpnInConeTraverser,
                            "qCGpnDetectorInConeTraverserSettings", &m_oMinDistance, &m_oMaxDistance, &m_oAngle)
Q_ENTITY_GPN_TRAVERSER_KIND(qCEntityGpnInLineTraverserSettings, qCEntityGpnInLineTraverser,
                            "qCGpnDetectorInLineTraverserSettings", &m_oWidth, &m_oLength)
Q_ENTITY_GPN_TRAVERSER_KIND(qCEntityGpnInBoxTraverserSettings, qCEntityGpnInBoxTraverser,
                            "qCGpnDetectorInBoxTraverserSettings", &m_oHalfSizeX, &m_oHalfSizeY, &m_oHalfSizeZ)
Q_ENTITY_GPN_TRAVERSER_KIND(qCEntityGpnClosestTraverserSettings, qCEntityGpnClosestTraverser,
                            "qCGpnDetectorClosestTraverserSettings", &m_oMaxDistance)
Q_ENTITY_GPN_TRAVERSER_KIND(qCEntityGpnBestFacingTraverserSettings, qCEntityGpnBestFacingTraverser,
                            "qCGpnDetectorFacingTraverserSettings", &m_oMaxDistance, &m_oAngle)

#undef Q_ENTITY_GPN_TRAVERSER_KIND

bool qCEntityGpnAroundPositionTraverserSettings::SerializeOwn(qISerializer& s, u32 minor)
{
    return qIEntityGpnTraverserSettings::SerializeOwn(s, minor);
}

bool qCEntityGpnInConeTraverserSettings::SerializeOwn(qISerializer& s, u32 minor)
{
    return qIEntityGpnTraverserSettings::SerializeOwn(s, minor) && SerializeOldDirection(s, minor);
}

bool qCEntityGpnInLineTraverserSettings::SerializeOwn(qISerializer& s, u32 minor)
{
    return qIEntityGpnTraverserSettings::SerializeOwn(s, minor) && SerializeOldDirection(s, minor);
}

bool qCEntityGpnInBoxTraverserSettings::SerializeOwn(qISerializer& s, u32 minor)
{
    return qIEntityGpnTraverserSettings::SerializeOwn(s, minor) && SerializeOldDirection(s, minor);
}

bool qCEntityGpnClosestTraverserSettings::SerializeOwn(qISerializer& s, u32 minor)
{
    return qIEntityGpnTraverserSettings::SerializeOwn(s, minor);
}

bool qCEntityGpnBestFacingTraverserSettings::SerializeOwn(qISerializer& s, u32 minor)
{
    return qIEntityGpnTraverserSettings::SerializeOwn(s, minor) && SerializeOldDirection(s, minor) &&
           s.SerializeFloat(m_fAngleWeight, "") && s.SerializeFloat(m_fDistanceWeight, "");
}

// ---------------------------------------------------------------------------------------------
// Runtime base

qIEntityGpnTraverser::~qIEntityGpnTraverser() = default;

void qIEntityGpnTraverser::Bind(qCEntity* entity, const qCEntityGpnTraverserCommonSettings* common,
                                const qIEntityGpnTraverserSettings* settings)
{
    m_pSettings = settings;
    m_pCommon = common;
    m_pEntity = entity;
    if (!settings)
        return;
    m_oLocator.Bind(entity, settings->m_oLocator);
    m_oEnabled.Bind(entity, settings->m_oEnabled);
    if (common)
        m_oVerticalBand.Bind(entity, common->m_oUseVerticalBand);
    m_vSizes.clear();
    for (u32 i = 0; i < settings->GetSizeCount(); ++i)
    {
        m_vSizes.push_back(std::make_unique<qCEntityCpntValuePickerRt>());
        m_vSizes.back()->Bind(entity, settings->GetSize(i));
    }
    m_pCore->SetUserFilter(&m_oAccept, &qIEntityGpnTraverser::ForwardAccept);
    if (common)
        common->m_oGpnFilter.SetupTester(m_pCore->m_oFlagTester);
    m_pCore->m_bIgnoreRadius = settings->m_bIgnoreGpnRadius;
}

void qIEntityGpnTraverser::Unbind()
{
    m_vSizes.clear();
    m_oAccept = AcceptDelegate();
    m_oLocator.Unbind();
    m_oEnabled.Unbind();
    m_oVerticalBand.Unbind();
}

bool qIEntityGpnTraverser::ForwardAccept(void* context, const qCGpn* node)
{
    const auto* accept = static_cast<const AcceptDelegate*>(context);
    return accept->m_pfnAccept && accept->m_pfnAccept(accept->m_pContext, node);
}

void qIEntityGpnTraverser::AttachToWorld()
{
    const qCGpnSceneContext* context = m_pEntity ? FindGpnSceneContext(m_pEntity->GetScene()) : nullptr;
    qIPartitioning* world = context && m_pCommon ? context->GetPartitioning(u32(m_pCommon->m_oGpnFilter.m_iValue))
                                                 : nullptr;
    if (!world)
        return;
    UpdateCore();
    m_pCore->Begin(world);
}

void qIEntityGpnTraverser::DetachFromWorld()
{
    if (m_pCore->IsAttached())
        m_pCore->End();
}

void qIEntityGpnTraverser::TraverseIfEnabled(qCTVector<qCGpn*>& out)
{
    // Without an accept delegate nothing could pass: the query is not run at all.
    if (!IsEnabled() || !m_pCore->IsAttached() || !m_oAccept.m_pfnAccept || !UpdateCore())
        return;
    m_pCore->ComputeBounds();
    m_pCore->Traverse(out);
}

void qIEntityGpnTraverser::ApplyOrigin(qIGpnTraverser& core, const qCVec3& position) const
{
    core.m_v3Position = position;
    core.m_bHeightCheck = IsVerticalBandEnabled() && m_pCommon;
    if (core.m_bHeightCheck)
    {
        core.m_fHeightMin = m_pCommon->m_fVerticalBandMin;
        core.m_fHeightMax = m_pCommon->m_fVerticalBandMax;
    }
}

void qIEntityGpnTraverser::ComputeLocatorMatrix(qCMatrix4& out) const
{
    out = qCMatrix4();
    if (m_oLocator.IsBound())
        m_oLocator.ComputeMatrix(out, true);
}

bool qIEntityGpnTraverser::IsEnabled() const
{
    return m_pSettings && m_oEnabled.GetValue().GetBool();
}

bool qIEntityGpnTraverser::IsVerticalBandEnabled() const
{
    return m_pCommon && m_oVerticalBand.GetValue().GetBool();
}

f32 qIEntityGpnTraverser::GetSize(u32 index) const
{
    return index < m_vSizes.size() ? m_vSizes[index]->GetFloat() : 0.0f;
}

qCMatrix4 qIEntityGpnTraverser::UpdateOrigin()
{
    qCMatrix4 m;
    ComputeLocatorMatrix(m);
    ApplyOrigin(*m_pCore, m.GetTranslation());
    return m;
}

// ---------------------------------------------------------------------------------------------
// The six runtime kinds

bool qCEntityGpnAroundPositionTraverser::UpdateCore()
{
    UpdateOrigin();
    m_oCore.m_fMinRadius = GetSize(0);
    m_oCore.m_fMaxRadius = GetSize(1);
    return true;
}

bool qCEntityGpnInConeTraverser::UpdateCore()
{
    m_oCore.m_m4Frame = UpdateOrigin();
    m_oCore.m_fMinDistance = GetSize(0);
    m_oCore.m_fLength = GetSize(1);
    m_oCore.m_fHalfAngle = GetSize(2) * 0.5f;
    return true;
}

bool qCEntityGpnInLineTraverser::UpdateCore()
{
    const qCMatrix4 m = UpdateOrigin();
    m_oCore.m_v3End = m.GetTranslation() + m.GetRow(2) * GetSize(1);
    m_oCore.m_fWidth = GetSize(0);
    return true;
}

bool qCEntityGpnInBoxTraverser::UpdateCore()
{
    qCMatrix4 m;
    ComputeLocatorMatrix(m);
    qCVec3 forward = m.GetRow(2);
    if (!(std::fabs(forward.m_fY) < 0.999f))
        return false;
    forward.Normalize();
    ApplyOrigin(m_oCore, m.GetTranslation());
    qCVec3 right, up;
    ComputeRightUpAxes(forward, qCVec3(0.0f, 1.0f, 0.0f), right, up);
    qCMatrix4 frame;
    frame.SetRow(0, right);
    frame.SetRow(1, up);
    frame.SetRow(2, forward);
    frame.SetTranslation(m.GetTranslation());
    m_oCore.m_m4Frame = frame;
    m_oCore.m_oExtent.SetBox(qCVec3(GetSize(0), GetSize(1), GetSize(2)));
    return true;
}

bool qCEntityGpnClosestTraverser::UpdateCore()
{
    UpdateOrigin();
    m_oCore.m_fMaxDistance = GetSize(0);
    return true;
}

bool qCEntityGpnBestFacingTraverser::UpdateCore()
{
    const qCMatrix4 m = UpdateOrigin();
    const auto* settings = static_cast<const qCEntityGpnBestFacingTraverserSettings*>(GetSettings());
    m_oCore.m_v3Facing = m.GetRow(2);
    m_oCore.m_fMaxDistance = GetSize(0);
    m_oCore.m_fMaxAngle = GetSize(1) * 0.5f;
    m_oCore.m_fAngleWeight = settings ? settings->m_fAngleWeight : 1.0f;
    m_oCore.m_fDistanceWeight = settings ? settings->m_fDistanceWeight : 1.0f;
    return true;
}
