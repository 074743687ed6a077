/*
 * Builds the spatial queries that collect point-network nodes around an entity, and loads,
 * upgrades and draws their settings. A settings object creates its runtime traverser, which binds
 * value pickers and a locator to the entity and hands an accept callback to a core query object.
 * Attaching gives the core a partitioning of the entity's scene; each traversal then copies the
 * current origin, sizes and flags into the core, computes its bounds and runs it. Traversers read
 * picker values through cached pointers, some of which point into the settings, so the settings
 * must outlive the binding.
 */
#include "navigation/gpn/EntityGpnTraversers.h"

#include "entity/Entity.h"
#include "entity/EntityCpnt3dNode.h"
#include "entity/gameplay/StoredLayout.h"
#include "entity/EntityCategories.h"
#include "entity/EntityCpntSettings.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/VectorOps.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
// The upgrade steps below run only when this is true. In a saving or releasing pass the
// temporaries they copy from hold nothing but their initial values, which would overwrite the live
// settings.
bool IsReadingTraverser(const qISerializer& s)
{
    return !s.IsSaving() && !s.IsReleasing();
}


// The version comes from the class's own constants. A change to a stored layout therefore needs a
// higher kVersionMinor there as well as a new branch on the minor in Serialize.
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

// A name id of 0 means that the picker has no source component. The upgrade code uses this to tell
// whether an old value picker was in use, and ignores its default when it was not.
bool NamesCpnt(const qCEntityCpntValuePicker& picker)
{
    return picker.m_oCpntName.GetId() != 0;
}
} // namespace

// The settings base is registered as abstract and is the parent of the six concrete kinds, while
// the common settings stand apart from that family.
Q_META_CLASS_REGISTER(qCEntityGpnTraverserCommonSettings, qISerializable, MetaClassOption_None, &FillCommon)
Q_META_CLASS_REGISTER(qIEntityGpnTraverserSettings, qISerializable, MetaClassOption_Abstract, &FillBase)
Q_META_CLASS_REGISTER(qCEntityGpnAroundPositionTraverserSettings, qIEntityGpnTraverserSettings,
                      MetaClassOption_None, &FillAround)
Q_META_CLASS_REGISTER(qCEntityGpnInConeTraverserSettings, qIEntityGpnTraverserSettings, MetaClassOption_None,
                      &FillCone)
Q_META_CLASS_REGISTER(qCEntityGpnInLineTraverserSettings, qIEntityGpnTraverserSettings, MetaClassOption_None,
                      &FillLine)
Q_META_CLASS_REGISTER(qCEntityGpnInBoxTraverserSettings, qIEntityGpnTraverserSettings, MetaClassOption_None,
                      &FillBox)
Q_META_CLASS_REGISTER(qCEntityGpnClosestTraverserSettings, qIEntityGpnTraverserSettings, MetaClassOption_None,
                      &FillClosest)
Q_META_CLASS_REGISTER(qCEntityGpnBestFacingTraverserSettings, qIEntityGpnTraverserSettings,
                      MetaClassOption_None, &FillFacing)

// ---------------------------------------------------------------------------------------------
// Common settings

bool qCEntityGpnTraverserCommonSettings::Serialize(qISerializer& s)
{
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    const bool reading = IsReadingTraverser(s);
    // Older layouts kept the two switches as bools here; the current one writes them as false.
    bool first = false;
    bool second = false;
    // The order of these calls is the stored order, so it must stay as it is; newer fields go
    // behind a check of the minor, as further down. The chain stops at the first field that fails.
    if (!s.SerializeObject(m_oGpnFilter, "") || !s.SerializeObject(m_oOldOriginPicker, "") ||
        !s.SerializeObject(m_oOldOriginNode, "") || !s.SerializeBool(first, "") ||
        !s.SerializeFloat(m_fVerticalBandMax, "") || !s.SerializeFloat(m_fVerticalBandMin, "") ||
        !s.SerializeBool(second, "") || !s.SerializeBool(m_bIgnoreOwnEntity, ""))
        return false;
    // Minor 0 held the line-of-sight switch in the second bool, later minors hold a whole picker.
    // When an old record is read, the bool becomes the picker's default and its source is left
    // alone.
    if (minor == 0)
    {
        if (reading)
            m_oOldLineOfSight.m_oDefault = qCEntityValueUnion(second);
    }
    else if (!s.SerializeObject(m_oOldLineOfSight, ""))
        return false;
    // Minors 0 and 1 held the vertical band switch in the first bool and end here. A minor 1
    // record with that bool set reads the line-of-sight picker above, then gets true as the band's
    // default and reads nothing more.
    if (minor <= 1)
    {
        if (reading)
            m_oUseVerticalBand.m_oDefault = qCEntityValueUnion(first);
        return true;
    }
    return s.SerializeObject(m_oUseVerticalBand, "");
}

