/*
 * Holds one value of nine possible types, either inline, in an owned heap block or in a buffer the
 * caller supplies. A type change runs through SetType: the old payload is destroyed, storage is
 * reserved for the new type and its default is built there, with sentence or texture resources
 * released before and acquired after when the value is loaded. Freed blocks wait in lists that all
 * values of a thread share. Copying, text output, loading of current and older stored forms and
 * the helpers for editing at the end all work on the payload the current type selects.
 */
#include "entity/EntityValue.h"

#include "entity/EntityValueEditing.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "kernel/text/ValueWriters.h"
#include "kernel/system/Log.h"
#include "meta/EnumMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/Units.h"

#include <cinttypes>
#include <cstring>
#include <new>

namespace
{
void FillValueUnion(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Entity value"_qs);
    metaClass->SetVersion(qCEntityValueUnion::kVersionMajor, qCEntityValueUnion::kVersionMinor);
}

void FillValueType(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {qCEntityValueUnion::Type_Float, "Float", nullptr},     {qCEntityValueUnion::Type_Int, "Int", nullptr},
        {qCEntityValueUnion::Type_Bool, "Bool", nullptr},       {qCEntityValueUnion::Type_Vec3, "Vec3", nullptr},
        {qCEntityValueUnion::Type_Color, "Color", nullptr},     {qCEntityValueUnion::Type_String, "String", nullptr},
        {qCEntityValueUnion::Type_Texture, "Texture", nullptr}, {qCEntityValueUnion::Type_Vec2, "Vec2", nullptr},
        {qCEntityValueUnion::Type_Pointer, "Pointer", nullptr},
    };
    // The count must match the table. Type_None has no entry, so it is not a named value of the
    // enumeration.
    FillEnumMetaClass(meta, "qSEntityValueUnionType", "Value Union data", kValues, 9);
}

void FillValueUnit(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {qSEntityValueUnionUnit::Default, "Default", nullptr},
        {qSEntityValueUnionUnit::Angle, "Angle", nullptr},
        {qSEntityValueUnionUnit::Ratio, "Ratio", nullptr},
    };
    FillEnumMetaClass(meta, "qSEntityValueUnionUnit", "Value union unit", kValues, 3);
}

bool SerializeValueVec3(qISerializer& s, qCVec3& v)
{
    // Reading stops at the first component that fails; the ones before it are already written to
    // the vector.
    return s.SerializeFloat(v.m_fX, "") && s.SerializeFloat(v.m_fY, "") && s.SerializeFloat(v.m_fZ, "");
}

bool SerializeValueVec2(qISerializer& s, qCVec2& v)
{
    return s.SerializeFloat(v.m_fX, "") && s.SerializeFloat(v.m_fY, "");
}

// Size and alignment of each payload type; size 0 = inline.
struct qSPayloadLayout
{
    u32 m_uSize;
    u32 m_uAlignment;
};
// Indexed by the type's number, so the rows must keep the order of the type enumeration, and a new
// type needs its row at the same place.
constexpr qSPayloadLayout kLayouts[] = {
    {0, 4},                                                             // Float
    {sizeof(qSEntityValueInt), alignof(qSEntityValueInt)},              // Int
    {0, 1},                                                             // Bool
    {sizeof(qCVec3), alignof(qCVec3)},                                  // Vec3
    {sizeof(qCColor), alignof(qCColor)},                                // Color
    {sizeof(qSEntityValueString), alignof(qSEntityValueString)},        // String
    {sizeof(qSEntityValueTexture), alignof(qSEntityValueTexture)},      // Texture
    {0, 4},                                                             // Vec2
    {sizeof(qCTypedPtr), alignof(qCTypedPtr)},                          // Pointer
};
static_assert(sizeof(f32) <= 8 && sizeof(bool) <= 8 && sizeof(qCVec2) <= 8, "inline payloads fit eight bytes");
static_assert(sizeof(qSEntityValueString) <= qCEntityValueUnionArg::kCapacity &&
                  sizeof(qSEntityValueTexture) <= qCEntityValueUnionArg::kCapacity &&
                  sizeof(qCTypedPtr) <= qCEntityValueUnionArg::kCapacity,
              "every payload fits the argument's buffer");
static_assert(alignof(qSEntityValueString) <= 8 && alignof(qSEntityValueTexture) <= 8 && alignof(qCTypedPtr) <= 8,
              "the argument's buffer is aligned for every payload");

