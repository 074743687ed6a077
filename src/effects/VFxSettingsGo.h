// Visual-effect settings objects and the effect instances spawned from them: an instance is placed
// by a position, a rotation and a scale, hands a second matrix to its sub-effects, can be asked to
// end, reacts to named events and reports its end through a callback.
#pragma once

#include "game_objects/GameObject.h"
#include "kernel/containers/Delegate.h"
#include "maths/Matrix.h"
#include "maths/Quaternion.h"

class qIVFxInstance;

// What a spawn is given.
struct qSVFxSpawnDesc
{
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qRotation;
    qCVec3 m_v3Scale{1.0f, 1.0f, 1.0f};
    void* m_pCallerData = nullptr;
    u32 m_uMode = 2;
    // Handed to the sub-effects.
    qCMatrix4 m_mSubEffects;
};

class qIVFxInstance
{
public:
    using EndCallback = qCTDelegate<void(qIVFxInstance*)>;

    virtual ~qIVFxInstance() = default;
    // The instance's node takes each value that differs (and is then marked dirty).
    virtual void SetPlacement(const qCVec3& position, const qCQuaternion& rotation, const qCVec3& scale) = 0;
    virtual void SetSubEffectsMatrix(const qCMatrix4& m) = 0;
    virtual bool IsEnding() const = 0;
    // Whether its cinematic has a stick-time bloc at all, or one of that name.
    virtual bool HasStickBloc() const = 0;
    virtual bool HasStickBloc(const qCTStringRef<qChar>& name) const = 0;
    // Sent through every bloc of its cinematic, with the ending mark.
    virtual void SendEndingEvent(const qCTStringRef<qChar>& name) = 0;
    // Stops it now: its end callback runs, its slot is released (at once with immediate).
    virtual void End(bool immediate) = 0;

    void SetEndCallback(const EndCallback& callback) { m_oEndCallback = callback; }
    void SetOwner(void* owner) { m_pOwner = owner; }
    void* GetOwner() const { return m_pOwner; }

protected:
    // Called by the instance once it has ended, whatever ended it.
    void NotifyEnded()
    {
        const EndCallback callback = m_oEndCallback;
        m_oEndCallback = EndCallback();
        if (callback.IsBound())
            callback(this);
    }

private:
    EndCallback m_oEndCallback;
    void* m_pOwner = nullptr;
};

class qCVFxSettingsGo : public qCGameObject
{
    Q_META_CLASS(qCVFxSettingsGo, 0x00529929u)

public:
    // Ready once its effect data are loaded; the base holds none.
    virtual bool IsReady() const { return false; }
    // A running instance (owned by the settings object's pool) or null.
    virtual qIVFxInstance* Spawn(const qSVFxSpawnDesc& desc)
    {
        (void)desc;
        return nullptr;
    }
};