// The tests run from left to right and the first one that succeeds ends the chain, so the base
// class sees a record only when the old name did not match.
bool qCEntityGpnTraverserCommonSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    return RenameLoadedClass(record, qCTString<qChar>("qCGpnDetectorTraverserCommonSettings"_qs),
                             qCTString<qChar>(_GetClassName())) ||
           qISerializable::UpgradeClassInfo(record);
}

// Covers the two members that a traverser uses when it binds: the filter that sets up the core's
// flag tester, and the vertical band switch.
void qCEntityGpnTraverserCommonSettings::SetOwner(qIEntityCpntSettings* owner)
{
    m_oGpnFilter.SetOwner(owner);
    m_oUseVerticalBand.SetOwner(owner);
}

// ---------------------------------------------------------------------------------------------
// Settings base

bool qIEntityGpnTraverserSettings::Serialize(qISerializer& s)
{
    // Two versions are at work in this method. This minor belongs to the base class and governs
    // the fields up to the locator; the concrete class's own minor is looked up at the end for the
    // part that follows.
    const u32 minor = StoredMinor(s, *qIEntityGpnTraverserSettings::s_pMetaClass);
    if (!s.SerializeObject(m_oEnabled, ""))
        return false;
    const bool reading = IsReadingTraverser(s);
    // The picker is still read first, so that the read position moves past it. Its default is then
    // replaced by true, whatever a minor 0 record contained.
    if (minor == 0 && reading)
        m_oEnabled.m_oDefault = qCEntityValueUnion(true);
    if (!s.SerializeBool(m_bIgnoreGpnRadius, ""))
        return false;
    // The origin has three layouts: a full locator from minor 3 on, a value picker followed by a
    // node locator in minor 2, and nothing at all before that.
    if (minor >= 3)
    {
        if (!s.SerializeObject(m_oLocator, ""))
            return false;
    }
    else if (minor == 2)
    {
        // These temporaries take the old pair in its stored order, picker before node. They are
        // serialized in every kind of pass but reach the locator only when reading.
        qCEntityCpntValuePicker picker(nullptr, qCEntityValueUnion(0.0f), false);
        qCEntity3dNodeCpntLocatorSettings node;
        if (!s.SerializeObject(picker, "") || !s.SerializeObject(node, ""))
            return false;
        if (reading)
            SetOriginFromOldData(node, picker);
    }
    else if (reading)
        SetOriginFromOldData(qCEntity3dNodeCpntLocatorSettings(), qCEntityCpntValuePicker());
    // The concrete class's part comes last and is versioned by that class, so a kind can change
    // its layout without raising the base's minor.
    return SerializeOwn(s, StoredMinor(s, *GetMetaClass()));
}

// Stores the size pickers in index order. The order of the pickers in a kind's list is thus part
// of the stored format, and swapping two of them would swap their values in existing data.
bool qIEntityGpnTraverserSettings::SerializeOwn(qISerializer& s, u32)
{
    for (u32 i = 0; i < GetSizeCount(); ++i)
        if (!s.SerializeObject(GetSize(i), ""))
            return false;
    return true;
}

// Only minor 0 of a concrete kind stored a separate direction after its sizes. For any later minor
// this succeeds without touching the serializer, so callers can chain it unconditionally.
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