// Value blocks come in two sizes, and freed ones are kept per thread for the next value of
// their size: a String copy then costs one heap allocation (its text's), as a standard string's
// copy does. Blocks are plain heap blocks, so any thread may free any of them.
constexpr u32 kSmallBlock = 16;
// Takes its size from the argument's buffer, which the assertions above prove large enough for
// texts and textures. So every payload that needs a block falls into one of the two kept sizes.
constexpr u32 kLargeBlock = qCEntityValueUnionArg::kCapacity;
constexpr u32 kKeptBlocks = 64; // per size and thread
static_assert(sizeof(qSEntityValueInt) <= kSmallBlock && sizeof(qCVec3) <= kSmallBlock &&
                  sizeof(qCColor) <= kSmallBlock && sizeof(qCTypedPtr) <= kSmallBlock,
              "the small payloads share one block size");
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 8, "heap blocks are aligned for every payload");

// The bytes behind a block of that capacity.
constexpr u32 BlockBytes(u32 capacity)
{
    // A capacity of 12 is backed by 16 bytes, one of 17 by a large block, and anything above the
    // large size by exactly what was asked.
    return capacity <= kSmallBlock ? kSmallBlock : capacity <= kLargeBlock ? kLargeBlock : capacity;
}

// Two stacks of free blocks, index 0 for small and 1 for large ones. The links lie inside the free
// blocks themselves, so keeping a block costs no further memory.
struct qSValueBlockCache
{
    void* m_apFree[2] = {}; // linked through each block's first word
    u32 m_auCount[2] = {};

    ~qSValueBlockCache();
};

// Set once the thread's cache is destroyed: later blocks go straight to the heap.
constinit thread_local bool t_bBlockCacheGone = false;
// The flag above is kept out of the cache because a plain bool has no destructor and stays
// readable while the thread ends. Values destroyed after the cache can still ask it where their
// blocks go.
thread_local qSValueBlockCache t_oBlockCache;

qSValueBlockCache::~qSValueBlockCache()
{
    for (void* block : m_apFree)
    {
        while (block)
        {
            // The link lies in the block about to be deleted, so it has to be read first.
            void* next = *static_cast<void**>(block);
            ::operator delete(block);
            block = next;
        }
    }
    t_bBlockCacheGone = true;
}

int BlockSizeIndex(u32 bytes)
{
    // -1 marks a size that is not kept and goes straight to and from the heap.
    return bytes == kSmallBlock ? 0 : bytes == kLargeBlock ? 1 : -1;
}

void* AllocValueBlock(u32 size)
{
    const u32 bytes = BlockBytes(size);
    const int index = BlockSizeIndex(bytes);
    if (index >= 0 && !t_bBlockCacheGone)
    {
        qSValueBlockCache& cache = t_oBlockCache;
        if (void* block = cache.m_apFree[index])
        {
            // The block's first word names the next free one, which becomes the new head. The
            // returned block still holds that stale link, so the caller must construct its payload
            // over it.
            cache.m_apFree[index] = *static_cast<void**>(block);
            --cache.m_auCount[index];
            return block;
        }
    }
    return ::operator new(bytes);
}

void FreeValueBlock(void* block, u32 capacity)
{
    // Rounding the capacity as the allocation did finds the block's true size: a recorded 12 means
    // a 16-byte block and index 0. It still holds after Reserve raised the recorded capacity, as
    // that stays within one size class.
    const int index = BlockSizeIndex(BlockBytes(capacity));
    if (index >= 0 && !t_bBlockCacheGone)
    {
        qSValueBlockCache& cache = t_oBlockCache;
        // A thread keeps at most 64 blocks of each size, for small ones 1024 bytes; further ones
        // are deleted, so a burst of freed values does not hold its memory.
        if (cache.m_auCount[index] < kKeptBlocks)
        {
            *static_cast<void**>(block) = cache.m_apFree[index];
            cache.m_apFree[index] = block;
            ++cache.m_auCount[index];
            return;
        }
    }
    ::operator delete(block);
}

// Storage not holding a block takes a fresh one.
void TakeBlock(qSEntityValueStorage& storage, u32 size, u32 alignment)
{
    // Heap addresses are at least 8-aligned, so their low bit is clear and cannot be mistaken for
    // the mark an external buffer carries. A block already held would be lost here, hence the rule
    // above.
    storage.m_uData = reinterpret_cast<uintptr_t>(AllocValueBlock(size));
    // The size asked for is recorded, not the rounded one; Reserve gets the spare room back
    // through BlockBytes.
    storage.m_aBlock[0] = size;
    storage.m_aBlock[1] = alignment;
}

const qCTString<qChar>& EmptyText()
{
    // Static, because callers receive a reference that has to outlive the call.
    static const qCTString<qChar> s_Empty;
    return s_Empty;
}

const qCTString<qChar>& IndexInvalidText()
{
    static const qCTString<qChar> s_Text("<local sentence index invalid>"_qs);
    return s_Text;
}

