// The editor's remembered scene-view cameras: one named slot per scene view, each six floats (two
// 3-vectors, opaque here). Old files held a single camera, which becomes the main slot.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "meta/Serializable.h"

inline constexpr const char* kMainSceneViewSlot = "MAIN_SCENE_VIEW_SLOT";

class qCEditorMemoCameraSlot : public qISerializable
{
    Q_META_CLASS(qCEditorMemoCameraSlot, 32347561u)
public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // Name, then the six floats.
    bool Serialize(qISerializer& s) override;

    qCTString<qChar> m_sName;
    f32 m_afView[6] = {};
};

class qCEditorMemoCamera : public qISerializable
{
    Q_META_CLASS(qCEditorMemoCamera, 32347560u)
public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    // Writes the slot list; reads the single camera of versions 1.0 to 1.2 into the main slot.
    bool Serialize(qISerializer& s) override;
    // The slot named exactly "MAIN_SCENE_VIEW_SLOT" (case-sensitive), or null.
    qCEditorMemoCameraSlot* FindMainSlot();
    qCEditorMemoCameraSlot& FindOrAddMainSlot();

    qCTVector<qCEditorMemoCameraSlot> m_vSlots;
};

// A slot holds a vtable pointer, a string and floats: nothing points into itself.
template <>
struct qSIsRelocatable<qCEditorMemoCameraSlot> : std::true_type
{
};
