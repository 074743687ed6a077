/*
 * Moves pads through a fixed pool of four nodes. DetectPads asks FindNewDevice for an unused
 * candidate, Add reads it once and gives it a slot, and ReadAllPads then reads the connected nodes
 * and merges them into the union state. A node is free while its slot is -1, so the slot table,
 * the connected list and m_pDriver must change together. Slot listeners hear of a change before
 * the slot table is updated. A changed effective count runs forced detection first, then trimming.
 */
#include "input/PadManager.h"

#include "game_framework/InputKeyAction.h"
#include "input/PadCandidates.h"

#include <algorithm>
#include <cmath>

namespace
{
qCInputPadManager gPadManager;

// Sony and HID pads keep kNoXInputIndex (4), so they never match an XInput user index of 0 to 3.
bool UsesXInputIndex(qCTNodeList<qCInputPadManager::SPadNode>& connected, u32 index)
{
    for (qCInputPadManager::SPadNode* node : connected)
        if (node->m_pDriver && node->m_pDriver->m_uXInputIndex == index)
            return true;
    return false;
}
} // namespace

qCInputPadManager& qCInputPadManager::Get()
{
    return gPadManager;
}

qSInputPadState& qCInputPadManager::GetSharedNeutralState()
{
    static qSInputPadState state;
    return state;
}

void qCInputPadManager::OnDeviceChange(u32 code)
{
    qCPadDriver::OnDeviceChange(code, 0);
}

void qCInputPadManager::NotifySlot(const qIInputPadDriver* oldDriver, const qIInputPadDriver* newDriver, i32 slot)
{
    const SSlotChange change{oldDriver, newDriver, slot};
    // Walks a copy, so a listener may add or remove listeners during the call. One removed in
    // mid-round is still called in that round.
    const auto listeners = m_vSlotListeners;
    for (const auto& [context, listener] : listeners)
        listener(context, change);
}

// Erases the first match only: a pair that was added twice must be removed twice. An unknown pair
// is ignored.
void qCInputPadManager::RemoveSlotListener(void* context, SlotListener listener)
{
    const auto found = std::find(m_vSlotListeners.begin(), m_vSlotListeners.end(), std::make_pair(context, listener));
    if (found != m_vSlotListeners.end())
        m_vSlotListeners.erase(found);
}

void qCInputPadManager::RemoveCountListener(void* context, CountListener listener)
{
    const auto found = std::find(m_vCountListeners.begin(), m_vCountListeners.end(), std::make_pair(context, listener));
    if (found != m_vCountListeners.end())
        m_vCountListeners.erase(found);
}

bool qCInputPadManager::ReadNode(SPadNode& node)
{
    if (!node.m_pDriver)
        return false;
    if (m_bVibration)
        return node.m_pDriver->Read(node.m_oState);
    // Motors stop while the request survives; trigger effects are still sent.
    qCInputPadVibrationState& request = node.m_oState.m_oVibration;
    const qCInputPadVibrationState saved = request;
    request.m_fDefaultLeft = request.m_fDefaultRight = 0.0f;
    request.ResetSceState();
    request.ResetXInputState();
    request.ResetSwitchState();
    const bool read = node.m_pDriver->Read(node.m_oState);
    // Puts the caller's request back after the read, so a left motor at 0.5 is read as 0 but
    // stands at 0.5 again for the first read with vibration enabled.
    request = saved;
    return read;
}

// Takes the value with the larger magnitude per axis and keeps its sign: -0.8 and 0.5 give -0.8,
// and a tie keeps the target's value. Axes may come from different pads: (0.9, 0) and (0, -0.9)
// make (0.9, -0.9), which Set shortens to length 1.
void qCInputPadManager::Merge(qSInputPadState& target, const qSInputPadState& pad)
{
    auto larger = [](f32 a, f32 b) { return std::fabs(b) > std::fabs(a) ? b : a; };
    target.m_oLeftStick.Set(larger(target.m_oLeftStick.m_fX, pad.m_oLeftStick.m_fX),
                            larger(target.m_oLeftStick.m_fY, pad.m_oLeftStick.m_fY));
    target.m_oRightStick.Set(larger(target.m_oRightStick.m_fX, pad.m_oRightStick.m_fX),
                             larger(target.m_oRightStick.m_fY, pad.m_oRightStick.m_fY));
    target.m_oTriggerAxis.Set(larger(target.m_oTriggerAxis.m_fX, pad.m_oTriggerAxis.m_fX), 0.0f);
    // Must follow both stick merges, because the direction amounts are worked out from the merged
    // sticks. That is why the loop below covers only the two triggers.
    target.SetDirectionAmounts();
    for (u32 t = qSInputPadState::Lt; t <= qSInputPadState::Rt; ++t)
        target.m_aAnalogs[t].Set(std::max(target.m_aAnalogs[t].m_fValue, pad.m_aAnalogs[t].m_fValue));
    target.m_uButtons |= pad.m_uButtons;
}

