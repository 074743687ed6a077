// The entity effect component: plays the visual effects of its setups while active, keeps them
// placed by two locators, ends them when deactivated and deactivates itself once none is running.
#pragma once

#include "effects/scheduled/VFxSettingsGo.h"
#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "game_objects/GoPtrList.h"
#include "meta/GoPtr.h"

#include <vector>

// Which entity values overrode an effect's placement in older setup data.
struct qSFxScaleOverride
{
    enum EType : u32
    {
        None = 0,
        ScaleValue = 1,
    };
};
Q_META_ENUM(qSFxScaleOverride::EType, 0x0CCCFC90u)
struct qSFxOrientationOverride
{
    enum EType : u32
    {
        None = 0,
        LocatorOrientation = 1,
        WorldAtValue = 2,
    };
};
Q_META_ENUM(qSFxOrientationOverride::EType, 0x0CCCFC91u)
struct qSFxPositionOverride
{
    enum EType : u32
    {
        None = 0,
        WorldPositionValue = 1,
    };
};
Q_META_ENUM(qSFxPositionOverride::EType, 0x0CCCFC92u)

class qCEntityCpntFxSetup : public qISerializable, public qCGoPtrOwnerGoRelay
{
    Q_META_CLASS(qCEntityCpntFxSetup, 0x0CCCFC8Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;

    qCEntityCpntFxSetup();
    qCEntityCpntFxSetup(const qCEntityCpntFxSetup&) = delete;

    // Current data (minor 5 on): the effect, the stay-in-place flag, the first locator, and from
    // minor 6 the second. Older layouts are converted into the first locator.
    bool Serialize(qISerializer& s) override;
    // The pointer's path, or "(Empty FX)".
    void GetClassLabel(qCTString<qChar>& out) const override;
    // Pass 0 only: a "scene:" path defined in the level warns, then an empty one under the label
    // "<name> Vfx settings".
    void Check(u32 pass, qCCheckReport& report, const qCTStringRef<qChar>& name) const;

    qCTGoPtrImpl<qCVFxSettingsGo> m_oEffect;
    bool m_bStayInPlace = false;
    qCEntity3dLocatorSettings m_oLocator;
    qCEntity3dLocatorSettings m_oSubEffectsLocator;

private:
    // Minors 2 to 4: a node locator and separate override modes; 0 and 1: a scale mode and value.
    bool ReadOlderPlacement(qISerializer& s, u32 minor);
};

class qCEntityCpntFxSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntFxSettings, 0x0CCCFC8Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCEntityCpntFxSettings() = default;
    ~qCEntityCpntFxSettings() override;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return -100; }
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    void SetRelayGo(qCGameObject* object) override;

    // Owned; a setup added to loaded settings is loaded at once.
    qCEntityCpntFxSetup* AddSetup();
    // A setup removed from loaded settings is unloaded first; an index past the end does nothing.
    void RemoveSetup(u32 index);

    bool m_bEndImmediately = false;
    bool m_bEndOnUnbind = false;
    qCTVector<qCEntityCpntFxSetup*> m_vSetups;

private:
    static void LoadSetup(qCEntityCpntFxSetup& setup);
    static void UnloadSetup(qCEntityCpntFxSetup& setup);

    bool m_bLoaded = false;
};

class qCEntityCpntFx;

// The running side of one setup.
class qCEntityCpntFxSetupRt
{
public:
    qCEntityCpntFxSetupRt() = default;
    qCEntityCpntFxSetupRt(const qCEntityCpntFxSetupRt&) = delete;
    qCEntityCpntFxSetupRt& operator=(const qCEntityCpntFxSetupRt&) = delete;
    virtual ~qCEntityCpntFxSetupRt() { Release(); }

    void Resolve(qCEntityCpntFx* cpnt, qCEntityCpntFxSetup* setup, qCEntity* entity);
    // Spawns one instance when the setup's effect is ready.
    void Start();
    // Keeps the instances placed; whether any remains.
    bool Update();
    // Ends the instances (see the component's deactivation).
    void End(bool immediately, bool keepRunning);
    void Release();
    // With a ready effect: both locator matrices as axes, and each sub-effect at the first.
    void DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams& params);

    struct SInstance
    {
        qCScheduledVfx* m_pEffect = nullptr;
        // Told "end": it runs its own ending.
        bool m_bEnding = false;
    };
    const std::vector<SInstance>& GetInstances() const { return m_vInstances; }
    void _OnInstanceEnded(qCScheduledVfx* effect);

private:
    qCEntityCpntFx* m_pCpnt = nullptr;
    qCEntityCpntFxSetup* m_pSetup = nullptr;
    qCEntity3dLocator m_oLocator;
    qCEntity3dLocator m_oSubEffectsLocator;
    // Stops listening to the instance and drops it from the list.
    void Forget(size_t index);
    // The setup's effect when it is ready, with both locators' matrices; else null.
    qCVFxSettingsGo* ReadyEffect(qCMatrix4& first, qCMatrix4& second);

    std::vector<SInstance> m_vInstances;
};

class qCEntityCpntFx : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntFx, 0x0CCCFE12u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    static constexpr i32 kLastUpdatePriority = 90;

    qCEntityCpntFx() = default;
    // The base part and the visitor. The setup runtimes stay behind: they belong to their own
    // component and their locators cannot be copied; the copy builds its own when its links
    // resolve.
    qCEntityCpntFx(const qCEntityCpntFx& other) : qIEntityCpnt(other), m_pVisitor(other.m_pVisitor) {}
    qCEntityCpntFx& operator=(const qCEntityCpntFx&) = delete;
    ~qCEntityCpntFx() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void UnbindPersistentData() override;
    void LastUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;
    // Under the "Fx" debug-draw flag, or when the settings or the view ask for it.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;

    const qCEntityCpntFxSettings* GetFxSettings() const;
    const std::vector<qCEntityCpntFxSetupRt*>& GetRuntimes() const { return m_vRuntimes; }
    // Given to every effect the component spawns, as the visitor of its runtimes (not owned).
    qIRsRuntimeTraverser* m_pVisitor = nullptr;
    // After a teleport: the effects end (those with an "end" bloc are told) and start again.
    void _OnRepositioned();
    static void _Repositioned(qCEntityCpntFx* cpnt, qCEntity*) { cpnt->_OnRepositioned(); }

private:
    void ReleaseRuntimes();

    std::vector<qCEntityCpntFxSetupRt*> m_vRuntimes;
};
