/*
 * Registers six test objects and implements their behaviour. Each registration names a fill
 * function that sets the class's category and, depending on the class, its version, label and
 * reflected members. The objects don't depend on each other: signals and the sentence resource are
 * held between entering and leaving the scene, key strokes are polled in the game update, and the
 * listener is placed at game start. The Serialize functions chain their parts in stored order and
 * stop at the first one that fails, so reordering the parts changes the data format.
 */
#include "samples/TestObjects.h"

#include "samples/TestObjectSupport.h"

#include "audio_video/audio/AudioModule.h"
#include "entity/gameplay/StoredLayout.h"
#include "game_framework/InputKeys.h"
#include "game_objects/GameObjectClasses.h"
#include "game_objects/LogicSignals.h"
#include "game_framework/InputKeyAction.h"
#include "input/PadManager.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaRegistry.h"
#include "meta/NativeMetaClasses.h"
#include "meta/maths/MathsReflection.h"

#include <algorithm>

using namespace qTestObjects;

namespace
{
// Reflects the same ramp twice, once as the data member and once through GetRamp and SetRamp,
// under separate ids and labels. C must provide both version constants, m_oRamp and the two
// accessors.
template <class C>
void FillRampTest(qIMetaClass* meta, const qCTStringRef<qChar>& label, u32 attributeId, u32 propertyId)
{
    SetTestClass(meta, C::kVersionMajor, C::kVersionMinor, label);
    if (auto* a = Q_META_ATTRIBUTE(meta, C, m_oRamp, attributeId))
        a->SetLabel("Attribute"_qs);
    if (auto* p = Q_META_PROPERTY(meta, C, GetRamp, SetRamp, propertyId))
        p->SetLabel("Property"_qs);
}

void FillColorRampTest(qIMetaClass* meta)
{
    FillRampTest<qCColorRampTestGo>(meta, "Color ramp test"_qs, 955u, 956u);
}

void FillFloatRampTest(qIMetaClass* meta)
{
    FillRampTest<qCFloatRampTestGo>(meta, "Float ramp test"_qs, 958u, 959u);
}

// Sets no version or label, unlike the other fills that go through SetTestClass.
void FillGoReaderTest(qIMetaClass* meta)
{
    SetClassCategory(meta, GetTestCategory());
    Q_META_ATTRIBUTE(meta, qCGoReaderTestGo, m_oReader, 9956u);
}

void FillInputTest(qIMetaClass* meta)
{
    using C = qCInputTestGo;
    SetTestClass(meta, C::kVersionMajor, C::kVersionMinor, "Input test"_qs);
    // Registered before the group below is assigned, so the pad count stays out of that heading.
    Q_META_PROPERTY(meta, C, _Ui_GetRequiredPadscount, _Ui_SetRequiredPadscount, 1461u);
    // The signals and the vibration state show under one heading.
    MetaMemberGroup().Assign("Key strikes"_qs);
    MetaMemberSubGroup().Clear();
    if (auto* a = Q_META_ATTRIBUTE(meta, C, m_oButton0Signal, 1450u))
        a->SetLabel("ButtonQuadDown"_qs);
    if (auto* a = Q_META_ATTRIBUTE(meta, C, m_oButton1Signal, 1451u))
        a->SetLabel("ButtonQuadRight"_qs);
    if (auto* a = Q_META_ATTRIBUTE(meta, C, m_oButton2Signal, 1452u))
        a->SetLabel("ButtonQuadLeft"_qs);
    if (auto* a = Q_META_ATTRIBUTE(meta, C, m_oButton3Signal, 1453u))
        a->SetLabel("ButtonQuadUp"_qs);
    Q_META_ATTRIBUTE(meta, C, m_oVibrationState, 1454u);
}

void FillLocalTest(qIMetaClass* meta)
{
    SetTestClass(meta, qCLocalTestGo::kVersionMajor, qCLocalTestGo::kVersionMinor, "Localization test"_qs);
    Q_META_ATTRIBUTE(meta, qCLocalTestGo, m_oSentence, 85395922u);
}

void FillAudioListenerTest(qIMetaClass* meta)
{
    meta->SetLabel("Audio listener test"_qs);
    SetClassCategory(meta, GetTestCategory());
}
} // namespace

Q_META_CLASS_REGISTER(qCColorRampTestGo, qIImmaterialGo, MetaClassOption_NoCopy, &FillColorRampTest)
Q_META_CLASS_REGISTER(qCFloatRampTestGo, qIImmaterialGo, MetaClassOption_NoCopy, &FillFloatRampTest)
Q_META_CLASS_REGISTER(qCGoReaderTestGo, qIImmaterialGo, MetaClassOption_NoCopy, &FillGoReaderTest)
Q_META_CLASS_REGISTER(qCInputTestGo, qIImmaterialGo, MetaClassOption_NoCopy, &FillInputTest)
// Tools list the plain game-object members: the position is not stored.
Q_META_CLASS_REGISTER(qCLocalTestGo, qCGameObject, MetaClassOption_NoCopy, &FillLocalTest)
Q_META_CLASS_REGISTER(qCAudioListenerTestGo, qCPosRotGo, MetaClassOption_NoCopy, &FillAudioListenerTest)