// Handles two old names for every kind: the old base name becomes this base, and the name given by
// GetLegacyName becomes the object's own class. Without a meta class the second target is an empty
// name.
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
    // The two node locators pick 3D node components, and only a named one.
    for (qCEntityCpntPicker* node : {&m_oLocator.m_oPositionNode.m_oCpnt, &m_oLocator.m_oOrientationNode.m_oCpnt})
    {
        // Set here and not in a constructor alone, because reading old data replaces the whole
        // position or orientation node, and these two constraints with it.
        node->m_pRequiredClass = qCEntityCpnt3dNodeSettings::s_pMetaClass;
        node->m_bAcceptAny = false;
    }
    for (u32 i = 0; i < GetSizeCount(); ++i)
    {
        qCEntityCpntValuePicker& size = GetSize(i);
        size.SetOwner(owner);
        // A size is read as a float at run time, so a default of another type is replaced, not
        // converted: one holding 5 becomes 0, not 5. Its resources are released first, while the
        // old value is still there to release them.
        if (CoercesSizesToFloat() && size.m_oDefault.GetType() != qCEntityValueUnion::Type_Float)
        {
            size.ReleaseValueResources();
            size.m_oDefault = qCEntityValueUnion(0.0f);
        }
    }
}

// Each acquire here is matched by a release of the same member in UnloadResources, which goes in
// reverse order. A picker added to one must be added to the other.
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

// Rebuilds the locator's position part from the older node and picker pair. The node is taken over
// in any case; a picker that names a component also switches the position to that component's
// value.
void qIEntityGpnTraverserSettings::SetOriginFromOldData(const qCEntity3dNodeCpntLocatorSettings& node,
                                                        const qCEntityCpntValuePicker& picker)
{
    // Assigning the node below overwrites its component picker as a whole, including the owner
    // pointer. The owner is saved here and put back afterwards so that the picker stays tied to
    // these settings.
    qIEntityCpntSettings* owner = m_oLocator.m_oPositionNode.m_oCpnt.m_pOwner;
    m_oLocator.m_oPositionNode = node;
    m_oLocator.m_oPositionNode.m_oCpnt.m_pOwner = owner;
    if (!NamesCpnt(picker))
        return;
    m_oLocator.m_ePositionOverride = qSEntityLocatorPositionOverride::WorldPositionValue;
    TakeSource(m_oLocator.m_oPositionValue, picker);
}

// Works like the origin upgrade, with one difference: the orientation mode is always set. It
// becomes the locator's orientation at first, and the picker's value only if the picker names a
// component.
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

// Each use defines creation, size access and the old class name for one kind. The position in the
// picker list is the index used for storage and by the runtime GetSize: for the cone, 0 is the
// minimum distance, 1 the maximum and 2 the angle. An index past the end yields the first picker,
// so the list must not be empty.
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
    // A range around a point has no heading, so no old direction follows the sizes here.
    return qIEntityGpnTraverserSettings::SerializeOwn(s, minor);
}

// The sizes must be read before the old direction, since a minor 0 record holds them in that
// order. The line and box kinds below follow the same layout.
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
    // The two weights close the record in every minor. A minor 0 record thus runs: maximum
    // distance, angle, direction picker, direction node, angle weight, distance weight.
    return qIEntityGpnTraverserSettings::SerializeOwn(s, minor) && SerializeOldDirection(s, minor) &&
           s.SerializeFloat(m_fAngleWeight, "") && s.SerializeFloat(m_fDistanceWeight, "");
}

// ---------------------------------------------------------------------------------------------
// Runtime base

qIEntityGpnTraverser::qIEntityGpnTraverser(qIGpnTraverser& core) : m_pCore(&core)
{
    // Gives the cached value pointers valid targets before anything is bound, because the getters
    // follow them without a null check. The core is only stored by address and is not called here.
    ResetRunValues();
}

qIEntityGpnTraverser::~qIEntityGpnTraverser() = default;

