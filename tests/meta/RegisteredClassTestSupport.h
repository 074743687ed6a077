// A row of a registration table: what a registered meta class answers, checked field by field so
// that tables of different subsystems read the same way.
#pragma once

#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

#include <gtest/gtest.h>

#include <string>

struct qSExpectedClass
{
    const char* m_pName = nullptr;  // null: not checked
    u32 m_uTypeId = 0;              // 0: not checked; else the registry answers this class under it
    const char* m_pBase = nullptr;  // "" for a root class; null: not checked
    qSClassVersion m_oVersion = {}; // major 0: not checked
    const char* m_pLabel = nullptr; // null: not checked
};

inline void ExpectRegisteredClass(const qIMetaClass* meta, const qSExpectedClass& expected)
{
    SCOPED_TRACE(expected.m_pName ? expected.m_pName : "");
    ASSERT_NE(meta, nullptr);
    if (expected.m_pName)
    {
        EXPECT_EQ(std::string(meta->GetName().CStr()), expected.m_pName);
    }
    if (expected.m_uTypeId != 0)
    {
        EXPECT_EQ(meta->GetTypeId(), expected.m_uTypeId);
        EXPECT_EQ(FindMetaClassById(expected.m_uTypeId, false), meta);
    }
    if (expected.m_pBase)
    {
        const qIMetaClass* base = meta->GetBaseClass();
        const bool root = !base || base == qCNullClass::GetStaticMetaClass();
        EXPECT_EQ(root ? std::string() : std::string(base->GetName().CStr()), expected.m_pBase);
    }
    if (expected.m_oVersion.m_u16Major != 0)
    {
        EXPECT_EQ(meta->GetClassVersion(), expected.m_oVersion);
    }
    if (expected.m_pLabel)
    {
        EXPECT_EQ(std::string(meta->GetLabel().CStr()), expected.m_pLabel);
    }
}
