// Value types that the reflection registers itself because every subsystem uses them as field
// types: the two engine strings and the hashed name.
#pragma once

#include "kernel/text/String.h"
#include "meta/ClassRegistration.h"

// Meta class of an engine string: 0x010CCA8A is "qCTString<qCharA>" ("ASCII string"), any other
// id "qCTString<qCharW>" ("Wide string").
class qCStringMetaClass : public qCMetaClass
{
public:
    static constexpr u32 kNarrowTypeId = 0x010CCA8Au;
    static constexpr u32 kWideTypeId = 0x010CCA8Bu;

    explicit qCStringMetaClass(u32 typeId);
};

template <class T>
class qCTStringMetaClass : public qCStringMetaClass
{
public:
    static constexpr u32 kTypeId = sizeof(T) == 1 ? kNarrowTypeId : kWideTypeId;
    static qIMetaClass* s_pMetaClass;
    static u32 s_uGeneration; // of the registry that holds s_pMetaClass

    qCTStringMetaClass();

    // Finds the class by its key (the type id alone) or creates and publishes it (no fill).
    static void _CreateMetaClass();
    // The meta class, created when still pending (before the creation phase).
    static qIMetaClass* GetStaticMetaClass();
};

// qCHashId: "qCHashId", label "HashId", type id 0x10417880; construct gives id 0 and the empty
// name, copy copies id and name, destroy frees the name. Its "Name" property (id 0x104178FF) is
// added by the fill phase once reflected properties exist.
void CreateHashIdMetaClass();
qIMetaClass* GetHashIdMetaClass();

extern template class qCTStringMetaClass<qChar>;
extern template class qCTStringMetaClass<qCharW>;