const qCEntityValueUnion* qIEntityGpnTraverser::RunValue(const qCEntityCpntValuePickerRt& picker)
{
    // Without a source the picker only ever copies its settings' default (when bound and when the
    // entity enters its scene), so the two hold the same value.
    const qCEntityCpntValuePicker* settings = picker.GetSettings();
    // A bound picker yields the address of its live value, so later changes are seen without
    // another lookup. Otherwise the address is that of the default inside the settings, or of the
    // picker's own value when there are no settings; it is never null.
    return picker.IsBound() || !settings ? &picker.GetValue() : &settings->m_oDefault;
}

// Points every cached pointer back into this object. It covers all kMaxSizes slots, not just those
// in use, since it also runs when no size count has been set.
void qIEntityGpnTraverser::ResetRunValues()
{
    m_pEnabledValue = &m_oEnabled.GetValue();
    m_pBandValue = &m_oVerticalBand.GetValue();
    for (u32 i = 0; i < kMaxSizes; ++i)
        m_apSizeValues[i] = &m_aSizes[i].GetValue();
}

// The pointers are reset and the arguments stored before the null check, so a call without
// settings leaves a traverser that reports itself as disabled.
void qIEntityGpnTraverser::Bind(qCEntity* entity, const qCEntityGpnTraverserCommonSettings* common,
                                const qIEntityGpnTraverserSettings* settings)
{
    ResetRunValues();
    m_pSettings = settings;
    m_pCommon = common;
    m_pEntity = entity;
    if (!settings)
        return;
    m_oLocator.Bind(entity, settings->m_oLocator);
    m_oEnabled.Bind(entity, settings->m_oEnabled);
    m_pEnabledValue = RunValue(m_oEnabled);
    if (common)
    {
        m_oVerticalBand.Bind(entity, common->m_oUseVerticalBand);
        m_pBandValue = RunValue(m_oVerticalBand);
    }
    // The sizes of an earlier binding go first, because the new settings may have fewer of them
    // and the count is about to be overwritten.
    UnbindSizes();
    m_uSizeCount = std::min(settings->GetSizeCount(), kMaxSizes);
    for (u32 i = 0; i < m_uSizeCount; ++i)
    {
        m_aSizes[i].Bind(entity, settings->GetSize(i));
        m_apSizeValues[i] = RunValue(m_aSizes[i]);
    }
    // The core is given the address of the delegate member, not its present content. A delegate
    // assigned later takes effect without another registration, but this object has to stay at the
    // same address.
    m_pCore->SetUserFilter(&m_oAccept, &qIEntityGpnTraverser::ForwardAccept);
    if (common)
        common->m_oGpnFilter.SetupTester(m_pCore->m_oFlagTester);
    m_pCore->m_bIgnoreRadius = settings->m_bIgnoreGpnRadius;
}

// Each cached pointer is moved back to the picker's own value along with the unbinding. The count
// drops to 0 last because the loop depends on it; from then on GetSize returns 0 for every index.
void qIEntityGpnTraverser::UnbindSizes()
{
    for (u32 i = 0; i < m_uSizeCount; ++i)
    {
        m_aSizes[i].Unbind();
        m_apSizeValues[i] = &m_aSizes[i].GetValue();
    }
    m_uSizeCount = 0;
}

void qIEntityGpnTraverser::Unbind()
{
    UnbindSizes();
    // With the delegate cleared, TraverseIfEnabled returns early and ForwardAccept rejects every
    // node, until a new delegate is assigned.
    m_oAccept = AcceptDelegate();
    m_oLocator.Unbind();
    m_oEnabled.Unbind();
    m_oVerticalBand.Unbind();
    // Comes after the unbinding so that no cached pointer is left aimed at a default inside the
    // settings.
    ResetRunValues();
}

// Bridges the core's plain callback to the delegate, whose address arrives as the context. An
// empty delegate accepts nothing.
bool qIEntityGpnTraverser::ForwardAccept(void* context, const qCGpn* node)
{
    const auto* accept = static_cast<const AcceptDelegate*>(context);
    return accept->m_pfnAccept && accept->m_pfnAccept(accept->m_pContext, node);
}

