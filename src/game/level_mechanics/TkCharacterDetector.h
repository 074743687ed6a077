// The character detector: each step it tests whether the player's position lies inside a shape
// placed by a locator of its entity. A change is published, mirrored on the follow target and, on
// entering, activates the enter target; the direction to the player is published every step.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "maths/ExtentUnion.h"

class qCTkEntityCpntCharacterDetectorSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntCharacterDetectorSettings, 0x1404F7C7u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCTkEntityCpntCharacterDetectorSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oEnterTarget{this};
    qCExtentUnion m_oShape;
    qCEntityCpntPicker m_oFollowTarget{this};
    qCEntity3dLocatorSettings m_oLocator;
    // Stored, read by nothing here.
    bool m_bDetectorFlag = true;
};

class qCTkEntityCpntCharacterDetector : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntCharacterDetector, 0x1404F7C8u)

public:
    static constexpr u32 kInsideValueId = 0x132F6447u;
    static constexpr u32 kDirectionValueId = 0x132F6449u;
    static constexpr i32 kStepPriority = 1000;

    qCTkEntityCpntCharacterDetector() = default;
    qCTkEntityCpntCharacterDetector(const qCTkEntityCpntCharacterDetector& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void StepUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // One test against a player standing at p.
    void Detect(const qCVec3& p);
    bool IsInside() const { return m_bInside; }

private:
    const qCTkEntityCpntCharacterDetectorSettings* GetDetectorSettings() const
    {
        return static_cast<const qCTkEntityCpntCharacterDetectorSettings*>(m_pSettings);
    }
    void PublishInside();

    qIEntityCpnt* m_pEnterTarget = nullptr;
    qIEntityCpnt* m_pFollowTarget = nullptr;
    bool m_bInside = false;
    qCEntityValueListeners m_oInsideListeners;
    qCEntityValueListeners m_oDirectionListeners;
    qCEntity3dLocator m_oLocator;
};
