// The interactor components: an entity's side of the interaction context, meeting the
// interactibles of its type around it (by sphere or through a physics volume) each frame. The
// player, Vudu and attack interactors add their own reactions to the contacts.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "game/player/TkInteractionSceneContext.h"

class qCTkEntityCpntInteractorSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntInteractorSettings, 0x137AD7F2u)

public:
    const qIMetaClass* GetCpntMetaClass() const override;

    u32 m_uInteractionType = 0;
    u32 m_uQueryMode = 0; // 0 sphere, 1 volume
    f32 m_fRadius = 1.0f;
    u32 m_uWord = 0;
};

class qCTkEntityCpntInteractor : public qIEntityCpnt, public qITkInteractor
{
    Q_META_CLASS(qCTkEntityCpntInteractor, 0x137AD7F3u)

public:
    qCTkEntityCpntInteractor() = default;
    qCTkEntityCpntInteractor(const qCTkEntityCpntInteractor& other) : qIEntityCpnt(other), qITkInteractor(other) {}

    // Registered with the scene's interaction context while active.
    void OnActivate() override;
    void OnDeactivate() override;

    u32 GetInteractionType() const override;
    u32 GetQueryMode() const override;
    f32 GetInteractionRadius() const override;
    qCVec3 GetInteractionPosition() const override;
    void ReportInteraction(qITkInteractible& interactible) override;
    void EndInteractionReports() override;

    // The settings' word (0 without settings).
    virtual u32 GetSettingsWord() const;
    // This frame's contacts, complete once the reports have ended.
    const qCTVector<qITkInteractible*>& GetContacts() const { return m_vpContacts; }
    u32 GetEndedFrames() const { return m_uEndedFrames; }

protected:
    const qCTkEntityCpntInteractorSettings* GetInteractorSettings() const
    {
        return static_cast<const qCTkEntityCpntInteractorSettings*>(m_pSettings);
    }

    qCTVector<qITkInteractible*> m_vpContacts;
    qCTVector<qITkInteractible*> m_vpFrameContacts;
    qCTkInteractionSceneContext* m_pContext = nullptr;
    u32 m_uEndedFrames = 0;
};

#define Q_TK_INTERACTOR_CLASSES(Name, settingsId, cpntId)                                                        \
    class qCTkEntityCpnt##Name##Settings : public qCTkEntityCpntInteractorSettings                               \
    {                                                                                                            \
        Q_META_CLASS(qCTkEntityCpnt##Name##Settings, settingsId)                                                 \
                                                                                                                 \
    public:                                                                                                      \
        const qIMetaClass* GetCpntMetaClass() const override;                                                    \
    };                                                                                                           \
    class qCTkEntityCpnt##Name : public qCTkEntityCpntInteractor                                                 \
    {                                                                                                            \
        Q_META_CLASS(qCTkEntityCpnt##Name, cpntId)                                                               \
    };

Q_TK_INTERACTOR_CLASSES(PlayerInteractor, 0x13B34651u, 0x13B34652u)
Q_TK_INTERACTOR_CLASSES(InteractorVudu, 0x1434C036u, 0x1434C037u)
Q_TK_INTERACTOR_CLASSES(InteractorAttack, 0x13A8AAE7u, 0x13A8AAE8u)
