// The grimoire of "Grimoire" cutscenes: a book entity whose page entities (each spawned by one of
// the book's spawner components) carry named states and five layer appear-ratio values. Pages go
// by spreads (page 0 alone, then pages 2k-1 and 2k); turning activates the page states that animate
// the turn and lets the spread left behind go when the turn ends. Cinematic blocs open or close the
// book, turn to a page or fade a page's layer in, through the cutscene context's current grimoire.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "game_framework/CineBloc.h"
#include "kernel/containers/Vector.h"
#include "maths/ControlPoint.h"
#include "maths/Vector.h"
#include "ui/entity_ui/EntityCpntRenderUiToTexture.h"

class qCEntityCpntEntitySpawner;
class qCTkCutsceneSceneContext;

class qCTkEntityCpntCutsceneGrimoireSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntCutsceneGrimoireSettings, 0x1446D3C1u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The base, then the page pickers.
    bool Serialize(qISerializer& s) override;
    // Files naming the book settings of old are read as this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Every page picker belongs to these settings and picks a spawner.
    void LoadResources(qCEntitySettings* owner) override;

    qCTVector<qCEntityCpntPicker> m_vPagePickers;
};

class qCTkEntityCpntCutsceneGrimoire : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntCutsceneGrimoire, 0x1446D3CBu)

public:
    static constexpr u32 kLayerCount = 5;
    // The state and value names the page and book entities carry.
    static const char* const kStateOpen;
    static const char* const kStateOpenIdle;
    static const char* const kStateClose;
    static const char* const kStateCloseIdle;
    static const char* const kStateTurn;
    static const char* GetLayerValueName(u32 layer);

    qCTkEntityCpntCutsceneGrimoire() = default;
    qCTkEntityCpntCutsceneGrimoire(const qCTkEntityCpntCutsceneGrimoire& other) : qIEntityCpnt(other) {}

    void Init(qCEntity* entity) override;
    void Uninit() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    // The current grimoire of the cutscene context while active.
    void OnActivate() override;
    void OnDeactivate() override;

    // Shows the spread of page: the pages of the spread left behind keep turning until the new
    // spread's odd page has opened (instant: they go at once). The spread shown already does nothing.
    void SetPage(u32 page, bool instant);
    // The layer's appear ratio on the page entity (layers 0 to 4).
    void SetLayerRatio(u32 page, u32 layer, f32 ratio);
    static i32 SpreadOf(u32 page) { return i32((page + 1) / 2); }

    i32 GetCurrentSpread() const { return m_iCurrentSpread; }
    u32 GetPageCount() const { return m_vpPages.GetCount(); }
    qCEntityCpntEntitySpawner* GetPage(u32 page) const { return page < m_vpPages.GetCount() ? m_vpPages[page] : nullptr; }
    // The latest entity the page's spawner spawned; null when none.
    qCEntity* GetPageEntity(u32 page) const;
    bool IsWaitingForTurn() const { return m_pTurnListenedState != nullptr; }
    void SetCutsceneContext(qCTkCutsceneSceneContext* context) { m_pCutsceneContext = context; }

    // The first component of entity whose settings carry the name.
    static qIEntityCpnt* FindNamed(const qCEntity* entity, const char* name);

private:
    // Activates the named component of the page (or book) entity; a missing one is reported once.
    qIEntityCpnt* ActivateNamed(qCEntity* entity, const char* name);
    void DetachTurnListener();
    void _OnTurned(qIEntityCpnt* state);

    qCTVector<qCEntityCpntEntitySpawner*> m_vpPages;
    i32 m_iCurrentSpread = -1;
    qIEntityCpnt* m_pTurnListenedState = nullptr;
    qCTkCutsceneSceneContext* m_pCutsceneContext = nullptr;
    bool m_bReportedMissing = false;

    friend class qCTkGrimoireCineBloc;
};

// Pages rendered from a UI description: a render-to-texture component of their own class.
class qCTkEntityCpntCutscenePoemPageSettings : public qCEntityCpntRenderUiToTextureSettings
{
    Q_META_CLASS(qCTkEntityCpntCutscenePoemPageSettings, 0x14612E1Du)

public:
    const qIMetaClass* GetCpntMetaClass() const override;
};

class qCTkEntityCpntCutscenePoemPage : public qCEntityCpntRenderUiToTexture
{
    Q_META_CLASS(qCTkEntityCpntCutscenePoemPage, 0x14612E1Eu)
};

// Carries one number for the level's logic; no behaviour.
class qCTkEntityCpntCutsceneGrimoireTesterSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntCutsceneGrimoireTesterSettings, 0x144EFB53u)

public:
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    u32 m_uValue = 0;
};

class qCTkEntityCpntCutsceneGrimoireTester : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntCutsceneGrimoireTester, 0x144EFB54u)
};

class qCTkGrimoireCineBloc : public qIDurationCineBloc
{
    Q_META_CLASS(qCTkGrimoireCineBloc, 0x14502536u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;
    static constexpr f32 kMinDuration = 0.5f;

    qCTkGrimoireCineBloc();
    qCTkGrimoireCineBloc(const qCTkGrimoireCineBloc& other);
    ~qCTkGrimoireCineBloc() override;

    // The bloc, the duration, layer mode, page, instant; the ratio range and curve from 1.2, the
    // layer from 1.3, book mode and open from 1.4. Names of 1.4 and older are dropped; durations of
    // 1.5 and older below the least one are raised to it.
    bool Serialize(qISerializer& s) override;
    // Never below half a second.
    void SetDuration(f32 duration) override;
    // Follows the cutscene context's current grimoire while active.
    void Activate() override;
    void Deactivate() override;
    void OnStart(const qSTime& time) override;
    void OnUpdate(const qSTime& time) override;

    // The appear ratio at local time.
    f32 RatioAt(f32 localTime) const;
    qCTkEntityCpntCutsceneGrimoire* GetGrimoire() const { return m_pGrimoire; }

    bool m_bLayerMode = false;
    u32 m_uPage = 0;
    u32 m_uLayer = 0;
    bool m_bInstant = false;
    bool m_bBookMode = false;
    bool m_bOpen = false;
    qCVec2 m_v2RatioRange{0.0f, 1.0f};
    qCControlPointCurve m_oRatioCurve;

private:
    qCTkCutsceneSceneContext* Context() const;
    void Apply();
    void _OnGrimoireChanged(qCTkEntityCpntCutsceneGrimoire* grimoire);

    qCTkEntityCpntCutsceneGrimoire* m_pGrimoire = nullptr;
    qCTkCutsceneSceneContext* m_pListenedContext = nullptr;
};
