/*
 * Loads, saves, copies and strips the mastering section, whose four pointer lists own their
 * objects. An owned list is read through ReadOwned, which deletes the former objects, reads the
 * new ones and has KeepOwnedOnce drop pointers that would otherwise be deleted twice. Removal,
 * stripping and destruction all rely on that rule of a single owner. SetSkuId and GetProductsText
 * reach the section through Find and also work when there is none.
 */
#include "resources/MasteringSettings.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/text/ClosestAscii.h"
#include "kernel/text/Unicode.h"
#include "meta/MetaClass.h"
#include "platform/CharClass.h"

namespace
{
void FillMasteringSection(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCMasteringApplicationSettingsSection::kVersionMajor,
                                                qCMasteringApplicationSettingsSection::kVersionMinor);
    meta->SetLabel("Mastering"_qs);
}

// Leaves the list empty, so a second call, such as the destructor's after a strip, finds nothing
// to delete. Null entries need no test because delete ignores them.
template <class T>
void DeleteAll(qCTVector<T*>& list)
{
    for (u32 i = 0; i < list.GetCount(); ++i)
        delete list[i];
    list.Clear();
}

// An index past the end changes nothing: with three entries, index 3 returns at once. The object
// is deleted first because RemoveAt drops the only pointer to it.
template <class T>
void RemoveOwned(qCTVector<T*>& list, u32 index)
{
    if (index >= list.GetCount())
        return;
    delete list[index];
    list.RemoveAt(index);
}

// Copies of the objects of source, made through their meta classes; a failed copy is left out.
template <class T>
void DuplicateAll(const qCTVector<T*>& source, qCTVector<T*>& out)
{
    for (u32 i = 0; i < source.GetCount(); ++i)
    {
        qISerializable* copy = nullptr;
        // Null entries are left out as well, so indices can differ between source and copy: {a,
        // null, b} becomes two entries, with the copy of b at index 1. The cast relies on the
        // duplicate having the class of its source.
        if (source[i] && source[i]->DuplicateOne(copy))
            out.Append(static_cast<T*>(copy));
    }
}

// True when object is held at an index below end of list.
template <class T>
bool HoldsBefore(const qCTVector<T*>& list, const qISerializable* object, u32 end)
{
    // The second bound lets a caller pass ~0u to search a whole list. For the list being checked,
    // the caller passes the current index, so an entry never matches itself.
    for (u32 i = 0; i < end && i < list.GetCount(); ++i)
    {
        if (list[i] == object)
            return true;
    }
    return false;
}

// Taking the array by reference keeps its length N, which the loop needs; a pointer parameter
// would lose it.
template <u32 N>
void ClearStrings(qCTString<qChar> (&strings)[N])
{
    for (auto& s : strings)
        s.Clear();
}
} // namespace

Q_META_CLASS_REGISTER(qCMasteringApplicationSettingsSection, qIApplicationSettingsSection, MetaClassOption_None,
                      &FillMasteringSection)

