#include "render/RenderCommand.h"

#include <algorithm>

namespace
{
qI2dRenderModule* Get2dModule()
{
    return qI2dRenderModule::HasInstance() ? qI2dRenderModule::GetInstance() : nullptr;
}
} // namespace

void qCDraw2dRectCommand::SetQuads(const qS2dQuad* quads, u32 count)
{
    delete[] m_pQuads;
    m_pQuads = count ? new qS2dQuad[count] : nullptr;
    if (count && quads)
        std::copy(quads, quads + count, m_pQuads);
    m_uCount = count;
}

void qCDraw2dRectCommand::Execute(qIRenderModule*)
{
    if (qI2dRenderModule* module = Get2dModule())
        module->DrawQuads(m_pTexture, m_pQuads, m_uCount, m_bBlend);
}

void qCDraw2dLineCommand::Execute(qIRenderModule*)
{
    if (qI2dRenderModule* module = Get2dModule())
        module->DrawLine(m_vFrom, m_vTo, m_fWidth, m_oColor);
}

void qCEnable2dClippingCommand::Execute(qIRenderModule*)
{
    if (qI2dRenderModule* module = Get2dModule())
        module->EnableClipping(m_vTargetSize, m_oRect);
}

void qCDisable2dClippingCommand::Execute(qIRenderModule*)
{
    if (qI2dRenderModule* module = Get2dModule())
        module->DisableClipping();
}

void qCSetMatrixRenderCommand::Execute(qIRenderModule*)
{
    if (qI2dRenderModule* module = Get2dModule())
        module->SetMatrix(m_oTransform);
}

void qCBeginUIRenderCommand::Execute(qIRenderModule* module)
{
    if (module)
        module->Begin2d(m_vTargetSize, m_pTarget.Get());
}

void qCEndUIRenderCommand::Execute(qIRenderModule* module)
{
    if (module)
        module->End2d();
}

qCRenderCommandBuffer::qCRenderCommandBuffer()
{
    m_vSlots.Resize(kSlotCount);
    std::fill(m_vSlots.begin(), m_vSlots.end(), nullptr);
}

void qCRenderCommandBuffer::ExecuteAll(qIRenderModule* module)
{
    for (qIRenderCommand* command : m_vCommands)
        command->Execute(module);
}

void qCRenderCommandBuffer::Reset()
{
    // Take the vector first: a command's destructor may release what records elsewhere.
    qCTVector<qIRenderCommand*> commands(std::move(m_vCommands));
    for (qIRenderCommand* command : commands)
        delete command;
    m_uCounter = 0;
}
