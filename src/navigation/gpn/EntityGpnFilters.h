// Entity-side judges of the nodes a query finds: a filter accepts or rejects the entity point-network
// component behind a candidate node, a score computer rates it. Settings are stored in level data
// and create the runtime object bound to the entity.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpntValuePicker.h"
#include "meta/Serializable.h"

class qCColor;
class qCEntity;
class qCImRenderer;
class qCVec3;
class qCEntityCpntGpn;
class qIEntityCpntSettings;
class qIEntityGpnFilter;
class qIEntityGpnScoreComputer;

class qIEntityGpnFilterSettings : public qISerializable
{
    Q_META_CLASS(qIEntityGpnFilterSettings, 0x124B5E16u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The enable picker.
    bool Serialize(qISerializer& s) override;
    // The old base name where this object's own class is expected is read as that class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    virtual void SetOwner(qIEntityCpntSettings* owner);
    virtual void LoadResources();
    virtual void UnloadResources();
    // A runtime filter bound to entity; the caller owns it.
    virtual qIEntityGpnFilter* CreateFilter(qCEntity* entity) const = 0;

    // The old base name where this base is expected is read as this base: the filters that were
    // stored under it call this first.
    static bool RenameOldBaseRecord(qSClassInfoUpgrade& record);

    qCEntityCpntValuePicker m_oEnabled{nullptr, qCEntityValueUnion(true), false};
};

class qIEntityGpnFilter
{
public:
    qIEntityGpnFilter() = default;
    qIEntityGpnFilter(const qIEntityGpnFilter&) = delete;
    qIEntityGpnFilter& operator=(const qIEntityGpnFilter&) = delete;
    virtual ~qIEntityGpnFilter() = default;

    virtual void Bind(qCEntity* entity, const qIEntityGpnFilterSettings* settings);
    virtual void Unbind();
    // Before every traversal of the owner.
    virtual void Reset() {}
    virtual bool Accept(const qCEntityCpntGpn& gpn) = 0;
    virtual void DebugDraw(qCImRenderer* renderer, const qCColor& colour, const qCVec3& offset)
    {
        (void)renderer, (void)colour, (void)offset;
    }
    bool IsEnabled() const { return m_oEnabled.GetValue().GetBool(); }
    qCEntity* GetEntity() const { return m_pEntity; }

protected:
    qCEntity* m_pEntity = nullptr;
    const qIEntityGpnFilterSettings* m_pSettings = nullptr;
    qCEntityCpntValuePickerRt m_oEnabled;
};

class qIEntityGpnScoreComputerSettings : public qISerializable
{
    Q_META_CLASS(qIEntityGpnScoreComputerSettings, 0x1254DF82u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The weight picker.
    bool Serialize(qISerializer& s) override;
    virtual void SetOwner(qIEntityCpntSettings* owner);
    virtual void LoadResources();
    virtual void UnloadResources();
    // A runtime score computer bound to entity; the caller owns it.
    virtual qIEntityGpnScoreComputer* CreateScoreComputer(qCEntity* entity) const = 0;

    qCEntityCpntValuePicker m_oWeight{nullptr, qCEntityValueUnion(1.0f), false};
};

class qIEntityGpnScoreComputer
{
public:
    qIEntityGpnScoreComputer() = default;
    qIEntityGpnScoreComputer(const qIEntityGpnScoreComputer&) = delete;
    qIEntityGpnScoreComputer& operator=(const qIEntityGpnScoreComputer&) = delete;
    virtual ~qIEntityGpnScoreComputer() = default;