// Textures whose file is absent are reported and not held.
void ResolveTexture(qSEntityValueTexture& payload)
{
    // Without a reference there is nothing to resolve, and a texture that was set directly as a
    // pointer stays held.
    if (payload.m_oRef.IsEmpty())
        return;
    payload.m_oRef.Resolve();
    qCTexture* texture = payload.m_oRef.Get();
    if (!texture || texture->IsMissing())
    {
        // The path for the message is taken before the reference is released.
        qCTString<> path;
        payload.m_oRef.GetDisplayText(path);
        qLogWarn("Texture %s not found: the entity value holds no texture", path.CStr());
        payload.m_oRef.Release();
        texture = nullptr;
    }
    // A missing texture arrives here as null, which also drops whatever the payload held before.
    payload.m_pTexture = texture;
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityValueUnion, qISerializable, MetaClassOption_None, &FillValueUnion)
Q_META_ENUM_REGISTER(qCEntityValueUnion::EType, &FillValueType)
Q_META_ENUM_REGISTER(qSEntityValueUnionUnit::EType, &FillValueUnit)

qCEntityValueUnion::qCEntityValueUnion(const qSEntityValueBufferDesc& desc, void* buffer) : m_uType(Type_None)
{
    // The low bit marks the storage as external, so the buffer must sit at an even address.
    // Nothing is constructed yet: the value starts without a type.
    m_oStorage.m_uData = reinterpret_cast<uintptr_t>(buffer) | 1u;
    m_oStorage.m_aBlock[0] = desc.m_uSize;
    m_oStorage.m_aBlock[1] = desc.m_uAlignment;
}

qCEntityValueUnion::qCEntityValueUnion(const qCEntityValueUnion& other) : qISerializable(other), m_uType(Type_None)
{
    // Texts are built as copies at once rather than defaulted and then assigned.
    if (other.m_uType == Type_String)
    {
        // A block is taken directly because a value under construction has none to reuse or free.
        // The type is set after the payload exists, since the type decides what gets destroyed
        // later.
        TakeBlock(m_oStorage, kLayouts[Type_String].m_uSize, kLayouts[Type_String].m_uAlignment);
        ::new (m_oStorage.GetAddress()) qSEntityValueString(*other.Payload<qSEntityValueString>());
        m_uType = Type_String;
        m_uUnit = other.m_uUnit;
        return;
    }
    if (other.m_uType != Type_None)
        _ConstructValue(other.GetType());
    // Runs for an untyped source too: there is no payload to copy then, but the unit is still
    // taken over.
    _CopyValueFrom(other);
}

void qCEntityValueUnion::FreeBlock()
{
    // Only gives back memory. The payload must already be destroyed, since no destructor runs
    // here; inline and external storage stay untouched.
    if (!m_oStorage.IsOwnedBlock())
        return;
    FreeValueBlock(reinterpret_cast<void*>(m_oStorage.m_uData), m_oStorage.GetCapacity());
    m_oStorage.m_uData = qSEntityValueStorage::kInline;
    std::memset(m_oStorage.m_aInline, 0, sizeof(m_oStorage.m_aInline));
}

void qCEntityValueUnion::Reserve(u32 size, u32 alignment)
{
    // An external buffer is neither replaced nor measured here. It needs room for every type the
    // value will take, which the assertions above establish for a buffer of kCapacity bytes.
    if (m_oStorage.IsExternal())
        return;
    // Inline types give their block up: going from Vec3 to Float returns it to the thread's list,
    // where the next value of that size finds it.
    if (size == 0)
    {
        FreeBlock();
        return;
    }
    if (m_oStorage.IsOwnedBlock())
    {
        if (m_oStorage.GetAlignment() >= alignment && m_oStorage.GetCapacity() >= size)
            return;
        // A block only grows; a larger one keeps its alignment. The payload is already gone, so
        // growing needs no copy, and a block whose size class has the room just grows in place.
        if (m_oStorage.GetAlignment() >= alignment)
        {
            // With a recorded capacity of 12 and a request for 16, the 16 bytes behind the block
            // already suffice: only the record changes and the address stays.
            if (BlockBytes(m_oStorage.GetCapacity()) >= size)
            {
                m_oStorage.m_aBlock[0] = size;
                return;
            }
            // The replacement keeps the stricter alignment of the old block, so a later type that
            // needs it does not force another exchange.
            alignment = m_oStorage.GetAlignment();
        }
        FreeBlock();
    }
    TakeBlock(m_oStorage, size, alignment);
}

