// Small reflected classes for the object text format and class-info tests.
#pragma once

#include <set>
#include "meta/Serializable.h"
#include "kernel/serialize/Serializer.h"

// The reference example's pair: B (id 100) and A (id 200) with one float.
class qCTextExampleB : public qISerializable
{
    Q_META_CLASS(qCTextExampleB, 100u)
};

class qCTextExampleA : public qCTextExampleB
{
    Q_META_CLASS(qCTextExampleA, 200u)

public:
    float m_fValue = 1.5f;
    bool Serialize(qISerializer& s) override { return qCTextExampleB::Serialize(s) && s.SerializeFloat(m_fValue, "Value"); }
};

// Shared objects reached by reference; the id needs all 32 bits.
class qCTextShared : public qISerializable
{
    Q_META_CLASS(qCTextShared, 0x9E5B0103u)

public:
    qCTextShared()
    {
        ++Alive();
        Instances().insert(this);
    }
    qCTextShared(const qCTextShared&) : qCTextShared() {}
    ~qCTextShared() override
    {
        --Alive();
        Instances().erase(this);
    }
    static int& Alive()
    {
        static int s_Alive = 0;
        return s_Alive;
    }
    // Every live instance, so a test can reach objects a failed load left to their holders.
    static std::set<qCTextShared*>& Instances()
    {
        static std::set<qCTextShared*> s_Instances;
        return s_Instances;
    }

    i32 m_iValue = 0;
    qISerializable* m_pBack = nullptr; // not owned
    bool Serialize(qISerializer& s) override
    {
        return qISerializable::Serialize(s) && s.SerializeInt(m_iValue, "Value") && s.SerializeReference(&m_pBack, "Back");
    }
};

// An object owned in place.
class qCTextPart : public qISerializable
{
    Q_META_CLASS(qCTextPart, 0x7E5B0104u)

public:
    qCTString<qChar> m_sName;
    bool Serialize(qISerializer& s) override { return qISerializable::Serialize(s) && s.SerializeString(m_sName, "Name"); }
};

class qCTextBase : public qISerializable
{
    Q_META_CLASS(qCTextBase, 0x7E5B0101u)

public:
    i32 m_iBase = 0;
    bool Serialize(qISerializer& s) override { return qISerializable::Serialize(s) && s.SerializeInt(m_iBase, "Base"); }
};

// Version 1.3; m_uAdded exists from 1.2 on. Owns its shared references.
class qCTextThing : public qCTextBase
{
    Q_META_CLASS(qCTextThing, 0x7E5B0102u)

public:
    ~qCTextThing() override
    {
        delete m_pFirst;
        if (m_pSecond != m_pFirst)
            delete m_pSecond;
    }

    float m_fFloat = 0;
    qCTString<qChar> m_sText;
    qCTString<qCharW> m_sWide;
    u8 m_uByte = 0;
    bool m_bFlag = false;
    u32 m_uUnsigned = 0;
    i64 m_iBig = 0;
    u64 m_uBig = 0;
    u32 m_uAdded = 7;
    u8 m_aData[2049] = {};
    char m_aChars[8] = {};
    qCTextPart m_oPart;
    qCTextShared* m_pFirst = nullptr;
    qCTextShared* m_pSecond = nullptr;
    qISerializable* m_pSelf = nullptr;
    qISerializable* m_pNull = nullptr;

    bool Serialize(qISerializer& s) override;
};

class qCTextAbstract : public qISerializable
{
    Q_META_CLASS(qCTextAbstract, 0x7E5B0105u)
};

// Written once as "qCTextOldName"; its upgrade rule renames that record.
class qCTextRenamed : public qISerializable
{
    Q_META_CLASS(qCTextRenamed, 0x7E5B0106u)

public:
    i32 m_iValue = 0;
    static inline bool s_bRefuse = false;
    static inline u32 s_uSkip = 0;
    static inline bool s_bAcceptAny = false;
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    bool Serialize(qISerializer& s) override { return qISerializable::Serialize(s) && s.SerializeInt(m_iValue, "Value"); }
};

// Holds one more of itself, depth levels deep.
class qCTextNest : public qISerializable
{
    Q_META_CLASS(qCTextNest, 0x7E5B0107u)

public:
    u32 m_uDepth = 0;
    bool Serialize(qISerializer& s) override;
};