qCMasteringApplicationSettingsSection::qCMasteringApplicationSettingsSection(
    const qCMasteringApplicationSettingsSection& other)
    : qIApplicationSettingsSection(other), m_vsProducts(other.m_vsProducts), m_vSkuGroups(other.m_vSkuGroups),
      m_sApplicationName(other.m_sApplicationName), m_bMasterFlagA(other.m_bMasterFlagA),
      m_sMasterStringA(other.m_sMasterStringA), m_sMasterStringB(other.m_sMasterStringB),
      m_sMasterStringC(other.m_sMasterStringC), m_uMasterValue(other.m_uMasterValue),
      m_bMasterFlagB(other.m_bMasterFlagB), m_sMasterStringD(other.m_sMasterStringD),
      m_sMasterStringE(other.m_sMasterStringE), m_sMasterStringF(other.m_sMasterStringF),
      m_sXOneStringA(other.m_sXOneStringA), m_sXOneStringB(other.m_sXOneStringB),
      m_sWinStoreString(other.m_sWinStoreString), m_sLocalStringA(other.m_sLocalStringA),
      m_sLocalStringB(other.m_sLocalStringB), m_sLocalStringC(other.m_sLocalStringC),
      m_sLocalStringD(other.m_sLocalStringD), m_iValueA(other.m_iValueA), m_iValueB(other.m_iValueB)
{
    // A member added to the class must also be added to this constructor by hand, or copies will
    // silently hold its default. One loop is enough here because all five arrays have four
    // strings.
    for (u32 i = 0; i < 4; ++i)
    {
        m_asPs4StringsA[i] = other.m_asPs4StringsA[i];
        m_asPs4StringsB[i] = other.m_asPs4StringsB[i];
        m_asPs4StringsC[i] = other.m_asPs4StringsC[i];
        m_asPs5StringsA[i] = other.m_asPs5StringsA[i];
        m_asPs5StringsB[i] = other.m_asPs5StringsB[i];
    }
    // The pointer lists are missing from the initialisers because copying the pointers would make
    // two sections delete the same objects.
    DuplicateAll(other.m_vpSkus, m_vpSkus);
    DuplicateAll(other.m_vpMasteringDefines, m_vpMasteringDefines);
    DuplicateAll(other.m_vpObjectsA, m_vpObjectsA);
    DuplicateAll(other.m_vpObjectsB, m_vpObjectsB);
}

qCMasteringApplicationSettingsSection::~qCMasteringApplicationSettingsSection()
{
    DeleteOwnedObjects();
}

// Leaves the lists empty and usable, which matters to StripForPlatform, since the section lives on
// after it.
void qCMasteringApplicationSettingsSection::DeleteOwnedObjects()
{
    DeleteAll(m_vpMasteringDefines);
    DeleteAll(m_vpSkus);
    DeleteAll(m_vpObjectsA);
    DeleteAll(m_vpObjectsB);
}

// The section deletes what its lists hold: a stored list may not hold the root, the section itself
// or an object another of its lists already holds. Such entries are handed back and the read fails.
template <class T>
bool qCMasteringApplicationSettingsSection::KeepOwnedOnce(qISerializer& s, qCTVector<T*>& list)
{
    // Only a read brings in new pointers, so the other two modes leave the list as it is.
    if (s.IsSaving() || s.IsReleasing())
        return true;
    bool ok = true;
    // The index moves on only when an entry is kept. After a removal another entry stands at i and
    // must be checked too.
    for (u32 i = 0; i < list.GetCount();)
    {
        qISerializable* object = list[i];
        // The first holder wins: in {a, b, a} only the entry at index 2 is dropped. Null entries
        // count as not shared. The lists have different element types, so their addresses are
        // compared as void pointers to leave out the list being checked, which has its own test up
        // to i.
        const bool shared = object && (object == s.GetRoot() || object == this || HoldsBefore(list, object, i) ||
                                       (static_cast<void*>(&list) != &m_vpSkus && HoldsBefore(m_vpSkus, object, ~0u)) ||
                                       (static_cast<void*>(&list) != &m_vpMasteringDefines &&
                                        HoldsBefore(m_vpMasteringDefines, object, ~0u)) ||
                                       (static_cast<void*>(&list) != &m_vpObjectsA && HoldsBefore(m_vpObjectsA, object, ~0u)) ||
                                       (static_cast<void*>(&list) != &m_vpObjectsB && HoldsBefore(m_vpObjectsB, object, ~0u)));
        if (!shared)
        {
            ++i;
            continue;
        }
        // Gives the reference back to the serializer. The object is not deleted here, because
        // whoever else holds it still needs it.
        s._ReleaseReference(object);
        list.RemoveAt(i);
        ok = false;
    }
    if (!ok)
        s.ReportError("qCMasteringApplicationSettingsSection: an owned list holds an object held elsewhere");
    return ok;
}