void qCEntityValueUnion::_ConstructValue(EType type)
{
    // An untyped value keeps its storage as it is, so an owned block remains for the next type to
    // reuse.
    if (type >= Type_None)
    {
        m_uType = Type_None;
        return;
    }
    Reserve(kLayouts[type].m_uSize, kLayouts[type].m_uAlignment);
    // Fetched after Reserve, which may have moved the storage. Whatever was there before must
    // already be destroyed, as the placement new below writes over it.
    void* data = m_oStorage.GetAddress();
    switch (type)
    {
    case Type_Float: ::new (data) f32(0.0f); break;
    case Type_Int: ::new (data) qSEntityValueInt(); break;
    case Type_Bool: ::new (data) bool(false); break;
    case Type_Vec3: ::new (data) qCVec3(0.0f, 0.0f, 0.0f); break;
    case Type_Color: ::new (data) qCColor(1.0f, 1.0f, 1.0f, 1.0f); break;
    case Type_String: ::new (data) qSEntityValueString(); break;
    case Type_Texture: ::new (data) qSEntityValueTexture(); break;
    case Type_Vec2: ::new (data) qCVec2(0.0f, 0.0f); break;
    case Type_Pointer: ::new (data) qCTypedPtr(); break;
    default: break;
    }
    m_uType = u16(type);
}

void qCEntityValueUnion::DestroyHeldPayload()
{
    // Only these two types have a destructor run here, so a new payload type that owns something
    // needs its own branch. Type and storage are left alone; the caller has to set both up again.
    if (m_uType == Type_String)
        Payload<qSEntityValueString>()->~qSEntityValueString();
    else if (m_uType == Type_Texture)
    {
        qSEntityValueTexture* payload = Payload<qSEntityValueTexture>();
        payload->m_pTexture.Release();
        payload->~qSEntityValueTexture();
    }
}

void qCEntityValueUnion::SetType(EType type)
{
    // Setting the type it already has keeps the value; it does not reset it to the default.
    if (m_uType == type)
        return;
    // Releasing needs the old payload and so comes before it is destroyed; acquiring needs the new
    // one and so comes last. The loaded flag itself survives the switch.
    if (m_bResourcesLoaded)
        _ReleaseResources();
    _DestroyValue();
    _ConstructValue(type);
    if (m_bResourcesLoaded)
        _AcquireResources();
}

void qCEntityValueUnion::SetEnum(i32 value, const qIMetaClass* enumeration)
{
    SetType(Type_Int);
    // The payload is fetched only after SetType, which may have moved the storage. Both fields are
    // written, so a null enumeration turns the value back into a plain integer.
    qSEntityValueInt* payload = Payload<qSEntityValueInt>();
    payload->m_iValue = value;
    payload->m_pEnum = enumeration;
}

void qCEntityValueUnion::SetString(const qCTStringRef<qChar>& text)
{
    // The text may live in this payload.
    const qCTString<qChar> copy(text);
    SetType(Type_String);
    Payload<qSEntityValueString>()->m_sText = copy;
}

void qCEntityValueUnion::SetLocalSentence(const qCLocalSentence& sentence)
{
    // Copied first because the argument may refer into this value's own payload.
    const qCLocalSentence copy(sentence);
    SetType(Type_String);
    // The plain text is left as it was; GetText falls back to it when the sentence has no text.
    Payload<qSEntityValueString>()->m_oSentence = copy;
}

void qCEntityValueUnion::SetTexture(const qCTexturePtr& texture)
{
    // The extra hold keeps the texture alive while the payload's pointer and reference are
    // replaced, even if the argument is that very pointer.
    const qCTexturePtr held(texture);
    SetType(Type_Texture);
    qSEntityValueTexture* payload = Payload<qSEntityValueTexture>();
    payload->m_pTexture = held;
    // GetTexture prefers a non-empty reference, so an old one left here would hide the texture
    // just set.
    payload->m_oRef = qCTextureRef();
}

void qCEntityValueUnion::SetTexture(const qCTextureRef& texture)
{
    // Only the pointer the reference gives at this moment is taken over; the reference itself is
    // not kept.
    SetTexture(texture.GetPointer());
}

void qCEntityValueUnion::SetPointer(const qCTypedPtr& pointer)
{
    SetType(Type_Pointer);
    *Payload<qCTypedPtr>() = pointer;
}

f32 qCEntityValueUnion::GetFloatOther() const
{
    f32 value = 0.0f;
    // The payload's first four bytes are copied, not converted: if they hold the integer 1, the
    // result is about 1.4e-45 rather than 1.0. An untyped value gives 0.
    if (m_uType != Type_None)
        std::memcpy(&value, m_oStorage.GetAddress(), sizeof(value));
    return value;
}

i32 qCEntityValueUnion::GetIntOther() const
{
    i32 value = 0;
    if (m_uType != Type_None)
        std::memcpy(&value, m_oStorage.GetAddress(), sizeof(value));
    return value;
}

bool qCEntityValueUnion::GetBool() const
{
    u8 value = 0;
    // Only the first payload byte is read, whatever the type, and any non-zero byte counts as
    // true.
    if (m_uType != Type_None)
        std::memcpy(&value, m_oStorage.GetAddress(), 1);
    return value != 0;
}

