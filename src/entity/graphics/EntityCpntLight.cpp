/*
 * Turns light settings into scene graph lights and keeps them current while the component is
 * active. Settings read several stored layouts, chosen by the minor version of their own class,
 * and hold colour, intensity and shape as value pickers. The node-based lights bind those pickers
 * in ResolveLinks, copy the values to the light in ApplySettings on activation, then follow
 * changes through callbacks until deactivation. The point light works apart from them: it hangs
 * under the scene root and copies its position and values again in each last update.
 */
#include "entity/graphics/EntityCpntLight.h"

#include "entity/graphics/EntityCpntShadowController.h"
#include "resources/ResourceDatabase.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "render/pipeline/shadows/ShadowRenderLayer.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace
{
// Label, version and category are set the same way for each settings class. The version is T's own
// pair of constants, which the Serialize methods below also use as the minor when saving.
template <class T>
void FillLightSettingsClass(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(T::kVersionMajor, T::kVersionMinor);
    AddCategory(meta, MetaCategoryGraphic());
}
void FillLightSettings(qIMetaClass* meta)
{
    FillLightSettingsClass<qIEntityCpntLightSettings>(meta, "Light");
}
void FillOmniLightSettings(qIMetaClass* meta)
{
    FillLightSettingsClass<qCEntityCpntOmniLightSettings>(meta, "Point Light (Omni)");
}
void FillSpotLightSettings(qIMetaClass* meta)
{
    FillLightSettingsClass<qCEntityCpntSpotLightSettings>(meta, "Spot Light");
}
void FillDirectionalLightSettings(qIMetaClass* meta)
{
    FillLightSettingsClass<qCEntityCpntDirectionalLightSettings>(meta, "Directional light");
}
void FillPointLightSettings(qIMetaClass* meta)
{
    FillLightSettingsClass<qCEntityCpntPointLightSettings>(meta, "Point Light");
}
void FillAmbientLightSettings(qIMetaClass* meta)
{
    FillLightSettingsClass<qCEntityCpntAmbientLightSettings>(meta, "Ambient Light");
}

using ValueCallback = qCEntityCpntValuePickerRt::ChangeCallback;

bool SerializeLightFloat(qISerializer& s, f32& value)
{
    return s.SerializeFloat(value, "");
}
} // namespace

// The point light pair derives from the plain component classes, not from the light ones, so it
// has no node part, shadow settings or light material; the other lights share those through the
// abstract pair.
Q_META_CLASS_REGISTER(qIEntityCpntLightSettings, qCEntityCpnt3dNodeSettings, MetaClassOption_Abstract,
                      &FillLightSettings)
Q_META_CLASS_REGISTER(qIEntityCpntLight, qCEntityCpnt3dNode, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntOmniLightSettings, qIEntityCpntLightSettings, MetaClassOption_NoCopy,
                      &FillOmniLightSettings)
Q_META_CLASS_REGISTER(qCEntityCpntOmniLight, qIEntityCpntLight, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntSpotLightSettings, qIEntityCpntLightSettings, MetaClassOption_NoCopy,
                      &FillSpotLightSettings)
Q_META_CLASS_REGISTER(qCEntityCpntSpotLight, qIEntityCpntLight, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntDirectionalLightSettings, qIEntityCpntLightSettings, MetaClassOption_NoCopy,
                      &FillDirectionalLightSettings)
Q_META_CLASS_REGISTER(qCEntityCpntDirectionalLight, qIEntityCpntLight, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntPointLightSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillPointLightSettings)
Q_META_CLASS_REGISTER(qCEntityCpntPointLight, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntAmbientLightSettings, qIEntityCpntLightSettings, MetaClassOption_NoCopy,
                      &FillAmbientLightSettings)
Q_META_CLASS_REGISTER(qCEntityCpntAmbientLight, qIEntityCpntLight, MetaClassOption_NoCopy, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

qIEntityCpntLightSettings::qIEntityCpntLightSettings()
    : m_oShadowController(this), m_oShadowMultiplier(qCUIntLightWithDropDown(kDefaultShadowMultiplier))
{
    // Full white at intensity 1 is what a light shows when its pickers name no other source. The
    // owner has to be set for each picker as the settings object is built.
    m_oColor.m_oDefault.SetColor(qCColor(1.0f, 1.0f, 1.0f, 1.0f));
    m_oColor.SetOwner(this);
    m_oIntensity.m_oDefault.SetFloat(1.0f);
    m_oIntensity.SetOwner(this);
}

// The two upgrades are alternatives: the node settings get the record only when the plain-parent
// upgrade answers false. Serialize has the matching split, with data up to minor 6 holding the
// plain component part in place of the node part.
bool qIEntityCpntLightSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    return UpgradeRecordedPlainParent(record) || qCEntityCpnt3dNodeSettings::UpgradeClassInfo(record);
}

