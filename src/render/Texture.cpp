#include "render/Texture.h"

#include "meta/MetaClass.h"

namespace
{
void FillTexture(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Texture"_qs);
    metaClass->SetVersion(qCTexture::kVersionMajor, qCTexture::kVersionMinor);
    metaClass->AddFileFilter("*.jpg;*.png;*.psd;*.dxt;*.bmp;*.ico;*.tga;*.tif"_qs);
}

qCTLibrary<qCTexture> gTextureLibrary;
} // namespace

Q_META_CLASS_REGISTER(qCTexture, qIResource, MetaClassOption_NoCopy, &FillTexture)
Q_META_RESOURCE_REF_INSTANCE(qCTextureRef)

qCTLibrary<qCTexture>& GetTextureLibrary()
{
    return gTextureLibrary;
}