const qCVec3& qCEntityValueUnion::DefaultVec3()
{
    static const qCVec3 s_Default(0.0f, 0.0f, 0.0f);
    return s_Default;
}

const qCColor& qCEntityValueUnion::DefaultColor()
{
    // Opaque white, the same default _ConstructValue gives a new Color; the two have to agree.
    static const qCColor s_Default(1.0f, 1.0f, 1.0f, 1.0f);
    return s_Default;
}

const qCVec2& qCEntityValueUnion::DefaultVec2()
{
    static const qCVec2 s_Default(0.0f, 0.0f);
    return s_Default;
}

const qIMetaClass* qCEntityValueUnion::GetEnum() const
{
    // Null has two meanings: the value is no Int, or it is an Int without an enumeration.
    return Is(Type_Int) ? Payload<qSEntityValueInt>()->m_pEnum : nullptr;
}

const qCTypedPtr& qCEntityValueUnion::GetPointer() const
{
    static const qCTypedPtr s_Default;
    return Is(Type_Pointer) ? *Payload<qCTypedPtr>() : s_Default;
}

const qCTString<qChar>& qCEntityValueUnion::GetString() const
{
    // The plain text alone, even when a sentence is set; GetText is the one that looks at the
    // sentence.
    return Is(Type_String) ? Payload<qSEntityValueString>()->m_sText : EmptyText();
}

const qCTString<qChar>& qCEntityValueUnion::GetText() const
{
    if (!Is(Type_String))
        return EmptyText();
    const qSEntityValueString* payload = Payload<qSEntityValueString>();
    // A sentence with text wins over the plain text. If its index is -1, a visible marker is
    // returned instead, so the broken sentence shows up on screen.
    const qCLocalSentence& sentence = payload->m_oSentence;
    if (!sentence.HasText())
        return payload->m_sText;
    if (sentence.m_iIndex == -1)
        return IndexInvalidText();
    return sentence.GetText();
}

qCTexture* qCEntityValueUnion::GetTexture() const
{
    if (!Is(Type_Texture))
        return nullptr;
    const qSEntityValueTexture* payload = Payload<qSEntityValueTexture>();
    // A non-empty reference decides alone, even if it yields null; the held pointer counts only
    // without one.
    return payload->m_oRef.IsEmpty() ? payload->m_pTexture.Get() : payload->m_oRef.Get();
}

bool qCEntityValueUnion::Assign(const qCEntityValueUnion& other)
{
    if (m_uType != other.m_uType)
        SetType(other.GetType());
    // The result tells whether the payload changed. After a type switch the comparison is with the
    // new type's default: assigning Float 2.0 to an Int returns true, assigning Float 0.0 returns
    // false.
    return _CopyValueFrom(other);
}

