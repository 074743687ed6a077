/*
 * Finds shaders by name and keeps each shader's compiled variants in a vector sorted by key.
 * GetVariant looks a key up under the mutex and, on the main thread, makes a missing variant and
 * files it; other threads can only find. Entries point to heap slots, so growing the vector does
 * not move a slot that a caller holds. _EmptyVariants ends the life of these slots, and
 * destruction, Load, Reset and ReleaseApiObject all go through it.
 */
#include "render/Shader.h"

#include "app/EngineSettings.h"
#include "kernel/system/Process.h"
#include "meta/MetaClass.h"
#include "meta/ResourceRefMetaClass.h"
#include "render/RenderModule.h"
#include "resources/ResourceDatabase.h"

namespace
{
qCTLibrary<qCShader> gShaderLibrary;

void FillShader(qIMetaClass* meta)
{
    meta->SetLabel("Shader"_qs);
    meta->AddFileFilter("*.px.ot;*.shader.ot;"_qs);
}

// The entry's archive lists a file of that path.
bool ArchiveHasFile(const qSResourceDbEntry& entry, const qCTString<>& relativePath)
{
    if (!entry.m_pArchive)
        return false;
    const qSResourceDbEntry* found = entry.m_pArchive->FindEntry(relativePath);
    // Being listed is not enough: the entry needs its file or a cooked path.
    return found && (found->FileExists() || !found->m_sCookedPath.IsEmpty());
}
} // namespace

Q_META_CLASS_REGISTER(qCShader, qIResource, MetaClassOption_NoCopy, &FillShader)
Q_META_RESOURCE_REF_INSTANCE(qCTResourceRef<qCShader>)

qCTLibrary<qCShader>& GetShaderLibrary()
{
    return gShaderLibrary;
}

// The render module decides the file name when there is one; without it, "water" becomes
// "water.px.ot".
void GetShader(const qCTStringRef<>& name, qCShaderPtr& slot, const u32* flags)
{
    qCTString<> file;
    if (qIRenderModule* module = qIRenderModule::GetInstance())
        module->MakeShaderFileName(qCTString<>(name), file);
    else
        file.AssignConcat2(name, ".px.ot"_qs);
    gShaderLibrary.GetResource(qCResourceRef("shaders"_qs, file, qCShader::s_pMetaClass), flags, slot);
}

qCShader::~qCShader()
{
    _EmptyVariants();
}

