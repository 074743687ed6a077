/*
 * Carries game progress through to achievement unlocks. A progression owns a list of values, each
 * holding its own achievement; a change to a value that reaches its target calls the achievement's
 * unlock, which asks the manager it is registered with. Managers link achievements they do not
 * own, and each achievement points back to its manager, so both ends have to be undone together.
 * An achievement caches its state and asks the manager only while that state is unknown.
 * RegisterAll refreshes targets and names and links the achievements, and CheckCompleted does
 * nothing before it has run.
 */
#include "game_framework/Achievements.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaClass.h"

namespace
{
// While this is false, unlock calls report success without reaching a manager.
bool gbAchievementsEnabled = true;

void FillAchievement(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCAchievement::kVersionMajor, qCAchievement::kVersionMinor);
    meta->SetLabel("Achievement"_qs);
}

void FillProgression(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qIAchievementProgression::kVersionMajor,
                                                qIAchievementProgression::kVersionMinor);
    meta->SetLabel("Achievement Progression"_qs);
}

qCNullAchievementsManager* gpNullManager = nullptr;
} // namespace

Q_META_CLASS_REGISTER(qCAchievement, qISerializable, MetaClassOption_None, &FillAchievement)
Q_META_CLASS_REGISTER(qIAchievedValue, qISerializable, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCAchievedBool, qIAchievedValue, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCAchievedUInt, qIAchievedValue, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCAchievedFloat, qIAchievedValue, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qIAchievementProgression, qISerializable, MetaClassOption_Abstract, &FillProgression)

bool AreAchievementsEnabled()
{
    return gbAchievementsEnabled;
}

void SetAchievementsEnabled(bool enabled)
{
    gbAchievementsEnabled = enabled;
}

// ---------------------------------------------------------------------------------------------
// Managers

qIAchievementsManager::~qIAchievementsManager()
{
    // The achievements outlive the manager's list, so each back pointer is cleared; otherwise
    // their destructors would call a manager that is gone.
    while (!m_lAchievements.IsEmpty())
    {
        qCAchievement* achievement = m_lAchievements.PopFirst();
        achievement->_SetManager(nullptr);
    }
}

void qIAchievementsManager::Register(qCAchievement& achievement)
{
    // The list node is part of the achievement, so it can be in one list at a time. It leaves its
    // present list first, which also makes registering twice harmless: it just moves to the front.
    if (achievement.IsLinked())
        qCTNodeList<qCAchievement>::Unlink(&achievement);
    m_lAchievements.Prepend(&achievement);
    achievement._SetManager(this);
}

void qIAchievementsManager::Unregister(qCAchievement& achievement)
{
    // An achievement registered elsewhere keeps both its link and its manager pointer.
    if (m_lAchievements.Contains(&achievement))
        qCTNodeList<qCAchievement>::Unlink(&achievement);
    if (achievement.GetManager() == this)
        achievement._SetManager(nullptr);
}

void qIAchievementsManager::InvalidateAll()
{
    for (qCAchievement* achievement : m_lAchievements)
        achievement->Invalidate();
}

qCAchievement* qIAchievementsManager::FindAchievement(const qCTString<qChar>& name) const
{
    // Registering prepends, so of several achievements with the same name the one registered last
    // is found.
    for (qCAchievement* achievement : m_lAchievements)
    {
        if (achievement->GetName() == name)
            return achievement;
    }
    return nullptr;
}

bool qIAchievementsManager::UnlockAchievement(qCAchievement& achievement)
{
    // True here means that nothing failed, not that the achievement is unlocked: its cached state
    // stays as it was.
    if (!gbAchievementsEnabled)
        return true;
    if (!Unlock(achievement))
        return false;
    // The cached state follows only after the manager's own unlock has succeeded.
    achievement.SetState(qCAchievement::State_Unlocked);
    return true;
}

bool qIAchievementsManager::UnlockByName(const qCTString<qChar>& name)
{
    qCAchievement* achievement = FindAchievement(name);
    return achievement && UnlockAchievement(*achievement);
}

