// Shader parameter sets: the named uniform values of a compiled variant, a material, a render
// pass or the render module. A set owns its parameters and finds them by name id through an index
// sorted by id, rebuilt on the first lookup after a change.
#pragma once

#include "render/ShaderParam.h"

class qCShaderVariant;

class qCShaderParamSet : public qISerializable
{
    Q_META_CLASS(qCShaderParamSet, 0x02630F82u)

public:
    struct qSIndexEntry
    {
        u32 m_uId;
        qIShaderParam* m_pParam;
    };

    qCShaderParamSet() = default;
    // Sets are copied with CopyFrom: parameters have one owner.
    qCShaderParamSet(const qCShaderParamSet&) = delete;
    qCShaderParamSet& operator=(const qCShaderParamSet&) = delete;
    ~qCShaderParamSet() override { Clear(); }

    // Each appends a new parameter of its kind named name (an equal name is not looked for).
    qCFloatShaderParam* AddFloatParam(const qCHashId& name) { return _Add(new qCFloatShaderParam, name); }
    qCIntShaderParam* AddIntParam(const qCHashId& name) { return _Add(new qCIntShaderParam, name); }
    qCBoolShaderParam* AddBoolParam(const qCHashId& name) { return _Add(new qCBoolShaderParam, name); }
    qCVec2ShaderParam* AddVec2Param(const qCHashId& name) { return _Add(new qCVec2ShaderParam, name); }
    qCVec3ShaderParam* AddVec3Param(const qCHashId& name) { return _Add(new qCVec3ShaderParam, name); }
    qCVec4ShaderParam* AddVec4Param(const qCHashId& name) { return _Add(new qCVec4ShaderParam, name); }
    qCMatrix4ShaderParam* AddMatrix4Param(const qCHashId& name) { return _Add(new qCMatrix4ShaderParam, name); }
    qCTextureShaderParam* AddTextureParam(const qCHashId& name) { return _Add(new qCTextureShaderParam, name); }
    qCCubeMapTextureShaderParam* AddCubeMapTextureParam(const qCHashId& name)
    {
        return _Add(new qCCubeMapTextureShaderParam, name);
    }
    qCFloatArrayShaderParam* AddFloatArrayParam(const qCHashId& name, u32 count)
    {
        return _Add(new qCFloatArrayShaderParam(count), name);
    }
    qCIntArrayShaderParam* AddIntArrayParam(const qCHashId& name, u32 count)
    {
        return _Add(new qCIntArrayShaderParam(count), name);
    }
    qCVec2ArrayShaderParam* AddVec2ArrayParam(const qCHashId& name, u32 count)
    {
        return _Add(new qCVec2ArrayShaderParam(count), name);
    }
    qCVec3ArrayShaderParam* AddVec3ArrayParam(const qCHashId& name, u32 count)
    {
        return _Add(new qCVec3ArrayShaderParam(count), name);
    }
    qCVec4ArrayShaderParam* AddVec4ArrayParam(const qCHashId& name, u32 count)
    {
        return _Add(new qCVec4ArrayShaderParam(count), name);
    }
    qCMatrix4ArrayShaderParam* AddMatrix4ArrayParam(const qCHashId& name, u32 count)
    {
        return _Add(new qCMatrix4ArrayShaderParam(count), name);
    }
    qCTextureArrayShaderParam* AddTextureArrayParam(const qCHashId& name, u32 count)
    {
        return _Add(new qCTextureArrayShaderParam(count), name);
    }

    // By id only (the name string is not compared); null when absent.
    qIShaderParam* FindParam(const qCHashId& name) const { return FindParam(name.GetId()); }
    qIShaderParam* FindParam(u32 id) const;
    qCTextureShaderParam* FindOrAddTextureParam(const qCHashId& name);

    // Stores value in the parameter named name when it exists and is of kind TKind (its set flag
    // becomes true); false, nothing changed, otherwise. Absent parameters are not created.
    template <class TKind, class TValue>
    bool SetValue(const qCHashId& name, const TValue& value)
    {
        auto* param = dynamic_cast<TKind*>(FindParam(name));
        if (!param)
            return false;
        param->SetValue(value);
        return true;
    }
    // The array form: the stored count becomes the number of values (at most the capacity).
    template <class TKind, class TValue>
    bool SetValues(const qCHashId& name, const qCTVector<TValue>& values)
    {
        auto* param = dynamic_cast<TKind*>(FindParam(name));
        if (!param)
            return false;
        param->SetValues(values);
        return true;
    }

    // Clear, then a clone of each parameter of other in order.
    void CopyFrom(const qCShaderParamSet& other);
    // Deletes every parameter; the set is empty and unsorted.
    void Clear();
    // Reset of every parameter; parameters and index stay.
    void ResetParams();

    // The parameters as a vector of object references; reading replaces the set's content.
    bool Serialize(qISerializer& s) override;

    // Appends a parameter made elsewhere; the set owns it from now on.
    void AppendParam(qIShaderParam* param);
    // Takes the first entry equal to param out of the list and deletes it; false (nothing
    // deleted) when the set does not hold it.
    bool RemoveParam(qIShaderParam* param);

    const qCTVector<qIShaderParam*>& UiGetParams() const { return m_vParams; }
    const qCTVector<qIShaderParam*>& GetParams() const { return m_vParams; }
    u32 GetCount() const { return m_vParams.GetCount(); }
    bool IsEmpty() const { return m_vParams.IsEmpty(); }
    bool IsSorted() const { return m_bSorted; }
    const qCTVector<qSIndexEntry>& GetIndex() const { return m_vIndex; }

    // Every parameter once, sorted by id (unsigned), equal ids in parameter order; valid while
    // m_bSorted is true.
    mutable qCTVector<qSIndexEntry> m_vIndex;
    qCTVector<qIShaderParam*> m_vParams;
    mutable bool m_bSorted = false;

private:
    template <class TKind>
    TKind* _Add(TKind* param, const qCHashId& name)
    {
        param->SetName(name);
        AppendParam(param);
        return param;
    }
    void _RebuildIndex() const;
    void _DropUnownableParams(qISerializer& s);
};

template <>
struct qSIsRelocatable<qCShaderParamSet::qSIndexEntry> : std::true_type
{
};

template <class T>
void qCShaderParamHolder<T>::AddTo(qCShaderParamSet& set, const qCHashId& name)
{
    auto* param = new typename qSTShaderParamKind<T>::Type;
    param->SetName(name);
    set.AppendParam(param);
    m_pParam = param;
}

template <class T>
void qCShaderParamHolder<T>::RemoveFrom(qCShaderParamSet& set)
{
    if (!m_pParam)
        return;
    // A parameter the set no longer lists is not the holder's to delete.
    set.RemoveParam(m_pParam);
    m_pParam = nullptr;
}

class qCShaderParamBlocValues;

// A set that also carries parameter blocs; only its own parameters are stored.
class qCShaderParamSetEx : public qCShaderParamSet
{
    Q_META_CLASS(qCShaderParamSetEx, 0x0DCF609Bu)

public:
    qCShaderParamSetEx() = default;
    ~qCShaderParamSetEx() override { ClearBlocs(); }

    // Deletes every attached bloc and forgets the ids they provide.
    void ClearBlocs();
    // Through the render module: the set's own parameters, then each bloc's, skipping empty sets.
    void ApplyTo(qCShaderVariant& variant);

    qCTVector<qCShaderParamBlocValues*> m_vBlocs; // owned
    qCTVector<u32> m_vBlocParamIds;               // sorted
};

// The render module's global parameters ("time" among them), applied after every material pass.
qCShaderParamSetEx& GetGlobalShaderParams();
