// The path-finding profile as the gameplay components use it: the navigation world the entity
// stands on (none when it stands on none), the query profile of path searches, and the listeners
// told when the world changes. The navigation code places the entity on its meshes through
// SetNavigationWorld; its stored settings come with it, until then they refuse to be stored.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "game_framework/navigation/DetourRequest.h"

class qCEntityCpntPathfindingProfileSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntPathfindingProfileSettings, 0x10171CDEu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The base part, then an error: the profile's own fields cannot be stored or read yet.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCDetourRequestProfile m_oQueryProfile;
};

class qCEntityCpntPathfindingProfile : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntPathfindingProfile, 0x10171CE0u)

public:
    using NavigationChanged = qCTDelegate<void(qIDetourRequestMesh*)>;

    qCEntityCpntPathfindingProfile() = default;
    // The copy stands on no world and tells nobody.
    qCEntityCpntPathfindingProfile(const qCEntityCpntPathfindingProfile& other) : qIEntityCpnt(other) {}

    // Stores the world and, when it changed, tells the listeners (in order).
    void SetNavigationWorld(qIDetourRequestMesh* world);
    qIDetourRequestMesh* GetNavigationWorld() const { return m_pNavigationWorld; }
    const qCDetourRequestProfile& GetQueryProfile() const;

    qCTVector<qSDelegate> m_vNavigationChangedListeners;

private:
    qIDetourRequestMesh* m_pNavigationWorld = nullptr;
};
