// The game's entity UI component: the engine's, whose window can hide while the entity's point is
// out of the camera's view, and which plays named animations on named windows of its UI while it
// is active.
#pragma once

#include "kernel/containers/Relocatable.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"
#include "ui/entity_ui/EntityCpntGameUi.h"

class qCTkGameUiCpntAnimationEntrySettings : public qISerializable
{
    Q_META_CLASS(qCTkGameUiCpntAnimationEntrySettings, 0x147BF974u)

public:
    // The window, the animation, the loop flag.
    bool Serialize(qISerializer& s) override;

    // Empty: the component's root window.
    qCTString<> m_sWindowName;
    qCTString<> m_sAnimationName;
    bool m_bLoop = false;
};

// Two strings and a flag, no pointer into itself.
template <>
struct qSIsRelocatable<qCTkGameUiCpntAnimationEntrySettings> : std::true_type
{
};

class qCTkEntityCpntGameUiSettings : public qCEntityCpntGameUiSettings
{
    Q_META_CLASS(qCTkEntityCpntGameUiSettings, 0x14683C69u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    // The base, then from 1.1 the hide flag, from 1.2 the test offset and margin, from 1.3 the
    // animation entries.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    bool m_bHideOffScreen = false;
    qCVec3 m_v3ScreenTestOffset{0.0f, 0.0f, 0.0f};
    f32 m_fScreenTestMargin = 0.0f;
    qCTVector<qCTkGameUiCpntAnimationEntrySettings> m_vAnimationEntries;
};

class qCTkEntityCpntGameUi : public qCEntityCpntGameUi
{
    Q_META_CLASS(qCTkEntityCpntGameUi, 0x14683CA2u)

public:
    void LastUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The entry's window: the root for an empty name or the root's own, else the named one below.
    qCUIWindow* FindEntryWindow(const qCTkGameUiCpntAnimationEntrySettings& entry) const;
    // Whether point (with the settings' offset) is inside every view plane of the scene, each
    // widened by the margin.
    bool IsOnScreen(const qCVec3& point) const;

private:
    const qCTkEntityCpntGameUiSettings* TkSettings() const
    {
        return static_cast<const qCTkEntityCpntGameUiSettings*>(m_pSettings);
    }
};
