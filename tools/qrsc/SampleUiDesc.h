// Building block of the sample screens: an element description named and placed in its parent
// (centre and size, in parts of the parent).
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

template <class T>
T* Place(T* desc, const char* name, f32 x, f32 y, f32 w, f32 h)
{
    desc->m_sName = qCTString<>(name);
    desc->m_fPositionX = x;
    desc->m_fPositionY = y;
    desc->m_fSizeX = w;
    desc->m_fSizeY = h;
    return desc;
}