// The common filter's value selects which partitioning of the scene is searched. If the entity,
// scene context, common settings or partitioning is missing, the core stays detached and later
// traversals do nothing.
void qIEntityGpnTraverser::AttachToWorld()
{
    const qCGpnSceneContext* context = m_pEntity ? FindGpnSceneContext(m_pEntity->GetScene()) : nullptr;
    qIPartitioning* world = context && m_pCommon ? context->GetPartitioning(u32(m_pCommon->m_oGpnFilter.m_iValue))
                                                 : nullptr;
    if (!world)
        return;
    // The core gets its origin and sizes before it begins. The result is ignored on purpose of
    // order only: a shape that is unusable now is checked again before each traversal.
    UpdateCore();
    m_pCore->Begin(world);
}

// The check makes this do nothing when the earlier attach found no partitioning.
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
    // The bounds depend on the origin and sizes that UpdateCore has just written, so they are
    // computed after it and before the search. On an early return above, out is left untouched.
    m_pCore->ComputeBounds();
    m_pCore->Traverse(out);
}

void qIEntityGpnTraverser::ApplyOrigin(qIGpnTraverser& core, const qCVec3& position) const
{
    core.m_v3Position = position;
    // The height limits are written only when the band is on; otherwise older limits may remain in
    // the core, where this flag turns the check off. The test of m_pCommon guards the two reads
    // below.
    core.m_bHeightCheck = IsVerticalBandEnabled() && m_pCommon;
    if (core.m_bHeightCheck)
    {
        core.m_fHeightMin = m_pCommon->m_fVerticalBandMin;
        core.m_fHeightMax = m_pCommon->m_fVerticalBandMax;
    }
}

// Writes a default matrix first, so an unbound locator gives a defined result instead of whatever
// the caller had in out.
void qIEntityGpnTraverser::ComputeLocatorMatrix(qCMatrix4& out) const
{
    out = qCMatrix4();
    if (m_oLocator.IsBound())
        m_oLocator.ComputeMatrix(out, true);
}

bool qIEntityGpnTraverser::IsEnabled() const
{
    return m_pSettings && m_pEnabledValue->GetBool();
}

bool qIEntityGpnTraverser::IsVerticalBandEnabled() const
{
    return m_pCommon && m_pBandValue->GetBool();
}

// Indexes outside the bound sizes give 0, which covers an unbound traverser as well. A line has
// two sizes, so index 2 gives 0 there.
f32 qIEntityGpnTraverser::GetSize(u32 index) const
{
    return index < m_uSizeCount ? m_apSizeValues[index]->GetFloat() : 0.0f;
}

// Passes the position to the core and returns the whole matrix, so that kinds with a heading can
// take it from row 2 without computing the locator again.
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
    // The settings hold the full opening angle while the core wants the angle from the axis:
    // 1.5708 becomes 0.7854.
    m_oCore.m_fHalfAngle = GetSize(2) * 0.5f;
    return true;
}

bool qCEntityGpnInLineTraverser::UpdateCore()
{
    const qCMatrix4 m = UpdateOrigin();
    // The end lies one length along row 2 from the origin: from (1, 0, 2) with forward (0, 0, 1)
    // and length 5 it is (1, 0, 7). The row is not normalised, so a scaled matrix would change the
    // length.
    m_oCore.m_v3End = m.GetTranslation() + m.GetRow(2) * GetSize(1);
    m_oCore.m_fWidth = GetSize(0);
    return true;
}

namespace
{
// The box's frame: forward normalised, right and up from the vertical hint.
qCMatrix4 BoxFrame(qCVec3 forward, const qCVec3& origin)
{
    // The argument is a copy, so the caller's vector keeps its length. It must not be zero, and it
    // should not be parallel to the vertical hint, which would leave the right axis undefined.
    forward.Normalize();
    qCVec3 right, up;
    ComputeRightUpAxes(forward, qCVec3(0.0f, 1.0f, 0.0f), right, up);
    qCMatrix4 frame;
    frame.SetRow(0, right);
    frame.SetRow(1, up);
    frame.SetRow(2, forward);
    frame.SetTranslation(origin);
    return frame;
}
} // namespace

