// The game's own cinematic blocs for cutscenes: a span during which the skip key jumps the
// cinematic to the span's end, and a span during which a game pad vibrates.
#pragma once

#include "game_framework/CineBloc.h"
#include "game_framework/InputKeyAction.h"

struct qSTkVibrationRequest;
class qCTkInputSceneContext;

class qCTkSkipCineBloc : public qIDurationCineBloc
{
    Q_META_CLASS(qCTkSkipCineBloc, 0x13E88D03u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    // The skip key of the project's key table.
    static constexpr u32 kSkipKeyCode = 95;

    qCTkSkipCineBloc() : qIDurationCineBloc(1.0f) {}
    // The copy builds its key action from the source's keys.
    qCTkSkipCineBloc(const qCTkSkipCineBloc& other) : qIDurationCineBloc(other), m_oSkipAction(other.m_oSkipAction) {}
    ~qCTkSkipCineBloc() override;

    // The key action joins the registered actions, on top, while the bloc plays.
    void OnStart(const qSTime& time) override;
    void OnStop(const qSTime& time) override;
    // A fresh press that no other action took skips to the bloc's end.
    void OnUpdate(const qSTime& time) override;

    qCInputKeyAction& GetSkipAction() { return m_oSkipAction; }

private:
    qCInputKeyAction m_oSkipAction;
};

class qCTkVibrationCineBloc : public qIDurationCineBloc
{
    Q_META_CLASS(qCTkVibrationCineBloc, 0x154D96F4u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCTkVibrationCineBloc() : qIDurationCineBloc(1.0f) {}
    // The copy holds no request.
    qCTkVibrationCineBloc(const qCTkVibrationCineBloc& other);
    ~qCTkVibrationCineBloc() override;

    // The bloc, the duration, the intensity, the motors, the target.
    bool Serialize(qISerializer& s) override;
    // Pads 0 and 1 vibrate until the bloc stops; another target plays silently.
    void OnStart(const qSTime& time) override;
    void OnStop(const qSTime& time) override;
    void OnUpdate(const qSTime&) override {}

    const qSTkVibrationRequest* GetRequest() const { return m_pRequest; }

    i32 m_iTarget = 0;
    i32 m_iMotors = 2; // 0 and 1 one motor each, 2 both
    f32 m_fIntensity = 1.0f;

private:
    qCTkInputSceneContext* InputContext() const;
    void StopRequest();

    qSTkVibrationRequest* m_pRequest = nullptr;
    qCTkInputSceneContext* m_pRequestContext = nullptr;
};
