// A component's activation kept by its spawner across despawns, respawns and game saves. The entry
// is bound to the live component while its entity is spawned: the component keeps the active flag
// in step with its activation, and scripts switch the component through the entry whether or not
// the entity exists. Component kinds derive their own entries to keep more.
#pragma once

#include "kernel/hashing/HashId.h"
#include "meta/GoPtr.h"
#include "meta/Serializable.h"

#include <cstring>

class qCGameObject;

class qCEntityCpntPersistentData : public qISerializable, public qCGoPtrOwnerRelay
{
    Q_META_CLASS(qCEntityCpntPersistentData, 0x0D51C9B9u)

public:
    // Called with the new activation by the script operations.
    using ActivationCallback = void (*)(void* cpnt, bool active);

    qCEntityCpntPersistentData() = default;
    // Copies the owner, name and flag; a copy is bound to no component.
    qCEntityCpntPersistentData(const qCEntityCpntPersistentData& other);
    qCEntityCpntPersistentData& operator=(const qCEntityCpntPersistentData&) = delete;
    ~qCEntityCpntPersistentData() override = default;

    // The name, then the active flag.
    bool Serialize(qISerializer& s) override;
    // The name when it has an id, else the class label.
    void GetClassLabel(qCTString<qChar>& out) const override;

    // Stores the owner and relays pointer look-ups to it.
    virtual void SetOwner(qCGameObject* owner);
    virtual void OnOwnerEnterScene() {}
    virtual void OnOwnerSceneChanged() {}
    virtual void OnOwnerExitScene() {}
    // Name and active flag.
    virtual void CopyFrom(const qCEntityCpntPersistentData& other);
    // The kind's own values, packed as stored, in the first kPayloadSize bytes of out; the rest and
    // the whole block of the base kind are zeros.
    static constexpr u32 kPayloadSize = 16;
    virtual void GetPayload(u8 (&out)[kPayloadSize]) const;

    void Bind(void* cpnt, ActivationCallback callback)
    {
        m_pBoundCpnt = cpnt;
        m_pfnActivation = callback;
    }
    void Unbind() { Bind(nullptr, nullptr); }
    bool IsBound() const { return m_pBoundCpnt != nullptr; }
    void* GetBoundCpnt() const { return m_pBoundCpnt; }

    bool IsActive() const { return m_bActive; }
    void SetActive(bool active) { m_bActive = active; }
    const qCHashId& GetName() const { return m_oName; }
    void SetName(const qCHashId& name) { m_oName = name; }
    qCGameObject* GetOwner() const { return m_pOwner; }

    // Script operations: the flag changes, then the bound component is told.
    void Sc_Activate();
    void Sc_Deactivate();
    void Sc_ToggleActivation();
    bool Sc_IsActivated() const { return m_bActive; }

protected:
    // Zeros, then the values' bytes one after another.
    template <class... T>
    static void PackPayload(u8 (&out)[kPayloadSize], const T&... values)
    {
        static_assert((sizeof(T) + ... + 0) <= kPayloadSize, "the payload holds 16 bytes");
        std::memset(out, 0, sizeof(out));
        u32 offset = 0;
        ((std::memcpy(out + offset, &values, sizeof(T)), offset += u32(sizeof(T))), ...);
    }

private:
    void SetAndNotify(bool active);

    qCGameObject* m_pOwner = nullptr;
    qCHashId m_oName;
    bool m_bActive = false;
    void* m_pBoundCpnt = nullptr;
    ActivationCallback m_pfnActivation = nullptr;
};
