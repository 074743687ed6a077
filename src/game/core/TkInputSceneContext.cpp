/*
 * Decides which device, keyboard or pad, drives each of the two players and binds the input
 * actions and sticks to match. Pad events and player 2 joining or quitting mostly just drop
 * devices and raise a flag; the next update then assigns devices and rebinds everything, unless a
 * modal message is open. Play state changes switch the play actions and the sticks off and on
 * without touching the assignment. The same bindings are published as on-screen prompts. Vibration
 * requests are owned here and reach whichever pad the player holds at that moment.
 */
#include "game/core/TkInputSceneContext.h"
#include "game/core/TkGameScene.h"
#include "game_framework/Game.h"
#include "meta/MetaRegistry.h"

#include "game/progression/TkProgressionContexts.h"
#include "game/progression/TkSettingsProfile.h"
#include "game_framework/GameScene.h"
#include "game_objects/GameInputAtlas.h"
#include "input/PadManager.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "platform/Keyboard.h"

#include <algorithm>
#include <cstring>

namespace
{
using K = qSInputKeyCode;

// Pad device values double as pad slot numbers throughout: they are compared with GetOpenSlot and
// passed on as slots.
bool IsPadSlot(i32 device)
{
    return device >= qCTkInputSceneContext::DevicePad0 && device <= qCTkInputSceneContext::DevicePad3;
}

bool IsIndexedPadKey(u32 code)
{
    // Spans the buttons of all four slots; a code outside the range is not tied to a slot.
    return code >= K::IndexedPad && code < K::IndexedPad + 4 * K::kPadKeyCount;
}

// A button of any indexed pad moved to the pad of slot.
u32 MoveToSlot(u32 code, i32 slot)
{
    // The remainder drops the slot the code came from and keeps the button: button 7 of slot 0
    // moved to slot 2 becomes button 7 of slot 2.
    return K::GetPadKey(u32(slot), (code - K::IndexedPad) % K::kPadKeyCount);
}

// The pad manager's slots 0 to 3 in order are the driver's open pads.
class CPadManagerPort : public qITkPadPort
{
public:
    // Counts occupied slots only. The index arguments of this port run over these open pads,
    // whereas the slot arguments are the manager's own slot numbers.
    u32 GetOpenCount() const override
    {
        u32 count = 0;
        for (u32 i = 0; i < qCInputPadManager::kSlotCount; ++i)
            count += Manager().GetSlot(i) != nullptr;
        return count;
    }
    i32 GetOpenSlot(u32 index) const override
    {
        const qCInputPadManager::SPadNode* node = Open(index);
        return node ? node->m_iSlot : -1;
    }
    bool HasActivity(u32 index) const override
    {
        const qCInputPadManager::SPadNode* node = Open(index);
        return node && !node->m_oState.IsNeutral();
    }
    u32 GetWantedCount() const override { return Manager().GetEffectivePadCount(); }
    void SetWantedCount(u32 count) override { Manager().SetPadCount(count); }
    void Refresh() override { Manager().DetectPads(false); }
    void Close(u32 index) override
    {
        if (qCInputPadManager::SPadNode* node = Open(index))
            Manager().RemovePad(node);
    }
    f32 GetMotor(i32 slot, u32 motor) const override
    {
        // A negative slot is caught before the cast to unsigned, which would turn it into a huge
        // slot number.
        const qCInputPadManager::SPadNode* node = slot >= 0 ? Manager().GetSlot(u32(slot)) : nullptr;
        if (!node)
            return 0.0f;
        const qCInputPadVibrationState& v = node->m_oState.m_oVibration;
        // Motor 0 is the right default motor and any other value reads the left one; SetMotor
        // below maps them the same way.
        return motor == 0 ? v.m_fDefaultRight : v.m_fDefaultLeft;
    }
    void SetMotor(i32 slot, u32 motor, f32 value) override
    {
        qCInputPadManager::SPadNode* node = slot >= 0 ? Manager().GetSlot(u32(slot)) : nullptr;
        if (!node)
            return;
        qCInputPadVibrationState& v = node->m_oState.m_oVibration;
        (motor == 0 ? v.m_fDefaultRight : v.m_fDefaultLeft) = value;
    }
    void Listen(qCTkInputSceneContext* context, bool on) override
    {
        // Adding and removing must pass the same context and function, as the pair identifies the
        // listener.
        if (on)
            Manager().AddSlotListener(context, &OnSlot);
        else
            Manager().RemoveSlotListener(context, &OnSlot);
    }

private:
    static qCInputPadManager& Manager() { return qCInputPadManager::Get(); }
    static qCInputPadManager::SPadNode* Open(u32 index)
    {
        // The countdown runs only for occupied slots, because && skips it for a null node. With
        // pads in slots 0 and 2, index 1 therefore finds slot 2.
        for (u32 i = 0; i < qCInputPadManager::kSlotCount; ++i)
            if (qCInputPadManager::SPadNode* node = Manager().GetSlot(i); node && index-- == 0)
                return node;
        return nullptr;
    }
    static void OnSlot(void* context, const qCInputPadManager::SSlotChange& change)
    {
        // A pad replaced by another in the same slot counts as neither removed nor added, and
        // OnPadEvent then does nothing: the player keeps the slot.
        const bool removed = change.m_pOld && !change.m_pNew;
        const bool added = change.m_pNew && !change.m_pOld;
        static_cast<qCTkInputSceneContext*>(context)->OnPadEvent(removed, added, change.m_iSlot);
    }
};
} // namespace