// Field order is the stored format, and each branch must consume exactly what its version wrote,
// or the rest is read out of step. A record of minor 7, for instance, holds the node part, both
// pickers, the shadow flag, an integer multiplier, m_uShadowParamC, one float that is dropped, the
// material, draw order, render path and m_bFlagH, and ends there.
bool qIEntityCpntLightSettings::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    // The version is asked for by this class's own type id, so it is independent of the minor that
    // a derived class finds for itself.
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    const bool nodePart = saving || minor > 6;
    if (!(nodePart ? qCEntityCpnt3dNodeSettings::Serialize(s) : qIEntityCpntSettings::Serialize(s)))
        return false;
    if (saving || minor > 5)
    {
        // Reached for minor 6 alone, since older data takes the other branch and newer data has
        // the node part.
        if (!saving && minor <= 6)
        {
            // Old lights placed themselves in the world with a locator of their own.
            if (!s.SerializeObject(m_oLocator, ""))
                return false;
            m_eAttachMode = qSEntityCpnt3dNodeAttachMode::WorldAttach;
        }
        if (!s.SerializeObject(m_oColor, "") || !s.SerializeObject(m_oIntensity, ""))
            return false;
    }
    else
    {
        // Up to minor 5 colour and intensity were five bare floats; they become the defaults of
        // the pickers.
        qCColor color;
        f32 intensity = 1.0f;
        if (!SerializeLightFloat(s, color.m_fR) || !SerializeLightFloat(s, color.m_fG) ||
            !SerializeLightFloat(s, color.m_fB) || !SerializeLightFloat(s, color.m_fA) ||
            !SerializeLightFloat(s, intensity))
            return false;
        m_oColor.m_oDefault.SetColor(color);
        m_oIntensity.m_oDefault.SetFloat(intensity);
    }
    if (!s.SerializeBool(m_bCastShadows, ""))
        return false;
    if (!saving && minor <= 9)
    {
        // One number was stored up to minor 9, so SetAll gives it to the whole drop-down value.
        u32 multiplier = 0;
        if (!s.SerializeUInt(multiplier, ""))
            return false;
        m_oShadowMultiplier.SetAll(qCUIntLightWithDropDown(multiplier));
    }
    else if (!s.SerializeObject(m_oShadowMultiplier, ""))
        return false;
    if (!s.SerializeUInt(m_uShadowParamC, ""))
        return false;
    if (!saving && minor <= 8)
    {
        // Still has to be read, though nothing uses it, to bring the stream to the next field.
        f32 obsolete = 0.0f;
        if (!SerializeLightFloat(s, obsolete))
            return false;
    }
    if ((saving || minor >= 2) && !m_oMaterial.Serialize(s))
        return false;
    if ((saving || minor >= 3) && !s.SerializeInt(m_iDrawOrder, ""))
        return false;
    if (saving || minor >= 4)
    {
        if (!SerializeLightRenderPath(s, m_uRenderPath))
            return false;
    }
    if ((saving || minor >= 5) && !s.SerializeBool(m_bFlagH, ""))
        return false;
    if ((saving || minor >= 8) && !s.SerializeObject(m_oShadowController, ""))
        return false;
    if ((saving || minor >= 9) && (!SerializeLightFloat(s, m_fShadowParamA) || !SerializeLightFloat(s, m_fShadowParamB)))
        return false;
    return true;
}

void qIEntityCpntLightSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpnt3dNodeSettings::LoadResources(owner);
    if (!m_oMaterial.IsEmpty())
        m_oMaterial.Resolve();
}

// Loads the new material at once, but a light already running takes it over at its next
// ApplySettings, which copies the pointer.
void qIEntityCpntLightSettings::SetMaterial(const qCMaterialRef& material)
{
    m_oMaterial = material;
    if (!m_oMaterial.IsEmpty())
        m_oMaterial.Load();
}

void qIEntityCpntLightSettings::UnloadResources()
{
    m_oMaterial.Release();
    qCEntityCpnt3dNodeSettings::UnloadResources();
}

qCEntityCpntOmniLightSettings::qCEntityCpntOmniLightSettings()
{
    // The same numbers serve as fallbacks in Serialize for the older layouts: range 1, falloff
    // width 0 and falloff value 2. A width of 0 puts the inner and outer distances at the same
    // place.
    m_oRange.m_oDefault.SetFloat(1.0f);
    m_oRange.SetOwner(this);
    m_oFalloffWidth.m_oDefault.SetFloat(0.0f);
    m_oFalloffWidth.SetOwner(this);
    m_oFalloffValue.m_oDefault.SetFloat(2.0f);
    m_oFalloffValue.SetOwner(this);
}