template <class T>
bool qCMasteringApplicationSettingsSection::ReadOwned(qISerializer& s, qCTVector<T*>& list)
{
    // Objects held before a read are this section's own; reading the list replaces them. A list
    // that the file's version does not hold is not reached and keeps its objects.
    if (!s.IsSaving() && !s.IsReleasing())
        DeleteAll(list);
    // A list cut short still holds what was read: it is checked too.
    const bool read = SerializeVector(s, list);
    // KeepOwnedOnce has to stand on the left. With the operands swapped, a failed read would skip
    // the check, and a doubled pointer in the partly read list would later be deleted twice.
    return KeepOwnedOnce(s, list) && read;
}

bool qCMasteringApplicationSettingsSection::Serialize(qISerializer& s)
{
    if (!qIApplicationSettingsSection::Serialize(s))
        return false;
    const bool reading = !s.IsSaving();
    // This number drives the tests below. A version 9 file, for example, has the mastering defines
    // (from 8) but neither the SKU list (from 11) nor the local strings (from 10); members that a
    // file lacks keep their values.
    const u32 version = reading ? s.GetClassVersion(kTypeId).m_uMinor : kVersionMinor;
    const auto string = [&s](qCTString<qChar>& value) { return s.SerializeString(value, nullptr); };
    // Consumes a stored string that has no member, so that the next value is read from its right
    // place.
    const auto dropString = [&s]() {
        qCTString<qChar> dropped;
        return s.SerializeString(dropped, nullptr);
    };

    if (!SerializeVector(s, m_vSkuGroups))
        return false;
    if (version >= 11 && !ReadOwned(s, m_vpSkus))
        return false;
    // List B is read before list A, so an object found in both stays in B, is dropped from A and
    // makes the read fail.
    if (!SerializeVector(s, m_vsProducts) || !ReadOwned(s, m_vpObjectsB) ||
        !ReadOwned(s, m_vpObjectsA))
        return false;
    // Versions 1 to 8 hold a bool here that no member takes. Version 8 must consume it, while
    // versions 0 and 9 must not.
    if (reading && version >= 1 && version <= 8)
    {
        bool dropped = false;
        if (!s.SerializeBool(dropped, nullptr))
            return false;
    }
    if (version >= 2)
    {
        if (!s.SerializeBool(m_bMasterFlagA, nullptr) || !string(m_sMasterStringA) || !string(m_sMasterStringB) ||
            !string(m_sMasterStringC) || !s.SerializeUInt(m_uMasterValue, nullptr) ||
            !s.SerializeBool(m_bMasterFlagB, nullptr) || !string(m_sMasterStringD) || !string(m_sMasterStringE) ||
            !string(m_sMasterStringF))
            return false;
    }
    if (version >= 3)
    {
        if (!SerializeArray(s, m_asPs4StringsA))
            return false;
        // Version 3 alone has four more strings after the first PS4 set; they are read and thrown
        // away.
        if (reading && version == 3)
        {
            qCTString<qChar> dropped[4];
            if (!SerializeArray(s, dropped))
                return false;
        }
    }
    if (version >= 5 && (!string(m_sXOneStringA) || !string(m_sXOneStringB)))
        return false;
    if (version >= 6 && !SerializeArray(s, m_asPs4StringsC))
        return false;
    if (version >= 7 && !s.SerializeInt(m_iValueA, nullptr))
        return false;
    if (version >= 8 && !ReadOwned(s, m_vpMasteringDefines))
        return false;
    // String B is stored before string A. Exchanging the two calls would swap the values of
    // existing files.
    if (version >= 10 && (!string(m_sLocalStringB) || !string(m_sLocalStringA)))
        return false;
    if (version >= 14 && !string(m_sLocalStringC))
        return false;
    if (version >= 17 && !string(m_sLocalStringD))
        return false;
    if (version >= 12)
    {
        if (!string(m_sWinStoreString))
            return false;
        // Only version 12 has a second string here; from 13 on the store string stands alone.
        if (reading && version == 12 && !dropString())
            return false;
    }
    if (version >= 15 &&
        (!SerializeArray(s, m_asPs5StringsA) || !SerializeArray(s, m_asPs5StringsB) ||
         !s.SerializeInt(m_iValueB, nullptr)))
        return false;
    // The second PS4 set follows the PS5 values in the file, although its member is declared
    // between the other PS4 sets. The file order does not follow the order of declaration.
    if (version >= 16 && !SerializeArray(s, m_asPs4StringsB))
        return false;
    // An older file ends here with success and leaves the application name as it was.
    return version < 18 || string(m_sApplicationName);
}