qITkPadPort& GetTkPadManagerPort()
{
    // The port has no state of its own, so one object serves every context.
    static CPadManagerPort s_oPort;
    return s_oPort;
}

qCTkInputSceneContext::qCTkInputSceneContext()
{
    m_oUpdateStep.BindMember<&qCTkInputSceneContext::Update>(this);
}

qCTkInputSceneContext::~qCTkInputSceneContext()
{
    // Frees the remaining requests and stops their motors through the pad port, so a port that is
    // set must still be alive here.
    StopAllVibrations(false);
}

void qCTkInputSceneContext::Attach(qIGameScene* scene)
{
    qIGameSceneContext::Attach(scene);
    // The actions get their repeat times here but no keys; those come with the first Rebind.
    m_pActions = std::make_unique<qCInputKeyAction[]>(qSTkInputActions::kCount);
    for (u32 i = 0; i < qSTkInputActions::kCount; ++i)
        if (qSTkInputActions::Get(i).m_bRepeat)
            m_pActions[i].SetRepeat(qSTkInputActions::kRepeatTime, qSTkInputActions::kRepeatTime);
    for (u32 p = 0; p < 2; ++p)
    {
        m_aLeftSticks[p] = qSInputStickBinding(true, qSInputStickBinding::kPadNone);
        m_aRightSticks[p] = qSInputStickBinding(false, qSInputStickBinding::kPadNone);
    }
    // Listening starts before the wanted count is set below, so that any slot change it brings
    // reaches OnPadEvent.
    if (m_pPads)
        m_pPads->Listen(this, true);
    m_oUpdateStep.SetPriority(kStepPriority);
    if (scene)
        scene->GetUnscaledSteps().AddStep(&m_oUpdateStep);
    if (m_pPads)
        m_pPads->SetWantedCount(1);
}

void qCTkInputSceneContext::Detach(qIGameScene* scene)
{
    // Unregistered before the array is freed, so that no registered action is left pointing into
    // released memory. Afterwards GetAction gives null and Rebind returns at once.
    if (m_pActions)
        for (u32 i = 0; i < qSTkInputActions::kCount; ++i)
            m_pActions[i].Unregister();
    m_pActions.reset();
    StopAllVibrations(false);
    if (m_pPads)
        m_pPads->Listen(this, false);
    if (scene)
        scene->GetUnscaledSteps().UnlinkStep(&m_oUpdateStep);
    // The flag tells whether the listener was connected; the world state must outlive this call if
    // it was.
    if (m_pWorldState && m_bWorldStateListener)
        m_pWorldState->GetPlayStateListeners().RemoveMember<&qCTkInputSceneContext::OnPlayStateChanged>(this);
    m_bWorldStateListener = false;
    qIGameSceneContext::Detach(scene);
}

qCInputKeyAction* qCTkInputSceneContext::GetAction(u32 index) const
{
    return m_pActions && index < qSTkInputActions::kCount ? &m_pActions[index] : nullptr;
}

void qCTkInputSceneContext::StartInputs()
{
    RefreshPadsAndPrompts();
    // The flag keeps a second StartInputs from connecting the listener twice, which would run
    // every play state change twice.
    if (!m_bWorldStateListener && m_pWorldState)
    {
        m_pWorldState->GetPlayStateListeners().ConnectMember<&qCTkInputSceneContext::OnPlayStateChanged>(this);
        m_bWorldStateListener = true;
    }
}

void qCTkInputSceneContext::StopInputs()
{
    if (m_bWorldStateListener && m_pWorldState)
        m_pWorldState->GetPlayStateListeners().RemoveMember<&qCTkInputSceneContext::OnPlayStateChanged>(this);
    // Cleared even without a world state, so that a later StartInputs can connect again.
    m_bWorldStateListener = false;
    if (qCGameInputAtlasManager* prompts = qCGameInputAtlasManager::GetInstance())
        prompts->Clear();
}