// Takes a pad out and frees its node. The main and tool pointers are not touched, so each caller
// has to repair them afterwards.
void qCInputPadManager::Drop(SPadNode& node)
{
    node.m_bDropping = true;
    // Listeners are told while the driver is still open and the slot still filled; closing first
    // would hand them a dead driver.
    NotifySlot(node.m_pDriver, nullptr, node.m_iSlot);
    node.m_bDropping = false;
    node.m_oDriver.Close();
    node.m_oState = qSInputPadState();
    if (node.m_iSlot >= 0 && node.m_iSlot < i32(kSlotCount))
        m_apSlots[node.m_iSlot] = nullptr;
    // Slot -1 is what marks the node as free for Add, so the slot table entry has to be cleared
    // before this.
    node.m_iSlot = -1;
    node.m_pDriver = nullptr;
    qCTNodeList<SPadNode>::Unlink(&node);
}

void qCInputPadManager::ReadAllPads()
{
    m_oUnion.ResetInputs();
    // A failed read may drop the node: take the next one first.
    for (SPadNode* node = m_oConnected.GetFirst(); node != m_oConnected.GetEnd();)
    {
        SPadNode* next = qCTNodeList<SPadNode>::Next(node);
        if (ReadNode(*node))
        {
            Merge(m_oUnion, node->m_oState);
            node = next;
            continue;
        }
        // A failed read first looks for another device to take over this node. The slot and the
        // main or tool role then stay as they are, and listeners get one change with both drivers
        // instead of a removal and an arrival.
        qCWindowsPadDriver replacement;
        if (FindNewDevice(replacement, false))
        {
            qSInputPadState fresh;
            // Copied before the first read, so the new pad receives the pending vibration and
            // trigger effects at once.
            fresh.m_oVibration = node->m_oState.m_oVibration;
            fresh.m_aTriggerEffects[0] = node->m_oState.m_aTriggerEffects[0];
            fresh.m_aTriggerEffects[1] = node->m_oState.m_aTriggerEffects[1];
            if (replacement.Read(fresh))
            {
                NotifySlot(node->m_pDriver, &replacement, node->m_iSlot);
                node->m_oDriver.Close();
                node->m_oDriver = replacement;
                node->m_oState = fresh;
                node = next;
                continue;
            }
            replacement.Close();
        }
        // No connected pad inherits a lost role here, unlike in RemovePad; the role stays empty
        // until Add gives it to a new pad.
        const bool wasMain = node == m_pMainPad, wasTool = node == m_pToolPad;
        Drop(*node);
        if (wasMain)
            m_pMainPad = nullptr;
        if (wasTool)
            m_pToolPad = nullptr;
        node = next;
    }
}

