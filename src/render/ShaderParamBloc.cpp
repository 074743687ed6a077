/*
 * Registers both bloc classes with the meta system and streams each as its base data, then its
 * parameter set; a values bloc does not write m_pDef, so reading leaves that reference as it was.
 */
#include "render/ShaderParamBloc.h"

#include "meta/MetaClass.h"

namespace
{
void FillBlocDef(qIMetaClass* meta)
{
    meta->SetLabel("Shaders params bloc definition"_qs);
}

void FillBlocValues(qIMetaClass* meta)
{
    meta->SetLabel("Shaders params bloc values"_qs);
}
} // namespace

// NoCopy goes with the deleted copy operations of both classes.
Q_META_CLASS_REGISTER(qCShaderParamBlocDef, qISerializable, MetaClassOption_NoCopy, &FillBlocDef)
Q_META_CLASS_REGISTER(qCShaderParamBlocValues, qISerializable, MetaClassOption_NoCopy, &FillBlocValues)

bool qCShaderParamBlocDef::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeObject(m_oParams, "");
}

qCShaderParamBlocValues::~qCShaderParamBlocValues()
{
    m_pDef.Release();
}

bool qCShaderParamBlocValues::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeObject(m_oParams, "");
}