void qCTkInputSceneContext::RefreshPadsAndPrompts()
{
    if (m_pPads)
    {
        // Closes surplus pads from the highest slot down: with slots 0, 1 and 3 open and one pad
        // wanted, slot 3 goes first, then slot 1, and slot 0 stays.
        while (m_pPads->GetOpenCount() > m_pPads->GetWantedCount())
        {
            // The open pad with the highest slot; of equal slots the first.
            u32 highest = 0;
            for (u32 i = 1; i < m_pPads->GetOpenCount(); ++i)
                if (m_pPads->GetOpenSlot(i) > m_pPads->GetOpenSlot(highest))
                    highest = i;
            const u32 before = m_pPads->GetOpenCount();
            m_pPads->Close(highest);
            // A close that does not lower the count would otherwise repeat this loop forever.
            if (m_pPads->GetOpenCount() >= before)
                break;
        }
    }
    if (qCGameInputAtlasManager* prompts = qCGameInputAtlasManager::GetInstance())
    {
        // A set of that name made earlier (here or by a screen of its own) stays.
        auto set = [prompts](const char* name, qCGameInputAtlas* shared) {
            const qCTStringRef<qChar> key(name);
            if (qCGameInputAtlas* found = prompts->FindAtlas(key))
                return found;
            // With a shared atlas given, the name becomes one more key to it; without one, the
            // name gets a new atlas of its own.
            qCGameInputAtlas* atlas = shared ? shared : prompts->CreateAtlas();
            prompts->RegisterAtlas(key, atlas);
            return atlas;
        };
        qCGameInputAtlas* xbox = set("", nullptr);
        set("PAD_X360", xbox);
        set("PAD_XONE", xbox);
        for (const char* kind : {"XSERIES controller", "PAD_DSS", "PAD_DS4", "PAD_NSNP"})
            set(kind, nullptr);
        qCGameInputAtlas* keyboard = set("KEYBOARD", nullptr);
        // The atlas shared by the two Xbox names is also the default one.
        prompts->SetDefaultAtlas(xbox);
        prompts->SetKeyboardAtlas(keyboard);
        prompts->Refresh();
    }
    PublishPrompts();
}

bool qCTkInputSceneContext::IsPlayEnabled() const
{
    // Without a world state play counts as enabled; with one, play state 0 is the only state that
    // disables it.
    return !m_pWorldState || m_pWorldState->GetPlayState() != 0;
}

u32 qCTkInputSceneContext::GetProfileKey(u32 index) const
{
    // The index is not checked against the profile's array, so callers must stay below kCount.
    return m_pProfile ? m_pProfile->m_auPrimaryBindings[index] : qSTkInputActions::GetDefaultKey(index);
}

i32 qCTkInputSceneContext::GetActionDevice(u32 index) const
{
    if (index < qSTkInputActions::kCount)
    {
        switch (qSTkInputActions::Get(index).m_eOwner)
        {
        case qSTkInputActionDef::AnyDevice: return DeviceAny;
        case qSTkInputActionDef::Player2: return m_iPlayer2Device;
        default: break;
        }
    }
    // Reached by player 1's actions and also by an index outside the table.
    return m_iPlayer1Device;
}

i32 qCTkInputSceneContext::GetPadForDevice(i32 device) const
{
    if (!IsPadSlot(device) || !m_pPads)
        return -1;
    // Translates a slot into a position among the open pads: with slots 0 and 2 open, device 2
    // gives 1 and device 1 gives -1.
    for (u32 i = 0; i < m_pPads->GetOpenCount(); ++i)
        if (m_pPads->GetOpenSlot(i) == device)
            return i32(i);
    return -1;
}

void qCTkInputSceneContext::Rebind()
{
    if (!m_pActions)
        return;
    for (u32 j = 0; j < qSTkInputActions::kCount; ++j)
    {
        const qSTkInputActionDef& def = qSTkInputActions::Get(j);
        const i32 c = GetActionDevice(j);
        u32 e = def.m_uSecondary;
        // The secondary key survives only where it fits the device. A pad button moves to the
        // player's slot, or is dropped when the player is not on a pad; a code up to
        // K::MouseWheelDown is kept for the keyboard alone. For Navigate Up on pad 2, buttons 12
        // and 16 of slot 2 are bound, and on the keyboard just the profile's key.
        if (IsIndexedPadKey(e))
            e = IsPadSlot(c) ? MoveToSlot(e, c) : K::NoKey;
        else if (e >= 1 && e <= K::MouseWheelDown && c != DeviceKeyboard)
            e = K::NoKey;
        // With DeviceNone no branch below fills these, so the action stays active but has no key
        // to trigger it.
        u32 keys[3] = {K::NoKey, K::NoKey, K::NoKey};
        if (c == DeviceKeyboard)
        {
            keys[0] = GetProfileKey(j);
            keys[1] = e;
        }
        else if (IsPadSlot(c))
        {
            keys[0] = IsIndexedPadKey(def.m_uPad) ? MoveToSlot(def.m_uPad, c) : def.m_uPad;
            keys[1] = e;
        }
        else if (c == DeviceAny)
        {
            // Any-device actions take the table's key, not the profile's, and their pad button is
            // not moved to a slot.
            keys[0] = def.m_uKey;
            keys[1] = def.m_uPad;
            keys[2] = e;
        }
        qCInputKeyAction& action = m_pActions[j];
        for (u32 slot = 0; slot < 3; ++slot)
            action.SetKey(slot, keys[slot], InputModifier_Any);
        action.SetGroupLabel("");
        action.SetName(def.m_pName);
        if (action.GetCategoryMask() != def.m_uGroup)
            action.SetCategoryMask(def.m_uGroup);
        // The keys of an any-device action come from the table alone and are the same on each
        // rebind, so once registered it can stay. The others are unregistered and activated afresh
        // with their new keys.
        if (c == DeviceAny && action.IsRegistered())
            continue;
        if (action.IsRegistered())
            action.Unregister();
        action.Activate();
    }
    for (u32 p = 0; p < 2; ++p)
    {
        const i32 device = p ? m_iPlayer2Device : m_iPlayer1Device;
        // Unforced, so in play state 0 the sticks stay cleared. While only the camera may move,
        // the left stick is left alone and the right one still follows its device.
        if (m_bCameraOnly)
            BindRightStick(p, device, false);
        else
            BindSticks(p, device, false);
    }
    PublishPrompts();
    // Told last, when keys, sticks and prompts already match the new devices.
    m_oRebindListeners.Invoke(true);
}

