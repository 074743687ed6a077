#include "render/RenderView.h"

Q_META_CLASS_REGISTER(qCRenderView, qCNullClass, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCRenderFrame, qCNullClass, MetaClassOption_NoCopy, nullptr)

void qCRenderView::Init(const qCRenderTargetPtr& target)
{
    m_pTarget = target;
    m_oViewport.m_pOwner = this;
    m_oViewport.m_uValue = 0;
    m_oViewport.m_uWidth = target ? target->m_uWidth : 0;
    m_oViewport.m_uHeight = target ? target->m_uHeight : 0;
}

void qCRenderView::Release()
{
    m_oViewport.m_uValue = 0;
    m_pTarget = qCRenderTargetPtr();
}

qCRenderFrame::~qCRenderFrame()
{
    for (qCRenderCommandBuffer* buffer : m_vCommandBuffers)
        delete buffer;
}

qCRenderCommandBuffer* qCRenderFrame::AddCommandBuffer()
{
    auto* buffer = new qCRenderCommandBuffer;
    m_vCommandBuffers.Append(buffer);
    return buffer;
}
