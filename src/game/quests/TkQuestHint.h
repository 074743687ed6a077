// The quest hint: a place of interest for the player (a quest location, a spot to heal, an enemy,
// a collectible). While active it registers with the quest context, which decides which hints
// are visible (the level filter, one exclusive hint by priority); optionally it tests at an
// interval whether the line to the camera is blocked. Both answers are published as entity values.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityValue.h"
#include "game_framework/physics/PhysicFlags.h"
#include "resources/ResourceRef.h"

class qCEntityCpnt3dNode;
class qCEntityCpntGameUi;
class qCTkQuestSceneContext;

class qCTkEntityCpntQuestHintSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntQuestHintSettings, 0x7A3C5E28u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;

    qCTkEntityCpntQuestHintSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    // Empty: every level.
    qCResourceRef m_oLevel;
    bool m_bHidden = false;
    bool m_bExclusive = true;
    f32 m_fHeightOffset = 0.0f;
    // Among exclusive hints the lowest wins.
    u32 m_uPriority = 0;
    bool m_bOcclusionTest = false;
    qCPhysicFilter m_oOcclusionFilter;
    qCEntityCpntPicker m_oPosition;
    qCEntityCpntPicker m_oFastTravelDummy;
    // A qSTkQuestHintType value (0 to 5).
    u32 m_eType = 0;
    bool m_bShowOnHud = true;
    bool m_bHudFlag = true;
};

class qCTkEntityCpntQuestHint : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntQuestHint, 0x7A3C5E29u)

public:
    static constexpr u32 kVisibleValueId = 341315627u;
    static constexpr u32 kOccludedValueId = 351610672u;
    static constexpr u32 kShownOnHudValueId = 355824518u;
    static constexpr i32 kPostUpdatePriority = 900;

    qCTkEntityCpntQuestHint() = default;
    qCTkEntityCpntQuestHint(const qCTkEntityCpntQuestHint& other);

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    // With debug drawing (the settings' or the view's request) and the occlusion test on: a small
    // green sphere where the ray starts.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnDeactivate() override;

    // Given by the quest context; published.
    void SetVisible(bool visible);
    // The in-world UI's "HINT_ICON" picture takes the HUD's picture of the hint's type; false when
    // there is no such picture or the HUD has none for the type.
    bool ShowTypeIcon();
    bool IsVisible() const { return m_bVisible; }
    bool IsRegistered() const { return m_bRegistered; }
    const qCTkEntityCpntQuestHintSettings* GetHintSettings() const
    {
        return static_cast<const qCTkEntityCpntQuestHintSettings*>(m_pSettings);
    }
    // Where the HUD's marker points: the position node's world position, else the entity's.
    qCVec3 GetPosition() const;
    // Where fast travel puts the player: the fast-travel node, else the position node, else the
    // entity.
    qCVec3 GetFastTravelPosition() const;
    f32 GetOcclusionTimer() const { return m_fOcclusionTimer; }
    // The entity's in-world UI: its game UI component named "Quest Hint Game Ui" (null without).
    qCEntityCpntGameUi* GetGameUi() const { return m_pGameUi; }
    static constexpr const char* kGameUiName = "Quest Hint Game Ui";

private:
    bool m_bRegistered = false;
    bool m_bVisible = false;
    bool m_bPostUpdate = false;
    // A marker of the scene's HUD stands for this hint.
    bool m_bHudMarker = false;
    qCTkQuestSceneContext* m_pQuests = nullptr;
    qCEntityValueListeners m_vVisibleListeners;
    qCEntityValueListeners m_vOccludedListeners;
    qCEntityValueListeners m_vShownOnHudListeners;
    qCEntityCpnt3dNode* m_pPositionNode = nullptr;
    qCEntityCpnt3dNode* m_pFastTravelNode = nullptr;
    qCEntityCpntGameUi* m_pGameUi = nullptr;
    f32 m_fOcclusionTimer = 0.0f;
};