// Fills the driver from the first candidate that no connected pad uses, trying XInput, then Sony,
// then HID. On true the caller holds the device and must either add the driver or close it.
bool qCInputPadManager::FindNewDevice(qCWindowsPadDriver& driver, bool force)
{
    qSPadCandidates& candidates = qSPadCandidates::Get();
    // Without a device change or force, the search runs on the lists of the last rebuild.
    if (qCPadDriver::NeedsDetection() || force)
    {
        candidates.Clear();
        candidates.Rebuild();
        qCPadDriver::ClearNeedsDetection();
    }
    for (u32 i = 0; i < candidates.m_uXInputCount; ++i)
    {
        const qSXInputCandidate& candidate = candidates.m_aXInput[i];
        if (UsesXInputIndex(m_oConnected, candidate.m_uUserIndex))
            continue;
        // Starts from a fresh driver, so no handle or index of another back end remains in it;
        // Read picks the back end by these fields.
        driver = qCWindowsPadDriver();
        driver.m_uXInputIndex = candidate.m_uUserIndex;
        driver.m_oCapabilities = candidate.m_oCapabilities;
        driver.m_sApiName = "Win : XInput";
        driver.m_sModelId = "PAD_XONE";
        driver.m_sModelLabel = "XONE controller";
        driver.m_uVendorId = 0x045E;
        driver.m_uProductId = 0x02D1;
        driver.m_bXInput = true;
        return true;
    }
    for (u32 i = 0; i < candidates.m_uSonyCount; ++i)
    {
        qSSonyCandidate& candidate = candidates.m_aSony[i];
        if (candidate.m_iHandle < 0)
            continue;
        bool used = false;
        for (SPadNode* node : m_oConnected)
            used = used || (node->m_pDriver && node->m_pDriver->m_iSonyHandle == candidate.m_iHandle);
        if (used)
            continue;
        driver = qCWindowsPadDriver();
        driver.m_iSonyUserId = candidate.m_iUserId;
        driver.m_iSonyHandle = candidate.m_iHandle;
        driver.m_sApiName = "Win : SCE";
        driver.m_uVendorId = 0x054C;
        i32 type = 0;
        // Dual Shock is the fallback: a non-zero return counts as one whatever the type. A return
        // of 0 with a type other than 1 gives the Dual Sense ids.
        const bool dualShock = PlatformScePadGetControllerType(candidate.m_iHandle, type) != 0 || type == 1;
        driver.m_uProductId = dualShock ? 0x05C4 : 0x0CE6;
        driver.m_sModelId = dualShock ? "PAD_DS4" : "PAD_DSS";
        driver.m_sModelLabel = dualShock ? "Dual Shock 4" : "Dual Sense";
        // The driver now holds the handle, so the entry is reset and the list no longer carries
        // it.
        candidate = qSSonyCandidate();
        return true;
    }
    for (u32 i = 0; i < candidates.m_uHidCount; ++i)
    {
        qSHidCandidate& candidate = candidates.m_aHid[i];
        if (!candidate.m_pDevice || !candidate.m_pDescription)
            continue;
        bool used = false;
        // Compares paths, not device pointers, since the same pad may have been opened again under
        // another pointer. Nodes without an HID device are skipped, as their path says nothing.
        for (SPadNode* node : m_oConnected)
            used = used || (node->m_pDriver && node->m_pDriver->m_pHidDevice && node->m_pDriver->m_sHidPath == candidate.m_sPath);
        if (used)
            continue;
        driver = qCWindowsPadDriver();
        driver.m_sApiName = "Win : HID";
        driver.m_uVendorId = candidate.m_pDescription->m_uVendorId;
        driver.m_uProductId = candidate.m_pDescription->m_uProductId;
        driver.m_sModelId = candidate.m_pDescription->m_sModelId;
        driver.m_sModelLabel = candidate.m_pDescription->m_sModelLabel;
        driver.m_pHidDevice = candidate.m_pDevice;
        driver.m_pDescription = candidate.m_pDescription;
        driver.m_sHidPath = candidate.m_sPath;
        driver.m_sHidText = candidate.m_sText;
        // The driver owns the device from now on.
        candidate.m_pDevice = nullptr;
        return true;
    }
    return false;
}

// Returns false when no node or slot is free or the first read fails. The driver then still
// belongs to the caller, which has to close it.
bool qCInputPadManager::Add(qCWindowsPadDriver& driver)
{
    SPadNode* node = nullptr;
    for (SPadNode& candidate : m_aNodes)
    {
        if (candidate.m_iSlot == -1)
        {
            node = &candidate;
            break;
        }
    }
    if (!node)
        return false;
    node->m_oState = qSInputPadState();
    // Reading before anything is registered keeps a dead pad from being announced; on failure the
    // node's slot is still -1, so it stays free.
    if (!driver.Read(node->m_oState))
        return false;
    i32 slot = 0;
    while (slot < i32(kSlotCount) && m_apSlots[slot])
        ++slot;
    if (slot == i32(kSlotCount))
        return false;
    // Listeners get the address of the caller's driver, not of the copy in the node, so the
    // pointer must not be kept after the call.
    NotifySlot(nullptr, &driver, slot);
    node->m_oDriver = driver;
    node->m_pDriver = &node->m_oDriver;
    node->m_iSlot = slot;
    m_apSlots[slot] = node;
    m_oConnected.Append(node);
    // The first pad takes both roles, the second takes over the tool role, and later ones change
    // nothing: A gives main A and tool A, B gives tool B, C leaves both.
    if (!m_pMainPad)
        m_pMainPad = node;
    if (!m_pToolPad || m_pToolPad == m_pMainPad)
        m_pToolPad = node;
    return true;
}

void qCInputPadManager::DetectPads(bool force)
{
    // Unforced calls do work only every 60th time. Forced calls skip the counter, as the first
    // test already fails.
    if (!force && (++m_uDetectCalls % 60) != 0)
        return;
    while (m_oConnected.GetCount() < GetEffectivePadCount())
    {
        qCWindowsPadDriver scratch;
        // With force the candidate lists are rebuilt for each pad searched, not once per call.
        if (!FindNewDevice(scratch, force))
            break;
        if (!Add(scratch))
        {
            scratch.Close();
            break;
        }
    }
}

