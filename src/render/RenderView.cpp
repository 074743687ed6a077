/*
 * Ties a view to its target and to the pipeline that draws it, and keeps track of who deletes that
 * pipeline. Adopting and lending both go through DropPipeline when the pipeline changes, and
 * m_bOwnsPipeline decides there between deleting and forgetting. A frame deletes the command
 * buffers it handed out when it is destroyed.
 */
#include "render/RenderView.h"

#include "meta/MetaClass.h"
#include "render/pipeline/RenderPipeline.h"

Q_META_CLASS_REGISTER(qCRenderView, qCNullClass, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCRenderFrame, qCNullClass, MetaClassOption_NoCopy, nullptr)

void qCRenderView::Init(const qCRenderTargetPtr& target)
{
    m_pTarget = target;
    m_oViewport.m_pOwner = this;
    m_oViewport.m_uX = 0;
    m_oViewport.m_uY = 0;
    // The size is copied, so resizing the target later does not change the viewport.
    m_oViewport.m_uWidth = target ? target->m_uWidth : 0;
    m_oViewport.m_uHeight = target ? target->m_uHeight : 0;
}

qCRenderView::~qCRenderView()
{
    Release();
}

void qCRenderView::AdoptPipeline(qCRenderPipeline* pipeline)
{
    // The same pipeline given again is not dropped: a lent one becomes owned here, and
    // LendPipeline gives an owned one up undeleted.
    if (pipeline != m_pPipeline)
        DropPipeline();
    m_pPipeline = pipeline;
    m_bOwnsPipeline = pipeline != nullptr;
}

void qCRenderView::LendPipeline(qCRenderPipeline* pipeline)
{
    if (pipeline != m_pPipeline)
        DropPipeline();
    m_pPipeline = pipeline;
    m_bOwnsPipeline = false;
}

void qCRenderView::DropPipeline()
{
    // A lent pipeline is only forgotten: its owner shuts it down and may have deleted it already.
    if (m_pPipeline && m_bOwnsPipeline)
    {
        m_pPipeline->Shutdown();
        m_pPipeline->GetMetaClass()->DeleteInstance(m_pPipeline);
    }
    m_pPipeline = nullptr;
    m_bOwnsPipeline = false;
}

void qCRenderView::Release()
{
    StopPlay();
    m_vpPlayPipelines.Clear();
    DropPipeline();
    m_oViewport.m_uX = 0;
    m_oViewport.m_uY = 0;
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