    virtual void Bind(qCEntity* entity, const qIEntityGpnScoreComputerSettings* settings);
    virtual void Unbind();
    // Before the results of one traversal are scored.
    virtual void BeginScoring() {}
    virtual f32 ComputeScore(const qCEntityCpntGpn& gpn) = 0;
    f32 ComputeWeightedScore(const qCEntityCpntGpn& gpn) { return ComputeScore(gpn) * m_oWeight.GetFloat(); }

protected:
    qCEntity* m_pEntity = nullptr;
    const qIEntityGpnScoreComputerSettings* m_pSettings = nullptr;
    qCEntityCpntValuePickerRt m_oWeight;
};

// Rates by horizontal distance from an origin: 0 at the zero-score distance, 1 at the full-score
// distance and beyond (either may be the nearer).
class qCEntityGpnDistanceScoreComputerSettings : public qIEntityGpnScoreComputerSettings
{
    Q_META_CLASS(qCEntityGpnDistanceScoreComputerSettings, 0x1254E410u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCEntityGpnDistanceScoreComputerSettings() = default;
    // The weight, the full-score and zero-score distances, the origin.
    bool Serialize(qISerializer& s) override;
    void SetOwner(qIEntityCpntSettings* owner) override;
    void LoadResources() override;
    void UnloadResources() override;
    qIEntityGpnScoreComputer* CreateScoreComputer(qCEntity* entity) const override;

    qCEntityCpntValuePicker m_oFullScoreDistance{nullptr, qCEntityValueUnion(10.0f), false};
    qCEntityCpntValuePicker m_oZeroScoreDistance{nullptr, qCEntityValueUnion(0.0f), false};
    qCEntity3dLocatorSettings m_oOrigin;
};

class qCEntityGpnDistanceScoreComputer : public qIEntityGpnScoreComputer
{
public:
    void Bind(qCEntity* entity, const qIEntityGpnScoreComputerSettings* settings) override;
    void Unbind() override;
    // Measures from the origin's current world position from here on.
    void BeginScoring() override;
    f32 ComputeScore(const qCEntityCpntGpn& gpn) override;

private:
    qCEntityCpntValuePickerRt m_oFullScore;
    qCEntityCpntValuePickerRt m_oZeroScore;
    qCEntity3dLocator m_oOrigin;
    qCVec3 m_v3Origin{0.0f, 0.0f, 0.0f};
};

// The score of value on the ramp from zero (scores 0) to full (scores 1), clamped to [0, 1]; 0 when
// the two are within 1e-7.
f32 ComputeGpnRampScore(f32 value, f32 full, f32 zero);
// Current over maximum hit points of the first active hit-point component of the candidate's
// entity (0 when the maximum is at most 1e-7); false when it has none.
bool FindGpnHitPointRatio(const qCEntityCpntGpn& gpn, f32& ratio);

// Keeps a candidate whose hit-point ratio lies between min and max, each bound inclusive or not.
class qCEntityGpnHitPointFilterSettings : public qIEntityGpnFilterSettings
{
    Q_META_CLASS(qCEntityGpnHitPointFilterSettings, 0x124B9E1Du)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCEntityGpnHitPointFilterSettings() = default;
    qCEntityGpnHitPointFilterSettings(const qCEntityGpnHitPointFilterSettings&) = delete;
    qCEntityGpnHitPointFilterSettings& operator=(const qCEntityGpnHitPointFilterSettings&) = delete;

    // The enable picker, both inclusive flags, min, max.
    bool Serialize(qISerializer& s) override;
    // The detector-era class name reads as this one (the parent's as the filter base).
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    // A bound whose default is not a Float starts at Float 0.
    void SetOwner(qIEntityCpntSettings* owner) override;
    void LoadResources() override;
    void UnloadResources() override;
    qIEntityGpnFilter* CreateFilter(qCEntity* entity) const override;

    bool m_bMinInclusive = true;
    bool m_bMaxInclusive = true;
    qCEntityCpntValuePicker m_oMin{nullptr, qCEntityValueUnion(0.0f), false};
    qCEntityCpntValuePicker m_oMax{nullptr, qCEntityValueUnion(1.0f), false};
};

class qCEntityGpnHitPointFilter : public qIEntityGpnFilter
{
public:
    void Bind(qCEntity* entity, const qIEntityGpnFilterSettings* settings) override;
    void Unbind() override;
    bool Accept(const qCEntityCpntGpn& gpn) override;

private:
    qCEntityCpntValuePickerRt m_oMin;
    qCEntityCpntValuePickerRt m_oMax;
};

// Scores a candidate by its hit-point ratio: 1 at the full-score ratio, 0 at the zero-score one.
class qCEntityGpnHitPointScoreComputerSettings : public qIEntityGpnScoreComputerSettings
{
    Q_META_CLASS(qCEntityGpnHitPointScoreComputerSettings, 0x12645D92u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCEntityGpnHitPointScoreComputerSettings() = default;
    qCEntityGpnHitPointScoreComputerSettings(const qCEntityGpnHitPointScoreComputerSettings&) = delete;
    qCEntityGpnHitPointScoreComputerSettings& operator=(const qCEntityGpnHitPointScoreComputerSettings&) = delete;

    // The weight, the full-score and zero-score ratios.
    bool Serialize(qISerializer& s) override;
    void SetOwner(qIEntityCpntSettings* owner) override;
    void LoadResources() override;
    void UnloadResources() override;
    qIEntityGpnScoreComputer* CreateScoreComputer(qCEntity* entity) const override;

    qCEntityCpntValuePicker m_oFullScoreRatio{nullptr, qCEntityValueUnion(1.0f), false};
    qCEntityCpntValuePicker m_oZeroScoreRatio{nullptr, qCEntityValueUnion(0.0f), false};
};

class qCEntityGpnHitPointScoreComputer : public qIEntityGpnScoreComputer
{
public:
    void Bind(qCEntity* entity, const qIEntityGpnScoreComputerSettings* settings) override;
    void Unbind() override;
    f32 ComputeScore(const qCEntityCpntGpn& gpn) override;

private:
    qCEntityCpntValuePickerRt m_oFullScore;
    qCEntityCpntValuePickerRt m_oZeroScore;
};
