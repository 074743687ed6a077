// Serialisable holders that store one triangle mesh or one mesh set as their body, so that tests
// can run them through the object text and binary formats as a file's root.
#pragma once

#include "kernel/serialize/Serializer.h"
#include "meta/Serializable.h"
#include "partitioning/TriangleMesh.h"
#include "partitioning/TriangleMeshSet.h"

#include <string>
#include <vector>

// A sequence of values written in place of a holder's body: hand-made stored forms (old versions,
// broken data) go through the real savers and loaders.
class CMeshTape
{
public:
    struct SEntry
    {
        enum EKind
        {
            U32,
            U8,
            F32,
            Str,
            Blob,
            Ref,
        } m_eKind;
        SEntry(EKind kind, u32 value = 0) : m_eKind(kind), m_uValue(value) {}
        u32 m_uValue = 0;
        f32 m_fValue = 0.0f;
        std::string m_sText;
        std::vector<u8> m_vBytes;
        qISerializable* m_pRef = nullptr;
    };

    CMeshTape& U(u32 v) { return Add(SEntry(SEntry::U32, v)); }
    CMeshTape& B(u8 v) { return Add(SEntry(SEntry::U8, v)); }
    CMeshTape& F(f32 v)
    {
        SEntry e(SEntry::F32);
        e.m_fValue = v;
        return Add(e);
    }
    CMeshTape& Floats(std::initializer_list<f32> values)
    {
        for (f32 v : values)
            F(v);
        return *this;
    }
    CMeshTape& S(const std::string& text)
    {
        SEntry e(SEntry::Str);
        e.m_sText = text;
        return Add(e);
    }
    CMeshTape& Blob(const std::vector<u8>& bytes)
    {
        SEntry e(SEntry::Blob);
        e.m_vBytes = bytes;
        return Add(e);
    }
    CMeshTape& Ref(qISerializable* object)
    {
        SEntry e(SEntry::Ref);
        e.m_pRef = object;
        return Add(e);
    }

    bool Write(qISerializer& s) const
    {
        for (const SEntry& e : m_vEntries)
        {
            bool ok = true;
            switch (e.m_eKind)
            {
            case SEntry::U32: {
                u32 v = e.m_uValue;
                ok = s.SerializeUInt(v, nullptr);
                break;
            }
            case SEntry::U8: {
                u8 v = u8(e.m_uValue);
                ok = s.SerializeUChar(v, nullptr);
                break;
            }
            case SEntry::F32: {
                f32 v = e.m_fValue;
                ok = s.SerializeFloat(v, nullptr);
                break;
            }
            case SEntry::Str: {
                qCTString<qChar> v(qCTStringRef<qChar>(e.m_sText.c_str(), u32(e.m_sText.size())));
                ok = s.SerializeString(v, nullptr);
                break;
            }
            case SEntry::Blob: {
                std::vector<u8> copy = e.m_vBytes;
                ok = s.SerializeData(copy.data(), u32(copy.size()), "Bytes");
                break;
            }
            case SEntry::Ref: {
                qISerializable* object = e.m_pRef;
                ok = s.SerializeReference(&object, nullptr);
                break;
            }
            }
            if (!ok)
                return false;
        }
        return true;
    }

private:
    CMeshTape& Add(const SEntry& e)
    {
        m_vEntries.push_back(e);
        return *this;
    }
    std::vector<SEntry> m_vEntries;
};

class qCTestMeshHolder : public qISerializable
{
    Q_META_CLASS(qCTestMeshHolder, 0x7E3E5001u)

public:
    qSTriangleMesh m_oMesh;
    const CMeshTape* m_pTape = nullptr; // written in place of the mesh when set
    bool Serialize(qISerializer& s) override
    {
        if (m_pTape && s.IsSaving())
            return m_pTape->Write(s);
        return qISerializable::Serialize(s) && m_oMesh.Serialize(s);
    }
};

class qCTestMeshSetHolder : public qISerializable
{
    Q_META_CLASS(qCTestMeshSetHolder, 0x7E3E5002u)

public:
    qSTriangleMeshSet m_oSet;
    const CMeshTape* m_pTape = nullptr; // written in place of the set when set
    ~qCTestMeshSetHolder() override { m_oSet.Clear(); }
    bool Serialize(qISerializer& s) override
    {
        if (m_pTape && s.IsSaving())
            return m_pTape->Write(s);
        return qISerializable::Serialize(s) && m_oSet.Serialize(s);
    }
};

// A root that reaches a mesh holder by reference: the holder is then a shared object of the file,
// read before the layers it lists.
class qCTestMeshRefRoot : public qISerializable
{
    Q_META_CLASS(qCTestMeshRefRoot, 0x7E3E5003u)

public:
    qCTestMeshHolder* m_pHolder = nullptr; // owned
    ~qCTestMeshRefRoot() override { delete m_pHolder; }
    bool Serialize(qISerializer& s) override
    {
        return qISerializable::Serialize(s) && SerializeTypedReference(s, m_pHolder, "Holder");
    }
};

// Registered in exactly one source of each program that includes this header (two lines: the
// registration's stub is named after its line).
#define Q_TEST_MESH_HOLDER_REGISTER() Q_META_CLASS_REGISTER(qCTestMeshHolder, qISerializable, MetaClassOption_None, nullptr)
#define Q_TEST_MESH_REF_ROOT_REGISTER()                                                                           \
    Q_META_CLASS_REGISTER(qCTestMeshRefRoot, qISerializable, MetaClassOption_None, nullptr)
#define Q_TEST_MESH_SET_HOLDER_REGISTER()                                                                        \
    Q_META_CLASS_REGISTER(qCTestMeshSetHolder, qISerializable, MetaClassOption_None, nullptr)