namespace
{
qCTString<>& OlderDataSetFolder()
{
    // Built on first use, so it can be read or set during static initialization elsewhere without
    // depending on the order of it.
    static qCTString<> folder("LegacyData");
    return folder;
}
} // namespace

// Affects later reads only: the name is compared anew whenever an omni light of minor 3 or less is
// loaded.
void qCEntityCpntOmniLightSettings::SetOlderDataSetFolder(const qCTStringRef<>& folder)
{
    OlderDataSetFolder() = qCTString<>(folder);
}

const qCTString<>& qCEntityCpntOmniLightSettings::GetOlderDataSetFolder()
{
    return OlderDataSetFolder();
}

// Answers whether the last folder of the resource root has the configured name, ignoring case.
// With the name "LegacyData", a root of "content/legacydata/" matches and "content/LegacyData/sub"
// does not. The stored minor alone cannot tell whether the extra floats are there, hence the look
// at the folder. An empty name or an unset root answers no.
bool qCEntityCpntOmniLightSettings::ReadsOlderDataSetFloats()
{
    const qCTString<>& folder = OlderDataSetFolder();
    if (folder.IsEmpty() || !HasResourceRoot())
        return false;
    std::string root(GetResourceRoot().GetData(), GetResourceRoot().GetLength());
    // Trailing separators are stripped first, otherwise the part after the last one would be
    // empty.
    while (!root.empty() && (root.back() == '\\' || root.back() == '/'))
        root.pop_back();
    const size_t slash = root.find_last_of("\\/");
    const std::string last = slash == std::string::npos ? root : root.substr(slash + 1);
    const std::string wanted(folder.GetData(), folder.GetLength());
    // The sizes are compared first, because std::equal walks the second string without a bound of
    // its own.
    return last.size() == wanted.size() &&
           std::equal(last.begin(), last.end(), wanted.begin(), [](char a, char b) {
               // The casts matter: std::tolower is undefined for negative values, which a plain
               // char can give for characters outside ASCII.
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// The layouts overlap: minor 4 already has the range as a picker but the falloff still as two
// floats. A record of minor 3 in the older data set therefore reads a locator, the range, two
// dropped floats, then width and value; the same minor elsewhere goes from the range straight to
// width and value.
bool qCEntityCpntOmniLightSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntLightSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!saving && minor <= 3)
    {
        // The locator is read for its place in the stream and then dropped.
        qCEntity3dLocatorSettings legacy;
        f32 range = 1.0f;
        if (!s.SerializeObject(legacy, "") || !SerializeLightFloat(s, range))
            return false;
        m_oRange.m_oDefault.SetFloat(range);
        if (ReadsOlderDataSetFloats())
        {
            // Minor 1 has one of these floats, minors 2 and 3 have two, and minor 0 has none.
            f32 dropped = 0.0f;
            if (minor >= 1 && !SerializeLightFloat(s, dropped))
                return false;
            if (minor >= 2 && !SerializeLightFloat(s, dropped))
                return false;
        }
    }
    if ((saving || minor >= 4) && !s.SerializeObject(m_oRange, ""))
        return false;
    // Also true for the records handled above, so the falloff of minors 0 to 4 is read here, after
    // whichever form of range they hold.
    if (!saving && minor <= 4)
    {
        f32 width = 0.0f, value = 2.0f;
        if (!SerializeLightFloat(s, width) || !SerializeLightFloat(s, value))
            return false;
        m_oFalloffWidth.m_oDefault.SetFloat(width);
        m_oFalloffValue.m_oDefault.SetFloat(value);
    }
    if ((saving || minor >= 5) && (!s.SerializeObject(m_oFalloffWidth, "") || !s.SerializeObject(m_oFalloffValue, "")))
        return false;
    return true;
}

const qIMetaClass* qCEntityCpntOmniLightSettings::GetCpntMetaClass() const
{
    return qCEntityCpntOmniLight::s_pMetaClass;
}

void qCEntityCpntOmniLightSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntLightSettings::LoadResources(owner);
}

void qCEntityCpntOmniLightSettings::UnloadResources()
{
    qIEntityCpntLightSettings::UnloadResources();
}

qCEntityCpntSpotLightSettings::qCEntityCpntSpotLightSettings()
{
    m_oRange.m_oDefault.SetFloat(10.0f);
    m_oRange.SetOwner(this);
    m_oConeAngle.m_oDefault.SetFloat(0.7853982f);
    m_oConeAngle.SetOwner(this);
}

bool qCEntityCpntSpotLightSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntLightSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // Minor 0 held a locator, which is dropped, and two bare floats. The early return matters, as
    // such a record has no pickers to read.
    if (!saving && minor == 0)
    {
        qCEntity3dLocatorSettings legacy;
        f32 range = 10.0f, angle = 0.7853982f;
        if (!s.SerializeObject(legacy, "") || !SerializeLightFloat(s, range) || !SerializeLightFloat(s, angle))
            return false;
        m_oRange.m_oDefault.SetFloat(range);
        m_oConeAngle.m_oDefault.SetFloat(angle);
        return true;
    }
    return s.SerializeObject(m_oRange, "") && s.SerializeObject(m_oConeAngle, "");
}

const qIMetaClass* qCEntityCpntSpotLightSettings::GetCpntMetaClass() const
{
    return qCEntityCpntSpotLight::s_pMetaClass;
}

namespace
{
// An enumeration of two values stored as a u32: above 1 fails the read.
bool SerializeTwoWay(qISerializer& s, u32& value)
{
    // Works on a copy, so value keeps its earlier content when the read fails or the number is
    // refused.
    u32 stored = value;
    if (!s.SerializeUInt(stored, ""))
        return false;
    if (stored > 1)
    {
        qLogError("Directional light settings: value %u is not 0 or 1; the settings are refused", stored);
        return false;
    }
    value = stored;
    return true;
}
} // namespace

// Several old fields overlap in their version ranges, so the blocks have to stay in this order. A
// record of minor 8 reads near, far, width, height, the old two-way flag, three dropped flags, one
// dropped float and the range, and then derives m_uTwoWay and m_bFlagG from the old flag.
bool qCEntityCpntDirectionalLightSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntLightSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!SerializeLightFloat(s, m_fNear) || !SerializeLightFloat(s, m_fFar))
        return false;
    if (!saving && minor <= 6)
    {
        f32 size = 100.0f;
        if (!SerializeLightFloat(s, size))
            return false;
        // Up to minor 6 the area was square: a stored 100 becomes 100 by 100.
        m_fWidth = m_fHeight = size;
    }
    else if (!SerializeLightFloat(s, m_fWidth) || !SerializeLightFloat(s, m_fHeight))
        return false;
    bool legacyTwoWay = false;
    if (!saving && minor <= 9 && !s.SerializeBool(legacyTwoWay, ""))
        return false;
    if (!saving && minor <= 11)
    {
        bool obsolete = false;
        // The number of dropped flags grew with the version: one up to minor 2, two in minor 3,
        // three from minor 4 to 11.
        const u32 count = minor >= 4 ? 3u : (minor >= 3 ? 2u : 1u);
        for (u32 i = 0; i < count; ++i)
            if (!s.SerializeBool(obsolete, ""))
                return false;
    }
    if (!saving && minor >= 5 && minor <= 8)
    {
        f32 obsolete = 0.0f;
        if (!SerializeLightFloat(s, obsolete))
            return false;
    }
    if ((saving || minor >= 8) && !SerializeLightFloat(s, m_fRange))
        return false;
    // Minor 10 passes through here too, with the old flag unread and false, but it stores both new
    // fields, so the read just below overwrites what is set here. That makes the order of the two
    // blocks significant.
    if (!saving && minor <= 10)
    {
        m_uTwoWay = legacyTwoWay ? 1u : 0u;
        m_bFlagG = !legacyTwoWay;
    }
    if ((saving || minor >= 10) && (!SerializeTwoWay(s, m_uTwoWay) || !s.SerializeBool(m_bFlagG, "")))
        return false;
    if ((saving || minor >= 11) && !s.SerializeBool(m_bUseRangeAsFar, ""))
        return false;
    if ((saving || minor >= 13) && !SerializeTwoWay(s, m_uMode))
        return false;
    if (!saving && minor == 13)
    {
        // Cascades once lived here: read and dropped.
        qCTVector<qISerializable*> legacy;
        const bool read = SerializeVector(s, legacy);
        for (qISerializable* cascade : legacy)
            delete cascade;
        if (!read)
            return false;
    }
    return true;
}

const qIMetaClass* qCEntityCpntDirectionalLightSettings::GetCpntMetaClass() const
{
    return qCEntityCpntDirectionalLight::s_pMetaClass;
}

