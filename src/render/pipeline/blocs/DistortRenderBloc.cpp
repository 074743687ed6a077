#include "render/pipeline/blocs/DistortRenderBloc.h"

#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCDistortRenderBlocSettings, qIRenderPipelineSettings, MetaClassOption_None, [](qIMetaClass* meta) {
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Distort Settings"_qs);
    metaClass->SetVersion(1, 0);
})