bool qCEntityValueUnion::_CopyValueFrom(const qCEntityValueUnion& other)
{
    // Both sides must have the same type from here on, because each case below reads both payloads
    // as that type.
    if (m_uType != other.m_uType)
        SetType(other.GetType());
    // The unit is taken over in every case but never counts as a change in the result.
    m_uUnit = other.m_uUnit;
    switch (m_uType)
    {
    case Type_Float:
    {
        const f32 value = *other.Payload<f32>();
        // A NaN never equals itself, so copying one reports a change each time; 0.0 and -0.0 are
        // equal, so the old sign stays.
        if (*Payload<f32>() == value)
            return false;
        *Payload<f32>() = value;
        return true;
    }
    case Type_Int:
    {
        // The enumeration alone is no change.
        const qSEntityValueInt& value = *other.Payload<qSEntityValueInt>();
        if (Payload<qSEntityValueInt>()->m_iValue == value.m_iValue)
            return false;
        *Payload<qSEntityValueInt>() = value;
        return true;
    }
    case Type_Bool:
        if (*Payload<bool>() == *other.Payload<bool>())
            return false;
        *Payload<bool>() = *other.Payload<bool>();
        return true;
    case Type_Vec3:
    {
        qCVec3& a = *Payload<qCVec3>();
        const qCVec3& b = *other.Payload<qCVec3>();
        if (a.m_fX == b.m_fX && a.m_fY == b.m_fY && a.m_fZ == b.m_fZ)
            return false;
        a = b;
        return true;
    }
    case Type_Color:
    {
        qCColor& a = *Payload<qCColor>();
        const qCColor& b = *other.Payload<qCColor>();
        if (a.m_fR == b.m_fR && a.m_fG == b.m_fG && a.m_fB == b.m_fB && a.m_fA == b.m_fA)
            return false;
        a = b;
        return true;
    }
    case Type_Vec2:
    {
        qCVec2& a = *Payload<qCVec2>();
        const qCVec2& b = *other.Payload<qCVec2>();
        if (a.m_fX == b.m_fX && a.m_fY == b.m_fY)
            return false;
        a = b;
        return true;
    }
    case Type_String:
    {
        qSEntityValueString& a = *Payload<qSEntityValueString>();
        const qSEntityValueString& b = *other.Payload<qSEntityValueString>();
        const bool sameSentence = a.m_oSentence == b.m_oSentence;
        // Texts of different lengths differ: no comparison is called for them.
        if (sameSentence && a.m_sText.GetLength() == b.m_sText.GetLength() && a.m_sText == b.m_sText)
            return false;
        // The release has to happen while the old sentence is still in place, otherwise the new
        // one would be released and the old one stay acquired.
        if (m_bResourcesLoaded)
            _ReleaseResources();
        // An equal sentence names the same text: only its index may differ.
        if (!sameSentence)
            a.m_oSentence = b.m_oSentence;
        else
            a.m_oSentence.m_iIndex = b.m_oSentence.m_iIndex;
        a.m_sText = b.m_sText;
        if (m_bResourcesLoaded)
            _AcquireResources();
        return true;
    }
    case Type_Texture:
    {
        qSEntityValueTexture& a = *Payload<qSEntityValueTexture>();
        const qSEntityValueTexture& b = *other.Payload<qSEntityValueTexture>();
        // Pointer and reference both have to match: the same texture reached through a different
        // reference is a change.
        if (a.m_pTexture.Get() == b.m_pTexture.Get() && a.m_oRef == b.m_oRef)
            return false;
        a.m_pTexture = b.m_pTexture;
        // Resolved again by the next acquisition.
        a.m_oRef = static_cast<const qCResourceRef&>(b.m_oRef);
        return true;
    }
    case Type_Pointer:
    {
        // The meta class alone is no change.
        const qCTypedPtr& value = *other.Payload<qCTypedPtr>();
        if (Payload<qCTypedPtr>()->m_pObject == value.m_pObject)
            return false;
        *Payload<qCTypedPtr>() = value;
        return true;
    }
    default: return false;
    }
}

void qCEntityValueUnion::LoadResources()
{
    // The flag makes later type switches and text copies release and acquire on their own, so
    // loading once is enough.
    m_bResourcesLoaded = true;
    _AcquireResources();
}

void qCEntityValueUnion::UnloadResources()
{
    m_bResourcesLoaded = false;
    _ReleaseResources();
}

void qCEntityValueUnion::_AcquireResources()
{
    // Only texts and textures have resources; for the other types, loading changes nothing but the
    // flag.
    if (m_uType == Type_String)
        Payload<qSEntityValueString>()->m_oSentence.AcquireResource();
    else if (m_uType == Type_Texture)
        ResolveTexture(*Payload<qSEntityValueTexture>());
}

void qCEntityValueUnion::_ReleaseResources()
{
    if (m_uType == Type_String)
        Payload<qSEntityValueString>()->m_oSentence.ReleaseResource();
    else if (m_uType == Type_Texture)
    {
        qSEntityValueTexture* payload = Payload<qSEntityValueTexture>();
        payload->m_oRef.Release();
        // A texture set directly as a pointer has no reference to be found again by, so it is gone
        // after this until it is set anew.
        payload->m_pTexture.Release();
    }
}

namespace
{
// Through the formatter's pointer writer: "0x" and sixteen digits.
void AppendPointerText(qCTString<qChar>& out, const void* pointer)
{
    FormatArgPointer<qChar>(&pointer, out, GetDefaultFormatSpec());
}
} // namespace

void qCEntityValueUnion::ToString(qCTString<qChar>& out) const
{
    switch (m_uType)
    {
    // Appends to what out already holds. Six significant digits are written, so 0.1234567 becomes
    // 0.123457: the text is for display, not for reading the value back.
    case Type_Float: out.AppendFormat("%g", double(GetFloat())); break;
    // A 32-bit "%ld" reads the bits back as signed.
    case Type_Int: out.AppendFormat("%" PRId32, GetInt()); break;
    case Type_Bool: out.Append(GetBool() ? "true"_qs : "false"_qs); break;
    case Type_Vec3:
    {
        const qCVec3& v = GetVec3();
        out.AppendFormat("[%g|%g|%g]", double(v.m_fX), double(v.m_fY), double(v.m_fZ));
        break;
    }
    case Type_Color:
    {
        const qCColor& c = GetColor();
        out.AppendFormat("[%g|%g|%g|%g]", double(c.m_fR), double(c.m_fG), double(c.m_fB), double(c.m_fA));
        break;
    }
    case Type_Vec2: out.AppendFormat("[%g|%g]", double(GetVec2().m_fX), double(GetVec2().m_fY)); break;
    // Uses the text a reader would see, so a sentence, or the marker for its invalid index, comes
    // before the plain text.
    case Type_String: out.Append(GetText()); break;
    case Type_Texture: AppendPointerText(out, GetTexture()); break;
    case Type_Pointer: AppendPointerText(out, GetPointer().m_pObject); break;
    default: out.Append("???"_qs); break;
    }
}