const qIMetaClass* qCEntityCpntAmbientLightSettings::GetCpntMetaClass() const
{
    return qCEntityCpntAmbientLight::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------
// Components

qIEntityCpntLight::qIEntityCpntLight(qC3dLightBase* light) : m_pLight(light)
{
}

const qIEntityCpntLightSettings* qIEntityCpntLight::GetLightSettings() const
{
    return static_cast<const qIEntityCpntLightSettings*>(m_pSettings);
}

// The light becomes a child of the component's own node, so it moves with that node and needs no
// placing of its own. The base must have run first.
void qIEntityCpntLight::Init(qCEntity* entity)
{
    qCEntityCpnt3dNode::Init(entity);
    GetNode().AddChild(m_pLight);
}

void qIEntityCpntLight::Uninit()
{
    // Taken out of the graph before the node part shuts down, the reverse of Init.
    m_pLight->RemoveFromParent();
    qCEntityCpnt3dNode::Uninit();
}

// Binds the pickers to their runtime values and looks up the shadow controller. The static cast
// relies on PickOfType having filtered by that class; the result may be null, which later code
// tests.
void qIEntityCpntLight::ResolveLinks()
{
    qCEntityCpnt3dNode::ResolveLinks();
    if (const qIEntityCpntLightSettings* settings = GetLightSettings())
    {
        m_oColorRt.Bind(m_pEntity, settings->m_oColor);
        m_oIntensityRt.Bind(m_pEntity, settings->m_oIntensity);
        m_pShadowController = static_cast<qIEntityCpntShadowController*>(
            settings->m_oShadowController.PickOfType(m_pEntity, qIEntityCpntShadowController::s_pMetaClass));
    }
}

void qIEntityCpntLight::UnresolveLinks()
{
    // The controller's manager may go before the light.
    if (m_pShadowController && m_pLight && m_pLight->m_pShadowManager == m_pShadowController->GetShadowManager())
        m_pLight->m_pShadowManager = nullptr;
    m_pShadowController = nullptr;
    m_oColorRt.Unbind();
    m_oIntensityRt.Unbind();
    qCEntityCpnt3dNode::UnresolveLinks();
}

void qIEntityCpntLight::OnActivate()
{
    qCEntityCpnt3dNode::OnActivate();
    // Values are copied before the callbacks are set, which picks up changes made while the light
    // was inactive and nobody listened.
    ApplySettings();
    m_oColorRt.SetChangeCallback(ValueCallback::FromMember<&qIEntityCpntLight::_OnColor>(this));
    m_oIntensityRt.SetChangeCallback(ValueCallback::FromMember<&qIEntityCpntLight::_OnIntensity>(this));
}

void qIEntityCpntLight::OnDeactivate()
{
    // Emptied first, so no value change reaches the light while the node part is deactivated.
    m_oColorRt.SetChangeCallback(ValueCallback());
    m_oIntensityRt.SetChangeCallback(ValueCallback());
    qCEntityCpnt3dNode::OnDeactivate();
}

void qIEntityCpntLight::_OnColor(const qCEntityValueUnion& value)
{
    m_pLight->m_cColor = value.GetColor();
}

void qIEntityCpntLight::_OnIntensity(const qCEntityValueUnion& value)
{
    m_pLight->m_fDiffuseIntensity = value.GetFloat();
}

// Copies the whole of the shared settings to the light. Colour and intensity come from the bound
// runtime value, or from the picker's default when nothing is bound, so it can run before the
// links are resolved.
void qIEntityCpntLight::ApplySettings()
{
    const qIEntityCpntLightSettings* settings = GetLightSettings();
    if (!settings)
        return;
    qC3dLightBase& light = *m_pLight;
    light.m_cColor = m_oColorRt.IsBound() ? m_oColorRt.GetValue().GetColor() : settings->m_oColor.m_oDefault.GetColor();
    light.m_fDiffuseIntensity =
        m_oIntensityRt.IsBound() ? m_oIntensityRt.GetFloat() : settings->m_oIntensity.m_oDefault.GetFloat();
    // Kept as a byte, as the light stores it.
    light.m_iDrawOrder = static_cast<i8>(settings->m_iDrawOrder);
    light.m_uRenderPath = settings->m_uRenderPath;
    light.m_bFlagH = settings->m_bFlagH;
    light.m_bCastShadows = settings->m_bCastShadows;
    // The directional light reads this field back to work out the size of its shadow map.
    light.m_uShadowParamD = settings->m_oShadowMultiplier.Get().m_uCount;
    light.m_fShadowParamA = settings->m_fShadowParamA;
    light.m_fShadowParamB = settings->m_fShadowParamB;
    light.m_uShadowParamC = settings->m_uShadowParamC;
    light.m_pLightMaterial = settings->m_oMaterial.GetPointer();
    // Without a controller the light keeps the manager it has, rather than being set to null.
    if (m_pShadowController)
        light.m_pShadowManager = m_pShadowController->GetShadowManager();
}

void qCEntityCpntOmniLight::ResolveLinks()
{
    qIEntityCpntLight::ResolveLinks();
    if (const auto* settings = static_cast<const qCEntityCpntOmniLightSettings*>(m_pSettings))
    {
        m_oRangeRt.Bind(m_pEntity, settings->m_oRange);
        m_oFalloffWidthRt.Bind(m_pEntity, settings->m_oFalloffWidth);
        m_oFalloffValueRt.Bind(m_pEntity, settings->m_oFalloffValue);
    }
}

void qCEntityCpntOmniLight::UnresolveLinks()
{
    // Own bindings go first and the shared ones after, the reverse of ResolveLinks.
    m_oRangeRt.Unbind();
    m_oFalloffWidthRt.Unbind();
    m_oFalloffValueRt.Unbind();
    qIEntityCpntLight::UnresolveLinks();
}

void qCEntityCpntOmniLight::OnActivate()
{
    qIEntityCpntLight::OnActivate();
    // One callback serves the three pickers because the inner distance depends on both range and
    // width; a change of either means working out the shape again.
    const ValueCallback callback = ValueCallback::FromMember<&qCEntityCpntOmniLight::_OnShapeValue>(this);
    m_oRangeRt.SetChangeCallback(callback);
    m_oFalloffWidthRt.SetChangeCallback(callback);
    m_oFalloffValueRt.SetChangeCallback(callback);
}

void qCEntityCpntOmniLight::OnDeactivate()
{
    m_oRangeRt.SetChangeCallback(ValueCallback());
    m_oFalloffWidthRt.SetChangeCallback(ValueCallback());
    m_oFalloffValueRt.SetChangeCallback(ValueCallback());
    qIEntityCpntLight::OnDeactivate();
}

void qCEntityCpntOmniLight::ApplySettings()
{
    qIEntityCpntLight::ApplySettings();
    ApplyShape();
}

void qCEntityCpntOmniLight::_OnShapeValue(const qCEntityValueUnion&)
{
    ApplyShape();
}

// Recomputes the distances and the falloff from the current values and ignores which of them
// changed. It does nothing without settings.
void qCEntityCpntOmniLight::ApplyShape()
{
    const auto* settings = static_cast<const qCEntityCpntOmniLightSettings*>(m_pSettings);
    if (!settings)
        return;
    // The runtime value when bound, else the picker's default, as in the shared ApplySettings.
    auto value = [](const qCEntityCpntValuePickerRt& rt, const qCEntityCpntValuePicker& picker) {
        return rt.IsBound() ? rt.GetFloat() : picker.m_oDefault.GetFloat();
    };
    const f32 range = value(m_oRangeRt, settings->m_oRange);
    const f32 width = value(m_oFalloffWidthRt, settings->m_oFalloffWidth);
    m_oLight.m_fRange = range;
    m_oLight.m_fDistMax = range;
    // The inner distance lies the falloff width inside the range and stops at the centre: range 10
    // with width 3 gives 7, with width 12 it gives 0.
    m_oLight.m_fDistMin = std::max(0.0f, range - width);
    m_oLight.m_fFalloff = value(m_oFalloffValueRt, settings->m_oFalloffValue);
}

// ---------------------------------------------------------------------------------------------
// Spot and directional

void qCEntityCpntSpotLight::ResolveLinks()
{
    qIEntityCpntLight::ResolveLinks();
    if (const auto* settings = static_cast<const qCEntityCpntSpotLightSettings*>(m_pSettings))
    {
        m_oRangeRt.Bind(m_pEntity, settings->m_oRange);
        m_oConeAngleRt.Bind(m_pEntity, settings->m_oConeAngle);
    }
}

void qCEntityCpntSpotLight::UnresolveLinks()
{
    m_oRangeRt.Unbind();
    m_oConeAngleRt.Unbind();
    qIEntityCpntLight::UnresolveLinks();
}

void qCEntityCpntSpotLight::BindPersistentData()
{
    qIEntityCpntLight::BindPersistentData();
    // ApplySettings writes the outer distance alone, so the inner one is fixed here.
    m_oLight.m_fDistMin = 0.0f;
}

void qCEntityCpntSpotLight::OnActivate()
{
    qIEntityCpntLight::OnActivate();
    // Range and cone angle land in separate fields with no dependence between them, hence a
    // callback for each.
    m_oRangeRt.SetChangeCallback(ValueCallback::FromMember<&qCEntityCpntSpotLight::_OnRange>(this));
    m_oConeAngleRt.SetChangeCallback(ValueCallback::FromMember<&qCEntityCpntSpotLight::_OnConeAngle>(this));
}

void qCEntityCpntSpotLight::OnDeactivate()
{
    m_oRangeRt.SetChangeCallback(ValueCallback());
    m_oConeAngleRt.SetChangeCallback(ValueCallback());
    qIEntityCpntLight::OnDeactivate();
}

void qCEntityCpntSpotLight::ApplySettings()
{
    qIEntityCpntLight::ApplySettings();
    const auto* settings = static_cast<const qCEntityCpntSpotLightSettings*>(m_pSettings);
    if (!settings)
        return;
    // The range goes to the outer distance; m_fAngle takes the cone angle as stored, with no
    // conversion.
    m_oLight.m_fDistMax = m_oRangeRt.IsBound() ? m_oRangeRt.GetFloat() : settings->m_oRange.m_oDefault.GetFloat();
    m_oLight.m_fAngle =
        m_oConeAngleRt.IsBound() ? m_oConeAngleRt.GetFloat() : settings->m_oConeAngle.m_oDefault.GetFloat();
}

// The base call has to come first, since it sets the shadow multiplier used below. Besides filling
// the light, this publishes the world size covered by one shadow map texel to whoever listens for
// it.
void qCEntityCpntDirectionalLight::ApplySettings()
{
    qIEntityCpntLight::ApplySettings();
    const auto* settings = static_cast<const qCEntityCpntDirectionalLightSettings*>(m_pSettings);
    if (!settings)
        return;
    m_oLight.m_uMode = settings->m_uMode;
    m_oLight.SetSize(qCVec2(settings->m_fWidth, settings->m_fHeight));
    m_oLight.m_fNear = settings->m_fNear;
    m_oLight.m_fFar = settings->m_fFar;
    m_oLight.m_fRange = settings->m_fRange;
    m_oLight.m_uTwoWay = settings->m_uTwoWay;
    m_oLight.m_bFlagG = settings->m_bFlagG;
    m_oLight.m_bUseRangeAsFar = settings->m_bUseRangeAsFar;
    // The longer side decides, and sides under 1 count as 1, so the published size stays above 0.
    // An area of 100 by 50 with multiplier 2 and a base map of 1024 gives 100 / 2048, about 0.049.
    const f32 largest = std::max(std::max(1.0f, settings->m_fWidth), std::max(1.0f, settings->m_fHeight));
    const f32 mapSize = f32(m_oLight.m_uShadowParamD) * f32(GetBaseShadowMapSize());
    // A multiplier of 0 would divide by zero: such a light has no shadow map to measure.
    if (mapSize > 0.0f)
        PublishEntityValue(m_vTexelListeners, qCEntityValueUnionArg::FromFloat(largest / mapSize));
}

// Adds one value id to those of the base, which answers for the others. ApplySettings is what
// feeds this list.
qCEntityValueListeners* qCEntityCpntDirectionalLight::GetValueListeners(u32 valueId)
{
    return valueId == kTexelValueId ? &m_vTexelListeners : qIEntityCpntLight::GetValueListeners(valueId);
}

// ---------------------------------------------------------------------------------------------
// Point light

qCEntityCpntPointLightSettings::qCEntityCpntPointLightSettings()
{
    m_oRange.m_oDefault.SetFloat(1.0f);
    m_oRange.SetOwner(this);
    m_oColor.m_oDefault.SetColor(qCColor(1.0f, 1.0f, 1.0f, 1.0f));
    m_oColor.SetOwner(this);
    m_oIntensity.m_oDefault.SetFloat(1.0f);
    m_oIntensity.SetOwner(this);
    // The locator needs its owner as the pickers do, since it too is bound against the entity
    // later.
    m_oLocator.SetOwner(this);
}

// Range and colour come first in each version. A record of minor 1, for example, continues with
// the old locator and the material index and ends there, so the intensity keeps its default of 1.
bool qCEntityCpntPointLightSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeObject(m_oRange, "") || !s.SerializeObject(m_oColor, ""))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!saving && minor <= 2)
    {
        // Older data placed the light with a single node locator.
        qCEntity3dNodeCpntLocatorSettings old;
        if (!s.SerializeObject(old, ""))
            return false;
        // Unlike the dropped locators of the omni and spot lights, this one is converted, so old
        // point lights keep their place.
        m_oLocator.SetFromNodeLocatorSettings(old);
    }
    if ((saving || minor >= 3) && !s.SerializeObject(m_oLocator, ""))
        return false;
    if ((saving || minor >= 1) && !s.SerializeUInt(m_uMaterialIndex, ""))
        return false;
    if ((saving || minor >= 2) && !s.SerializeObject(m_oIntensity, ""))
        return false;
    return true;
}

