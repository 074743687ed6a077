/*
 * Copies the geometry's box into the local bounds; if that box changes later, RefreshBounds must
 * run again.
 */
#include "render/Graphic3dObject.h"

void qCGraphic3dObject::SetGeometry(const qCGeometryPtr& geometry)
{
    m_pGeometry = geometry;
    RefreshBounds();
}

void qCGraphic3dObject::RefreshBounds()
{
    if (m_pGeometry.Get())
        m_oLocalBounds = m_pGeometry->m_oBounds;
    else
        m_oLocalBounds = qCBox3::Empty;
}