void qCTkInputSceneContext::BindSticks(u32 player, i32 device, bool force)
{
    BindLeftStick(player, device, force);
    BindRightStick(player, device, force);
}

void qCTkInputSceneContext::BindLeftStick(u32 player, i32 device, bool force)
{
    // Returns with the old binding untouched. DeviceNone passes the test on purpose of clearing:
    // it takes neither keys nor a pad, which is how ClearSticks empties a stick.
    if ((!force && !IsPlayEnabled()) || device == DeviceAny || device < 0 || device > DeviceNone)
        return;
    qSInputStickBinding& stick = GetLeftStick(player);
    const bool french = IsPlatformKeyboardFrench();
    const bool keyboard = device == DeviceKeyboard;
    // Movement indices 0 to 3 are read as up, down, left and right. A zero means no key, so a
    // player on a pad gets nothing from the keyboard.
    stick.m_aiUp[0] = keyboard ? i32(qSTkInputActions::GetMovementKey(0, french)) : 0;
    stick.m_aiDown[0] = keyboard ? i32(qSTkInputActions::GetMovementKey(1, french)) : 0;
    stick.m_aiLeft[0] = keyboard ? i32(qSTkInputActions::GetMovementKey(2, french)) : 0;
    stick.m_aiRight[0] = keyboard ? i32(qSTkInputActions::GetMovementKey(3, french)) : 0;
    stick.m_aiUp[1] = stick.m_aiDown[1] = stick.m_aiLeft[1] = stick.m_aiRight[1] = 0;
    // Either the keys above or this pad drives the stick, never both.
    stick.m_iPad = IsPadSlot(device) ? device : qSInputStickBinding::kPadNone;
    stick.m_bLeftStick = true;
    // Drops any override, so that the stick follows its new device.
    stick.SetOverride(false, qCVec2(0.0f, 0.0f));
}

void qCTkInputSceneContext::BindRightStick(u32 player, i32 device, bool force)
{
    if ((!force && !IsPlayEnabled()) || device == DeviceAny || device < 0 || device > DeviceNone)
        return;
    qSInputStickBinding& stick = GetRightStick(player);
    const bool keyboard = device == DeviceKeyboard;
    // The arrow keys do not depend on the keyboard layout, unlike the letters of the left stick.
    stick.m_aiUp[0] = keyboard ? i32(K::Up) : 0;
    stick.m_aiDown[0] = keyboard ? i32(K::Down) : 0;
    stick.m_aiLeft[0] = keyboard ? i32(K::Left) : 0;
    stick.m_aiRight[0] = keyboard ? i32(K::Right) : 0;
    stick.m_aiUp[1] = stick.m_aiDown[1] = stick.m_aiLeft[1] = stick.m_aiRight[1] = 0;
    stick.m_iPad = IsPadSlot(device) ? device : qSInputStickBinding::kPadNone;
    stick.m_bLeftStick = false;
    stick.SetOverride(false, qCVec2(0.0f, 0.0f));
}

void qCTkInputSceneContext::ClearSticks()
{
    for (u32 p = 0; p < 2; ++p)
    {
        // Forced, because an unforced bind returns early in play state 0, which is when this is
        // called.
        BindLeftStick(p, DeviceNone, true);
        BindRightStick(p, DeviceNone, true);
    }
}

const qSKeyBindingEntry* qCTkInputSceneContext::FindPrompt(const char* name) const
{
    const qCGameInputAtlasManager* prompts = qCGameInputAtlasManager::GetInstance();
    return prompts ? prompts->FindAction(qCTStringRef<qChar>(name)) : nullptr;
}

