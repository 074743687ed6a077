/*
 * Defines the tool UI's shared texture references and colours, and keeps a process-wide map from
 * names to open flags. Textures are loaded on demand through TakeEditorTexture, with the caller
 * holding the flag that limits it to one attempt. The free functions for open states all go
 * through one map, created at first use and emptied by a hook when the system stops. The map owns
 * its heap-allocated entries and searches them linearly.
 */
#include "ui/toolkit/UIToolGlobals.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/StartHook.h"

qTEditorTextureRef g_oEditorShadowBorder("Editor"_qs, "Ui\\ShadowBorder.png"_qs);
qTEditorTextureRef g_oEditorResizeX("Editor"_qs, "Ui\\border_resize_x.png"_qs);
qTEditorTextureRef g_oEditorResizeY("Editor"_qs, "Ui\\border_resize_y.png"_qs);
qTEditorTextureRef g_oEditorArrowRight("Editor"_qs, "Icon\\16-arrow-right.png"_qs);
qTEditorTextureRef g_oEditorArrowDown("Editor"_qs, "Icon\\16-arrow-down.png"_qs);
qTEditorGraphTextureRef g_oEditorGrid("Editor"_qs, "Icon\\Grid64.png"_qs);
qTEditorGraphTextureRef g_oEditorNodeBackground("Editor"_qs, "Icon\\node-split-bg.png"_qs);
qTEditorGraphTextureRef g_oEditorNodeBackgroundSized("Editor"_qs, "Icon\\node-split-bg-sz.png"_qs);
qTEditorGraphTextureRef g_oEditorNoteBackgroundSized("Editor"_qs, "Icon\\node-split-bg-note-sz.png"_qs);

qCTexturePtr TakeEditorTexture(qTEditorTextureRef& ref, bool& asked)
{
    if (!asked)
    {
        // The flag is set before loading, so a failed load is not repeated on each call. The
        // reference is still read every time, so a texture that arrives by another route is
        // returned.
        asked = true;
        if (!ref.Get())
            ref.LoadOwn();
    }
    return qCTexturePtr(ref.Get());
}

qCColor g_cGraphConnectorShadow(0.0f, 0.0f, 0.0f, 0.25f);
qCColor g_cCurvePolyline(0.0f, 0.0f, 0.5f, 1.0f);

// The pointer leads into the heap entry, so it stays valid while others are added and until Clear.
const bool* qSUIOpenStateMap::Find(const qCTStringRef<>& key) const
{
    for (const Entry* entry : m_vEntries)
        if (qCTStringRef<>(entry->m_sKey) == key)
            return &entry->m_bValue;
    return nullptr;
}

void qSUIOpenStateMap::Set(const qCTStringRef<>& key, bool value)
{
    // An existing entry is overwritten in place, which keeps its position and keeps names unique.
    if (const bool* found = Find(key))
    {
        *const_cast<bool*>(found) = value;
        return;
    }
    auto* entry = new Entry();
    entry->m_sKey = qCTString<>(key);
    entry->m_bValue = value;
    m_vEntries.Append(entry);
}

void qSUIOpenStateMap::Clear()
{
    for (Entry* entry : m_vEntries)
        delete entry;
    m_vEntries.Clear();
}

bool qSUIOpenStateMap::Serialize(qISerializer& s)
{
    u32 count = m_vEntries.GetCount();
    if (s.IsSaving())
    {
        if (!s.SerializeUInt(count, ""))
            return false;
        for (Entry* entry : m_vEntries)
            if (!s.SerializeString(entry->m_sKey, "Key") || !s.SerializeBool(entry->m_bValue, "Value"))
                return false;
        return true;
    }
    // Loading replaces the whole map, so old entries go before the count is read.
    Clear();
    if (!s.SerializeUInt(count, ""))
        return false;
    for (u32 i = 0; i < count; ++i)
    {
        qCTString<> key;
        bool value = false;
        if (!s.SerializeString(key, "Key") || !s.SerializeBool(value, "Value"))
        {
            Clear();
            return false;
        }
        // Going through Set means a name that occurs twice in the data ends as one entry with the
        // later value.
        Set(key, value);
    }
    return true;
}

qSUIOpenStateMap& GetOpenStateMemory()
{
    // A local static is built at first use, so code running during static initialisation can
    // already call this.
    static qSUIOpenStateMap s_oMemory;
    return s_oMemory;
}

const bool* FindOpenState(const qCTStringRef<>& name)
{
    return GetOpenStateMemory().Find(name);
}

void SetOpenState(const qCTStringRef<>& name, bool open)
{
    GetOpenStateMemory().Set(name, open);
}

void ClearOpenStates()
{
    GetOpenStateMemory().Clear();
}

namespace
{
void OpenStateMemoryHook(bool start)
{
    // Only the stop call acts; it frees the entries before static destruction.
    if (!start)
        ClearOpenStates();
}

qSInitHook gOpenStateMemoryHook(&OpenStateMemoryHook, 3000);
} // namespace
