// A vertex layer: one named per-vertex attribute channel riding along with a triangle mesh
// (second texture coordinates, tangents, skinning…). The mesh owns its layers, keeps each one at
// one element per vertex through AddElements and SetCount, and finds them by name. The kinds
// (render resources) are created through their meta classes.
#pragma once

#include "kernel/text/String.h"
#include "meta/Serializable.h"
#include "platform/Types.h"

class qISerializer;

// Up to four bone influences of a skinned vertex: bone indices (into the mesh's bone names) of
// type TIndex (u8 or u16), then four weights. A slot counts only when its weight is above 0.
template <class TIndex>
struct qSTSkinningWeights
{
    TIndex m_auBones[4];
    f32 m_afWeights[4];

    // Bone 0 alone (the neutral element); a layer's new elements are all zero instead.
    constexpr qSTSkinningWeights() : m_auBones{0, 0, 0, 0}, m_afWeights{1.0f, 0.0f, 0.0f, 0.0f} {}
    constexpr explicit qSTSkinningWeights(u8 bone) : m_auBones{TIndex(bone), 0, 0, 0}, m_afWeights{1.0f, 0.0f, 0.0f, 0.0f} {}

    // "(" then "#bone=weight," per influence, then ")".
    void ToText(qCTString<qChar>& out) const;
    void ToText(qCTString<qCharW>& out) const;
    // Slot by slot: the bone index (u8, or u32 kept to 16 bits), then the weight.
    bool Serialize(qISerializer& s);
};

using qSSkinningWeights8 = qSTSkinningWeights<u8>;
using qSSkinningWeights16 = qSTSkinningWeights<u16>;
static_assert(sizeof(qSSkinningWeights8) == 20 && sizeof(qSSkinningWeights16) == 24);

class qIVertexLayer : public qISerializable
{
    Q_META_CLASS(qIVertexLayer, 0x0D3E6496u)

public:
    qIVertexLayer() = default;
    qIVertexLayer(const qIVertexLayer&) = default;
    qIVertexLayer& operator=(const qIVertexLayer&) = default;
    ~qIVertexLayer() override = default;

    // The name (a string without label); the kinds add their elements.
    bool Serialize(qISerializer& s) override;

    // Appends n zero-filled elements; the first of them (null for none).
    virtual void* AddElements(u32 n) = 0;
    // Element count n; new elements zero-filled.
    virtual void SetCount(u32 n) = 0;
    // All elements become a copy of other's (a layer of the same kind); the name is kept.
    virtual void CopyFrom(const qIVertexLayer& other) = 0;
    // Element dst + i becomes element srcFirst + i of src, for i < n. False (nothing copied) when a
    // range lies outside its layer or src is of another kind.
    virtual bool CopyElements(u32 dst, const qIVertexLayer& src, u32 srcFirst, u32 n) = 0;
    // Exact comparison of elements i and j (a NaN component never equal); false for an index past
    // the count.
    virtual bool AreElementsEqual(u32 i, u32 j) const = 0;
    virtual u32 GetElementSize() const = 0;
    virtual const void* GetData() const = 0;
    virtual void* GetData() = 0;
    virtual u32 GetCount() const = 0;
    // Appends element i in its "{}" text form (nothing for an index past the count).
    virtual void FormatElement(u32 i, qCTString<qChar>& out) const = 0;

    const qCTString<qChar>& GetName() const { return m_sName; }
    void SetName(const qCTStringRef<qChar>& name) { m_sName.Assign(name); }

    qCTString<qChar> m_sName;
};