void qCTkInputSceneContext::PublishPrompts()
{
    qCGameInputAtlasManager* prompts = qCGameInputAtlasManager::GetInstance();
    if (!prompts)
        return;
    auto publish = [prompts](const char* name, u32 key, u32 pad, u32 lower) {
        // With neither a key nor a button there is nothing to show, and an entry made earlier
        // stays as it was.
        if (key == K::NoKey && pad == K::NoKey)
            return;
        qSKeyBindingEntry& entry = prompts->FindOrAddAction(qCTStringRef<qChar>(name));
        // Turns the pad code into a button number counted from the given start: code 79 with start
        // 72 gives button 7. A code below the start gives no button.
        const u32 button = pad != K::NoKey && pad >= lower ? pad - lower : K::NoKey;
        // Only the first key of the keyboard group and of each pad row is used.
        for (u32 g = 0; g < qSKeyBindingEntry::kGroupCount; ++g)
            for (u32 i = 0; i < qSKeyBindingEntry::kGroupSize; ++i)
                entry.m_aauCodes[g][i] = i ? qSKeyBindingEntry::kNoKey : (g ? button : key);
    };
    for (u32 j = 0; j < qSTkInputActions::kCount; ++j)
    {
        const qSTkInputActionDef& def = qSTkInputActions::Get(j);
        // The any-device actions' buttons show as tool-pad buttons, the others' as first-pad ones.
        const u32 lower = def.m_eOwner == qSTkInputActionDef::AnyDevice ? 48 : 72;
        publish(def.m_pName, GetProfileKey(j), def.m_uPad, lower);
    }
    const bool french = IsPlatformKeyboardFrench();
    for (u32 i = 0; i < 4; ++i)
        publish(qSTkInputActions::GetMovementName(i), qSTkInputActions::GetMovementKey(i, french),
                qSTkInputActions::GetMovementPadButton(i), 72);
}

void qCTkInputSceneContext::LogPlayerDevice(u32 player) const
{
    const i32 device = player ? m_iPlayer2Device : m_iPlayer1Device;
    if (device == DeviceKeyboard)
    {
        const bool french = IsPlatformKeyboardFrench();
        // Indices 0, 2, 1 and 3 print as up, left, down and right, so the line reads W A S D, or Z
        // Q S D on a French layout.
        qLogInfo("Game: player %u on the keyboard, moves %s %s %s %s", player + 1,
                 K::GetDisplayName(qSTkInputActions::GetMovementKey(0, french)),
                 K::GetDisplayName(qSTkInputActions::GetMovementKey(2, french)),
                 K::GetDisplayName(qSTkInputActions::GetMovementKey(1, french)),
                 K::GetDisplayName(qSTkInputActions::GetMovementKey(3, french)));
    }
    else if (IsPadSlot(device))
        qLogInfo("Game: player %u on pad %d", player + 1, device);
    else
        qLogInfo("Game: player %u has no device", player + 1);
}

void qCTkInputSceneContext::SetPlayerDevice(u32 player, i32 device, bool rebind)
{
    i32& current = player ? m_iPlayer2Device : m_iPlayer1Device;
    // An unchanged device returns before the vibrations are stopped, and no rebind happens even if
    // one was asked for.
    if (current == device)
        return;
    // The motors must be stopped before the device changes, because ZeroMotor looks up the
    // player's current pad; later it would reach the new pad and leave the old one shaking. Three
    // stops are needed since StopVibrations matches the motor value exactly, and 2 stands for both
    // motors.
    if (IsPadSlot(current))
    {
        ZeroMotor(player, 2);
        StopVibrations(player, 0);
        StopVibrations(player, 1);
        StopVibrations(player, 2);
    }
    current = device;
    LogPlayerDevice(player);
    // Callers that change both players pass false and rebind once at the end.
    if (rebind)
        Rebind();
}

void qCTkInputSceneContext::LoseDevice(u32 player)
{
    // No rebind here: the actions keep their old keys until the next Rebind.
    SetPlayerDevice(player, DeviceNone, false);
}

bool qCTkInputSceneContext::IsModalMessageOpen(const qIGame* game)
{
    // A modal system message waits for an answer: devices are not reassigned under it.
    const qIMetaClass* modal = FindMetaClassByName("qCModalSystemMessageGs", false);
    // A missing game or an unknown class name counts as no message open.
    return game && modal && game->GetStateStack().FindStateOfKind(modal) != nullptr;
}

