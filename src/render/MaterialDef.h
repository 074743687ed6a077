// Material definitions: the editable form of one material. A definition mirrors the material's
// render states as plain fields, turns its shader's parameters into typed definition parameters
// and stores every change straight back into the material. It reads and writes its own stored
// form, and writes its material to a ".mat.ot" file. Main thread only.
#pragma once

#include "render/Material.h"

class qCMaterialDef;
class qCShader;

// Told when a parameter or a pass changed; the chain climbs to the definition.
class qIMaterialDefNotifiable
{
public:
    virtual ~qIMaterialDefNotifiable() = default;
    virtual void OnMaterialDefChanged() = 0;
};

// Told after the parameter list was rebuilt from the shader (an editor view refresh).
class qIMaterialDefListener
{
public:
    virtual ~qIMaterialDefListener() = default;
    virtual void OnMaterialDefRebuilt(qCMaterialDef& def) = 0;
};

class qCMaterialDefParam : public qISerializable
{
    Q_META_CLASS(qCMaterialDefParam, 0x04180BDAu)

public:
    qCMaterialDefParam() = default;
    // A copy holds the name, label, option and value, and belongs to no list yet.
    qCMaterialDefParam(const qCMaterialDefParam& other)
        : qISerializable(other), m_sName(other.m_sName), m_sLabel(other.m_sLabel), m_bOption(other.m_bOption)
    {
    }
    qCMaterialDefParam& operator=(const qCMaterialDefParam&) = delete;

    // Name, label and option, then the kind's value.
    bool Serialize(qISerializer& s) override;

    // Takes the shader parameter's value when it is of the matching kind; false otherwise.
    virtual bool CopyFromShaderParam(const qIShaderParam& param) = 0;
    // The parameter of set named like this one (one added earlier in the same pass) or a new one of
    // the matching kind, marked set, with this value; nothing for kinds the material never holds.
    virtual void ApplyToSet(qCShaderParamSet& set) const = 0;

    void Notify()
    {
        if (m_pOwner)
            m_pOwner->OnMaterialDefChanged();
    }

    qCTString<> m_sName;
    qCTString<> m_sLabel;
    bool m_bOption = false;
    qIMaterialDefNotifiable* m_pOwner = nullptr;

protected:
    virtual bool SerializeValue(qISerializer& s) = 0;
};

// The value kinds share their code; only the named classes are reflected.
template <class T>
class qCTMaterialDefParam : public qCMaterialDefParam
{
public:
    const T& UiGetValue() const { return m_tValue; }
    void UiSetValue(const T& value)
    {
        m_tValue = value;
        Notify();
    }
    bool CopyFromShaderParam(const qIShaderParam& param) override;
    void ApplyToSet(qCShaderParamSet& set) const override;

    T m_tValue{};

protected:
    bool SerializeValue(qISerializer& s) override;
};

#define Q_MATERIAL_DEF_PARAM(X, T, typeId)                                                                       \
    class X : public qCTMaterialDefParam<T>                                                                      \
    {                                                                                                            \
        Q_META_CLASS(X, typeId)                                                                                  \
                                                                                                                 \
    public:                                                                                                      \
        X();                                                                                                     \
    };

Q_MATERIAL_DEF_PARAM(qCMaterialDefParamFloat, f32, 0x0418A240u)
// Kept and stored, never handed to the material: shaders take no int from materials.
Q_MATERIAL_DEF_PARAM(qCMaterialDefParamInt, i32, 0x1103278Eu)
Q_MATERIAL_DEF_PARAM(qCMaterialDefParamBool, bool, 0x11032629u)
Q_MATERIAL_DEF_PARAM(qCMaterialDefParamFloat2, qCVec2, 0x0418A536u)
Q_MATERIAL_DEF_PARAM(qCMaterialDefParamFloat3, qCVec3, 0x041880E3u)
Q_MATERIAL_DEF_PARAM(qCMaterialDefParamColor, qCVec4, 0x0518C620u)
Q_MATERIAL_DEF_PARAM(qCMaterialDefParamMatrix4, qCMatrix4, 0x0C8ED5D5u)

#undef Q_MATERIAL_DEF_PARAM

// The texture kinds hold a reference; the texture is resolved when the material gets it.
template <class TRes>
class qCTMaterialDefTextureParam : public qCMaterialDefParam
{
public:
    const qCTResourceRef<TRes>& UiGetValue() const { return m_oValue; }
    // The reference is assigned (its resolved texture released).
    void UiSetValue(const qCTResourceRef<TRes>& value)
    {
        m_oValue = value;
        Notify();
    }
    // The texture's own file reference, or empty for null.
    void SetFromTexture(TRes* texture);
    // Resolves a non-empty reference (load flags 1).
    TRes* GetResolvedTexture();
    bool CopyFromShaderParam(const qIShaderParam& param) override;
    void ApplyToSet(qCShaderParamSet& set) const override;

    qCTResourceRef<TRes> m_oValue;

protected:
    bool SerializeValue(qISerializer& s) override;
};

class qCMaterialDefParamTexture : public qCTMaterialDefTextureParam<qCTexture>
{
    Q_META_CLASS(qCMaterialDefParamTexture, 0x04838D03u)
};

