// The two timeline blocs of scheduled effects: the event bloc fires a named event when the time
// reaches it, the control bloc starts one named visual effect of its scheduled effect while the
// time is inside its span. Both are bound to a running effect after each copy of the timeline.
#pragma once

#include "game_framework/CineBloc.h"

class qCCheckReport;
class qIBase;
class qIGameNamedEventReceiver;
class qIVisualEffect;
class qCVisualEffectSettings;

class qCVfxEventCineBloc : public qIInstantCineBloc
{
    Q_META_CLASS(qCVfxEventCineBloc, 127731852u)

public:
    static constexpr u16 kVersionMinor = 1;

    // The bloc part; data of 1.0 follow it with the event name, which becomes the bloc's name.
    bool Serialize(qISerializer& s) override;
    // Sends an event of the bloc's name to the listener, then to the cinematic's receiver.
    void OnStart(const qSTime& time) override;

    void SetListener(qIGameNamedEventReceiver* listener) { m_pListener = listener; }
    qIGameNamedEventReceiver* GetListener() const { return m_pListener; }

private:
    qIGameNamedEventReceiver* m_pListener = nullptr; // not owned
};

class qCVfxControlCineBloc : public qIDurationCineBloc
{
    Q_META_CLASS(qCVfxControlCineBloc, 127740852u)

public:
    static constexpr u16 kVersionMinor = 1;

    qCVfxControlCineBloc() : qIDurationCineBloc(1.0f) {}

    // The duration bloc, the VFX name, then (1.1 on) the stored flag.
    bool Serialize(qISerializer& s) override;
    // The VFX name.
    void GetClassLabel(qCTString<qChar>& out) const override { out = m_sVfxName; }
    // Starts the bound effect at the scene's time, whatever the stored flag says.
    void OnStart(const qSTime& time) override;
    // Lets the bound effect end by itself.
    void OnStop(const qSTime& time) override;
    // A warning attached to object when the VFX name is empty, in every pass.
    void Check(u32 pass, qCCheckReport& report, const qIBase* object) override;

    // Binds the effect of the first entry of group named as this bloc: effects holds one instance
    // per entry, in the group's order (null for an entry without one). No name or no match: none.
    void ResolveEffect(const qCVisualEffectSettings& group, const qCTVector<qIVisualEffect*>& effects);
    void SetEffect(qIVisualEffect* effect) { m_pEffect = effect; }
    qIVisualEffect* GetEffect() const { return m_pEffect; }

    qCTString<qChar> m_sVfxName;
    // Kept with the data (1.1 on); starting and stopping ignore it.
    bool m_bStoredFlag = false;

private:
    qIVisualEffect* m_pEffect = nullptr; // a runtime of the scheduled effect; not owned
};
