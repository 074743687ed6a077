// The rebuild sample's watcher: over a box of tiles stored unbuilt, it logs once when a finished
// rebuild of the scene's navigation world has put every tile under the box into Detour, which
// happens only when the run-time tile build found the floor there.
#pragma once

#include "game_objects/GameObject.h"
#include "maths/Box.h"

class qCDetourWorld;

class qCRebuildSampleGo : public qIImmaterialGo
{
    Q_META_CLASS(qCRebuildSampleGo, 0x42A70006u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCRebuildSampleGo() = default;
    ~qCRebuildSampleGo() override;

    // Game-object data, then the box's minimum and maximum.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;

    // Whether some mesh of the world has tiles under the box and all of them are in Detour.
    static bool AreTilesInDetour(const qCDetourWorld& world, const qCBox3& box);

    // In the level's frame.
    qCBox3 m_oBox;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    static void _OnRebuildFinished(void* object, bool finished);
    void Listen(bool on);

    qCDetourWorld* m_pWorld = nullptr;
    bool m_bLogged = false;
};