// Of this class's own members, the application name and the two integers m_iValueA and m_iValueB
// survive for every platform. The owned objects are deleted, not just cleared from their lists, so
// no pointer to them may be kept across this call.
void qCMasteringApplicationSettingsSection::StripForPlatform(u32 platform)
{
    DeleteOwnedObjects();
    m_vsProducts.Clear();
    m_vSkuGroups.Clear();
    m_bMasterFlagA = false;
    // The list holds addresses, so the loop clears the members themselves and not copies of them.
    for (auto* s : {&m_sMasterStringA, &m_sMasterStringB, &m_sMasterStringC, &m_sMasterStringD, &m_sMasterStringE,
                    &m_sMasterStringF})
        s->Clear();
    m_uMasterValue = 0;
    m_bMasterFlagB = false;
    // Each platform keeps only its own strings: PS5 keeps both PS5 sets and loses the PS4, XOne
    // and WinStore ones, while Win32 loses all four groups.
    if (platform != qSPlatform::PS4)
    {
        ClearStrings(m_asPs4StringsA);
        ClearStrings(m_asPs4StringsB);
        ClearStrings(m_asPs4StringsC);
    }
    if (platform != qSPlatform::PS5)
    {
        ClearStrings(m_asPs5StringsA);
        ClearStrings(m_asPs5StringsB);
    }
    if (platform != qSPlatform::XOne)
    {
        m_sXOneStringA.Clear();
        m_sXOneStringB.Clear();
    }
    if (platform != qSPlatform::WinStore)
        m_sWinStoreString.Clear();
    for (auto* s : {&m_sLocalStringA, &m_sLocalStringB, &m_sLocalStringC, &m_sLocalStringD})
        s->Clear();
}

// Decodes byte by byte and appends at most one ASCII character per code point. "My Game 2!"
// becomes "MyGame2", since the spaces and the exclamation mark are neither letters nor digits.
qCTString<qChar> qCMasteringApplicationSettingsSection::CleanApplicationName(const qCTStringRef<qChar>& utf8)
{
    qCTString<qChar> out;
    u32 state = qSUnicode::kAccept;
    u32 codePoint = 0;
    const qChar* text = utf8.GetData();
    for (u32 i = 0; i < utf8.GetLength(); ++i)
    {
        state = qSUnicode::DecodeStep(state, codePoint, u8(text[i]));
        // Invalid UTF-8 ends the scan, but what was gathered so far is kept: "ab", a byte 0xFF and
        // "cd" give "ab".
        if (state == qSUnicode::kReject)
            break;
        // Until the state is back at accept, codePoint is only partly built and must not be used.
        // A sequence cut off at the end of the text therefore adds nothing, and code points above
        // 0xFFFF are skipped.
        if (state != qSUnicode::kAccept || codePoint > 0xFFFFu || !IsAlphaNumericCodePoint(codePoint))
            continue;
        u32 c = codePoint;
        if (c < 32 || c > 126)
            c = ToClosestAsciiChar(c);
        // Tested again because the replacement may itself lie outside printable ASCII; such a
        // character is dropped without a placeholder.
        if (c >= 32 && c <= 126)
        {
            // Append is given text here, so the single character needs a terminating zero.
            const qChar ch[2] = {qChar(c), 0};
            out.Append(ch);
        }
    }
    return out;
}

// The text as given is not kept. A name without letters or digits, such as "---", is stored as an
// empty string.
void qCMasteringApplicationSettingsSection::SetApplicationName(const qCTStringRef<qChar>& utf8)
{
    m_sApplicationName = CleanApplicationName(utf8);
}

void qCMasteringApplicationSettingsSection::AppendSkuGroup()
{
    qCSkuGroup* group = m_vSkuGroups.AppendDefault();
    group->m_ePlatform = qSPlatform::Win32;
}

