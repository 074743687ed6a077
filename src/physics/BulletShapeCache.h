// A world's cache of scaled shapes: placements of one source shape at one scale share one library
// shape, counted by use. Which shape types share is set per type (from the "Bullet" section).
#pragma once

#include "kernel/containers/Vector.h"
#include "maths/Vector.h"

class btCollisionShape;

class qCBulletShapeCache
{
public:
    static constexpr u32 kShapeTypeCount = 36;

    struct SEntry
    {
        const btCollisionShape* m_pSource = nullptr;
        btCollisionShape* m_pInstance = nullptr;
        qCVec3 m_v3Scale{1.0f, 1.0f, 1.0f};
        u32 m_uUseCount = 0;
    };

    qCBulletShapeCache();
    qCBulletShapeCache(const qCBulletShapeCache&) = delete;
    qCBulletShapeCache& operator=(const qCBulletShapeCache&) = delete;
    ~qCBulletShapeCache() { Clear(); }

    // An instance of source at scale: shared (and counted) when its type shares, else a new one.
    btCollisionShape* Acquire(const btCollisionShape* source, const qCVec3& scale);
    // The shape the user of instance is to hold from now on at the new scale.
    btCollisionShape* Rescale(btCollisionShape* instance, const qCVec3& scale);
    // One user fewer; the last one destroys the instance.
    void Release(btCollisionShape* instance);
    // Destroys every instance (when enabled) and forgets the entries.
    void Clear();
    // Destroys the instances no one uses any more.
    void Purge();

    void SetTypeShareable(u32 type, bool shareable);
    // Enabled, and the type's flag; scaled triangle meshes also need their switch and the flag of
    // plain triangle meshes.
    bool IsTypeShareable(u32 type) const;
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsEnabled() const { return m_bEnabled; }
    void SetShareScaledTriangleMeshes(bool share) { m_bShareScaledTriangleMeshes = share; }

    u32 GetEntryCount() const { return m_vEntries.GetCount(); }
    const SEntry& GetEntry(u32 i) const { return m_vEntries[i]; }
    // Within 0.0001 of each other.
    static bool SameScale(const qCVec3& a, const qCVec3& b);

private:
    btCollisionShape* MakeInstance(const btCollisionShape* source, const qCVec3& scale) const;
    i32 FindInstance(const btCollisionShape* instance) const;
    i32 Find(const btCollisionShape* source, const qCVec3& scale) const;
    static void DestroyInstance(btCollisionShape* instance);
    bool IsShareable(const btCollisionShape* shape) const;

    qCTVector<SEntry> m_vEntries;
    bool m_bShareScaledTriangleMeshes = false;
    bool m_bEnabled = true;
    bool m_abShareable[kShapeTypeCount];
};