const qIMetaClass* qCEntityCpntPointLightSettings::GetCpntMetaClass() const
{
    return qCEntityCpntPointLight::s_pMetaClass;
}

// Null when the component has no entity or its scene has no graph; callers then leave the light
// unattached.
qI3dGraphNode* qCEntityCpntPointLight::FindRoot() const
{
    qCSceneGraph* graph = m_pEntity ? FindSceneGraph(m_pEntity->GetScene()) : nullptr;
    return graph ? &graph->GetRoot() : nullptr;
}

void qCEntityCpntPointLight::Init(qCEntity* entity)
{
    qIEntityCpnt::Init(entity);
    const auto* settings = static_cast<const qCEntityCpntPointLightSettings*>(m_pSettings);
    // The light holds the index as a byte, so 256 would wrap to 0. Without settings index 0 is
    // used.
    m_oLight.m_uMaterialIndex = settings ? static_cast<u8>(settings->m_uMaterialIndex) : 0;
    m_oLight.m_uRenderPath = LightRenderPath_Deferred;
    // Hung under the scene root and not under the entity, because Place sets the position from the
    // locator. The parent test avoids adding it twice; if there is no root yet, OnActivate tries
    // again.
    if (!m_oLight.GetParent())
        if (qI3dGraphNode* root = FindRoot())
            root->AddChild(&m_oLight);
}

