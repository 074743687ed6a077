// A weighted list of geometries that curved meshes draw from: each value names a geometry, a
// material and a weight. The draw is reproducible: the random state lives with the caller.
#pragma once

#include "game_objects/GameObject.h"
#include "render/Geometry.h"
#include "render/Material.h"

class qCDistribSettingsGo;

class qCDistribValue : public qISerializable
{
    Q_META_CLASS(qCDistribValue, 0x10DD80F0u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCDistribValue() = default;
    // Shares both references' resolved resources.
    qCDistribValue(const qCDistribValue& other) = default;
    qCDistribValue& operator=(const qCDistribValue&) = delete;
    ~qCDistribValue() override = default;

    // Geometry, material, weight, then the extra factor (1.1).
    bool Serialize(qISerializer& s) override;
    void ResolveMaterial();
    void ReleaseMaterial() { m_oMaterial.Release(); }

    qCGeometryRef m_oGeometry;
    f32 m_fAux = 1.0f;
    qCMaterialRef m_oMaterial;
    f32 m_fWeight = 1.0f;
    qCDistribSettingsGo* m_pOwner = nullptr;

    static void _RegisterMembers(qIMetaClass* meta);
};

class qCDistribSettingsGo : public qCGameObject
{
    Q_META_CLASS(qCDistribSettingsGo, 0x1044EA70u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    // Lists stored with more values are refused.
    static constexpr u32 kMaxValues = 4096;

    qCDistribSettingsGo() = default;
    // The values are the list's own: they are read as its references and deleted with it.
    ~qCDistribSettingsGo() override;

    // The game object, then the values as object references; reading sets their owner.
    bool Serialize(qISerializer& s) override;
    // Values' materials resolved while in a scene.
    void OnEnterScene() override;
    void OnExitScene() override;

    // Draws a value in proportion to the weights, advancing state (not when the weights sum to
    // nothing, which gives the last value). The list must not be empty.
    qCDistribValue* PickValue(u32& state) const;

    // Appends a value owned by the list.
    qCDistribValue* AddValue(const qCResourceRef& geometry, f32 weight);

    qCTVector<qCDistribValue*> m_oValues;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    void DeleteValues();
};