bool qCEntityValueUnion::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // Saving always writes the newest form; only loading can meet an older one, and forms before
    // minor version 6 have their own reader.
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!saving && minor < 6)
        return SerializeOldForm(s, minor);
    u32 type = m_uType;
    if (!s.SerializeUInt(type, ""))
        return false;
    // Stored values are one of the nine payload types.
    if (!saving && type >= Type_None)
    {
        s.ReportError("entity value: unknown value type %u", type);
        return false;
    }
    // Does nothing when saving. When loading, it builds the payload the switch below reads into; a
    // payload that already has this type stays and is read over.
    SetType(EType(type));
    // The serializer works on 32 bits, so the 16-bit unit passes through a local in both
    // directions.
    u32 unit = m_uUnit;
    const bool unitRead = s.SerializeUInt(unit, "");
    m_uUnit = u16(unit);
    if (!unitRead)
        return false;
    switch (m_uType)
    {
    case Type_Float: return s.SerializeFloat(*Payload<f32>(), "");
    // Only the number is stored, not the enumeration. Loading into a value that is already an Int
    // keeps the enumeration it has.
    case Type_Int: return s.SerializeInt(Payload<qSEntityValueInt>()->m_iValue, "");
    case Type_Bool: return s.SerializeBool(*Payload<bool>(), "");
    case Type_Vec3: return SerializeValueVec3(s, *Payload<qCVec3>());
    case Type_Color: return ::Serialize(s, *Payload<qCColor>());
    case Type_Vec2: return SerializeValueVec2(s, *Payload<qCVec2>());
    case Type_String:
    {
        qSEntityValueString* payload = Payload<qSEntityValueString>();
        return s.SerializeString(payload->m_sText, "") && payload->m_oSentence.Serialize(s);
    }
    case Type_Texture:
    {
        qSEntityValueTexture* payload = Payload<qSEntityValueTexture>();
        // Lets go of the old resource before another reference is read over it.
        if (!saving)
            payload->m_oRef.Release();
        return payload->m_oRef.Serialize(s);
    }
    // A Pointer stores its type and unit but not the object: loading one into a value of another
    // type gives an empty pointer.
    default: return true;
    }
}

// Every type's field. The stored type's field is read into the payload, so that a failure later
// on leaves it read; an absent one gives the type's default. Fields of other types are read into
// scratch values and dropped.
bool qCEntityValueUnion::SerializeOldForm(qISerializer& s, u32 minor)
{
    i32 type = 0;
    if (!s.SerializeInt(type, ""))
        return false;
    // The old form stores the type signed. As unsigned, -1 becomes 4294967295, so one comparison
    // refuses negative and too large numbers alike.
    if (u32(type) >= Type_None)
    {
        s.ReportError("entity value: unknown value type %d", type);
        return false;
    }
    SetType(EType(type));
    f32 f = 0.0f;
    i32 i = 0;
    bool b = false;
    qCVec3 v3(0.0f, 0.0f, 0.0f);
    qCColor color(1.0f, 1.0f, 1.0f, 1.0f);
    qCResourceRef textureScratch;
    qCTString<qChar> textScratch;
    qCVec2 v2(0.0f, 0.0f);
    qCLocalSentence sentenceScratch;
    // Each is null when the value has another type, which is how the reads below choose between
    // payload and scratch.
    qSEntityValueString* const string = GetStringPayload();
    qSEntityValueTexture* const texture = GetTexturePayload();
    // SetType leaves a payload of the same type as it was, so fields that some old versions lack
    // are reset by hand. Float, Int, Bool, Vec3 and Color are in every old form and are always
    // read over.
    if (texture)
        texture->m_oRef = qCResourceRef();
    if (string)
    {
        string->m_sText.Clear();
        string->m_oSentence = qCLocalSentence();
    }
    if (Is(Type_Vec2))
        *Payload<qCVec2>() = v2;
    // Every field is read even when dropped, because the stream has to advance past it to reach
    // the next one.
    if (!s.SerializeFloat(Is(Type_Float) ? *Payload<f32>() : f, "") ||
        !s.SerializeInt(Is(Type_Int) ? Payload<qSEntityValueInt>()->m_iValue : i, "") ||
        !s.SerializeBool(Is(Type_Bool) ? *Payload<bool>() : b, "") ||
        !SerializeValueVec3(s, Is(Type_Vec3) ? *Payload<qCVec3>() : v3) ||
        !::Serialize(s, Is(Type_Color) ? *Payload<qCColor>() : color))
        return false;
    // The fields do not lie in the order their versions added them, so these checks must keep
    // their sequence. Minor version 3, for example, has the texture, the text and the unit here,
    // but neither the Vec2 before the unit nor the sentence after it.
    if (minor >= 2 && !(texture ? static_cast<qCResourceRef&>(texture->m_oRef) : textureScratch).Serialize(s))
        return false;
    if (minor >= 1 && !s.SerializeString(string ? string->m_sText : textScratch, ""))
        return false;
    if (minor >= 5 && !SerializeValueVec2(s, Is(Type_Vec2) ? *Payload<qCVec2>() : v2))
        return false;
    // Starts from the current unit, which therefore stays when the stored form is older than minor
    // version 3.
    i32 unit = m_uUnit;
    if (minor >= 3 && !s.SerializeInt(unit, ""))
        return false;
    m_uUnit = u16(unit);
    // Before minor version 4 there is no sentence, and the load has succeeded at this point.
    return minor < 4 || (string ? string->m_oSentence : sentenceScratch).Serialize(s);
}

