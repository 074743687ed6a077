// The prefab component: its settings name a level stream whose game objects are loaded into a
// level of the component's own when the links resolve. While the component is active that level
// is part of the scene and its objects follow a locator of the entity, keeping their layout.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "game_framework/GameLevel.h"
#include "kernel/containers/Vector.h"
#include "maths/Matrix.h"
#include "resources/GameStream.h"
#include "resources/ResourceRef.h"

class qCEntityCpntPrefabSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntPrefabSettings, 0x1129A7ADu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCEntityCpntPrefabSettings();

    // The base, the reference, the locator (minor 0: an old node locator, converted), the
    // locator-scale flag from minor 2.
    bool Serialize(qISerializer& s) override;
    // Files that name these settings by their older name, "qCEntityCpntLevelPrefabSettings",
    // are read as this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    // Warns when the referenced file is missing.
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;

    qCTResourceRef<qCGameStream> m_oPrefabRef;
    // Off: the locator's frame loses its scale before placing.
    bool m_bApplyLocatorScale = true;
    qCEntity3dLocatorSettings m_oLocator;
};

class qCEntityCpntPrefab : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntPrefab, 0x1129A7B1u)

public:
    qCEntityCpntPrefab() = default;
    // The copy holds no level of its own: it loads when its links resolve.
    qCEntityCpntPrefab(const qCEntityCpntPrefab& other) : qIEntityCpnt(other) {}
    ~qCEntityCpntPrefab() override;

    // Loads the stream's objects and captures their layout.
    void ResolveLinks() override;
    // Destroys the objects.
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;
    // Each object of the level draws itself, under the view's requests.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;

    qCGameLevel& GetLevel() { return m_oLevel; }
    bool IsLoaded() const { return m_bLoaded; }
    bool IsInScene() const { return m_bInScene; }

private:
    const qCEntityCpntPrefabSettings* GetPrefabSettings() const
    {
        return static_cast<const qCEntityCpntPrefabSettings*>(m_pSettings);
    }
    void Load();
    void Unload();
    void Place();
    void _OnMoved(const qCVec3& value);
    void _OnRotated(const qCQuaternion& value);
    void _OnEnabled(bool enabled);
    void AddScene(bool add);

    qCGameLevel m_oLevel;
    qCTVector<qCMatrix4> m_vLocalMatrices;
    bool m_bLoaded = false;
    bool m_bInScene = false;
    qCEntity3dLocator m_oLocator;
};