// ---------------------------------------------------------------------------------------------
// Ramps

qCColorRampTestGo::qCColorRampTestGo()
{
    m_oRamp.SetKey(0.0f, qCColor(0.0f, 0.0f, 0.5f, 1.0f));
    m_oRamp.SetKey(1.0f, qCColor(1.0f, 0.6f, 0.0f, 1.0f));
}

bool qCColorRampTestGo::Serialize(qISerializer& s)
{
    return qIImmaterialGo::Serialize(s) && m_oRamp.Serialize(s);
}

qCFloatRampTestGo::qCFloatRampTestGo()
{
    m_oRamp.SetKey(0.0f, 0.2f);
    m_oRamp.SetKey(1.0f, 0.9f);
}

bool qCFloatRampTestGo::Serialize(qISerializer& s)
{
    return qIImmaterialGo::Serialize(s) && m_oRamp.Serialize(s);
}

// ---------------------------------------------------------------------------------------------
// Reader

qCGoReaderTestGo::qCGoReaderTestGo()
{
    // Ties the reader to this object and makes float the type it works with.
    m_oReader.SetOwner(this, GetMetaType<f32>());
}

qCGoReaderTestGo::~qCGoReaderTestGo()
{
    // The destructor body runs before members and bases are destroyed, so the reader is reset
    // while its owner is still intact.
    m_oReader.Reset();
}

bool qCGoReaderTestGo::Serialize(qISerializer& s)
{
    return qIImmaterialGo::Serialize(s) && m_oReader.Serialize(s);
}

// ---------------------------------------------------------------------------------------------
// Input

qCInputTestGo::qCInputTestGo()
{
    // Asks for GameUpdate calls, on which both the key polling and the vibration copy depend.
    SetHasGameUpdate(true);
}

// Maps 0 to 3 onto the four signal members and gives null from 4 on. GameUpdate dereferences the
// result unchecked because its loop stops at 3.
qCGameCallSignal* qCInputTestGo::Signal(u32 index)
{
    qCGameCallSignal* signals[] = {&m_oButton0Signal, &m_oButton1Signal, &m_oButton2Signal, &m_oButton3Signal};
    return index < 4 ? signals[index] : nullptr;
}

bool qCInputTestGo::Serialize(qISerializer& s)
{
    return qIImmaterialGo::Serialize(s) && SerializeGameCallSignal(s, m_oButton0Signal) &&
           SerializeGameCallSignal(s, m_oButton1Signal) && SerializeGameCallSignal(s, m_oButton2Signal) &&
           SerializeGameCallSignal(s, m_oButton3Signal) && m_oVibrationState.Serialize(s);
}

void qCInputTestGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    StartSignals(GetScene(), {&m_oButton0Signal, &m_oButton1Signal, &m_oButton2Signal, &m_oButton3Signal});
}

void qCInputTestGo::OnExitScene()
{
    // Reverse order of OnEnterScene: the signals stop before the base class leaves the scene.
    StopSignals({&m_oButton0Signal, &m_oButton1Signal, &m_oButton2Signal, &m_oButton3Signal});
    qIImmaterialGo::OnExitScene();
}

void qCInputTestGo::GameUpdate(const qSTime& time)
{
    qIImmaterialGo::GameUpdate(time);
    for (u32 i = 0; i < 4; ++i)
    {
        // Relies on four consecutive key codes starting at FirstPad, in the same order as the
        // signals: i = 2 reads FirstPad + 2 and fires m_oButton2Signal.
        const qSInputKeyState& key = GetInputKeyState(qSInputKeyCode::FirstPad + i);
        if (key.IsJustPressed() && !key.IsBlocked())
            FireSignal(*Signal(i), this);
    }
    // The pad's own rest values stay: only the back-end states follow the edits.
    qCInputPadVibrationState& pad = qCInputPadManager::Get().GetMainState().m_oVibration;
    // Copied on each update, pressed keys or not, so other values written to these six fields of
    // the main pad last only until this object's next update.
    pad.m_oSwitchState = m_oVibrationState.m_oSwitchState;
    pad.m_oXInputState = m_oVibrationState.m_oXInputState;
    pad.m_oSceState = m_oVibrationState.m_oSceState;
    pad.m_bSwitchStateSet = m_oVibrationState.m_bSwitchStateSet;
    pad.m_bSceStateSet = m_oVibrationState.m_bSceStateSet;
    pad.m_bXInputStateSet = m_oVibrationState.m_bXInputStateSet;
}

