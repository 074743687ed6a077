/*
 * Turns shader variants into GPU programs and falls back to lower shadow quality when a compile
 * fails. A new variant takes a serial and a key built from the current engine shadow quality;
 * Unlock then compiles through CreateApiObject and the render module, lowering the quality in
 * m_uKey until a program results or the variant is marked missing. The library and the default key
 * are shared by all variants.
 */
#include "render/ShaderVariant.h"

#include "app/EngineSettings.h"
#include "meta/MetaClass.h"
#include "meta/ResourceRefMetaClass.h"
#include "meta/MetaField.h"
#include "render/RenderModule.h"

#include <atomic>

namespace
{
u32 gEngineShadowQuality = 1;

u64 MakeKeyOfQuality(u32 quality)
{
    u64 key = 0;
    qShaderVariantKey::SetShadowQuality(key, quality);
    return key;
}

// Computed once, from the setting's first value: later changes of the setting leave it.
const u64 gDefaultVariantKey = MakeKeyOfQuality(1);

std::atomic<u64> gVariantSerial{0};

qCTLibrary<qCShaderVariant> gVariantLibrary;

void FillShaderVariant(qIMetaClass* meta)
{
    meta->SetLabel("qCShaderVariant"_qs);
    if (auto* params = RegisterMetaProperty<qCShaderVariant>(meta, NextMemberId(), "UiGetParams"_qs,
                                                             &qCShaderVariant::UiGetParams))
        params->SetLabel("Params"_qs);
    // Variants own GPU objects.
    gVariantLibrary.m_uKind = 1;
    // Shaders hold their variants: at teardown the shaders go first and release them.
    gVariantLibrary.m_iOrder = 2;
}
} // namespace

Q_META_CLASS_REGISTER(qCShaderVariant, qIResource, MetaClassOption_NoCopy, &FillShaderVariant)
Q_META_RESOURCE_REF_INSTANCE(qCTResourceRef<qCShaderVariant>)

u32 GetEngineShadowQuality()
{
    return gEngineShadowQuality;
}

void SetEngineShadowQuality(u32 quality)
{
    gEngineShadowQuality = quality;
}

u64 GetDefaultShaderVariantKey()
{
    return gDefaultVariantKey;
}

qCTLibrary<qCShaderVariant>& GetShaderVariantLibrary()
{
    return gVariantLibrary;
}

// fetch_add returns the count before the addition, so the first variant gets serial 1, and
// variants built on different threads still get different serials.
qCShaderVariant::qCShaderVariant()
    : m_uSerial(gVariantSerial.fetch_add(1) + 1), m_uKey(MakeKeyOfQuality(gEngineShadowQuality))
{
}

void qCShaderVariant::Unlock()
{
    if (m_iHasApiObject != 1)
    {
        qIResource::Unlock();
        return;
    }
    // A shadowed key of quality 2 is tried at 2, 1 and 0 before giving up. The lowered value stays
    // in m_uKey, so a later Restore compiles the key that worked.
    for (;;)
    {
        if (CreateApiObject())
        {
            qIResource::Unlock();
            return;
        }
        const u32 quality = qShaderVariantKey::GetShadowQuality(m_uKey);
        if (!qShaderVariantKey::HasShadows(m_uKey) || quality == 0)
            break;
        qShaderVariantKey::SetShadowQuality(m_uKey, quality - 1);
    }
    // Nothing compiles: drawn with the default material from now on.
    MarkMissing();
}

bool qCShaderVariant::Restore()
{
    // A failed compile returns before the two state flags change.
    if (!CreateApiObject())
        return false;
    m_iHasApiObject = 1;
    m_bApiObjectReleased = false;
    return true;
}

bool qCShaderVariant::CreateApiObject()
{
    if (!m_pShader)
        return true;
    // Having no render module counts as success, so Unlock does not lower the key then.
    qIRenderModule* module = qIRenderModule::GetInstance();
    return !module || module->CreateShaderVariantGpuObject(*this);
}

bool qCShaderVariant::ReleaseApiObject()
{
    if (!m_pShader)
        return true;
    qIRenderModule* module = qIRenderModule::GetInstance();
    return !module || module->DestroyShaderVariantGpuObject(*this);
}

void qCShaderVariant::Reset()
{
    qIResource::Reset();
    m_iHasApiObject = 0;
}

bool qCShaderVariant::LoadsCookedCopy() const
{
    return GetFrameSettings().m_bEnableCookedVariants;
}