void qCTkInputSceneContext::Update(const qSTime& time)
{
    (void)time;
    const auto* scene = dynamic_cast<const qCGameScene*>(GetScene());
    const qIGame* game = scene ? scene->GetGame() : nullptr;
    if (qCTkGameScene::HasDeveloperFeatures())
    {
        const auto* gameScene = dynamic_cast<const qCTkGameScene*>(scene);
        const bool freeCamera =
            game && game->IsFreeCameraFirstView() && gameScene && gameScene->IsFreeCameraSwitchOn();
        // Acts only when the switch changes, as the call rebinds the left sticks by force and
        // should not do so on each update.
        if (freeCamera != m_bFreeCamera)
        {
            m_bFreeCamera = freeCamera;
            DisableAllInputsExceptCamera(freeCamera);
        }
    }
    // Looks for pads on each update until as many are open as are wanted.
    if (m_pPads && m_pPads->GetOpenCount() < m_pPads->GetWantedCount())
        m_pPads->Refresh();
    // While a modal message is open the flag stays raised, so the assignment is made up for on the
    // first update after it closes.
    if (!IsModalMessageOpen(game) &&
        (m_bReassign || m_iPlayer1Device == DeviceNone || (m_bPlayer2Joined && m_iPlayer2Device == DeviceNone)))
    {
        AssignDevices();
        m_bReassign = false;
    }
    // Player 2 still waits for a device, for instance when player 1 has the keyboard and no pad is
    // open; player 1 does not switch devices meanwhile.
    if (m_bPlayer2Joined && m_iPlayer2Device == DeviceNone)
        return;
    if (m_iPlayer1Device != DeviceKeyboard)
    {
        // Any fresh, unblocked key press moves player 1 from a pad to the keyboard, unless player
        // 2 has it. The first such key ends the update either way, so pad activity is not looked
        // at.
        for (u32 code = K::A; code <= K::LastKeyboard; ++code)
        {
            const qSInputKeyState& state = GetInputKeyState(code);
            if (!state.IsJustPressed() || state.IsBlocked())
                continue;
            if (m_iPlayer2Device != DeviceKeyboard)
                SetPlayerDevice(0, DeviceKeyboard, true);
            return;
        }
    }
    // The way back from keyboard to pad: only the first open pad is watched, and not if player 2
    // holds it.
    if (m_iPlayer1Device == DeviceKeyboard && m_pPads && m_pPads->GetOpenCount() > 0 && m_pPads->HasActivity(0))
    {
        const i32 slot = m_pPads->GetOpenSlot(0);
        if (slot != m_iPlayer2Device)
            SetPlayerDevice(0, slot, true);
    }
}

void qCTkInputSceneContext::AssignDevices()
{
    bool changed = false;
    const u32 open = m_pPads ? m_pPads->GetOpenCount() : 0;
    if (m_iPlayer1Device == DeviceNone)
    {
        // Player 1 takes the first open pad that is not player 2's, else the keyboard. With slots
        // 0 and 1 open and player 2 on slot 0, slot 1 is chosen.
        i32 chosen = DeviceKeyboard;
        for (u32 i = 0; i < open; ++i)
        {
            if (m_pPads->GetOpenSlot(i) != m_iPlayer2Device)
            {
                chosen = m_pPads->GetOpenSlot(i);
                break;
            }
        }
        // Player 1 has precedence: player 2 gives up the keyboard and is looked after by the next
        // block, which may find nothing and leave player 2 without a device.
        if (chosen == DeviceKeyboard && m_iPlayer2Device == DeviceKeyboard)
            LoseDevice(1);
        SetPlayerDevice(0, chosen, false);
        changed = true;
    }
    if (m_bPlayer2Joined && m_iPlayer2Device == DeviceNone)
    {
        bool found = false;
        // With two or more pads open the search starts at the second: with slots 0 and 1 open and
        // player 1 on the keyboard, player 2 gets slot 1 and slot 0 stays free for player 1.
        for (u32 i = open > 1 ? 1 : 0; i < open; ++i)
        {
            if (m_pPads->GetOpenSlot(i) != m_iPlayer1Device)
            {
                SetPlayerDevice(1, m_pPads->GetOpenSlot(i), false);
                found = changed = true;
                break;
            }
        }
        // The keyboard is the last resort and is never shared. If player 1 has it, player 2 stays
        // on DeviceNone and Update tries again.
        if (!found && m_iPlayer1Device != DeviceKeyboard)
        {
            SetPlayerDevice(1, DeviceKeyboard, false);
            Rebind();
        }
    }
    if (changed)
        Rebind();
}

void qCTkInputSceneContext::OnPadEvent(bool removed, bool added, i32 slot)
{
    if (removed && !added)
    {
        // Only the device is dropped here; choosing a new one waits for the next update, which
        // also respects an open modal message.
        if (slot == m_iPlayer1Device)
        {
            LoseDevice(0);
            m_bReassign = true;
        }
        else if (slot == m_iPlayer2Device)
        {
            LoseDevice(1);
            m_bReassign = true;
            // The companion player 2 steered returns to the player.
            m_oPlayer2PadLostListeners.Invoke(false);
        }
    }
    else if (added && !removed)
    {
        // A new pad alone does not disturb players who both have a device.
        m_bReassign = m_iPlayer1Device == DeviceNone || (m_bPlayer2Joined && m_iPlayer2Device == DeviceNone);
        const u32 open = m_pPads ? m_pPads->GetOpenCount() : 0;
        // Both devices are dealt again so that player 1 gets the first pad. Say player 1 is on
        // slot 0, player 2 on the keyboard, and a pad arrives in slot 1: both are dropped, then
        // player 1 takes slot 0 again and player 2 slot 1.
        if (open > 0 && (m_iPlayer2Device == m_pPads->GetOpenSlot(0) || m_iPlayer2Device == DeviceKeyboard))
        {
            LoseDevice(0);
            LoseDevice(1);
            m_bReassign = true;
        }
    }
}

