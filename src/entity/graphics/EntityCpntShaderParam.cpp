/*
 * Drives one named shader parameter on a graphic object's material overrides from an entity value.
 * ResolveLinks creates a master parameter, clones it into the overrides that pass the material
 * filter and lack a parameter of that name, and remembers the clones with their sets. While the
 * component is active, _OnValue copies the entity value into the master and the clones.
 * ReleaseParams undoes the linking, from UnresolveLinks or the destructor. The sets are kept as
 * raw pointers, so the override list must not move while linked.
 */
#include "entity/graphics/EntityCpntShaderParam.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "entity/graphics/EntityCpnt3dGraphicObject.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "kernel/hashing/HashId.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "render/MaterialOverride.h"
#include "render/ShaderParamSet.h"

namespace
{
void FillShaderParamKind(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {qSEntityCpntShaderParam::Color, "Color", nullptr}, {qSEntityCpntShaderParam::Float, "Float", nullptr},
        {qSEntityCpntShaderParam::Vec3, "Vec3", nullptr},   {qSEntityCpntShaderParam::Int, "Int", nullptr},
        {qSEntityCpntShaderParam::Vec2, "Vec2", nullptr},   {qSEntityCpntShaderParam::Texture, "Texture", nullptr},
    };
    // The 6 is the number of rows above. A new kind needs a row and a higher count here, a case in
    // CreateParam and in CopyValue, and, if it becomes the last one, a change to qSTEnumLast and
    // to the bound in Serialize.
    FillEnumMetaClass(meta, "qSEntityCpntShaderParam", "EntityCpnt ShaderParam", kValues, 6);
}

void FillShaderParamSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Shader Param"_qs);
    metaClass->SetVersion(qCEntityCpntShaderParamSettings::kVersionMajor,
                          qCEntityCpntShaderParamSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryGraphic());
}

using ValueCallback = qCEntityCpntValuePickerRt::ChangeCallback;

// The caller owns the result. A value outside the enum gives null, which ResolveLinks does not
// test for; it relies on Serialize bounding the stored kind at Texture.
qIShaderParam* CreateParam(qSEntityCpntShaderParam::EType kind)
{
    switch (kind)
    {
    case qSEntityCpntShaderParam::Color: return new qCVec4ShaderParam;
    case qSEntityCpntShaderParam::Float: return new qCFloatShaderParam;
    case qSEntityCpntShaderParam::Vec3: return new qCVec3ShaderParam;
    case qSEntityCpntShaderParam::Int: return new qCIntShaderParam;
    case qSEntityCpntShaderParam::Vec2: return new qCVec2ShaderParam;
    case qSEntityCpntShaderParam::Texture: return new qCTextureShaderParam;
    }
    return nullptr;
}

// The kind selects both the union's getter and the cast of param, with no check at run time, so
// param must come from CreateParam with the same kind or be a clone of such a parameter.
void CopyValue(qSEntityCpntShaderParam::EType kind, const qCEntityValueUnion& value, qIShaderParam* param)
{
    switch (kind)
    {
    case qSEntityCpntShaderParam::Color:
    {
        const qCColor& c = value.GetColor();
        static_cast<qCVec4ShaderParam*>(param)->SetValue(qCVec4(c.m_fR, c.m_fG, c.m_fB, c.m_fA));
        break;
    }
    case qSEntityCpntShaderParam::Float: static_cast<qCFloatShaderParam*>(param)->SetValue(value.GetFloat()); break;
    case qSEntityCpntShaderParam::Vec3: static_cast<qCVec3ShaderParam*>(param)->SetValue(value.GetVec3()); break;
    case qSEntityCpntShaderParam::Int: static_cast<qCIntShaderParam*>(param)->SetValue(value.GetInt()); break;
    case qSEntityCpntShaderParam::Vec2: static_cast<qCVec2ShaderParam*>(param)->SetValue(value.GetVec2()); break;
    case qSEntityCpntShaderParam::Texture:
        // The counted pointer releases the texture it held.
        static_cast<qCTextureShaderParam*>(param)->SetValue(qCTexturePtr(value.GetTexture()));
        break;
    }
}

