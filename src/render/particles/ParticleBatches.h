// The shared tanks of one view: batchable particle clouds of equal drawing state are merged into
// one tank each, so that many small clouds cost one draw. The pipeline empties the map before the
// view's objects are collected, renderers append while collected, then the empty entries go and
// the others are drawn.
#pragma once

#include "render/particles/ParticleTank.h"

class qCMaterial;

struct qSParticleBatchKey
{
    const qCMaterial* m_pMaterial = nullptr;
    f32 m_afParams[3] = {0.0f, 0.0f, 0.0f};
    f32 m_fMaxDistance = 0.0f;
    i32 m_iOrientType = 0;
    u8 m_uUnlit = 0;
    u8 m_uReceiveShadow = 0;
    u8 m_uNodeFlag = 0;

    // The maximum distance and the receive-shadow byte take no part.
    bool Matches(const qSParticleBatchKey& o) const;
};

class qCParticleBatchMap
{
public:
    // A merged tank stays below this many particles.
    static constexpr u32 kMaxBatchParticles = 0x3FFF;
    static constexpr u32 kReservedParticles = 1000;

    struct Entry
    {
        qSParticleBatchKey m_oKey;
        qCParticleTankPtr m_pTank;
        Entry* m_pNext = nullptr;
    };
    using Drawer = void (*)(void* context, qCParticleTank& tank, const qSParticleBatchKey& key);

    qCParticleBatchMap() = default;
    qCParticleBatchMap(const qCParticleBatchMap&) = delete;
    qCParticleBatchMap& operator=(const qCParticleBatchMap&) = delete;
    ~qCParticleBatchMap();

    // The first entry of an equal key whose tank can take source's particles and stay below the
    // limit (its maximum distance becomes key's); otherwise a new entry at the head. Null when no
    // tank can be made.
    Entry* FindOrCreate(const qSParticleBatchKey& key, const qCParticleTank& source);
    // Every tank cleared, keeping its memory.
    void EmptyAll();
    // Entries of empty tanks release them and go back to the pool.
    void ReleaseEmpty();
    // One draw request per entry whose tank holds particles, head first.
    void DrawAll(Drawer drawer, void* context) const;

    Entry* GetFirst() const { return m_pFirst; }
    u32 GetCount() const;

private:
    Entry* m_pFirst = nullptr;
    Entry* m_pFree = nullptr; // the node pool
};
