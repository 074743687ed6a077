/*
 * Stores, loads and compares what the 3D graphic component shows. Serialize fills the profile
 * value and the fields shared by all profiles, turning older layouts into the current one on the
 * way. LoadResources then picks the entry of the running profile, loads its geometry and sizes the
 * material lists to the geometry's meshes; m_pCurrent holds that entry until UnloadResources. The
 * component reads it through GetCurrentEntry in its Init, so loading has to come before that.
 */
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"

#include "app/PerformanceProfile.h"
#include "entity/EntityCategories.h"
#include "entity/graphics/EntityCpnt3dGraphicObject.h"
#include "kernel/serialize/Serializer.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

namespace
{
void FillGraphicEntry(qIMetaClass* meta)
{
    meta->SetLabel("3d Graphic Object"_qs);
    using C = qC3dGraphicObjectSettings;
    // The geometry reference is reached through Serialize only.
    RegisterMetaAttribute<C, &C::m_vrMaterialRef>(meta, 0, "m_vrMaterialRef"_qs);
    RegisterMetaAttribute<C, &C::m_vrExtraMaterialRef>(meta, 0, "m_vrExtraMaterialRef"_qs);
    RegisterMetaAttribute<C, &C::m_bShadowDisabled>(meta, 0, "m_bShadowDisabled"_qs);
}
void FillGraphicProfile(qIMetaClass* meta)
{
    meta->SetLabel("Geometry performance profile"_qs);
}
void FillGraphicSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("3d graphic object"_qs);
    // Serialize branches on this minor number when reading, so a change of the stored layout needs
    // a higher number and a branch for the old one.
    metaClass->SetVersion(qCEntityCpnt3dGraphicObjectSettings::kVersionMajor,
                          qCEntityCpnt3dGraphicObjectSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryGraphic());
}

bool SerializeMaterialRefs(qISerializer& s, qCTVector<qCMaterialRef>& references)
{
    return SerializeVectorWith(s, references,
                               [](qISerializer& io, qCMaterialRef& r, const char*) { return r.Serialize(io); });
}

