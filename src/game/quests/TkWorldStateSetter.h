// The world state setter: while active it holds one request for its play state on the world
// state, so that fight arenas, doors and cutscenes can overlap and the world state resolves them
// by priority.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qCTkWorldStateSceneContext;

class qCTkEntityCpntWorldStateSetterSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntWorldStateSetterSettings, 0x7A3C6122u)

public:
    static constexpr u16 kVersionMinor = 0;
    // Play states 0 "Cutscene" to 4 "Exploration".
    static constexpr i32 kPlayStateCount = 5;

    // A play state outside 0 to 4 fails the read, naming the settings.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    i32 m_iPlayState = 4;
};

class qCTkEntityCpntWorldStateSetter : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntWorldStateSetter, 0x7A3C6123u)

public:
    qCTkEntityCpntWorldStateSetter() = default;
    qCTkEntityCpntWorldStateSetter(const qCTkEntityCpntWorldStateSetter& other) : qIEntityCpnt(other) {}
    ~qCTkEntityCpntWorldStateSetter() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // The name of the world state's current play state at the entity.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

private:
    qCTkWorldStateSceneContext* m_pWorldState = nullptr;
    // The state this setter requested, so that a release matches its request.
    i32 m_iRequested = -1;
};