void qCEntityCpntPointLight::Uninit()
{
    // Init attaches the light before any activation, so OnDeactivate alone would not cover a
    // component that never became active.
    m_oLight.RemoveFromParent();
    qIEntityCpnt::Uninit();
}

void qCEntityCpntPointLight::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    if (const auto* settings = static_cast<const qCEntityCpntPointLightSettings*>(m_pSettings))
    {
        // Place reads the locator and these runtimes without falling back to the settings, so they
        // have to be bound before activation.
        m_oLocator.Bind(m_pEntity, settings->m_oLocator);
        m_oRangeRt.Bind(m_pEntity, settings->m_oRange);
        m_oColorRt.Bind(m_pEntity, settings->m_oColor);
        m_oIntensityRt.Bind(m_pEntity, settings->m_oIntensity);
    }
}

void qCEntityCpntPointLight::UnresolveLinks()
{
    m_oLocator.Unbind();
    m_oRangeRt.Unbind();
    m_oColorRt.Unbind();
    m_oIntensityRt.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntPointLight::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // Place updates the range and the outer distance but leaves the inner one alone, so setting it
    // once here is enough.
    m_oLight.m_fDistMin = 0.0f;
}

// Polls the locator and the three values instead of using change callbacks, as the position may
// change from frame to frame anyway.
void qCEntityCpntPointLight::Place()
{
    qCVec3 position;
    m_oLocator.ComputePosition(position);
    m_oLight.SetTranslation(position);
    const f32 range = m_oRangeRt.GetFloat();
    m_oLight.m_fRange = range;
    m_oLight.m_fDistMax = range;
    const qCColor& color = m_oColorRt.GetValue().GetColor();
    const f32 intensity = m_oIntensityRt.GetFloat();
    // Intensity is folded into the colour, alpha included, and the light's own intensity field is
    // left alone. Colour (1, 0.5, 0, 1) at intensity 2 gives (2, 1, 0, 2); nothing is clamped.
    m_oLight.m_cColor = qCColor(color.m_fR * intensity, color.m_fG * intensity, color.m_fB * intensity,
                                color.m_fA * intensity);
}

void qCEntityCpntPointLight::OnActivate()
{
    // Needed again here because OnDeactivate takes the light out of the graph, while Init attached
    // it only for the first activation.
    if (!m_oLight.GetParent())
        if (qI3dGraphNode* root = FindRoot())
            root->AddChild(&m_oLight);
    // Placed before it is enabled, so that it does not light the scene from a stale position until
    // the first update.
    Place();
    m_oLight.SetEnabled(true);
    RegisterLastUpdate(kLastUpdatePriority);
}

void qCEntityCpntPointLight::LastUpdate(const qSTime&)
{
    Place();
}

void qCEntityCpntPointLight::OnDeactivate()
{
    // Updates stop before the light is switched off and detached, undoing OnActivate in reverse.
    UnregisterLastUpdate(kLastUpdatePriority);
    m_oLight.SetEnabled(false);
    m_oLight.RemoveFromParent();
}