// Returns the slot in the list, not just the pointer. Copy the pointer out before the list
// changes, and do not assign through the slot, as the section would then lose the object it has to
// delete.
qCSku*& qCMasteringApplicationSettingsSection::CreateSku()
{
    m_vpSkus.Append(new qCSku());
    return m_vpSkus[m_vpSkus.GetCount() - 1];
}

void qCMasteringApplicationSettingsSection::RemoveSku(u32 index)
{
    RemoveOwned(m_vpSkus, index);
}

// The same terms hold as for CreateSku: the section owns the define, and the returned slot is for
// use before the next change to the list.
qCMasteringDefine*& qCMasteringApplicationSettingsSection::CreateMasteringDefine()
{
    m_vpMasteringDefines.Append(new qCMasteringDefine());
    return m_vpMasteringDefines[m_vpMasteringDefines.GetCount() - 1];
}

void qCMasteringApplicationSettingsSection::RemoveMasteringDefine(u32 index)
{
    RemoveOwned(m_vpMasteringDefines, index);
}

// AppendObjectA takes a pointer as it comes, so the object must have been made with new and be in
// no other owned list, because it is deleted here.
void qCMasteringApplicationSettingsSection::RemoveObjectA(u32 index)
{
    RemoveOwned(m_vpObjectsA, index);
}

void qCMasteringApplicationSettingsSection::RemoveObjectB(u32 index)
{
    RemoveOwned(m_vpObjectsB, index);
}

qCMasteringApplicationSettingsSection* qCMasteringApplicationSettingsSection::Find()
{
    return qGlApplicationSettings.FindSection<qCMasteringApplicationSettingsSection>();
}

// Pass out empty: allowed names are appended to it, and the test for "No products" looks at the
// whole text.
void qCSkuFiltering::GetProductsText(qCTString<qChar>& out) const
{
    const qCMasteringApplicationSettingsSection* section = qCMasteringApplicationSettingsSection::Find();
    if (!m_bProductFiltering || !section)
    {
        out = "All products"_qs;
        return;
    }
    // Keeps the index inside m_abProductsAllowed. Products past kMaxProducts are not listed and do
    // not affect the "all" result.
    const u32 count = section->m_vsProducts.GetCount() < kMaxProducts ? section->m_vsProducts.GetCount() : kMaxProducts;
    bool all = true;
    for (u32 i = 0; i < count; ++i)
    {
        if (m_abProductsAllowed[i])
            AppendWithAmpersand(out, section->m_vsProducts[i]);
        else
            all = false;
    }
    if (out.IsEmpty())
        out = "No products"_qs;
    // Stands last so that it wins. With no products at all the loop never runs, out has just
    // become "No products", and all is still true, so the result is "All products".
    if (all)
        out = "All products"_qs;
}

void qCLocalMasteringOption::SetSkuId(qCTString<qChar> id)
{
    // The id is kept even if no section or no matching SKU is found.
    m_sSkuId = id;
    const qCMasteringApplicationSettingsSection* section = qCMasteringApplicationSettingsSection::Find();
    if (!section)
        return;
    const qCSku* match = nullptr;
    // Runs on after a match, so that a later SKU can take over: with ids X, Y, X and the id X,
    // index 2 is used.
    for (u32 i = 0; i < section->m_vpSkus.GetCount(); ++i)
    {
        const qCSku* sku = section->m_vpSkus[i];
        if (sku && sku->GetSkuId() == id)
            match = sku;
    }
    if (match)
    {
        // This is a copy. Later edits to the SKU show up here only after SetSkuId is called again.
        m_oMasteringOptions = match->GetMasteringOptions();
        return;
    }
    // Resetting everything first keeps flags of the previously chosen SKU from lingering; only
    // then is the group filled in.
    m_oMasteringOptions = qCMasteringOptions();
    if (section->m_vSkuGroups.GetCount() > 0)
        m_oMasteringOptions.m_oSkuGroup = section->m_vSkuGroups[0];
}
