// Registers an older minor version of T for the scope, so that saving writes that older layout.
#pragma once

#include "meta/MetaClass.h"

template <class T>
class COlderMinor
{
public:
    explicit COlderMinor(u16 minor)
        : m_pMeta(static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(T::GetStaticMetaClass())))
    {
        m_pMeta->SetVersion(T::kVersionMajor, minor);
    }
    ~COlderMinor() { m_pMeta->SetVersion(T::kVersionMajor, T::kVersionMinor); }
    COlderMinor(const COlderMinor&) = delete;
    COlderMinor& operator=(const COlderMinor&) = delete;

private:
    qCMetaClass* m_pMeta;
};
