// The meta classes of game-object pointers: one per target class T, keyed {0x010CCA92, id of T},
// so that pointer members, vectors and variants of qCTGoPtr<T> are reflected like any value. They
// share the qIGoPtr meta class's base, aspects and adapters (its text access streams the path);
// values they make or copy are qCTGoPtrImpl<T>.
//
// A target class registers its pointer type in one source file:
//     Q_META_GOPTR_INSTANCE(qCGameObject)
// Two units registering the same type share one meta class (found by key).
#pragma once

#include "meta/GoPtr.h"
#include "meta/MetaTypeKeyOf.h"

class qIGoPtrMetaClass : public qIMetaClass
{
public:
    // The game-object pointer template id: the item id of every pointer meta class.
    static constexpr u32 kTemplateId = 0x010CCA92u;

    // Named "qCTGoPtrMetaClass", "Pointer to game object" until filled.
    explicit qIGoPtrMetaClass(u32 pointeeTypeId);

    // Itself, or whatever the qIGoPtr meta class is a kind of.
    bool IsKindOf(const qIMetaType* other) const override;
    qIMetaAspect* GetDefaultAspect() const override;
    qIMetaAdapter* FindAdapter(const qIMetaClass* accessClass, const qIMetaAspect* aspect,
                               bool searchBases) const override;
    qIMetaClass* GetBaseClass() const override;
    // {0x010CCA92, pointee type id}.
    void AppendTypeKey(qSMetaTypeKey& key) const override;
    // Destroys the pointer in place without freeing it.
    void Destruct(void* object) const override;

    u32 GetPointeeTypeId() const { return m_uPointeeTypeId; }
    const qIMetaClass* GetPointeeClass() const { return m_pPointee; }

    // The fill callback of every pointer meta class: finds the pointee among the registered
    // classes by type id, then names the class "qCTGoPtr<" + pointee name + ">" and labels it
    // "Pointer to " + the pointee's label (its name when unlabelled).
    static void Fill(qIMetaClass* meta);
    // Labels the class "Pointer to " + the pointee's label; the labels phase runs it again, since
    // a pointee filled after its pointer class had no label yet when the pointer class was filled.
    void LabelFromPointee();

private:
    u32 m_uPointeeTypeId;
    const qIMetaClass* m_pPointee = nullptr;
};

template <class T>
class qCTGoPtrMetaClass : public qIGoPtrMetaClass
{
public:
    static inline constinit qIMetaClass* s_pMetaClass = nullptr;

    qCTGoPtrMetaClass() : qIGoPtrMetaClass(T::kTypeId) {}

    qSMetaLayout GetLayout() const override { return {sizeof(qCTGoPtrImpl<T>), alignof(qCTGoPtrImpl<T>)}; }
    bool Construct(void* object) const override
    {
        if (object)
            ::new (object) qCTGoPtrImpl<T>();
        return true;
    }
    bool CopyConstruct(void* object, const void* source) const override
    {
        if (object && source)
            qCTGoPtrImpl<T>::CopyInPlace(object, *static_cast<const qIGoPtr*>(source));
        return true;
    }

    static void _AppendTypeKey(qSMetaTypeKey& key)
    {
        key.Append(kTemplateId);
        key.Append(T::kTypeId);
    }
    // Found by key, else made, stored, the qIGoPtr class created, and published with the shared
    // fill callback.
    static void _CreateMetaClass()
    {
        qSMetaTypeKey key;
        _AppendTypeKey(key);
        s_pMetaClass = FindOrPublishMetaClass(
            key,
            [] {
                qIMetaClass* meta = new qCTGoPtrMetaClass;
                s_pMetaClass = meta;
                qIGoPtr::_CreateMetaClass();
                return meta;
            },
            &qIGoPtrMetaClass::Fill);
    }
};

template <class T>
struct qSTMetaTypeOf<qCTGoPtr<T>>
{
    static qIMetaType* Get()
    {
        qIMetaClass* meta = qCTGoPtrMetaClass<T>::s_pMetaClass;
        return IsMetaClassReady(meta) ? meta : nullptr;
    }
};
template <class T>
struct qSTMetaTypeOf<qCTGoPtrImpl<T>> : qSTMetaTypeOf<qCTGoPtr<T>>
{
};
template <class T>
struct qSTMetaTypeKeyOf<qCTGoPtr<T>>
{
    static void Append(qSMetaTypeKey& key) { qCTGoPtrMetaClass<T>::_AppendTypeKey(key); }
};
template <class T>
struct qSTMetaTypeKeyOf<qCTGoPtrImpl<T>> : qSTMetaTypeKeyOf<qCTGoPtr<T>>
{
};

#define Q_META_GOPTR_INSTANCE(T)                                                                                 \
    static const qSMetaRegistrationStub Q_META_CONCAT(s_GoPtrRegistrationStub_, __COUNTER__)(                     \
        qCTGoPtrMetaClass<T>::s_pMetaClass, &qCTGoPtrMetaClass<T>::_CreateMetaClass);
