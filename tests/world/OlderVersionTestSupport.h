// While it lives, a class is registered at an older minor version, so that the writers write the
// layout of that version.
#pragma once

#include "meta/MetaClass.h"

class COlderClassVersion
{
public:
    COlderClassVersion(const qIMetaClass* meta, u16 minor)
        : m_pMeta(static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(meta))), m_oSaved(m_pMeta->GetVersion())
    {
        m_pMeta->SetVersion(m_oSaved.m_u16Major, minor);
    }
    ~COlderClassVersion() { m_pMeta->SetVersion(m_oSaved.m_u16Major, m_oSaved.m_u16Minor); }
    COlderClassVersion(const COlderClassVersion&) = delete;
    COlderClassVersion& operator=(const COlderClassVersion&) = delete;

private:
    qCMetaClass* m_pMeta;
    qSClassVersion m_oSaved;
};