bool qIAchievementsManager::UnlockAll()
{
    for (qCAchievement* achievement : m_lAchievements)
    {
        // Stops at the first failure; the achievements handled before it stay unlocked.
        if (!UnlockAchievement(*achievement))
            return false;
    }
    return true;
}

bool qIAchievementsManager::QueryAchievement(qCAchievement& achievement, bool& unlocked)
{
    // Cleared first so that the caller reads false when achievements are switched off.
    unlocked = false;
    if (!gbAchievementsEnabled)
        return true;
    if (!IsUnlocked(achievement, unlocked))
        return false;
    achievement.SetState(unlocked ? qCAchievement::State_Unlocked : qCAchievement::State_Locked);
    return true;
}

bool qCLocalAchievementsManager::ResetAll()
{
    // Only the stored names go. Achievements that have cached a state keep it until they are
    // invalidated.
    m_vsUnlocked.Clear();
    return true;
}

bool qCLocalAchievementsManager::IsUnlocked(qCAchievement& achievement, bool& unlocked)
{
    unlocked = m_vsUnlocked.Contains(achievement.GetName());
    return true;
}

bool qCLocalAchievementsManager::Unlock(qCAchievement& achievement)
{
    // Each name is stored once and a repeated unlock succeeds. The name is the key, so
    // achievements that share one also share the unlock.
    if (!m_vsUnlocked.Contains(achievement.GetName()))
        m_vsUnlocked.Append(achievement.GetName());
    return true;
}

qCNullAchievementsManager& GetNullAchievementsManager()
{
    // Built on first use and never destroyed: the singleton may be read during static teardown.
    if (!gpNullManager)
    {
        qIAchievementsManager* current = qIAchievementsManager::GetInstance();
        gpNullManager = new qCNullAchievementsManager();
        // Constructing publishes the new manager; keep the one that was there.
        if (current)
            current->SetInstance();
    }
    return *gpNullManager;
}

void NullAchievementsManagerHook(bool start)
{
    // A manager installed before this point is kept; the null one only fills the gap.
    if (start && !qIAchievementsManager::HasInstance())
        GetNullAchievementsManager().SetInstance();
}

namespace
{
qSInitHook gNullAchievementsManagerHook(&NullAchievementsManagerHook, 2999);
} // namespace

// ---------------------------------------------------------------------------------------------
// qCAchievement

qCAchievement::qCAchievement(const qCAchievement& other)
    : qISerializable(other), qCTNodeListNode<qCAchievement>(other)
{
    *this = other;
}

// Copies the data but neither the manager pointer nor the list link, so assigning to a registered
// achievement leaves it registered where it was.
qCAchievement& qCAchievement::operator=(const qCAchievement& other)
{
    if (this == &other)
        return *this;
    m_eState = other.m_eState;
    m_bAchieved = other.m_bAchieved;
    m_sName = other.m_sName;
    m_uNumericId1 = other.m_uNumericId1;
    m_uNumericId2 = other.m_uNumericId2;
    m_iTrophyIndex = other.m_iTrophyIndex;
    m_sText1 = other.m_sText1;
    m_oUniqueId = other.m_oUniqueId;
    m_sText2 = other.m_sText2;
    m_eTrophyGrade = other.m_eTrophyGrade;
    m_bFlag = other.m_bFlag;
    return *this;
}

qCAchievement::~qCAchievement()
{
    // The node must leave its list before its memory goes. Without a manager it may still be
    // linked, and then unlinks itself.
    if (m_pManager)
        m_pManager->Unregister(*this);
    else if (IsLinked())
        qCTNodeList<qCAchievement>::Unlink(this);
}

