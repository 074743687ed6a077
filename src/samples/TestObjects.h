// Test objects a designer places in a test level, one engine feature each: ramps reflected both as
// a data member and as a property, a game-object reader, pad strokes and vibration, a localised
// sentence, and the audio listener.
#pragma once

#include "game_framework/GameCall.h"
#include "game_objects/GameObject.h"
#include "game_objects/GoReader.h"
#include "game_objects/PosRotGo.h"
#include "input/PadVibration.h"
#include "maths/Ramp.h"
#include "resources/LocalSentence.h"

class qCColorRampTestGo : public qIImmaterialGo
{
    Q_META_CLASS(qCColorRampTestGo, 954u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // Keys (0, dark blue) and (1, orange) over the whole float range.
    qCColorRampTestGo();

    // The game-object part, then the ramp.
    bool Serialize(qISerializer& s) override;

    const qCColorRamp& GetRamp() const { return m_oRamp; }
    void SetRamp(const qCColorRamp& ramp) { m_oRamp = ramp; }

    qCColorRamp m_oRamp;
};

class qCFloatRampTestGo : public qIImmaterialGo
{
    Q_META_CLASS(qCFloatRampTestGo, 957u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // Keys (0, 0.2) and (1, 0.9) over the whole float range.
    qCFloatRampTestGo();

    bool Serialize(qISerializer& s) override;

    const qCFloatRamp& GetRamp() const { return m_oRamp; }
    void SetRamp(const qCFloatRamp& ramp) { m_oRamp = ramp; }

    qCFloatRamp m_oRamp;
};

// Holds one reader of a float member of another object; reads nothing itself.
class qCGoReaderTestGo : public qIImmaterialGo
{
    Q_META_CLASS(qCGoReaderTestGo, 9955u)

public:
    qCGoReaderTestGo();
    ~qCGoReaderTestGo() override;

    // The game-object part, then the reader.
    bool Serialize(qISerializer& s) override;

    qCGoReader m_oReader;
};

class qCInputTestGo : public qIImmaterialGo
{
    Q_META_CLASS(qCInputTestGo, 9954u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    static constexpr u32 kMaxRequiredPads = 4;

    qCInputTestGo();

    // The game-object part, the four signals, then the vibration state.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    // Strokes of the first pad's four face buttons fire their signals in index order; then the
    // vibration state goes to the main pad (its default motor values excepted).
    void GameUpdate(const qSTime& time) override;

    // The input system's required pad count; set values above 4 become 4.
    u32 _Ui_GetRequiredPadscount() const;
    void _Ui_SetRequiredPadscount(u32 count);

    qCGameCallSignal m_oButton0Signal{this};
    qCGameCallSignal m_oButton1Signal{this};
    qCGameCallSignal m_oButton2Signal{this};
    qCGameCallSignal m_oButton3Signal{this};
    qCInputPadVibrationState m_oVibrationState;

private:
    qCGameCallSignal* Signal(u32 index);
};

class qCLocalTestGo : public qCPosRotGo
{
    Q_META_CLASS(qCLocalTestGo, 85395921u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCLocalTestGo() = default;

    // Only the plain game-object part and the sentence: the position is not stored. Objects of
    // minor 0 hold one more flag, read and dropped.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    // The sentence one unit above the object, in white; nothing without a sentence index. The
    // first drawing of a loaded text logs where the view shows it.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    qCLocalSentence m_oSentence;

private:
    bool m_bPlaceLogged = false;
};

class qCAudioListenerTestGo : public qCPosRotGo
{
    Q_META_CLASS(qCAudioListenerTestGo, 951u)

public:
    qCAudioListenerTestGo() = default;

    void OnGameStart() override;
    // Puts the audio listener at the object, facing its +Z axis, up (0, 1, 0), at rest.
    void PlaceListener();
    // The rotated +Z axis.
    qCVec3 GetFacing() const;
    // The class icon and a three-unit arrow along the facing, unless the third request is set.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
};
