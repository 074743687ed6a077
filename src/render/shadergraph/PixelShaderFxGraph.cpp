/*
 * Loads and saves the pixel graph across its stored minors and gives it inputs for a set of shader
 * parameters. Reflection links the two sides: a parameter's class names the plug class to create.
 */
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

// A new plug of the class that the parameter's class names in its reflection; null when none.
qI2dGraphPlug* NewPlugForParam(const qIShaderParam& param)
{
    // The lookup includes base classes, so a derived parameter class can inherit its plug class.
    const qIMetaClass* meta = param.GetMetaClass();
    auto* entry =
        meta ? dynamic_cast<qCTMetaItemUserData<const qIMetaClass*>*>(FindUserDataInBases(meta, MetaUserData_PlugClass))
             : nullptr;
    const qIMetaClass* plugClass = entry ? entry->GetValue() : nullptr;
    // This kind check is what makes the cast below valid.
    if (!plugClass || !plugClass->IsKindOf(qI2dGraphPlug::GetStaticMetaClass()))
        return nullptr;
    return static_cast<qI2dGraphPlug*>(plugClass->CreateInstance());
}
} // namespace

Q_META_CLASS_REGISTER(qCPixelShaderFxGraph, qC2dGraph, MetaClassOption_None, &FillPixelGraph)

bool qCPixelShaderFxGraph::Serialize(qISerializer& s)
{
    if (!qC2dGraph::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // Set before the field is written, so the output carries the current minor.
    if (saving)
        m_uGeneratorVersion = kVersionMinor;
    if (minor >= 1)
    {
        // Passes through a u32 because the member is only a u16.
        u32 version = m_uGeneratorVersion;
        if (!s.SerializeUInt(version, ""))
            return false;
        m_uGeneratorVersion = u16(version);
    }
    if (minor >= 4)
        return SerializeVector(s, m_vStoredValues);
    // Older data has no stored values; clearing keeps a reused graph from retaining its previous
    // ones.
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
        // An input already present keeps its plug, even when its class differs from the one the
        // parameter names.
        qI2dGraphPlug* plug = FindInputPlug(name);
        if (!plug)
        {
            plug = NewPlugForParam(*param);
            if (!plug)
                continue;
            AddInputPlug(plug, name);
        }
        plug->m_sComment.Assign(comment);
    }
}
