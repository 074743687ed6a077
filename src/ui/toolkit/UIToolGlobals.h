// Process-wide objects of the tool UI made at static initialisation: the editor's frame and icon
// textures, two colour constants of the graph drawing, and the open/close state memory that lets a
// named tool window section reopen as the user left it for the rest of the run.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "render/Texture.h"
#include "resources/GlobalResourceRef.h"

class qISerializer;

constexpr u32 kEditorTextureGroup = 0x0F14D862u;
using qTEditorTextureRef = qCTGlobalResourceRef<qCTexture, kEditorTextureGroup>;
using qTEditorGraphTextureRef = qCTGlobalResourceRef<qCTexture>;

extern qTEditorTextureRef g_oEditorShadowBorder;
extern qTEditorTextureRef g_oEditorResizeX;
extern qTEditorTextureRef g_oEditorResizeY;
extern qTEditorTextureRef g_oEditorArrowRight;
extern qTEditorTextureRef g_oEditorArrowDown;
extern qTEditorGraphTextureRef g_oEditorGrid;
extern qTEditorGraphTextureRef g_oEditorNodeBackground;
extern qTEditorGraphTextureRef g_oEditorNodeBackgroundSized;
extern qTEditorGraphTextureRef g_oEditorNoteBackgroundSized;

// An editor texture, loaded on first need into its global reference (asked once: without the
// editor archive it stays null).
qCTexturePtr TakeEditorTexture(qTEditorTextureRef& ref, bool& asked);

// The 2D graph's connector shadow and the curve views' polyline colour.
extern qCColor g_cGraphConnectorShadow;
extern qCColor g_cCurvePolyline;

// A map from a window name to an open flag, in insertion order.
struct qSUIOpenStateMap
{
    struct Entry
    {
        qCTString<> m_sKey;
        bool m_bValue = false;
    };
    qCTVector<Entry*> m_vEntries;

    qSUIOpenStateMap() = default;
    qSUIOpenStateMap(const qSUIOpenStateMap&) = delete;
    qSUIOpenStateMap& operator=(const qSUIOpenStateMap&) = delete;
    ~qSUIOpenStateMap() { Clear(); }

    // The entry of exactly that name (bytes and length), or null.
    const bool* Find(const qCTStringRef<>& key) const;
    void Set(const qCTStringRef<>& key, bool value);
    void Clear();
    // The count (unnamed), then "Key" and "Value" per entry; a read that breaks off leaves the
    // map empty.
    bool Serialize(qISerializer& s);
};

// The process-wide memory (emptied by the tool UI's stop hook).
const bool* FindOpenState(const qCTStringRef<>& name);
void SetOpenState(const qCTStringRef<>& name, bool open);
void ClearOpenStates();
qSUIOpenStateMap& GetOpenStateMemory();
