#include "render/shadergraph/PixelShaderFxGraph.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "render/ShaderParamSet.h"
#include "render/shadergraph/GraphPlugs.h"

namespace
{
void FillPixelGraph(qIMetaClass* meta)
{
    auto* cls = static_cast<qCMetaClass*>(meta);
    cls->SetLabel("Shader graph"_qs);
    cls->SetVersion(qCPixelShaderFxGraph::kVersionMajor, qCPixelShaderFxGraph::kVersionMinor);
}

struct qSParamPlug
{
    u32 m_uParam;
    u32 m_uPlug;
};

constexpr qSParamPlug kParamPlugs[] = {
    {qCFloatShaderParam::kTypeId, qC2dGraphPlugFloat::kTypeId},
    {qCIntShaderParam::kTypeId, qC2dGraphPlugInt::kTypeId},
    {qCBoolShaderParam::kTypeId, qC2dGraphPlugBool::kTypeId},
    {qCVec2ShaderParam::kTypeId, qC2dGraphPlugFloat2::kTypeId},
    {qCVec3ShaderParam::kTypeId, qC2dGraphPlugFloat3::kTypeId},
    {qCVec4ShaderParam::kTypeId, qC2dGraphPlugColor::kTypeId},
    {qCMatrix4ShaderParam::kTypeId, qC2dGraphPlugMatrix4::kTypeId},
    {qCTextureShaderParam::kTypeId, qCShaderGraphPlugTexture::kTypeId},
    {qCCubeMapTextureShaderParam::kTypeId, qCShaderGraphPlugCubeMapTexture::kTypeId},
};

qI2dGraphPlug* NewPlug(u32 typeId)
{
    switch (typeId)
    {
    case qC2dGraphPlugFloat::kTypeId: return new qC2dGraphPlugFloat;
    case qC2dGraphPlugInt::kTypeId: return new qC2dGraphPlugInt;
    case qC2dGraphPlugBool::kTypeId: return new qC2dGraphPlugBool;
    case qC2dGraphPlugFloat2::kTypeId: return new qC2dGraphPlugFloat2;
    case qC2dGraphPlugFloat3::kTypeId: return new qC2dGraphPlugFloat3;
    case qC2dGraphPlugColor::kTypeId: return new qC2dGraphPlugColor;
    case qC2dGraphPlugMatrix4::kTypeId: return new qC2dGraphPlugMatrix4;
    case qCShaderGraphPlugTexture::kTypeId: return new qCShaderGraphPlugTexture;
    case qCShaderGraphPlugCubeMapTexture::kTypeId: return new qCShaderGraphPlugCubeMapTexture;
    default: return nullptr;
    }
}
} // namespace

Q_META_CLASS_REGISTER(qCPixelShaderFxGraph, qC2dGraph, MetaClassOption_NoCopy, &FillPixelGraph)

u32 GetPlugTypeIdOfShaderParam(u32 paramTypeId)
{
    for (const qSParamPlug& entry : kParamPlugs)
        if (entry.m_uParam == paramTypeId)
            return entry.m_uPlug;
    return 0;
}

bool qCPixelShaderFxGraph::Serialize(qISerializer& s)
{
    if (!qC2dGraph::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (saving)
        m_uGeneratorVersion = kVersionMinor;
    if (minor >= 1)
    {
        u32 version = m_uGeneratorVersion;
        if (!s.SerializeUInt(version, ""))
            return false;
        m_uGeneratorVersion = u16(version);
    }
    if (minor >= 4)
        return SerializeVector(s, m_vStoredValues);
    if (!saving)
        m_vStoredValues.Clear();
    return true;
}

void qCPixelShaderFxGraph::AddParameterInputs(const qCShaderParamSet& set, const qCTStringRef<qChar>& comment)
{
    for (const qIShaderParam* param : set.GetParams())
    {
        if (!param)
            continue;
        const qCTString<qChar>& name = param->GetName().m_sName;
        qI2dGraphPlug* plug = FindInputPlug(name);
        if (!plug)
        {
            plug = NewPlug(GetPlugTypeIdOfShaderParam(param->GetTypeId()));
            if (!plug)
                continue;
            AddInputPlug(plug, name);
        }
        plug->m_sComment.Assign(comment);
    }
}
