// The dummy: a placed marker with only a position and a rotation, which level designers name so
// that other objects and scripts can point at it (a target, a spawn or look-at point).
#pragma once

#include "game_objects/PosRotGo.h"

class qCDummyGo : public qCDynPosRotGo
{
    Q_META_CLASS(qCDummyGo, 0x0640083Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;
    // The engine's "Dummy" debug-draw flag: the objects that show markers draw them while it is on.
    static constexpr u32 kDebugDrawFlagId = 0x1206E144u;

    qCDummyGo() = default;

    // The dynamic position-and-rotation part; files of minor versions 1 to 3 carry a mesh
    // reference, a colour and (2, 3) a float and (3) a flag after it, which are read and dropped.
    bool Serialize(qISerializer& s) override;
    // Files written before qCDynPosRotGo existed record "qCPosRotGo" as the dummy's parent: that
    // record is read as qCDynPosRotGo 1.0 and qCPosRotGo keeps its own. Nothing else is upgraded.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    // The authored transform, the box +-0.2 on each axis.
    void GetDebugBox(qCOBox3& out) const override;
    // A marker shows through its editor box only: nothing is drawn, components included.
    void DebugDraw(qCImRenderer*, const qSGoDebugDrawParams&) override {}

    static void _RegisterMembers(qIMetaClass* meta);
};
