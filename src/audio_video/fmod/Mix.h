// The mixing layer over the event system's buses: a category object stands for one bus and ramps
// its volume towards a target every frame, setting it paused or not; a mix object is a named set
// of setups, each pointing at one category with the pause state and volume it wants there. Among
// the setups applied to a category, the one whose mix has the highest priority sets the target.
#pragma once

#include "app/Scheduler.h"
#include "audio_video/studio/StudioTypes.h"
#include "game_objects/GameObject.h"
#include "meta/GoPtr.h"

#include <vector>

class qCFModEventCategoryGo;
class qCFModEventMixGo;
class qCFModEventProject;

// What a setup asks of a bus. Only the flagged members are applied.
class qCFModEventCategorySetup
{
    Q_META_CLASS(qCFModEventCategorySetup, 0x22F7u)

public:
    virtual ~qCFModEventCategorySetup() = default;
    // A u32 (0, ignored on reading), the seven flags in order, the pitch and the volume.
    bool Serialize(qISerializer& s);
    // Clamped to [0, 1].
    void SetVolume(float volume) { m_fVolume = volume > 0.0f ? (volume < 1.0f ? volume : 1.0f) : 0.0f; }

    static void _RegisterMembers(qIMetaClass* meta);

    bool m_bStopAllEvents = false;
    bool m_bApplyMute = false;
    bool m_bApplyPause = false;
    bool m_bApplyPitch = false;
    bool m_bApplyVolume = true;
    bool m_bMute = true;
    bool m_bPause = true;
    float m_fPitch = 1.0f;
    float m_fVolume = 1.0f;
};

// A bus named by path ("bus:/" in front is optional); resolved while registered, and again after
// every bank set loads or unloads.
class qCFModEventCategory : public qISerializable
{
    Q_META_CLASS(qCFModEventCategory, 0x2300u)

public:
    qCFModEventCategory() = default;
    qCFModEventCategory(const qCFModEventCategory&) = delete;
    qCFModEventCategory& operator=(const qCFModEventCategory&) = delete;
    ~qCFModEventCategory() override { Unregister(); }

    // A u32 (0, ignored on reading), then the name.
    bool Serialize(qISerializer& s) override;
    // Null for an empty name, one ending in "/" or starting with "master/"; else the module's bus.
    qStudio::BusHandle Resolve() const;
    // Joins the bank-set listeners and resolves; false when no bus resulted.
    bool Register();
    void Unregister();
    void SetName(const qCTStringRef<qChar>& name);
    // Stop, mute, pause and volume as the setup flags them, in that order; pitch never.
    void Apply(const qCFModEventCategorySetup& setup) const;
    void StopAllEvents(bool immediate) const;

    bool IsRegistered() const { return m_bRegistered; }
    bool HasBus() const { return !m_hBus.IsNull(); }
    qStudio::BusHandle GetBus() const { return m_hBus; }

    static void _RegisterMembers(qIMetaClass* meta);

    qCTString<qChar> m_sName{"master"_qs};

private:
    void OnProjectLoaded(qCFModEventProject* project);
    void OnProjectUnloading(qCFModEventProject* project);

    qStudio::BusHandle m_hBus;
    bool m_bRegistered = false;
};

// One category of a mix with what the mix wants for it. Its pointer look-ups go to its mix.
class qCFModEventMixSetup : public qISerializable, public qCGoPtrOwnerRelay
{
    Q_META_CLASS(qCFModEventMixSetup, 0xBBAAF65u)

public:
    qCFModEventMixSetup();
    qCFModEventMixSetup(const qCFModEventMixSetup&) = delete;
    qCFModEventMixSetup& operator=(const qCFModEventMixSetup&) = delete;

    // The pointer, then the setup.
    bool Serialize(qISerializer& s) override;
    // Older data name the class "qCFModMixCategory".
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    // Empty for a path that names no object; else the path and " pause" or the volume in percent.
    void GetClassLabel(qCTString<qChar>& out) const override;

    void SetMix(qCFModEventMixGo* mix);
    qCFModEventMixGo* GetMix() const { return m_pMix; }

    static void _RegisterMembers(qIMetaClass* meta);

    qCTGoPtrImpl<qCFModEventCategoryGo> m_pCategory{this, 3};
    qCFModEventCategorySetup m_oSetup;
    // The category the setup is listed in while its mix is applied; not owned.
    qCFModEventCategoryGo* m_pAppliedTo = nullptr;

private:
    qCFModEventMixGo* m_pMix = nullptr; // not owned
};

