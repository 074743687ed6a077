// Events placed in a scene: a positioned object and a component that own any number of 3D
// instances of one data-driven event, and a sample object that plays one code-driven event and
// drives a parameter of it from the scene time.
#pragma once

#include "audio_video/fmod/DrivenEvent.h"
#include "game_objects/GoComponent.h"
#include "game_objects/GoState.h"
#include "game_objects/PosRotGo.h"

// The 3D instances an object owns: a released one leaves the set and is deleted. Going away
// releases them first, so no stop report reaches a freed owner.
class qCFModEventInstanceSet
{
public:
    qCFModEventInstanceSet() = default;
    qCFModEventInstanceSet(const qCFModEventInstanceSet&) = delete;
    qCFModEventInstanceSet& operator=(const qCFModEventInstanceSet&) = delete;
    ~qCFModEventInstanceSet() { StopAll(true); }

    // One more instance of event, started at position; false (nothing kept) when none was made.
    bool Play(qCFModEvent& event, const qCVec3& position);
    // Fade-out stops stay owned until the event reports them stopped.
    void StopAll(bool immediate);
    void SetParameter(const char* name, float value);
    void SetPosition(const qCVec3& position);
    u32 GetCount() const { return m_vpInstances.GetCount(); }
    qCFModEvent3dInstance* GetAt(u32 i) const { return m_vpInstances[i]; }

private:
    static void OnReleased(void* object, qCFModEventInstance* holder, u32 reason);
    qCTVector<qCFModEvent3dInstance*> m_vpInstances;
};

class qCBasicFModEventGoState : public qIGoState
{
    Q_META_CLASS(qCBasicFModEventGoState, 0x08D98AC2u)

public:
    // x, y, z, then the playing flag.
    bool Serialize(qISerializer& s) override;

    qCVec3 m_v3CurrentPos{0.0f, 0.0f, 0.0f};
    bool m_bIsPlaying = false;
};

class qCBasicFModEventGo : public qCPosRotGo
{
    Q_META_CLASS(qCBasicFModEventGo, 0x2260u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    // The placed part, the event, then the two flags each minor version added.
    bool Serialize(qISerializer& s) override;
    // The event's label, else the object's name, else the class's.
    void GetClassLabel(qCTString<qChar>& out) const override;
    void OnEnterScene() override;
    void OnExitScene() override;
    // Warns in the data pass when the event does not resolve.
    void Check(u32 pass, qCCheckReport& report) override;
    void OnGameStart() override;
    void OnGameStop() override;
    // The event's icon at the current position; when selected or hovered, a 3D event's distances.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    qIMetaClass* GetSaveStateClass() const override;
    // Playing means at least one instance is owned.
    void SaveState(qIGoState* state) override;
    // Stops everything; plays one again when saved playing and the object keeps that.
    void LoadState(qIGoState* state) override;
    // The playing instances stay where they are.
    void SetPosition(const qCVec3& position) override;
    // The playing instances follow.
    void SetWorldPosition(const qCVec3& position) override;
    qCVec3 GetWorldPosition() const override { return m_v3CurrentPos; }

    // One more instance at the current position; nothing without a resolved event.
    void Play();
    void Stop(bool immediate) { m_oInstances.StopAll(immediate); }
    void SetParameterByName(const char* name, float value) { m_oInstances.SetParameter(name, value); }
    u32 GetInstanceCount() const { return m_oInstances.GetCount(); }
    const qCFModEventInstanceSet& GetInstances() const { return m_oInstances; }

    void Sc_Start() { Play(); }
    void Sc_Stop() { Stop(false); }
    void Sc_StopImmediate() { Stop(true); }
    void Sc_SetParamIntensity0() { SetParameterByName("Intensity", 0.0f); }
    void Sc_SetParamIntensity25() { SetParameterByName("Intensity", 25.0f); }
    void Sc_SetParamIntensity50() { SetParameterByName("Intensity", 50.0f); }
    void Sc_SetParamIntensity75() { SetParameterByName("Intensity", 75.0f); }
    void Sc_SetParamIntensity100() { SetParameterByName("Intensity", 100.0f); }
    void Sc_SetParamDark0() { SetParameterByName("Dark", 0.0f); }
    void Sc_SetParamDark1() { SetParameterByName("Dark", 1.0f); }
    void Sc_SetParamSpecial0() { SetParameterByName("Special", 0.0f); }
    void Sc_SetParamSpecial1() { SetParameterByName("Special", 1.0f); }

    static void _RegisterMembers(qIMetaClass* meta);

    bool m_bPlayOnStart = false;
    bool m_bSaveWhetherPlaying = false;
    qCFModDataDrivenEvent m_oEvent;

private:
    qCVec3 m_v3CurrentPos{0.0f, 0.0f, 0.0f};
    qCFModEventInstanceSet m_oInstances;
};

class qCFModEventGoCpt : public qCGoComponent
{
    Q_META_CLASS(qCFModEventGoCpt, 0x0722CE45u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The component part, the event, the play-on-start flag.
    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override;
    void OnEnterScene() override;
    void OnExitScene() override;
    void Check(u32 pass, qCCheckReport& report) override;
    // Plays at the owner's world position when asked to.
    void OnGameStart() override;
    void OnGameStop() override;

    // One more instance at position; it does not follow the owner.
    void Play(const qCVec3& position) { m_oInstances.Play(m_oEvent, position); }
    u32 GetInstanceCount() const { return m_oInstances.GetCount(); }
    const qCFModEventInstanceSet& GetInstances() const { return m_oInstances; }

    static void _RegisterMembers(qIMetaClass* meta);

    qCFModDataDrivenEvent m_oEvent;
    bool m_bPlayOnStart = false;

private:
    qCFModEventInstanceSet m_oInstances;
};

class qCSampleFModCodeDrivenEventGo : public qCPosRotGo
{
    Q_META_CLASS(qCSampleFModCodeDrivenEventGo, 0x2261u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    // Prepares the instance, binds the first parameter to it, and leaves it unstarted.
    void OnGameStart() override;
    void OnGameStop() override;
    bool HasGameUpdate() const override { return true; }
    // The children, then the first parameter = sin(2 pi t) of the scene time while it is bound.
    void GameUpdate(const qSTime& time) override;
    // As GameUpdate with the scene time t.
    void DriveParameter(float t);
    // The class icon at the position; when selected or hovered, the event's distances.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    static void _RegisterMembers(qIMetaClass* meta);

    qCFModCodeDrivenEvent m_oEvent;
    qCFModEvent3dInstance m_oInstance;
    qCFModCodeDrivenEventParameter m_aParameters[2];
};