bool qCEntityGpnInBoxTraverser::UpdateCore()
{
    qCMatrix4 m;
    ComputeLocatorMatrix(m);
    qCVec3 forward = m.GetRow(2);
    // A unit forward within about 2.6 degrees of vertical gives no usable right axis, so the
    // traversal is skipped. Because the comparison is negated, a NaN is refused too. The test
    // comes before the core is touched.
    if (!(std::fabs(forward.m_fY) < 0.999f))
        return false;
    ApplyOrigin(m_oCore, m.GetTranslation());
    m_oCore.m_m4Frame = BoxFrame(forward, m.GetTranslation());
    // These are half sizes: a value of 2 on one axis gives a box 4 long, reaching 2 to either side
    // of the origin.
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
    // The cast relies on Bind having received settings of this very kind, which CreateTraverser
    // ensures by passing its own object. Without settings both weights below become 1.
    const auto* settings = static_cast<const qCEntityGpnBestFacingTraverserSettings*>(GetSettings());
    m_oCore.m_v3Facing = m.GetRow(2);
    m_oCore.m_fMaxDistance = GetSize(0);
    m_oCore.m_fMaxAngle = GetSize(1) * 0.5f;
    m_oCore.m_fAngleWeight = settings ? settings->m_fAngleWeight : 1.0f;
    m_oCore.m_fDistanceWeight = settings ? settings->m_fDistanceWeight : 1.0f;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Debug drawing

namespace
{
// About 0.001 below a full turn in radians (6.2831853), so an angle that lost a little to rounding
// is still drawn as a circle.
constexpr f32 kFullAngle = 6.2821856f;
const qCColor kMinimumColour(1.0f, 0.0f, 0.0f, 1.0f);

void DrawConeOrCircle(qCImRenderer& renderer, const qCVec3& at, const qCVec3& forward, f32 radius, f32 angle,
                      const qCColor& colour)
{
    if (angle >= kFullAngle)
        renderer.DrawHorizontalCircle(at, radius, qSImDrawParams(colour));
    else
        renderer.DrawSector(at, forward, colour, radius, angle);
}
} // namespace

// On entry offset is a displacement, on return it is the world position to draw at. With an origin
// of (1, 0, 0), an offset of (0, 1, 0) comes back as (1, 1, 0); passing that variable in again
// would add the origin twice. The core is not touched, so drawing does not disturb a query.
qCMatrix4 qIEntityGpnTraverser::BeginDebugDraw(const qCColor& colour, qCVec3& offset, qCColor& drawColour) const
{
    qCMatrix4 m;
    ComputeLocatorMatrix(m);
    offset = m.GetTranslation() + offset;
    drawColour = IsEnabled() ? colour : qCColor(0.75f, 0.75f, 0.75f, 1.0f);
    return m;
}

void qCEntityGpnAroundPositionTraverser::DebugDraw(qCImRenderer* renderer, const qCColor& colour, qCVec3& offset)
{
    qCColor c;
    BeginDebugDraw(colour, offset, c);
    // A minimum of 0 excludes nothing, so its red circle is left out.
    if (GetSize(0) > 0.0f)
        renderer->DrawHorizontalCircle(offset, GetSize(0), qSImDrawParams(kMinimumColour));
    renderer->DrawHorizontalCircle(offset, GetSize(1), qSImDrawParams(c));
}

void qCEntityGpnInConeTraverser::DebugDraw(qCImRenderer* renderer, const qCColor& colour, qCVec3& offset)
{
    qCColor c;
    const qCMatrix4 m = BeginDebugDraw(colour, offset, c);
    const f32 angle = GetSize(2);
    if (GetSize(0) > 0.0f)
        DrawConeOrCircle(*renderer, offset, m.GetRow(2), GetSize(0), angle, kMinimumColour);
    DrawConeOrCircle(*renderer, offset, m.GetRow(2), GetSize(1), angle, c);
}

void qCEntityGpnInLineTraverser::DebugDraw(qCImRenderer* renderer, const qCColor& colour, qCVec3& offset)
{
    qCColor c;
    const qCMatrix4 m = BeginDebugDraw(colour, offset, c);
    const qCVec3 forward(m.GetRow(2).m_fX, 0.0f, m.GetRow(2).m_fZ);
    const f32 lengthSq = forward.m_fX * forward.m_fX + forward.m_fZ * forward.m_fZ;
    // A forward that is almost vertical leaves nearly no length on the ground plane, and the
    // division below would blow up.
    if (lengthSq <= 3e-6f)
        return;
    const f32 inverse = 1.0f / std::sqrt(lengthSq);
    // The unit vector at right angles to the heading, scaled to half the width: forward (0, 0, 1)
    // and width 2 give (-1, 0, 0), so the long edges run 1 to either side.
    const qCVec3 side = qCVec3(-forward.m_fZ * inverse, 0.0f, forward.m_fX * inverse) * (GetSize(0) * 0.5f);
    const qCVec3& p = offset;
    // The flattened forward is not normalised here, so a pitched line shows its ground projection:
    // (0, 0.6, 0.8) with length 10 ends 8 away.
    const qCVec3 e = p + forward * GetSize(1);
    const qSImDrawParams params(c);
    renderer->DrawLine(p + side, p - side, params);
    renderer->DrawLine(p + side, e + side, params);
    renderer->DrawLine(p - side, e - side, params);
    renderer->DrawLine(e + side, e - side, params);
}

void qCEntityGpnInBoxTraverser::DebugDraw(qCImRenderer* renderer, const qCColor& colour, qCVec3& offset)
{
    qCColor c;
    const qCMatrix4 m = BeginDebugDraw(colour, offset, c);
    qCVec3 forward = m.GetRow(2);
    // A forward of almost no length cannot be normalised by BoxFrame, so nothing is drawn.
    if (forward.m_fX * forward.m_fX + forward.m_fY * forward.m_fY + forward.m_fZ * forward.m_fZ <= 3e-6f)
        return;
    const qCMatrix4 frame = BoxFrame(forward, offset);
    const qCVec3 half(GetSize(0), GetSize(1), GetSize(2));
    renderer->DrawBoxMinMax(qCVec3(-half.m_fX, -half.m_fY, -half.m_fZ), half, frame, qSImDrawParams(c));
}

void qCEntityGpnClosestTraverser::DebugDraw(qCImRenderer* renderer, const qCColor& colour, qCVec3& offset)
{
    qCColor c;
    BeginDebugDraw(colour, offset, c);
    renderer->DrawHorizontalCircle(offset, GetSize(0), qSImDrawParams(c));
}

void qCEntityGpnBestFacingTraverser::DebugDraw(qCImRenderer* renderer, const qCColor& colour, qCVec3& offset)
{
    qCColor c;
    const qCMatrix4 m = BeginDebugDraw(colour, offset, c);
    const qCVec3 f = m.GetRow(2);
    const f32 maxDistance = GetSize(0), angle = GetSize(1);
    DrawConeOrCircle(*renderer, offset, f, maxDistance, angle, c);
    const auto* settings = static_cast<const qCEntityGpnBestFacingTraverserSettings*>(GetSettings());
    // The distance weight is a divisor below and the forward supplies the heading, so neither may
    // be close to zero. Both comparisons are negated so that a NaN also ends the drawing here.
    if (!settings || !(std::fabs(settings->m_fDistanceWeight) > 1e-7f) ||
        !(f.m_fX * f.m_fX + f.m_fY * f.m_fY + f.m_fZ * f.m_fZ > 3e-6f))
        return;
    // The line of equal score: where a candidate would score exactly the angle weight.
    const f32 heading = std::fabs(f.m_fZ) < 1e-6f ? (f.m_fX < 0.0f ? -1.5707964f : 1.5707964f)
                                                  : std::atan2(f.m_fX, f.m_fZ);
    // Splits half the angle into 16 equal steps, 0.0625 being 1/16. The cap at half a turn keeps
    // each side from passing the point straight behind. An angle of 1.5708 gives steps of about
    // 0.049, and the last one ends on the sector's edge.
    const f32 step = std::fmin(angle * 0.5f, 3.1415927f) * 0.0625f;
    const qSImDrawParams params(c);
    qCVec3 left = offset + f * maxDistance, right = left;
    for (u32 k = 1; k <= 16; ++k)
    {
        // The radius shrinks as the angle grows. With angle weight 1, distance weight 2 and
        // maximum 10, step 8 gives 7.5 and step 16 gives 5. If the angle weight is the larger, the
        // value would turn negative before the edge, and the clamp holds it at 0.
        const f32 r = std::clamp((1.0f - (f32(k) / 16.0f) * settings->m_fAngleWeight / settings->m_fDistanceWeight) *
                                     maxDistance,
                                 0.0f, maxDistance);
        // The two sides mirror each other about the heading. Sine goes to x and cosine to z, to
        // match the heading taken from atan2 of x and z.
        const f32 a = heading + f32(k) * step, b = heading - f32(k) * step;
        const qCVec3 nextLeft = offset + qCVec3(std::sin(a) * r, 0.0f, std::cos(a) * r);
        const qCVec3 nextRight = offset + qCVec3(std::sin(b) * r, 0.0f, std::cos(b) * r);
        renderer->DrawLine(left, nextLeft, params);
        renderer->DrawLine(right, nextRight, params);
        left = nextLeft, right = nextRight;
    }
}

// ---------------------------------------------------------------------------------------------
// Picker copies

namespace
{
// A null source leaves the target as it was, so a caller can replace some pickers and keep the
// others. The target's owner is not changed.
void CopyTarget(qCEntityCpntValuePicker& to, const qCEntityCpntValuePicker* from)
{
    if (!from)
        return;
    to.m_oCpntName = from->m_oCpntName;
    to.m_iValueId = from->m_iValueId;
    to.m_bGlobal = from->m_bGlobal;
    to.m_oDefault = from->m_oDefault;
}
} // namespace

// The arguments come with the maximum first, the reverse of the size index order, where 0 is the
// minimum radius. The cone below does the same with its two distances.
void qCEntityGpnAroundPositionTraverserSettings::SetPickers(const qCEntityCpntValuePicker* first,
                                                            const qCEntityCpntValuePicker* second,
                                                            const qCEntityCpntValuePicker*, f32, f32)
{
    CopyTarget(m_oMaxRadius, first);
    CopyTarget(m_oMinRadius, second);
}

void qCEntityGpnInConeTraverserSettings::SetPickers(const qCEntityCpntValuePicker* first,
                                                    const qCEntityCpntValuePicker* second,
                                                    const qCEntityCpntValuePicker* third, f32, f32)
{
    CopyTarget(m_oMaxDistance, first);
    CopyTarget(m_oMinDistance, second);
    CopyTarget(m_oAngle, third);
}

// Here the arguments do follow the size index order, width and then length.
void qCEntityGpnInLineTraverserSettings::SetPickers(const qCEntityCpntValuePicker* first,
                                                    const qCEntityCpntValuePicker* second,
                                                    const qCEntityCpntValuePicker*, f32, f32)
{
    CopyTarget(m_oWidth, first);
    CopyTarget(m_oLength, second);
}

void qCEntityGpnClosestTraverserSettings::SetPickers(const qCEntityCpntValuePicker* first,
                                                     const qCEntityCpntValuePicker*,
                                                     const qCEntityCpntValuePicker*, f32, f32)
{
    CopyTarget(m_oMaxDistance, first);
}

void qCEntityGpnBestFacingTraverserSettings::SetPickers(const qCEntityCpntValuePicker* first,
                                                        const qCEntityCpntValuePicker* second,
                                                        const qCEntityCpntValuePicker*, f32 angleWeight,
                                                        f32 distanceWeight)
{
    CopyTarget(m_oMaxDistance, first);
    CopyTarget(m_oAngle, second);
    // Unlike the pickers, the weights have no way to say "keep": they are overwritten on every
    // call, even when both pickers are null.
    m_fAngleWeight = angleWeight;
    m_fDistanceWeight = distanceWeight;
}