// The reference's name after its last backslash, or the whole name when it has none.
qCTStringRef<> FileNameOf(const qCResourceRef& ref)
{
    // The result points into the reference's own string and has no copy, so ref must outlive it.
    // Only backslashes separate: "a\b\c" moves start to 2, then 4, and gives "c", while a name
    // ending in a backslash gives an empty result.
    const qCTString<>& name = ref.GetName();
    u32 start = 0;
    for (u32 i = 0; i < name.GetLength(); ++i)
        if (name[i] == '\\')
            start = i + 1;
    return qCTStringRef<>(name.CStr() + start, name.GetLength() - start);
}

bool MaterialFileNameIs(const qCMaterial* material, const qCTStringRef<>& fileName)
{
    if (!material)
        return false;
    // Kept as a local because the name compared below points into it. Folders are ignored, so
    // materials with the same file name in different folders both match.
    qCResourceRef ref;
    material->GetReference(ref);
    const qCTStringRef<> name = FileNameOf(ref);
    return name.GetLength() == fileName.GetLength() && name == fileName;
}
} // namespace

// An explicit specialization has to be declared before the first use that would instantiate the
// general template, so it stands ahead of the registrations.
template <>
struct qSTEnumLast<qSEntityCpntShaderParam::EType>
{
    static constexpr u32 kValue = qSEntityCpntShaderParam::Texture;
};

Q_META_ENUM_REGISTER(qSEntityCpntShaderParam::EType, &FillShaderParamKind)
Q_META_CLASS_REGISTER(qCEntityCpntShaderParamSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillShaderParamSettings)
Q_META_CLASS_REGISTER(qCEntityCpntShaderParam, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntShaderParamSettings::qCEntityCpntShaderParamSettings() : m_oGraphicObject(this)
{
    // Limits the pick to graphic objects, which the static cast in ResolveLinks depends on.
    m_oGraphicObject.m_pRequiredClass = qCEntityCpnt3dGraphicObject::s_pMetaClass;
    m_oValue.m_oDefault.SetColor(qCColor(1.0f, 1.0f, 1.0f, 1.0f));
    m_oValue.SetOwner(this);
}

bool qCEntityCpntShaderParamSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeObject(m_oGraphicObject, "") ||
        !SerializeBoundedWord(s, m_eKind, qSEntityCpntShaderParam::Texture, false, "the shader parameter kind") ||
        !s.SerializeString(m_sParamName, "") || !s.SerializeObject(m_oValue, ""))
        return false;
    // Data of minor 0 end before the filter. It then stays empty on a fresh object, and an empty
    // filter lets all materials through.
    return StoredMinor(s, *s_pMetaClass) < 1 || m_oMaterialFilter.Serialize(s);
}