bool qCAchievement::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    if (!s.SerializeString(m_sName, "m_sName") || !s.SerializeUInt(m_uNumericId1, "m_uNumericId1") ||
        !s.SerializeUInt(m_uNumericId2, "m_uNumericId2") || !s.SerializeInt(m_iTrophyIndex, "m_iTrophyIndex") ||
        !s.SerializeString(m_sText1, "m_sText1") || !SerializeUniqueId(s, m_oUniqueId) ||
        !s.SerializeString(m_sText2, "m_sText2"))
        return false;
    const qSClassInfo version = s.IsSaving() ? qSClassInfo{kVersionMajor, kVersionMinor} : s.GetClassVersion(kTypeId);
    // Data from 1.0 ends before these two fields, which then keep their present values. Saving
    // always writes them. The unlock state is not part of this layout; SerializeState handles it.
    if (s.IsSaving() || version >= qSClassInfo{1, 1})
    {
        if (!s.SerializeUChar(m_eTrophyGrade, "m_eTrophyGrade") || !s.SerializeBool(m_bFlag, "m_bFlag"))
            return false;
    }
    return true;
}

i32 qCAchievement::ResolveState()
{
    if (m_eState != State_Unknown)
        return m_eState;
    if (!gbAchievementsEnabled)
    {
        // This answer is cached too, so switching achievements on later does not ask the manager
        // until the state is unknown again, as after Invalidate.
        m_eState = State_Locked;
        return m_eState;
    }
    bool unlocked = false;
    // Without a manager, or when its query fails, the state stays unknown and the next call asks
    // again.
    if (m_pManager && m_pManager->IsUnlocked(*this, unlocked))
        m_eState = unlocked ? State_Unlocked : State_Locked;
    return m_eState;
}

void qCAchievement::Invalidate()
{
    m_eState = State_Unknown;
    m_bAchieved = false;
}

bool qCAchievement::Unlock()
{
    ResolveState();
    // Set before the manager is asked, so IsAchieved stays true even when the unlock fails and
    // this returns false.
    m_bAchieved = true;
    if (m_eState == State_Unlocked)
        return true;
    // With achievements on, a manager must exist and accept the unlock. With them off the call is
    // skipped and the state still becomes unlocked below.
    if (gbAchievementsEnabled && !(m_pManager && m_pManager->Unlock(*this)))
        return false;
    m_eState = State_Unlocked;
    return true;
}

bool qCAchievement::UnlockQuiet()
{
    m_bAchieved = true;
    // Unlike Unlock, this does not resolve an unknown state first, and with achievements off it
    // leaves the state unchanged.
    if (m_eState == State_Unlocked || !gbAchievementsEnabled)
        return true;
    if (!(m_pManager && m_pManager->Unlock(*this)))
        return false;
    m_eState = State_Unlocked;
    return true;
}

bool qCAchievement::IsAchieved()
{
    return m_bAchieved || ResolveState() == State_Unlocked;
}

bool qCAchievement::IsUnlocked(bool& unlocked)
{
    unlocked = false;
    if (m_eState != State_Unknown)
    {
        unlocked = m_eState == State_Unlocked;
        return true;
    }
    if (!gbAchievementsEnabled)
        return true;
    // The answer goes to the caller alone; the cached state stays unknown. The return value tells
    // whether the question was answered, not whether the achievement is unlocked.
    return m_pManager && m_pManager->IsUnlocked(*this, unlocked);
}

const char* qCAchievement::GetTrophyGradeName(u32 grade)
{
    static const char* const kNames[] = {"platinum", "gold", "silver", "bronze"};
    // Grades 0 to 3 index the table; 4 and above give an empty string, never null.
    return grade < 4 ? kNames[grade] : "";
}

void qCAchievement::AppendTrophyKey(qCTString<qChar>& out) const
{
    // Adds to what out already holds: index 7 appends "_trophy_7", without padding.
    out.AppendFormat("_trophy_%d", m_iTrophyIndex);
}