// Order counts: {A, B} and {B, A} differ, since the index is the material slot.
bool SameRefs(const qCTVector<qCMaterialRef>& a, const qCTVector<qCMaterialRef>& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (u32 i = 0; i < a.GetCount(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The source of an old picker, and its default when of the kind the new picker holds (an old
// default of another kind, say a Float 0 where a Bool is read, would hide or flatten the object).
void TakeLegacyPicker(qCEntityCpntValuePicker& to, const qCEntityCpntValuePicker& from)
{
    // Source and default move separately: an old picker that names no value leaves the new source
    // alone, yet may still hand over its default.
    if (from.m_iValueId != qCEntityCpntValuePicker::kNoValue)
    {
        to.m_oCpntName = from.m_oCpntName;
        to.m_iValueId = from.m_iValueId;
        to.m_bGlobal = from.m_bGlobal;
    }
    if (from.m_oDefault.GetType() == to.m_oDefault.GetType())
        to.m_oDefault = from.m_oDefault;
}

// Cuts or pads the list to the given count: two stored references and a count of four give two
// resolved ones and two empty ones, which are not resolved.
void LoadRefs(qCTVector<qCMaterialRef>& references, u32 count)
{
    references.Resize(count);
    for (qCMaterialRef& reference : references)
        if (!reference.IsEmpty())
            reference.Resolve();
}
} // namespace

Q_META_CLASS_REGISTER(qC3dGraphicObjectSettings, qISerializable, MetaClassOption_None, &FillGraphicEntry)
Q_META_CLASS_REGISTER(qC3dGraphicObjectPerformanceProfile, qIPerformanceProfileValue, MetaClassOption_None,
                      &FillGraphicProfile)
Q_META_CLASS_REGISTER(qCEntityCpnt3dGraphicObjectSettings, qCEntityCpnt3dNodeSettings, MetaClassOption_NoCopy,
                      &FillGraphicSettings)

// ---------------------------------------------------------------------------------------------
// One profile's entry

bool operator==(const qC3dGraphicObjectSettings& a, const qC3dGraphicObjectSettings& b)
{
    return a.m_oGeometry == b.m_oGeometry && SameRefs(a.m_vrMaterialRef, b.m_vrMaterialRef) &&
           SameRefs(a.m_vrExtraMaterialRef, b.m_vrExtraMaterialRef) && a.m_bShadowDisabled == b.m_bShadowDisabled;
}

// Shows an entry by its geometry alone, and appends to whatever the caller already has in the
// string.
void qSTProfileValueTraits<qC3dGraphicObjectSettings>::Format(const qC3dGraphicObjectSettings& v,
                                                               qCTString<qChar>& out)
{
    qCTString<> text;
    v.m_oGeometry.GetDisplayText(text);
    out.Append(text);
}

bool qC3dGraphicObjectSettings::Serialize(qISerializer& s)
{
    return m_oGeometry.Serialize(s) && SerializeMaterialRefs(s, m_vrMaterialRef) &&
           SerializeMaterialRefs(s, m_vrExtraMaterialRef) && s.SerializeBool(m_bShadowDisabled, "m_bShadowDisabled");
}

void qC3dGraphicObjectSettings::LoadResources()
{
    m_oGeometry.Load();
    const qCGeometry* geometry = m_oGeometry.Get();
    // A missing geometry counts as having no slots, so both lists end up empty and the component's
    // Init makes no overrides.
    const u32 slots = geometry && !geometry->IsMissing() ? geometry->GetMeshCount() : 0;
    LoadRefs(m_vrMaterialRef, slots);
    LoadRefs(m_vrExtraMaterialRef, slots);
}

void qC3dGraphicObjectSettings::UnloadResources()
{
    for (qCMaterialRef& reference : m_vrMaterialRef)
        reference.Release();
    for (qCMaterialRef& reference : m_vrExtraMaterialRef)
        reference.Release();
    m_oGeometry.Release();
}

// ---------------------------------------------------------------------------------------------
// The component's settings

qCEntityCpnt3dGraphicObjectSettings::qCEntityCpnt3dGraphicObjectSettings() : m_oAnimation(this)
{
    m_oColor.m_oDefault.SetColor(qCColor(1.0f, 1.0f, 1.0f, 1.0f));
    m_oColor.SetOwner(this);
}

bool qCEntityCpnt3dGraphicObjectSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // The record is first tried as that of the plain component settings; the node settings' own
    // upgrade runs when that does not apply.
    return UpgradeRecordedPlainParent(record) || qCEntityCpnt3dNodeSettings::UpgradeClassInfo(record);
}

const qIMetaClass* qCEntityCpnt3dGraphicObjectSettings::GetCpntMetaClass() const
{
    return qCEntityCpnt3dGraphicObject::s_pMetaClass;
}

void qCEntityCpnt3dGraphicObjectSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpnt3dNodeSettings::LoadResources(owner);
    const u32 profile = GetPerformanceProfile();
    // An out-of-range profile falls back to the default one. The pointer leads into m_oProfile, so
    // it must not be used after the entries there have been replaced.
    m_pCurrent = &m_oProfile.GetForProfile(profile < kPerformanceProfileCount ? profile : kDefaultPerformanceProfile);
    m_pCurrent->LoadResources();
}

void qCEntityCpnt3dGraphicObjectSettings::UnloadResources()
{
    // Unloads the entry that was loaded, not the one the profile now running would select, so a
    // profile change in between still balances. Without a load the pointer is null and the step is
    // skipped.
    if (m_pCurrent)
        m_pCurrent->UnloadResources();
    m_pCurrent = nullptr;
    qCEntityCpnt3dNodeSettings::UnloadResources();
}

// Writes the current layout, or reads an older one by its minor number. The order of the calls is
// the order in the data, so a step may not move, and a field absent from old data keeps its
// earlier value.
bool qCEntityCpnt3dGraphicObjectSettings::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // Data up to minor 8 holds the plain component part instead of the node part; the node fields
    // are filled from old values further down.
    if (!(saving || minor > 8 ? qCEntityCpnt3dNodeSettings::Serialize(s) : qIEntityCpntSettings::Serialize(s)))
        return false;
    const bool legacy = !saving && minor <= 13;
    qC3dGraphicObjectSettings entry;
    // Up to minor 13 a single geometry is stored outside the profile value. A read of minor 12
    // takes the geometry here and the materials below, and SetAll then gives all profiles the same
    // entry.
    if (legacy)
    {
        if (!entry.m_oGeometry.Serialize(s))
            return false;
        m_oProfile.SetAll(entry);
    }
    if ((saving || minor >= 13) && !s.SerializeObject(m_oProfile, ""))
        return false;
    if (legacy)
    {
        entry = m_oProfile.GetForProfile(0);
        if (minor > 3)
        {
            if (!SerializeMaterialRefs(s, entry.m_vrMaterialRef) || !SerializeMaterialRefs(s, entry.m_vrExtraMaterialRef))
                return false;
        }
        else
        {
            // Up to minor 3 there is one material of each kind; they become lists of one, which
            // LoadResources later fits to the mesh count.
            qCMaterialRef main, extra;
            if (!main.Serialize(s) || !extra.Serialize(s))
                return false;
            entry.m_vrMaterialRef.Resize(0);
            entry.m_vrMaterialRef.Append(main);
            entry.m_vrExtraMaterialRef.Resize(0);
            entry.m_vrExtraMaterialRef.Append(extra);
        }
        m_oProfile.SetAll(entry);
        if (minor >= 5)
        {
            // The value is not used, but it must be read, or the reads after it would start in the
            // wrong place.
            bool obsolete = false;
            if (!s.SerializeBool(obsolete, ""))
                return false;
        }
    }
    if ((saving || minor >= 10) &&
        (!s.SerializeBool(m_bUniformScale, "") || !s.SerializeFloat(m_v3Scale.m_fX, "") ||
         !s.SerializeFloat(m_v3Scale.m_fY, "") || !s.SerializeFloat(m_v3Scale.m_fZ, "")))
        return false;
    if (!s.SerializeFloat(m_fUniformScale, ""))
        return false;
    if (legacy)
    {
        bool shadowDisabled = false;
        if (!s.SerializeBool(shadowDisabled, ""))
            return false;
        // Old data has one shadow flag for the whole object. It goes to the profiles of tier 0 and
        // the other entries stay as they are. All entries are equal at this point, so copying
        // entry 0 over some of them changes the flag alone.
        if (shadowDisabled)
        {
            qC3dGraphicObjectSettings quiet = m_oProfile.GetForProfile(0);
            quiet.m_bShadowDisabled = true;
            for (u32 profile = 0; profile < kPerformanceProfileCount; ++profile)
                if (GetPerformanceProfileTier(profile) == 0)
                    m_oProfile.GetForProfile(profile) = quiet;
            m_oProfile.m_eMode = qSPerformanceProfileMode::Tiers;
        }
    }
    if (!saving && minor <= 8)
    {
        // Older data hung the object under a node or bone of its entity at an offset matrix, with
        // a picked value scaling it: the node part's parent and offset now hold them.
        qCEntity3dNodeCpntLocatorSettings locator;
        qCEntityCpntValuePicker scale;
        if (!s.SerializeObject(locator, "") || !s.SerializeObject(scale, ""))
            return false;
        m_eAttachMode = qSEntityCpnt3dNodeAttachMode::LocalAttach;
        m_oParent.m_oCpnt.m_oMainId = locator.m_oCpnt.m_oMainId;
        m_oParent.m_oCpnt.m_oAlternativeId = locator.m_oCpnt.m_oAlternativeId;
        m_oParent.m_sNodeName = locator.m_sNodeName;
        m_oParent.m_mOffset = locator.m_mOffset;
        // The old matrix goes to the parent link and, as position and rotation, to the offset; the
        // picked scale is taken over separately.
        m_oOffset.SetPositionRotationFromMatrix(locator.m_mOffset);
        TakeLegacyPicker(m_oOffset.m_aoValues[qCEntity3dTransformPicker::ScaleX], scale);
    }
    if ((saving || minor >= 12) && !s.SerializeBool(m_bColorParam, ""))
        return false;
    if ((saving || minor >= 2) && !s.SerializeObject(m_oColor, ""))
        return false;
    if (!saving && minor >= 3 && minor <= 8)
    {
        // The value that showed and hid the object.
        qCEntityCpntValuePicker visibility;
        if (!s.SerializeObject(visibility, ""))
            return false;
        TakeLegacyPicker(m_oVisibility, visibility);
    }
    if ((saving || minor >= 1) && !s.SerializeObject(m_oAnimation, ""))
        return false;
    if (!saving && minor >= 6 && minor <= 8)
    {
        // A picked world position placed the object in the world instead.
        qCEntityCpntValuePicker position;
        if (!s.SerializeObject(position, ""))
            return false;
        // Without a picked value the local attachment set above stays.
        if (position.m_iValueId != qCEntityCpntValuePicker::kNoValue)
        {
            m_eAttachMode = qSEntityCpnt3dNodeAttachMode::WorldAttach;
            m_oLocator.m_ePositionOverride = qSEntityLocatorPositionOverride::WorldPositionValue;
            TakeLegacyPicker(m_oLocator.m_oPositionValue, position);
        }
    }
    // Fields added later each have their own minimum: data of minor 7 has the decal flag but
    // leaves m_bAnimateNode and m_fMaxDrawDistance as they were.
    if ((saving || minor >= 7) && !s.SerializeBool(m_bReceivesDecals, ""))
        return false;
    if ((saving || minor >= 8) && !s.SerializeBool(m_bAnimateNode, ""))
        return false;
    if ((saving || minor >= 11) && !s.SerializeFloat(m_fMaxDrawDistance, ""))
        return false;
    // The colour switch is stored from minor 12 on. Older data that picks a colour gets it turned
    // on, since Init would otherwise make no parameter for the colour to reach.
    if (!saving && minor <= 11 && m_oColor.m_iValueId != qCEntityCpntValuePicker::kNoValue)
        m_bColorParam = true;
    return true;
}
