// Classes for the prefab tests: a lamp object whose save state is one value, both counted while
// alive. Registered in MultiGameObjectStateTest.cpp.
#pragma once

#include "game_objects/GoState.h"
#include "game_objects/PosRotGo.h"
#include "kernel/serialize/Serializer.h"

inline int gLiveLampStates = 0;
inline int gLiveLampGos = 0;

class qCPrefabTestLampState : public qIGoState
{
    Q_META_CLASS(qCPrefabTestLampState, 0x7E6B0001u)

public:
    qCPrefabTestLampState() { ++gLiveLampStates; }
    qCPrefabTestLampState(const qCPrefabTestLampState& other) : qIGoState(other), m_uLit(other.m_uLit)
    {
        ++gLiveLampStates;
    }
    ~qCPrefabTestLampState() override { --gLiveLampStates; }
    bool Serialize(qISerializer& s) override { return s.SerializeUInt(m_uLit, "Lit"); }
    u32 m_uLit = 0;
};

// Another state class, for entries that do not fit the lamp.
class qCPrefabTestOtherState : public qIGoState
{
    Q_META_CLASS(qCPrefabTestOtherState, 0x7E6B0002u)
};

class qCPrefabTestLampGo : public qCDynPosRotGo
{
    Q_META_CLASS(qCPrefabTestLampGo, 0x7E6B0003u)

public:
    qCPrefabTestLampGo() { ++gLiveLampGos; }
    ~qCPrefabTestLampGo() override { --gLiveLampGos; }
    bool Serialize(qISerializer& s) override { return qCDynPosRotGo::Serialize(s) && s.SerializeUInt(m_uLit, "Lit"); }
    qIMetaClass* GetSaveStateClass() const override { return m_bSaves ? qCPrefabTestLampState::GetStaticMetaClass() : qCDynPosRotGo::GetSaveStateClass(); }
    void SaveState(qIGoState* state) override { static_cast<qCPrefabTestLampState*>(state)->m_uLit = m_uLit; }
    void LoadState(qIGoState* state) override { m_uLit = static_cast<qCPrefabTestLampState*>(state)->m_uLit; }

    u32 m_uLit = 0;
    bool m_bSaves = true;
};