const qIMetaClass* qCEntityCpntShaderParamSettings::GetCpntMetaClass() const
{
    return qCEntityCpntShaderParam::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------
// Component

qCEntityCpntShaderParam::~qCEntityCpntShaderParam()
{
    // Covers a component destroyed while still linked; the sets in m_vAddedTo must still exist
    // then. After UnresolveLinks the lists are empty and the master is null, so nothing happens.
    ReleaseParams();
}

const qCEntityCpntShaderParamSettings* qCEntityCpntShaderParam::GetParamSettings() const
{
    return static_cast<const qCEntityCpntShaderParamSettings*>(m_pSettings);
}

void qCEntityCpntShaderParam::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntShaderParamSettings* settings = GetParamSettings();
    if (!settings)
        return;
    m_pGraphicObject = static_cast<qCEntityCpnt3dGraphicObject*>(
        settings->m_oGraphicObject.PickOfType(m_pEntity, qCEntityCpnt3dGraphicObject::s_pMetaClass));
    if (m_pGraphicObject)
    {
        // An unnamed parameter is looked up and added under the literal name "Empty".
        const qCTStringRef<qChar> text = settings->m_sParamName.IsEmpty()
                                             ? qCTStringRef<qChar>("Empty")
                                             : qCTStringRef<qChar>(settings->m_sParamName);
        const qCHashId name(text);
        m_pParam = CreateParam(settings->m_eKind);
        m_pParam->SetName(name);
        const bool filtered = !settings->m_oMaterialFilter.IsEmpty();
        // Points into the settings' string, which stays in place during the loop.
        const qCTStringRef<> filter = FileNameOf(settings->m_oMaterialFilter);
        // The overrides are the component's own: their count does not change while linked.
        for (const qCMaterialOverride& override : m_pGraphicObject->GetOverrides())
        {
            // The overrides are handed out as const, but their parameter sets are changed in place
            // here and again in ReleaseParams.
            auto& set = const_cast<qCShaderParamSet&>(override.m_oPxParams);
            // A clone added earlier by another component under the same name is found here as
            // well, so the component linked first keeps that override.
            if (set.FindParam(name))
                continue; // an override's own parameter of that name stays
            if (filtered && !MaterialFileNameIs(override.m_pMaterial.Get(), filter))
                continue;
            // Each set gets its own clone; the master stays outside the sets and serves as the
            // pattern.
            qIShaderParam* copy = m_pParam->Clone();
            set.AppendParam(copy);
            m_vAdded.Append(copy);
            // The two lists run in parallel: entry i of m_vAddedTo is the set that holds entry i
            // of m_vAdded.
            m_vAddedTo.Append(&set);
        }
    }
    // Bound even when no graphic object was found; _OnValue then returns early because there is no
    // master.
    m_oValueRt.Bind(m_pEntity, settings->m_oValue);
}

void qCEntityCpntShaderParam::ReleaseParams()
{
    // Clones were handed to their sets by AppendParam and leave through RemoveParam; the delete
    // below concerns the master alone.
    for (u32 i = 0; i < m_vAdded.GetCount(); ++i)
        m_vAddedTo[i]->RemoveParam(m_vAdded[i]);
    m_vAdded.Clear();
    m_vAddedTo.Clear();
    delete m_pParam;
    // Together with the cleared lists, this makes a second call harmless.
    m_pParam = nullptr;
}

void qCEntityCpntShaderParam::UnresolveLinks()
{
    // Undone in reverse: the callback first, so no value arrives while the parameters go, then the
    // binding, the parameters, the object pointer and the base links.
    m_oValueRt.SetChangeCallback(ValueCallback());
    m_oValueRt.Unbind();
    ReleaseParams();
    m_pGraphicObject = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntShaderParam::OnActivate()
{
    m_oValueRt.SetChangeCallback(ValueCallback::FromMember<&qCEntityCpntShaderParam::_OnValue>(this));
    // The clones have been in their sets since ResolveLinks with the value they were created with;
    // this brings them to the entity's current value without waiting for a change.
    _OnValue(m_oValueRt.GetValue());
}

void qCEntityCpntShaderParam::OnDeactivate()
{
    // Only the updates stop. The clones stay in the overrides with their last value until
    // UnresolveLinks or the destructor removes them.
    m_oValueRt.SetChangeCallback(ValueCallback());
}

void qCEntityCpntShaderParam::_OnValue(const qCEntityValueUnion& value)
{
    const qCEntityCpntShaderParamSettings* settings = GetParamSettings();
    if (!settings || !m_pParam)
        return;
    // The kind is read from the settings again, so it must not change between ResolveLinks and
    // UnresolveLinks, or the casts in CopyValue would no longer fit the parameters.
    CopyValue(settings->m_eKind, value, m_pParam);
    for (qIShaderParam* copy : m_vAdded)
        CopyValue(settings->m_eKind, value, copy);
}