bool qCAchievement::SerializeState(qISerializer& s)
{
    // Written as 2 when saving and replaced by the stored number when loading, which then decides
    // whether the achieved flag follows.
    u32 version = 2;
    if (!s.SerializeUInt(version, "Version"))
        return false;
    u32 state = u32(m_eState);
    if (!s.SerializeUInt(state, "State"))
        return false;
    if (!s.IsSaving())
        // A stored state outside the three known ones is asked again.
        m_eState = state <= State_Unknown ? i32(state) : State_Unknown;
    // Version 1 has no such flag, so loading it keeps the present one.
    if (version >= 2 && !s.SerializeBool(m_bAchieved, "Achieved"))
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Achieved values

bool qCAchievedBool::Serialize(qISerializer& s)
{
    return qIAchievedValue::Serialize(s) && s.SerializeBool(m_bValue, "m_bValue");
}

void qCAchievedBool::Reset()
{
    qIAchievedValue::Reset();
    m_bValue = false;
}

bool qCAchievedBool::Complete()
{
    // The result of the unlock is not passed on: completing a bool always reports true.
    Achieve();
    return true;
}

void qCAchievedBool::Achieve()
{
    m_bValue = true;
    if (!IsUnlockedNow())
        m_oAchievement.Unlock();
}

bool qCAchievedUInt::Serialize(qISerializer& s)
{
    return qIAchievedValue::Serialize(s) && s.SerializeUInt(m_uCount, "m_uCount");
}

void qCAchievedUInt::Reset()
{
    qIAchievedValue::Reset();
    m_uCount = 0;
}

bool qCAchievedUInt::Complete()
{
    // Raised to the target so that the count agrees with the unlock.
    m_uCount = m_uTarget;
    return m_oAchievement.Unlock();
}

void qCAchievedUInt::Increment()
{
    // Once the achievement is unlocked the count stays frozen.
    if (IsUnlockedNow())
        return;
    // Stops at the largest value, since wrapping to 0 would drop the count below the target.
    if (m_uCount != 0xFFFFFFFFu)
        ++m_uCount;
    // With a target of 3 the third increment unlocks. If that fails, the fourth tries again,
    // because the test is not for equality.
    if (m_uCount >= m_uTarget)
        m_oAchievement.Unlock();
}

void qCAchievedUInt::SetCount(u32 count)
{
    // Stored even after the unlock, unlike Increment, and may lower the count.
    m_uCount = count;
    if (m_uCount >= m_uTarget)
        m_oAchievement.Unlock();
}

bool qCAchievedFloat::Serialize(qISerializer& s)
{
    if (!qIAchievedValue::Serialize(s) || !s.SerializeFloat(m_fValue, "m_fValue"))
        return false;
    // The value of the last unlock call is not saved; starting from 0 lets a loaded value that has
    // reached its target try again.
    if (!s.IsSaving())
        m_fLastUnlockValue = 0.0f;
    return true;
}

void qCAchievedFloat::Reset()
{
    qIAchievedValue::Reset();
    m_fValue = 0.0f;
    m_fLastUnlockValue = 0.0f;
}

bool qCAchievedFloat::Complete()
{
    m_fValue = m_fTarget;
    UnlockIfReached();
    // The call above may skip the unlock when the value has barely moved, so the result is read
    // from the state.
    return m_oAchievement.GetState() == qCAchievement::State_Unlocked;
}

void qCAchievedFloat::UnlockIfReached()
{
    // Limits repeated unlock calls to moves larger than the step, up or down. With target 100 and
    // step 5, reaching 100 from 0 calls Unlock; 103 is only 3 further and does not; 106 is 6
    // further and calls it again.
    const f32 change = m_fValue - m_fLastUnlockValue;
    if (m_fValue >= m_fTarget && (change > m_fStep || -change > m_fStep))
    {
        m_fLastUnlockValue = m_fValue;
        m_oAchievement.Unlock();
    }
}

void qCAchievedFloat::SetValue(f32 value)
{
    m_fValue = value;
    UnlockIfReached();
}

void qCAchievedFloat::AddValue(f32 amount)
{
    if (IsUnlockedNow())
        return;
    m_fValue += amount;
    UnlockIfReached();
}

// ---------------------------------------------------------------------------------------------
// Progression

qIAchievementProgression::~qIAchievementProgression()
{
    ClearValues();
}

u32 qIAchievementProgression::GetValueKind(u32 index) const
{
    const qIAchievedValue* value = GetValue(index);
    if (!value)
        return ValueKind_Other;
    // Bool values fall under the default as well: they have no target for RegisterAll to refresh.
    switch (value->GetTypeId())
    {
    case qCAchievedFloat::kTypeId:
        return ValueKind_Float;
    case qCAchievedUInt::kTypeId:
        return ValueKind_UInt;
    default:
        return ValueKind_Other;
    }
}

void qIAchievementProgression::GetAchievementName(u32 index, qCTString<qChar>& out)
{
    // The base keeps the name the value already carries.
    if (const qIAchievedValue* value = GetValue(index))
        out = value->GetAchievement().GetName();
}

// Takes ownership of the value, which ClearValues later deletes. The achievement is copied into it
// first, because the manager links the copy inside the value and not the argument. Before
// RegisterAll has run the value is only listed, and is registered then.
qIAchievedValue* qIAchievementProgression::AddValue(qIAchievedValue* value, const qCAchievement& achievement)
{
    value->GetAchievement() = achievement;
    if (m_bRegistered)
        if (qIAchievementsManager* manager = qIAchievementsManager::GetInstance())
            manager->Register(value->GetAchievement());
    m_vpValues.Append(value);
    return value;
}

qIAchievedValue* qIAchievementProgression::AddBoolValue(const qCAchievement& achievement)
{
    return AddValue(new qCAchievedBool(), achievement);
}

qIAchievedValue* qIAchievementProgression::AddUIntValue(const qCAchievement& achievement, u32 target)
{
    auto* value = new qCAchievedUInt();
    value->m_uTarget = target;
    return AddValue(value, achievement);
}

qIAchievedValue* qIAchievementProgression::AddFloatValue(const qCAchievement& achievement, f32 target)
{
    auto* value = new qCAchievedFloat();
    value->m_fTarget = target;
    return AddValue(value, achievement);
}

void qIAchievementProgression::RegisterAll()
{
    qIAchievementsManager* manager = qIAchievementsManager::GetInstance();
    for (u32 i = 0; i < m_vpValues.GetCount(); ++i)
    {
        qIAchievedValue* value = m_vpValues[i];
        switch (GetValueKind(i))
        {
        case ValueKind_Float:
            static_cast<qCAchievedFloat*>(value)->m_fTarget = GetFloatTarget(i);
            break;
        case ValueKind_UInt:
            static_cast<qCAchievedUInt*>(value)->m_uTarget = GetUIntTarget(i);
            break;
        default:
            break;
        }
        qCTString<qChar> name;
        GetAchievementName(i, name);
        // Named before registering, so that the manager can find it by its current name.
        value->GetAchievement().SetName(name);
        if (manager)
            manager->Register(value->GetAchievement());
    }
    // Set even without a manager, so CheckCompleted works and values added later register at once.
    m_bRegistered = true;
}

void qIAchievementProgression::UnregisterAll()
{
    m_bRegistered = false;
    for (qIAchievedValue* value : m_vpValues)
    {
        // Asks each achievement for its own manager, since the current instance may have changed
        // since registration.
        if (qIAchievementsManager* manager = value->GetAchievement().GetManager())
            manager->Unregister(value->GetAchievement());
    }
}

void qIAchievementProgression::ClearValues()
{
    for (qIAchievedValue* value : m_vpValues)
    {
        if (qIAchievementsManager* manager = value->GetAchievement().GetManager())
            manager->Unregister(value->GetAchievement());
        delete value;
    }
    // The registered flag is left alone: if it is set, values added after this register
    // immediately.
    m_vpValues.Clear();
}

void qIAchievementProgression::CheckCompleted()
{
    if (!m_bRegistered)
        return;
    for (qIAchievedValue* value : m_vpValues)
        value->UnlockIfComplete();
}

void qIAchievementProgression::ResetValues()
{
    for (qIAchievedValue* value : m_vpValues)
        value->Reset();
}

template <class T, class F>
void qIAchievementProgression::ChangeValue(u32 index, F&& change)
{
    // A missing value or one of another type makes the call do nothing, without any notification.
    T* value = dynamic_cast<T*>(GetValue(index));
    if (!value)
        return;
    // Read before the change, so the change that achieves the value is still reported and later
    // ones are not. With a target of 3, increments one to three invoke the delegate and the fourth
    // does not.
    const bool achievedBefore = value->GetAchievement().IsAchieved();
    change(*value);
    if (!achievedBefore)
        m_oOnProgress.Invoke(index);
}

void qIAchievementProgression::SetFloat(u32 index, f32 v)
{
    ChangeValue<qCAchievedFloat>(index, [v](qCAchievedFloat& value) { value.SetValue(v); });
}

void qIAchievementProgression::AddFloat(u32 index, f32 amount)
{
    ChangeValue<qCAchievedFloat>(index, [amount](qCAchievedFloat& value) { value.AddValue(amount); });
}

void qIAchievementProgression::SetUInt(u32 index, u32 count)
{
    ChangeValue<qCAchievedUInt>(index, [count](qCAchievedUInt& value) { value.SetCount(count); });
}

void qIAchievementProgression::Increment(u32 index)
{
    ChangeValue<qCAchievedUInt>(index, [](qCAchievedUInt& value) { value.Increment(); });
}

void qIAchievementProgression::Achieve(u32 index)
{
    ChangeValue<qCAchievedBool>(index, [](qCAchievedBool& value) { value.Achieve(); });
}

bool qIAchievementProgression::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    if (!s.IsSaving() && !s.IsReleasing() && s.GetClassVersion(kTypeId) == qSClassInfo{1, 1})
    {
        // Old saves hold the progress of the values the game built, in order.
        for (qIAchievedValue* value : m_vpValues)
        {
            // Reads into the existing objects, so the game must have added the same values in the
            // same order before loading. The list and its registration stay as they are.
            if (!value->Serialize(s))
                return false;
        }
        return true;
    }
    // Remembered here because UnregisterAll clears the flag before the new list is read.
    const bool wasRegistered = m_bRegistered;
    if (!s.IsSaving() && !s.IsReleasing())
    {
        if (m_bRegistered)
            UnregisterAll();
        // The old values must be deleted before reading replaces the pointers, which are their
        // only owners.
        ClearValues();
    }
    bool ok = SerializeVector(s, m_vpValues);
    if (s.IsSaving() || s.IsReleasing())
        return ok;
    // The list owns its values: null entries and an object listed twice (or the progression
    // itself) are not kept.
    for (u32 i = 0; i < m_vpValues.GetCount();)
    {
        qIAchievedValue* value = m_vpValues[i];
        bool shared = value == nullptr || static_cast<qISerializable*>(value) == s.GetRoot();
        // Compares with earlier entries only, so the first occurrence survives. In A, B, A the
        // entry at index 2 matches index 0 and is removed; i then stays, because the next entry
        // has moved into its place.
        for (u32 j = 0; !shared && j < i; ++j)
            shared = m_vpValues[j] == value;
        if (!shared)
        {
            ++i;
            continue;
        }
        // Null entries are dropped without failing the load. A repeated object or the root makes
        // it fail, and its reference is released instead of the object being deleted, as it still
        // has another holder.
        if (value)
        {
            s._ReleaseReference(value);
            ok = false;
        }
        m_vpValues.RemoveAt(i);
    }
    if (!ok)
        s.ReportError("qIAchievementProgression: the value list could not be read");
    // Runs after the clean-up because it dereferences each entry, and also after a failed read, so
    // the values that remain are registered.
    if (wasRegistered)
        RegisterAll();
    // Comes after RegisterAll so that loaded progress is compared with refreshed targets.
    CheckCompleted();
    return ok;
}
