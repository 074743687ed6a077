// What an entity's 3D graphic object shows: per performance profile a geometry with override and
// extra-layer materials, plus the scale, the colour parameter and the animation link shared by all
// profiles. Only the running profile's entry is loaded.
#pragma once

#include "app/PerformanceProfileValue.h"
#include "entity/EntityCpnt3dNode.h"
#include "entity/EntityCpntValuePicker.h"
#include "render/Geometry.h"
#include "render/Material.h"

class qC3dGraphicObjectSettings : public qISerializable
{
    Q_META_CLASS(qC3dGraphicObjectSettings, 0x158107A7u)

public:
    qC3dGraphicObjectSettings() = default;
    qC3dGraphicObjectSettings(const qC3dGraphicObjectSettings& other) = default;
    qC3dGraphicObjectSettings& operator=(const qC3dGraphicObjectSettings& other) = default;

    // The geometry reference, both material vectors, the shadow flag.
    bool Serialize(qISerializer& s) override;
    // The geometry, then both vectors sized to its material slots and loaded; without geometry
    // (or slots) both vectors are emptied.
    void LoadResources();
    void UnloadResources();

    friend bool operator==(const qC3dGraphicObjectSettings& a, const qC3dGraphicObjectSettings& b);

    qCGeometryRef m_oGeometry;
    qCTVector<qCMaterialRef> m_vrMaterialRef;
    qCTVector<qCMaterialRef> m_vrExtraMaterialRef;
    bool m_bShadowDisabled = false;
};
template <>
struct qSIsRelocatable<qC3dGraphicObjectSettings> : std::true_type
{
};

template <>
struct qSTProfileValueTraits<qC3dGraphicObjectSettings>
{
    static bool Equal(const qC3dGraphicObjectSettings& a, const qC3dGraphicObjectSettings& b) { return a == b; }
    static bool Exchange(qISerializer& s, qC3dGraphicObjectSettings& v, const char* label)
    {
        return s.SerializeObject(v, label);
    }
    static void Format(const qC3dGraphicObjectSettings& v, qCTString<qChar>& out);
};

class qC3dGraphicObjectPerformanceProfile : public qCTPerformanceProfileValue<qC3dGraphicObjectSettings>
{
    Q_META_CLASS(qC3dGraphicObjectPerformanceProfile, 0x1581088Fu)

public:
    qC3dGraphicObjectPerformanceProfile() = default;
};

class qCEntityCpnt3dGraphicObjectSettings : public qCEntityCpnt3dNodeSettings
{
    Q_META_CLASS(qCEntityCpnt3dGraphicObjectSettings, 0x0FA74019u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 14;

    qCEntityCpnt3dGraphicObjectSettings();

    bool Serialize(qISerializer& s) override;
    // Data from before the 3D node settings existed records the plain component settings there.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 1100; }
    // The node settings', the colour default, then the running profile's entry.
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    // The running profile's entry while resources are loaded, else null.
    const qC3dGraphicObjectSettings* GetCurrentEntry() const { return m_pCurrent; }

    qC3dGraphicObjectPerformanceProfile m_oProfile;
    f32 m_fMaxDrawDistance = kFloatHighest;
    f32 m_fUniformScale = 1.0f;
    qCVec3 m_v3Scale{1.0f, 1.0f, 1.0f};
    bool m_bUniformScale = true;
    bool m_bColorParam = false;
    qCEntityCpntValuePicker m_oColor;
    bool m_bReceivesDecals = true;
    bool m_bAnimateNode = false;
    qCEntityCpntPicker m_oAnimation;

private:
    qC3dGraphicObjectSettings* m_pCurrent = nullptr;
};