// The count lives in the pad manager, not in this object, so Serialize does not store it and all
// objects of this class show the same value.
u32 qCInputTestGo::_Ui_GetRequiredPadscount() const
{
    return qCInputPadManager::Get().GetRequestedPadCount();
}

void qCInputTestGo::_Ui_SetRequiredPadscount(u32 count)
{
    // Only the upper end is limited: 7 is passed on as 4, while 0 stays 0.
    qCInputPadManager::Get().SetPadCount(std::min(count, kMaxRequiredPads));
}

// ---------------------------------------------------------------------------------------------
// Localisation

bool qCLocalTestGo::Serialize(qISerializer& s)
{
    // Calls qCGameObject directly and bypasses the immediate base qCPosRotGo, whose data is not
    // part of this format. The class registration names the same base; the two must agree.
    if (!qCGameObject::Serialize(s) || !m_oSentence.Serialize(s))
        return false;
    // The flag's value is unused, but it has to be consumed so that whatever follows in the stream
    // is read from the right place. Objects of the current minor, 1, do not have it.
    if (StoredMinor(s, *s_pMetaClass) == 0)
    {
        bool dropped = false;
        return s.SerializeBool(dropped, "m_bDropped");
    }
    return true;
}

void qCLocalTestGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    // Paired with the release in OnExitScene; the text may finish loading later, which DebugDraw
    // allows for.
    m_oSentence.AcquireResource();
}

void qCLocalTestGo::OnExitScene()
{
    m_oSentence.ReleaseResource();
    qCPosRotGo::OnExitScene();
}

void qCLocalTestGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams&)
{
    if (!renderer || m_oSentence.m_iIndex == -1)
        return;
    qSImDrawParams params(qCColor(1.0f, 1.0f, 1.0f, 1.0f));
    // Until the text is loaded, a substitute is drawn at the same place, so the object is visible
    // in the meantime.
    const qCTString<>& text = m_oSentence.IsTextLoaded() ? m_oSentence.GetText() : GetLocalSentenceNotLoadedText();
    const qCVec3 at = GetPosition() + qCVec3(0.0f, 1.0f, 0.0f);
    renderer->DrawText3d(text, at, 1.0f, params);
    qCVec3 shown;
    // ViewPointOf comes last, so the projection is skipped once the place is logged or while the
    // text is missing. The flag is set only after it succeeds; without a render module a later
    // draw tries again.
    if (!m_bPlaceLogged && m_oSentence.IsTextLoaded() && ViewPointOf(at, shown))
    {
        m_bPlaceLogged = true;
        qLogInfo("Localization test: \"%s\" drawn at %.3f,%.3f", qCTString<>(text).CStr(), f64(shown[0]), f64(shown[1]));
    }
}

// ---------------------------------------------------------------------------------------------
// Audio listener

void qCAudioListenerTestGo::OnGameStart()
{
    qCPosRotGo::OnGameStart();
    // Nothing here repeats this when the object moves; PlaceListener has to be called again for
    // the listener to follow.
    PlaceListener();
}

// Computes the third column of the rotation matrix straight from the quaternion, which must have
// unit length. The identity (0, 0, 0, 1) gives (0, 0, 1); a quarter turn about Y, with Y and W
// about 0.7071, gives (1, 0, 0).
qCVec3 qCAudioListenerTestGo::GetFacing() const
{
    const qCQuaternion q = GetRotation();
    return qCVec3(2.0f * (q.m_fX * q.m_fZ + q.m_fY * q.m_fW), 2.0f * (q.m_fY * q.m_fZ - q.m_fX * q.m_fW),
                  1.0f - 2.0f * (q.m_fX * q.m_fX + q.m_fY * q.m_fY));
}

void qCAudioListenerTestGo::PlaceListener()
{
    // Does nothing without an audio module. The up vector stays world up even when the object is
    // tilted, so only the facing follows its rotation.
    if (qIAudioModule* audio = qIAudioModule::GetInstance())
        audio->SetListener(GetPosition(), GetFacing(), qCVec3(0.0f, 1.0f, 0.0f), qCVec3(0.0f, 0.0f, 0.0f));
}

void qCAudioListenerTestGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCPosRotGo::DebugDraw(renderer, params);
    // The base drawing has already been done at this point; the request suppresses only the icon
    // and the arrow.
    if (!renderer || params.m_abRequests[2])
        return;
    const qCVec3 p = GetPosition();
    renderer->DrawClassIcon(GetMetaClass(), p, 1.0f, 0, false);
    // Default parameters: a block of zeros would switch the lines off.
    renderer->DrawArrow(p, p + GetFacing() * 3.0f, 0.3f, qSImDrawParams::GetDefault());
}
