// A section of the global application settings for the length of a test: added with its defaults
// when absent and then taken out and deleted again; a section that was there already stays.
#pragma once

#include "app/ApplicationSettings.h"
#include "meta/MetaClass.h"

#include <gtest/gtest.h>

template <class T>
class qCTestApplicationSection
{
public:
    qCTestApplicationSection()
        : m_bOwned(!qGlApplicationSettings.HasSection(T::kTypeId)),
          m_pSection(static_cast<T*>(qGlApplicationSettings.AddDefaultSection(T::kTypeId, nullptr)))
    {
    }
    qCTestApplicationSection(const qCTestApplicationSection&) = delete;
    qCTestApplicationSection& operator=(const qCTestApplicationSection&) = delete;
    ~qCTestApplicationSection()
    {
        u32 index = 0;
        if (!m_bOwned || !m_pSection || !qGlApplicationSettings.m_vuSectionIds.IndexOf(T::kTypeId, index))
            return;
        qGlApplicationSettings.m_vuSectionIds.RemoveAt(index);
        qGlApplicationSettings.m_vpSections.RemoveAt(index);
        T::GetStaticMetaClass()->DeleteInstance(m_pSection);
    }

    T* Get() const { return m_pSection; }
    T* operator->() const { return m_pSection; }

private:
    bool m_bOwned;
    T* m_pSection;
};