void qCTkInputSceneContext::OnPlayStateChanged(u32 oldState, u32 newState)
{
    // Only entering or leaving state 0 matters; a change between two other states leaves the
    // inputs alone.
    if (newState == 0)
    {
        qCInputKeyAction::EnableCategories(qSTkInputActions::kGroupPlay, false);
        ClearSticks();
    }
    else if (oldState == 0)
    {
        qCInputKeyAction::EnableCategories(qSTkInputActions::kGroupPlay, true);
        // Forced, so the result does not depend on which state the world state reports while its
        // listeners run.
        BindSticks(0, m_iPlayer1Device, true);
        BindSticks(1, m_iPlayer2Device, true);
    }
}

void qCTkInputSceneContext::Player2Join()
{
    if (!m_bPlayer2Joined)
    {
        // Raising the wanted count makes Update look for a second pad if just one is open.
        if (m_pPads)
            m_pPads->SetWantedCount(2);
        m_bPlayer2Joined = true;
        m_bReassign = true;
        if (m_pWorldState)
            m_pWorldState->SetFlag(6, true);
        if (m_pPads && m_pPads->GetOpenCount() > 0 && m_iPlayer2Device == m_pPads->GetOpenSlot(0))
        {
            LoseDevice(0);
            LoseDevice(1);
        }
        qLogInfo("Game: player 2 joined");
    }
    // Told on each call, even when player 2 had already joined; Player2Quit does the same.
    m_oPlayer2Listeners.Invoke(true);
}

void qCTkInputSceneContext::Player2Quit()
{
    if (m_bPlayer2Joined)
    {
        if (m_pPads)
            m_pPads->SetWantedCount(1);
        // Cleared before the device is dropped, so that Update does not find a joined player
        // without a device and assign one again.
        m_bPlayer2Joined = false;
        if (m_iPlayer2Device != DeviceNone)
        {
            LoseDevice(1);
            // With DeviceNone the rebind leaves player 2's actions without keys.
            Rebind();
        }
        if (m_pWorldState)
            m_pWorldState->SetFlag(6, false);
        qLogInfo("Game: player 2 quit");
    }
    m_oPlayer2Listeners.Invoke(false);
}

void qCTkInputSceneContext::RefreshGameplayInputs()
{
    qCInputKeyAction::EnableCategories(qSTkInputActions::kGroupPlay, IsPlayEnabled());
}

void qCTkInputSceneContext::DisableAllInputsExceptCamera(bool on)
{
    qCInputKeyAction::EnableCategories(qSTkInputActions::kGroupPlay, !on);
    for (u32 p = 0; p < 2; ++p)
    {
        // In play state 0 the left sticks are already cleared, so there is nothing to take away.
        if (on && IsPlayEnabled())
            BindLeftStick(p, DeviceNone, true);
        else if (!on)
            BindLeftStick(p, p ? m_iPlayer2Device : m_iPlayer1Device, true);
    }
    // Remembered so that a later Rebind, say after a pad change, does not bring the left sticks
    // back.
    m_bCameraOnly = on;
}

f32 qCTkInputSceneContext::GetVibrationScale() const
{
    if (!m_pProfile)
        return 1.0f;
    // Vibration switched off in the profile gives a scale of 0, whatever the strength.
    return m_pProfile->m_bVibration ? m_pProfile->m_fVibrationStrength : 0.0f;
}

void qCTkInputSceneContext::ZeroMotor(u32 player, u8 motor)
{
    const i32 device = player ? m_iPlayer2Device : m_iPlayer1Device;
    if (!m_pPads || !IsPadSlot(device))
        return;
    // Each test rules out only the other motor, so 0 and 1 stop one motor and any other value,
    // such as 2, stops both.
    if (motor != 1)
        m_pPads->SetMotor(device, 0, 0.0f);
    if (motor != 0)
        m_pPads->SetMotor(device, 1, 0.0f);
}

qSTkVibrationRequest* qCTkInputSceneContext::AddVibration(u32 player, u8 motor, f32 intensity, f32 duration)
{
    if (player > 1)
        return nullptr;
    // The context owns the request until it is stopped, expires or is cleared with the others; the
    // caller gets a borrowed pointer.
    auto* request = new qSTkVibrationRequest();
    const auto* scene = dynamic_cast<const qCGameScene*>(GetScene());
    request->m_fStartTime = scene ? scene->GetSceneTime().m_fTotal : 0.0f;
    request->m_uPlayer = player;
    request->m_uMotor = motor;
    request->m_fDuration = duration;
    request->m_fIntensity = intensity;
    // A holder can keep the serial and look the request up with FindVibration, which gives null
    // once it was deleted.
    request->m_uSerial = ++m_uVibrationSerial;
    m_vpVibrations.Append(request);
    return request;
}

qSTkVibrationRequest* qCTkInputSceneContext::FindVibration(u32 serial) const
{
    // Serial 0 stands for no request and matches nothing.
    for (qSTkVibrationRequest* request : m_vpVibrations)
        if (serial != 0 && request->m_uSerial == serial)
            return request;
    return nullptr;
}

