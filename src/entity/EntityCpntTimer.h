// The timer component: while active it counts down loops of a picked (optionally randomised)
// duration, activating a component at the end of each loop; with a loop count it ends after that
// many, activates an end component, deactivates another and itself. A picked bool pauses it. Its
// state is mirrored into its persistent data so that a re-spawned entity resumes the loop.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntPersistentData.h"
#include "entity/EntityCpntSettings.h"

class qCEntityCpntTimerPersistentData : public qCEntityCpntPersistentData
{
    Q_META_CLASS(qCEntityCpntTimerPersistentData, 0x14EBDE84u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCEntityCpntTimerPersistentData() = default;
    qCEntityCpntTimerPersistentData(const qCEntityCpntTimerPersistentData& other);

    // The base, time left, loop duration, loop index, loop count; never fresh once read.
    bool Serialize(qISerializer& s) override;
    void CopyFrom(const qCEntityCpntPersistentData& other) override;
    // Time left, loop duration, loop index, loop count.
    void GetPayload(u8 (&out)[kPayloadSize]) const override;

    bool m_bFresh = false; // not stored
    f32 m_fTimeLeft = 0.0f;
    f32 m_fLoopDuration = 0.0f;
    i32 m_iLoopIndex = 0;
    i32 m_iLoopCount = 0;
};

class qCEntityCpntTimerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntTimerSettings, 0x0F8112E5u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 7;

    qCEntityCpntTimerSettings();

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // The base checks, then an error when the paused picker can only ever read true.
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;
    qCEntityCpntPersistentData* CreatePersistentData() const override;
    // As the base, and marks the data fresh.
    void FillPersistentData(qCEntityCpntPersistentData& data) const override;
    i32 GetOrderPriority() const override { return 1000; }

    qCEntityCpntValuePicker m_oDuration;
    qCEntityCpntValuePicker m_oDeviation;
    qCEntityCpntValuePicker m_oLoopCount;
    bool m_bUnscaledPhase = false;
    bool m_bRawFrameTime = false;
    qCEntityCpntPicker m_oOnLoop;
    qCEntityCpntPicker m_oOnEnd;
    qCEntityCpntPicker m_oDeactivateOnEnd;
    qCEntityCpntValuePicker m_oPaused;
};

class qCEntityCpntTimer : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntTimer, 0x0F8112E3u)

public:
    static constexpr u32 kRemainingValueId = 0x0FD28264u;
    static constexpr u32 kElapsedValueId = 0x0FD2825Au;
    static constexpr u32 kLoopIndexValueId = 0x0FD28263u;
    static constexpr u32 kTextValueId = 0x1168C0BFu;
    static constexpr i32 kPreUpdatePriority = 900;
    static constexpr i32 kUnscaledPriority = 2000;

    qCEntityCpntTimer() = default;
    qCEntityCpntTimer(const qCEntityCpntTimer&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void PreUpdate(const qSTime& time) override;
    void UnscaledUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    f32 GetTimeLeft() const { return m_fTimeLeft; }
    f32 GetLoopDuration() const { return m_fLoopDuration; }
    i32 GetLoopIndex() const { return m_iLoopIndex; }
    i32 GetLoopCount() const { return m_iLoopCount; }
    // Time left over the loop's duration; 1 for a duration of 0 or less.
    f32 GetRemainingFraction() const;

private:
    const qCEntityCpntTimerSettings* GetTimerSettings() const;
    qCEntityCpntTimerPersistentData* GetTimerData() const;
    f32 DrawDuration() const;
    void Tick(f32 elapsed);
    void SetLoopIndex(i32 index);
    void MirrorToData() const;
    void PublishTime();

    qIEntityCpnt* m_pOnLoop = nullptr;
    qIEntityCpnt* m_pOnEnd = nullptr;
    qIEntityCpnt* m_pDeactivateOnEnd = nullptr;
    f32 m_fTimeLeft = 0.0f;
    f32 m_fLoopDuration = 0.0f;
    i32 m_iLoopIndex = 0;
    i32 m_iLoopCount = 0;
    qCEntityValueListeners m_vElapsedListeners;
    qCEntityValueListeners m_vRemainingListeners;
    qCEntityValueListeners m_vLoopIndexListeners;
    qCEntityValueListeners m_vTextListeners;
    qCEntityCpntValuePickerRt m_oPaused;
    qCEntityCpntValuePickerRt m_oDuration;
    qCEntityCpntValuePickerRt m_oDeviation;
    qCEntityCpntValuePickerRt m_oLoopCount;
};