void qCInputPadManager::RemovePad(SPadNode* node)
{
    // Ignores null, a free node and a node whose removal is already being announced, which stops a
    // listener from recursing into Drop.
    if (!node || node->m_iSlot < 0 || node->m_bDropping)
        return;
    // One last read without vibration and with the trigger effects off.
    qSInputPadState still;
    // The result is ignored because the pad goes either way.
    if (node->m_pDriver)
        node->m_pDriver->Read(still);
    const bool wasMain = node == m_pMainPad, wasTool = node == m_pToolPad;
    Drop(*node);
    SPadNode* first = m_oConnected.IsEmpty() ? nullptr : m_oConnected.GetFirst();
    if (wasMain)
        m_pMainPad = first;
    if (wasTool)
    {
        // Prefers a tool pad other than the main one. With A as main and B as tool, removing B
        // from A, B, C finds A first and so takes C, the last; if only A is left, it plays both
        // roles.
        m_pToolPad = first;
        if (first && first == m_pMainPad && m_oConnected.GetCount() > 1)
            m_pToolPad = m_oConnected.GetLast();
    }
}

void qCInputPadManager::TrimToCount()
{
    while (m_oConnected.GetCount() > GetEffectivePadCount())
    {
        SPadNode* highest = nullptr;
        for (SPadNode* node : m_oConnected)
            if (!highest || node->m_iSlot > highest->m_iSlot)
                highest = node;
        RemovePad(highest);
    }
}

// Caps the count at four: 6 is stored as 4. While pads are ignored the effective count stays 0, so
// the request is only remembered until SetIgnorePads(false).
void qCInputPadManager::SetPadCount(u32 count)
{
    m_uRequestedCount = std::min<u32>(count, kSlotCount);
    const u32 effective = GetEffectivePadCount();
    if (effective == m_uEffectiveCount)
        return;
    const auto listeners = m_vCountListeners;
    // Runs before m_uEffectiveCount changes, which still supplies the old count, while
    // GetEffectivePadCount() already returns the new one.
    for (const auto& [context, listener] : listeners)
        listener(context, m_uEffectiveCount, effective);
    m_uEffectiveCount = effective;
    DetectPads(true);
    TrimToCount();
    ReadAllPads();
}

// The requested count survives. With 2 requested, ignoring makes the effective count 0 and trims
// both pads; ending it makes the count 2 again and searches at once. Count listeners are not
// called.
void qCInputPadManager::SetIgnorePads(bool ignore)
{
    if (ignore == m_bIgnorePads)
        return;
    m_bIgnorePads = ignore;
    const u32 effective = GetEffectivePadCount();
    if (effective == m_uEffectiveCount)
        return;
    m_uEffectiveCount = effective;
    DetectPads(true);
    TrimToCount();
}

// Closes without telling slot listeners and without a last read. The requested count becomes 0
// too, so detection finds nothing to do until SetPadCount asks for pads again.
void qCInputPadManager::CloseAllPads()
{
    while (SPadNode* node = m_oConnected.GetLast())
    {
        qCTNodeList<SPadNode>::Unlink(node);
        node->m_oDriver.Close();
        node->m_pDriver = nullptr;
        if (node->m_iSlot >= 0 && node->m_iSlot < i32(kSlotCount))
            m_apSlots[node->m_iSlot] = nullptr;
        node->m_iSlot = -1;
    }
    m_pMainPad = m_pToolPad = nullptr;
    m_uEffectiveCount = m_uRequestedCount = 0;
    m_bIgnorePads = false;
}

void qCInputPadManager::ClearSlots()
{
    for (SPadNode*& slot : m_apSlots)
        slot = nullptr;
}

// Later tests win: left with right gives 1, up with down gives 1, as up is -1. An untouched axis
// keeps the stick, so (0.3, 0.2) with Right held becomes (1, 0.2). Without a main pad the keys act
// on the neutral state. Up with Right gives (1, -1), longer than a stick's limit of 1.
qCVec2 qCInputPadManager::GetMainLeftStickWithKeys() const
{
    const qSInputPadState& state = m_pMainPad ? m_pMainPad->m_oState : m_oNeutral;
    qCVec2 stick = state.m_oLeftStick.Get();
    const u32 buttons = state.m_uButtons;
    if ((buttons & (1u << 14)) || GetInputKeyState(qSInputKeyCode::Left).IsDown())
        stick.m_fX = -1.0f;
    if ((buttons & (1u << 15)) || GetInputKeyState(qSInputKeyCode::Right).IsDown())
        stick.m_fX = 1.0f;
    if ((buttons & (1u << 12)) || GetInputKeyState(qSInputKeyCode::Up).IsDown())
        stick.m_fY = -1.0f;
    if ((buttons & (1u << 13)) || GetInputKeyState(qSInputKeyCode::Down).IsDown())
        stick.m_fY = 1.0f;
    return stick;
}

// Points into the main pad's node, so ask again after pads change instead of keeping it.
const qIInputPadDriver* GetMainInputDevice()
{
    const qCInputPadManager::SPadNode* main = qCInputPadManager::Get().GetMainPad();
    return main ? main->m_pDriver : nullptr;
}