bool qCEntityValueUnionArg::Serialize(qISerializer& s)
{
    // Fails in both directions, when saving as well as when loading.
    s.ReportError("entity value: an argument value cannot be stored");
    return false;
}

// ---------------------------------------------------------------------------------------------
// Editing support

namespace
{
const qCEnumMetaClass* EnumOf(const qCEntityValueUnion& value)
{
    // Null for a value that is no Int, for an Int without an enumeration and for a meta class of
    // another kind, so callers need a single check.
    return dynamic_cast<const qCEnumMetaClass*>(value.GetEnum());
}
} // namespace

bool IsEntityValueEditConditionMet(const qCEntityValueUnion& value, qSEntityValueEditCondition::EType condition)
{
    using C = qSEntityValueEditCondition;
    using V = qCEntityValueUnion;
    const V::EType type = value.GetType();
    switch (condition)
    {
    case C::Float: return type == V::Type_Float;
    case C::Bool: return type == V::Type_Bool;
    case C::Vec3: return type == V::Type_Vec3;
    case C::Color: return type == V::Type_Color;
    case C::String: return type == V::Type_String;
    case C::Texture: return type == V::Type_Texture;
    case C::Vec2: return type == V::Type_Vec2;
    // The two Int conditions split on the enumeration, so an Int meets exactly one of them.
    // Pointer and untyped values meet none.
    case C::IntWithEnum: return type == V::Type_Int && value.GetEnum();
    case C::IntWithoutEnum: return type == V::Type_Int && !value.GetEnum();
    }
    return false;
}

const qCUnit* GetEntityValueEditUnit(const qCEntityValueUnion& value)
{
    switch (value.GetUnit())
    {
    case qSEntityValueUnionUnit::Angle: return &qUnits::Radians;
    case qSEntityValueUnionUnit::Ratio: return &qUnits::RatioUnit;
    // Null stands for no special unit: the number is taken as it is.
    default: return nullptr;
    }
}

void GetEntityValuePossibleValues(const qCEntityValueUnion& value, qCTVector<i32>& out)
{
    // Values are appended without clearing out first; without an enumeration nothing is added.
    if (const qCEnumMetaClass* enumeration = EnumOf(value))
        for (u32 i = 0; i < enumeration->GetValueCount(); ++i)
            out.Append(i32(enumeration->GetValueAt(i)->GetValue()));
}

void GetEntityValuePossibleLabel(const qCEntityValueUnion& value, i32 number, qCTString<qChar>& out)
{
    // Without an enumeration out keeps its former text; in the other cases it is replaced.
    const qCEnumMetaClass* enumeration = EnumOf(value);
    if (!enumeration)
        return;
    for (u32 i = 0; i < enumeration->GetValueCount(); ++i)
    {
        const qCMetaEnumValue* item = enumeration->GetValueAt(i);
        // The first entry with the number wins when several share it. A value 3 named Red gives "3
        // - Red".
        if (i32(item->GetValue()) == number)
        {
            out.Clear();
            FormatText(out, "{} - {}", number, item->GetDisplayName());
            return;
        }
    }
    out.Clear();
    FormatText(out, "GetEnumValuePossibleLabelsCb Error : ({}) Enum Value in '{}' Not Found", number,
               enumeration->GetDisplayName());
}

void NotifyEntityValueTextureResource(qCEntityValueUnion& value, u32 state)
{
    if (value.GetType() != qCEntityValueUnion::Type_Texture)
        return;
    // State 0 releases and 1 acquires; other states are ignored. The value's loaded flag is not
    // touched, so later type switches still follow the last LoadResources or UnloadResources.
    if (state == 0)
        value._ReleaseResources();
    else if (state == 1)
        value._AcquireResources();
}