class qCFModEventMixGo : public qIImmaterialGo
{
    Q_META_CLASS(qCFModEventMixGo, 0xBBAAF71u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCFModEventMixGo() = default;
    qCFModEventMixGo(const qCFModEventMixGo&) = delete;
    qCFModEventMixGo& operator=(const qCFModEventMixGo&) = delete;
    // Leaves its categories, then deletes its setups.
    ~qCFModEventMixGo() override;

    // The object part, the priority, the setups (each pointed at this object after reading).
    bool Serialize(qISerializer& s) override;
    // Applied: the setups join their categories again.
    void OnEnterScene() override;
    // Applied: a setup whose target changed moves to its new category.
    void OnSceneChanged() override;
    // Applied: unapplied whatever the count.
    void OnGameStop() override;

    // The first apply lists the setups in their categories; later ones only count.
    void Apply();
    // The last unapply takes them out again.
    void Unapply();
    void Sc_Apply() { Apply(); }
    // Logs and does nothing when the mix is not applied.
    void Sc_Unapply();

    // Takes setup (owned from now on) at the end; an applied mix lists it at once.
    void AppendSetup(qCFModEventMixSetup* setup);
    // Takes setup out of its category and deletes it.
    void RemoveSetup(u32 index);
    bool IsApplied() const { return m_uApplyCount > 0; }
    u32 GetApplyCount() const { return m_uApplyCount; }

    static void _RegisterMembers(qIMetaClass* meta);

    u32 m_uPriority = 1;
    qCTVector<qCFModEventMixSetup*> m_vpMixSetups;

private:
    void JoinCategory(qCFModEventMixSetup& setup);
    static void LeaveCategory(qCFModEventMixSetup& setup);

    u32 m_uApplyCount = 0;
    bool m_bReportedUnresolved = false;
};

class qCFModEventCategoryGo : public qIImmaterialGo
{
    Q_META_CLASS(qCFModEventCategoryGo, 0xBBAAA5Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;
    static constexpr i32 kStepPriority = -180;

    qCFModEventCategoryGo();
    qCFModEventCategoryGo(const qCFModEventCategoryGo&) = delete;
    qCFModEventCategoryGo& operator=(const qCFModEventCategoryGo&) = delete;
    ~qCFModEventCategoryGo() override;

    // The object part, the category, then by minor version the editor flag (1), the two speeds
    // (2) and the start volume (3).
    bool Serialize(qISerializer& s) override;
    // The volume starts at the start volume; the bus registers.
    void OnEnterScene() override;
    void OnSceneChanged() override;
    // Every mix applied here is unapplied first; then the bus lets go.
    void OnExitScene() override;
    // The start state reaches the bus; the object joins the shared real-time step.
    void OnGameStart() override;
    void OnGameStop() override;
    // Ramps the volume towards the winning setup's (not paused, volume 1 without one) and applies.
    void _GameUpdate(const qSTime& time);

    void Sc_StopAllEventsNow() { m_oCategory.StopAllEvents(true); }
    void Sc_StopAllEventsFade() { m_oCategory.StopAllEvents(false); }

    void AddAppliedSetup(qCFModEventMixSetup* setup) { m_vpAppliedSetups.Append(setup); }
    void RemoveAppliedSetup(qCFModEventMixSetup* setup) { m_vpAppliedSetups.Remove(setup); }
    u32 GetAppliedSetupCount() const { return m_vpAppliedSetups.GetCount(); }
    // Among the applied setups in order, the first of the highest mix priority; -1 for none.
    i32 GetWinningSetupIndex() const;
    const qCFModEventMixSetup* GetWinningSetup() const;
    // The winner's pause and volume, else not paused at volume 1.
    void GetTarget(bool& pause, float& volume) const;
    // The target at once, without ramp.
    void ApplyTargetNow();
    // ApplyTargetNow on every started category.
    static void ApplyAllTargetsNow();
    static u32 GetStartedCount() { return u32(s_vpStarted.size()); }

    const qCFModEventCategorySetup& GetCurrentSetup() const { return m_oCurrentSetup; }
    float GetCurrentVolume() const { return m_oCurrentSetup.m_fVolume; }

    static void _RegisterMembers(qIMetaClass* meta);

    qCFModEventCategory m_oCategory;
    bool m_bApplyInEditor = false;
    float m_fVolumeUpSpeed = 0.5f;   // volume per second
    float m_fVolumeDownSpeed = 1.0f; // volume per second
    float m_fStartVolume = 1.0f;

private:
    using Step = qCTGameAtomArrayScheduleStep<qCFModEventCategoryGo, &qCFModEventCategoryGo::_GameUpdate, kStepPriority,
                                              kTypeId>;
    void Leave();

    qCFModEventCategorySetup m_oCurrentSetup;
    qCTVector<qCFModEventMixSetup*> m_vpAppliedSetups; // not owned
    bool m_bInStep = false;
    // The started categories, the latest first.
    static inline std::vector<qCFModEventCategoryGo*> s_vpStarted;
};