bool qCTkInputSceneContext::StopVibration(qSTkVibrationRequest* request)
{
    // Remove works on the pointer's address alone, so a request that is no longer listed is
    // refused before it is read.
    if (!request || !m_vpVibrations.Remove(request))
        return false;
    // This also silences other requests on the same motor, but UpdateVibrations writes them again
    // on its next run.
    ZeroMotor(request->m_uPlayer, request->m_uMotor);
    delete request;
    return true;
}

bool qCTkInputSceneContext::SetVibrationIntensity(qSTkVibrationRequest* request, f32 intensity)
{
    if (!request || !m_vpVibrations.Contains(request))
        return false;
    // UpdateVibrations only raises a motor. At full scale, lowering 0.8 to 0.3 would leave the
    // motor at 0.8, so it is zeroed first and the next run can write 0.3.
    if (intensity < request->m_fIntensity)
        ZeroMotor(request->m_uPlayer, request->m_uMotor);
    request->m_fIntensity = intensity;
    return true;
}

bool qCTkInputSceneContext::StopVibrations(u32 player, u8 motor)
{
    bool any = false;
    // Runs backwards, so that removing an entry does not move the ones still to be visited.
    for (u32 i = m_vpVibrations.GetCount(); i-- > 0;)
    {
        qSTkVibrationRequest* request = m_vpVibrations[i];
        if (request->m_uPlayer != player || request->m_uMotor != motor)
            continue;
        m_vpVibrations.RemoveAt(i);
        delete request;
        any = true;
    }
    // The motor goes quiet even when a direct write, not a request, drove it.
    ZeroMotor(player, motor);
    return any;
}

void qCTkInputSceneContext::StopAllVibrations(bool zeroPads)
{
    // Each listed request has its motor stopped even when zeroPads is false; the flag adds motors
    // that were driven without a request.
    while (!m_vpVibrations.IsEmpty())
    {
        qSTkVibrationRequest* request = m_vpVibrations[m_vpVibrations.GetCount() - 1];
        m_vpVibrations.RemoveAt(m_vpVibrations.GetCount() - 1);
        ZeroMotor(request->m_uPlayer, request->m_uMotor);
        delete request;
    }
    if (zeroPads)
    {
        ZeroMotor(0, 2);
        ZeroMotor(1, 2);
    }
}

void qCTkInputSceneContext::SetPadVibration(u32 player, u8 motor, f32 intensity, bool onlyIfStronger)
{
    // A player number other than 0 or 1 maps to DeviceNone and is turned away below.
    const i32 device = player == 1 ? m_iPlayer2Device : (player == 0 ? m_iPlayer1Device : DeviceNone);
    if (!m_pPads || !IsPadSlot(device))
        return;
    const f32 value = std::clamp(intensity, 0.0f, 1.0f);
    // For a request on both motors the current value counts as 0, so anything above 0 is written
    // to both.
    const f32 current = motor == 0 || motor == 1 ? m_pPads->GetMotor(device, motor) : 0.0f;
    if (onlyIfStronger && !(value > current))
        return;
    // Clamped first, then scaled: an intensity of 1.5 at a profile strength of 0.5 ends up as 0.5.
    const f32 scaled = value * GetVibrationScale();
    if (motor != 1)
        m_pPads->SetMotor(device, 0, scaled);
    if (motor != 0)
        m_pPads->SetMotor(device, 1, scaled);
}

void qCTkInputSceneContext::UpdateVibrations()
{
    const auto* scene = dynamic_cast<const qCGameScene*>(GetScene());
    if (scene && scene->IsPaused())
    {
        // A pause deletes the requests rather than holding them, so they do not resume afterwards.
        StopAllVibrations(true);
        return;
    }
    const f32 now = scene ? scene->GetSceneTime().m_fTotal : 0.0f;
    for (u32 i = m_vpVibrations.GetCount(); i-- > 0;)
    {
        qSTkVibrationRequest* request = m_vpVibrations[i];
        // A negative duration never runs out. A request started at 10 seconds for 0.5 ends on the
        // first run at 10.5 or later, on the same scene clock that AddVibration read.
        if (request->m_fDuration >= 0.0f && request->m_fStartTime + request->m_fDuration <= now)
        {
            m_vpVibrations.RemoveAt(i);
            ZeroMotor(request->m_uPlayer, request->m_uMotor);
            delete request;
        }
    }
    // Runs after the expiry loop, so a motor just zeroed is driven again at once if another
    // request still wants it. At full scale, requests of 0.3 and 0.7 on one motor settle at 0.7 in
    // either order.
    for (qSTkVibrationRequest* request : m_vpVibrations)
        SetPadVibration(request->m_uPlayer, request->m_uMotor, request->m_fIntensity, true);
}

Q_META_CLASS_REGISTER(qCTkInputSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, nullptr)

qCTkInputSceneContext* qCTkInputSceneContext::Find(const qIGameScene* scene)
{
    return FindSceneContextOfSameType<qCTkInputSceneContext>(scene);
}