class qCMaterialDefParamCubeMapTexture : public qCTMaterialDefTextureParam<qCCubeMapTexture>
{
    Q_META_CLASS(qCMaterialDefParamCubeMapTexture, 0x0CB8FE47u)
};

class qCMaterialDefRenderPass : public qISerializable
{
    Q_META_CLASS(qCMaterialDefRenderPass, 0x140BDA60u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCMaterialDefRenderPass() = default;
    qCMaterialDefRenderPass(const qCMaterialDefRenderPass&) = default;
    qCMaterialDefRenderPass& operator=(const qCMaterialDefRenderPass&) = default;

    // Pass id, enabled, value.
    bool Serialize(qISerializer& s) override;

    bool GetEnabled() const { return m_bEnabled; }
    void SetEnabled(bool enabled);
    i32 GetValue() const { return m_iValue; }
    void SetValue(i32 value);

    qIMaterialDefNotifiable* m_pOwner = nullptr;
    i32 m_iPassId = 0;
    bool m_bEnabled = false;
    i32 m_iValue = 0;
};

template <>
struct qSIsRelocatable<qCMaterialDefRenderPass> : std::true_type
{
};

class qCMaterialDefParamList : public qISerializable, public qIMaterialDefNotifiable
{
    Q_META_CLASS(qCMaterialDefParamList, 0x0C8DBCABu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCMaterialDefParamList() = default;
    qCMaterialDefParamList(const qCMaterialDefParamList&) = delete;
    qCMaterialDefParamList& operator=(const qCMaterialDefParamList&) = delete;
    ~qCMaterialDefParamList() override { Clear(); }

    // The parameters as object references; after reading each is the list's.
    bool Serialize(qISerializer& s) override;

    // Empties the list, then one parameter per parameter of set named "u_..." (every one when
    // all) whose kind has a definition kind, the first of each name; then CopyValuesFromSet.
    void BuildFromShaderParams(const qCShaderParamSet& set, bool all);
    // Each parameter of set gives its value to the parameter of the same name and kind.
    void CopyValuesFromSet(const qCShaderParamSet& set);
    // Empties set, then gives it every parameter of the list in order (Int ones excepted).
    void ApplyToSet(qCShaderParamSet& set) const;
    // Exact name; null when absent.
    qCMaterialDefParam* FindParam(const qCTStringRef<>& name) const;
    // Appends param; the list owns it and becomes its owner.
    void AppendParam(qCMaterialDefParam* param);
    void Clear();
    void OnMaterialDefChanged() override;
    // Fills def's list with the parameters shader offers to materials: the "u_..." inputs of its
    // graph file, else the parameters of its default variant.
    static void DescribeShaderParams(qCMaterialDef& def, qCShader& shader);

    qCTVector<qCMaterialDefParam*> m_vpParams; // owned
    qIMaterialDefNotifiable* m_pOwner = nullptr;
};

class qCMaterialDef : public qISerializable, public qIMaterialDefNotifiable
{
    Q_META_CLASS(qCMaterialDef, 0x040E5276u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 18;

    qCMaterialDef();
    qCMaterialDef(const qCMaterialDef&) = delete;
    qCMaterialDef& operator=(const qCMaterialDef&) = delete;
    ~qCMaterialDef() override;

    // Reads every minor version from 0; writes the newest.
    bool Serialize(qISerializer& s) override;

    // Holds material, then loads from it.
    void SetMaterial(qCMaterial* material);
    // The held material; a new dynamic one (given this definition's state) when none is held.
    qCMaterialPtr GetMaterial();
    void LoadFromMaterial();
    void StoreToMaterial();
    void RebuildFromShader();
    void OnMaterialDefChanged() override { StoreToMaterial(); }
    // Writes the material as the object text file of ref. The old file is replaced only once the
    // new one is whole: a failed write leaves it as it was.
    bool SaveToFile(const qCResourceRef& ref);

    qCTResourceRef<qCShader> m_oShader;
    qCMaterialDefParamList m_oParamList;
    bool m_bDefOption = false;
    bool m_bFullVertexInputs = true;
    bool m_bCullNone = false;
    bool m_bCullBack = true;
    bool m_bCullFront = false;
    bool m_bWireframe = false;
    bool m_bFog = true;
    bool m_bAdditiveFog = false;
    bool m_bInstancing = true;
    f32 m_fSpecExponentMul = 1.0f;
    f32 m_fSpecIntensityMul = 1.0f;
    u32 m_auExtra[2] = {1, 1};
    u32 m_uPassModeA = 2;
    u32 m_uPassModeB = 2;
    u32 m_uPassModeC = 2;
    u32 m_eShadowMode = MaterialShadow_Opaque;
    bool m_bBinaryDiscard = false;
    qCTVector<qCMaterialDefRenderPass> m_vPasses;
    qCMaterialPtr m_pMaterial;
    qIMaterialDefListener* m_pListener = nullptr;

private:
    // The passes sized to the main pipeline's material passes, each with that pass's id.
    void MatchPipelinePasses(bool reset);
};

// The ids of the main render pipeline's material passes, in order; the pipeline installs the
// source when it starts. Empty while none is installed.
using qFnMaterialPassIds = void (*)(qCTVector<i32>& out);
void SetMainPipelineMaterialPassSource(qFnMaterialPassIds source);
void GetMainPipelineMaterialPassIds(qCTVector<i32>& out);