// Binary search over the half-open range lo to hi; the caller holds m_oVariantsMutex. With keys 2,
// 5 and 9, key 5 gives 2, key 1 gives 0 and key 9 gives 3, the count. The result is also the place
// where a new key keeps the order.
u32 qCShader::_UpperBound(u64 key) const
{
    u32 lo = 0;
    u32 hi = m_vVariants.GetCount();
    while (lo < hi)
    {
        const u32 mid = lo + (hi - lo) / 2;
        if (key < m_vVariants[mid].m_uKey)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// A matching entry sits just before the upper bound; the check for 0 covers an empty map and a key
// below all others. The mutex is not recursive, so this takes no lock and leaves that to the
// caller.
const qCShaderVariantPtr* qCShader::_Find(u64 key) const
{
    const u32 upper = _UpperBound(key);
    return upper > 0 && m_vVariants[upper - 1].m_uKey == key ? m_vVariants[upper - 1].m_pSlot : nullptr;
}

const qCShaderVariantPtr* qCShader::FindVariant(const u64& key) const
{
    std::lock_guard<std::mutex> lock(m_oVariantsMutex);
    return _Find(key);
}

u32 qCShader::GetVariantCount() const
{
    std::lock_guard<std::mutex> lock(m_oVariantsMutex);
    return m_vVariants.GetCount();
}

const qCShaderVariantPtr* qCShader::GetVariant(const u64& key, bool* pending)
{
    if (const qCShaderVariantPtr* found = FindVariant(key))
        return found;
    // Variants are made on the main thread only, with or without a pending flag: making one
    // compiles its program through the render back end, whose GL context belongs to the main
    // thread (the map's lock would not make that safe). Other threads only find variants.
    if (!IsMainThread())
    {
        if (pending)
            *pending = true;
        return nullptr;
    }

    // A shader without an archive entry gets the default key whatever was asked for. With one, the
    // requested key is used, but its geometry shader field is set by whether the path contains
    // "_GS". The variant's m_uKey can therefore differ from the key it is filed under.
    u64 effective = GetDefaultShaderVariantKey();
    if (m_pDatabaseEntry && m_pDatabaseEntry->m_pArchive)
    {
        effective = key;
        qShaderVariantKey::SetUseGeometryShader(effective, m_pDatabaseEntry->GetRelativePath().IndexOf("_GS"_qs) >= 0);
    }

    qCShaderVariantPtr variant;
    const u32 flags = ResourceLoad_CreateApiObject;
    GetShaderVariantLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, variant);
    if (!variant)
        return nullptr;
    variant->Lock();
    variant->m_uKey = effective;
    variant->m_pShader = this;
    variant->Unlock();

    // Filed under the requested key, so that the same request finds it again.
    auto* slot = new qCShaderVariantPtr(std::move(variant));
    // The lock is taken only for the insertion, so other threads can search while the variant is
    // being made. No duplicate can slip in meanwhile, since only the main thread inserts.
    std::lock_guard<std::mutex> lock(m_oVariantsMutex);
    const u32 at = _UpperBound(key);
    ::new (static_cast<void*>(m_vVariants.InsertAt(at))) qSVariantEntry{key, slot};
    return slot;
}

void qCShader::_EmptyVariants()
{
    qCTVector<qSVariantEntry> entries;
    {
        std::lock_guard<std::mutex> lock(m_oVariantsMutex);
        entries = std::move(m_vVariants);
    }
    // Released outside the lock: the last reference goes back to the variant library. A variant
    // nobody else holds loses its program now, while its shader still exists.
    for (qSVariantEntry& entry : entries)
    {
        // A count of 1 means that the slot holds the last reference. A variant also held elsewhere
        // keeps its program and is only let go of by this map.
        if (qCShaderVariant* variant = entry.m_pSlot->Get(); variant && variant->GetReferenceCount() == 1)
        {
            if (variant->HasApiObject())
                variant->DropApiObject(false);
            variant->m_pShader = nullptr;
        }
        delete entry.m_pSlot;
    }
}

void qCShader::Unlock()
{
    // The result is dropped: a failed refresh does not keep the base class from unlocking.
    if (m_iHasApiObject == 1)
        (void)CreateApiObject();
    qIResource::Unlock();
}

bool qCShader::CreateApiObject()
{
    // Cleared first, so that a companion found earlier does not linger when it is no longer there.
    m_sBinaryShadowShader.Clear();
    if (m_pDatabaseEntry && m_pDatabaseEntry->m_pArchive)
    {
        qCTString<> companion(m_pDatabaseEntry->GetRelativePath());
        companion.ReplaceAll(".px.ot"_qs, "_binary_shadow.px.ot"_qs);
        if (ArchiveHasFile(*m_pDatabaseEntry, companion))
        {
            // The last component up to its first ".".
            const i32 slash = companion.LastIndexOf('\\');
            qCTString<> name(qCTStringRef<>(companion.GetData() + (slash + 1), companion.GetLength() - u32(slash + 1)));
            const i32 dot = name.IndexOf('.');
            if (dot >= 0)
                name.TruncateTo(u32(dot));
            m_sBinaryShadowShader = name;
        }
    }
    qIRenderModule* module = qIRenderModule::GetInstance();
    return !module || module->CreateShaderGpuObject(*this);
}

bool qCShader::ReleaseApiObject()
{
    // The variants go first, while the shader's own GPU object still exists. Without a render
    // module the release counts as done.
    _EmptyVariants();
    qIRenderModule* module = qIRenderModule::GetInstance();
    return !module || module->DestroyShaderGpuObject(*this);
}

bool qCShader::Load()
{
    _EmptyVariants();
    return true;
}

void qCShader::Reset()
{
    _EmptyVariants();
    qIResource::Reset();
    // With the flag at 0, a following Unlock does not call CreateApiObject.
    m_iHasApiObject = 0;
}

bool qCShader::LoadsCookedCopy() const
{
    return GetFrameSettings().m_bEnableCookedVariants;
}
