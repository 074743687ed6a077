/*
 * Registers the text resource class with its label, file filter and one reflected member, and
 * holds the library that both accessors share, so each reference looked up here goes through the
 * same instance.
 */
#include "resources/TextStream.h"

#include "meta/MetaClass.h"
#include "resources/ResourceRef.h"
#include "meta/MetaField.h"

namespace
{
void FillTextStream(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Text resource"_qs);
    metaClass->AddFileFilter("*.gm;*.txt"_qs);
    Q_META_ATTRIBUTE(meta, qCTextStream, m_sText, NextMemberId());
}

qCTLibrary<qCTextStream> gTextStreamLibrary;
} // namespace

Q_META_CLASS_REGISTER(qCTextStream, qIResource, MetaClassOption_NoCopy, &FillTextStream)
// Reflected members may hold references to text streams.
Q_META_RESOURCE_REF_INSTANCE(qCTResourceRef<qCTextStream>)

qCTLibrary<qCTextStream>& GetTextStreamLibrary()
{
    return gTextStreamLibrary;
}

qCTResourcePtr<qCTextStream> GetTextStream(const qCResourceRef& ref, const u32* flags)
{
    // GetResource reports through this slot, which is returned just as the call left it.
    qCTResourcePtr<qCTextStream> slot;
    gTextStreamLibrary.GetResource(ref, flags, slot);
    return slot;
}
