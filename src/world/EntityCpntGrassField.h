// Entity components that grow grass: the grass field component puts a grass patch into the scene
// at its entity's position and keeps its values, wind and camera matrix current; the fuzz placer
// scatters points over a geometry (like every object placer) and draws them as a fuzz field.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/graphics/EntityCpntGraphicObjectPlacer.h"
#include "world/GrassField.h"

class qCEntityCpntGrassFieldSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntGrassFieldSettings, 0x11030FDCu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    // The base, the grass settings as an object, the material, the three values, the flag; up to
    // 1.2 a game-object pointer that is dropped; follow scene wind; from 1.1 the count.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCGrassFieldSettings m_oGrass;
    // Not loaded with the settings: the grass field resolves it when it is given a new one.
    qCMaterialRef m_oMaterial;
    // Blade height (a change renews the bounds), width ratio, height noise ratio.
    f32 m_fGrassValue1 = 1.0f;
    f32 m_fGrassValue2 = 0.1f;
    f32 m_fGrassValue3 = 1.0f;
    // Quads per blade.
    u32 m_uGrassCount = 1;
    // Blades turned to the camera.
    bool m_bGrassFlag = false;
    bool m_bFollowSceneWind = false;
};

class qCEntityCpntGrassField : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntGrassField, 0x11030FDDu)

public:
    static constexpr i32 kLastUpdatePriority = 90;

    qCEntityCpntGrassField() = default;
    // The field belongs to the source's scene graph: a copy has a fresh one, set up by its Init.
    qCEntityCpntGrassField(const qCEntityCpntGrassField& other)
        : qIEntityCpnt(other), m_bLastGrassFlag(other.m_bLastGrassFlag)
    {
    }
    ~qCEntityCpntGrassField() override = default;

    // The field is set up for the entity's scene and hangs under the scene graph's root.
    void Init(qCEntity* entity) override;
    void Uninit() override;
    void LastUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;

    const qCEntityCpntGrassFieldSettings* GetGrassSettings() const;
    const qCGrassField& GetField() const { return m_oField; }

protected:
    // Material, changed values, position, rebuilds, wind, then the camera's matrix.
    void _UpdateGrassField();

private:
    qCGrassField m_oField;
    bool m_bLastGrassFlag = false;
};

class qCEntityCpntFuzzPlacerSettings : public qIEntityCpntPlacerSettings
{
    Q_META_CLASS(qCEntityCpntFuzzPlacerSettings, 0x12C0BF7Bu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The placer part, the material, the three values, the flag, the count.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    // Not loaded with the settings (they load only the source geometry): the fuzz field resolves
    // it when it is given a new one.
    qCMaterialRef m_oMaterial;
    f32 m_fFuzzValue1 = 1.0f;
    f32 m_fFuzzValue2 = 0.1f;
    f32 m_fFuzzValue3 = 1.0f;
    u32 m_uFuzzCount = 1;
    bool m_bFuzzFlag = false;
};

class qCEntityCpntFuzzPlacer : public qIEntityCpntGraphicObjectPlacer
{
    Q_META_CLASS(qCEntityCpntFuzzPlacer, 0x12C0BF7Cu)

public:
    qCEntityCpntFuzzPlacer() = default;
    // A copy keeps the placed points; its field is a fresh one, set up by its Init.
    qCEntityCpntFuzzPlacer(const qCEntityCpntFuzzPlacer& other) : qIEntityCpntGraphicObjectPlacer(other) {}
    ~qCEntityCpntFuzzPlacer() override = default;

    // The points, then the fuzz field under the entity's node.
    void Init(qCEntity* entity) override;
    void Uninit() override;
    void LastUpdate(const qSTime& time) override;

    const qCFuzzField& GetField() const { return m_oField; }

protected:
    // Material, changed values, new points, the camera's eye.
    void _UpdateFuzzField();

private:
    qCFuzzField m_oField;
};
