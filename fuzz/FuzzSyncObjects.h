// Reflected classes of the binary loader's fuzz target for synchronised objects, call signals,
// external values and game-object pointers: a root that holds each of them, and a call.
#pragma once

#include "meta/GoPtrMetaClass.h"
#include "meta/Variant.h"
#include "serialisation/ExternalValue.h"
#include "serialisation/SerializableCall.h"
#include "serialisation/Synchronizable.h"

class qCFuzzCall : public qISerializableCall0
{
    Q_META_CLASS(qCFuzzCall, 0x7E5C0016u)

public:
    i32 m_iValue = 0;
    u32 m_uCalls = 0;
    bool Serialize(qISerializer& s) override;
    void Call() override { ++m_uCalls; }
};

// A signal that deletes its calls, as derived signals do.
class qCFuzzSignal : public qCSerializableCallSignal0
{
public:
    ~qCFuzzSignal() override { DeleteCalls(); }
};

class qCFuzzSyncRoot : public qISynchronizable
{
    Q_META_CLASS(qCFuzzSyncRoot, 0x7E5C0011u)

public:
    f32 m_fSpeed = 0;
    i32 m_iCount = 0;  // declared Desync
    u32 m_uHidden = 0; // declared Disabled
    qCFuzzSignal m_oSignal;
    qCFuzzSignal m_oOther;
    qCExternalValueSet m_oValues;
    qCTGoPtrImpl<qCFuzzSyncRoot> m_pPeer;
    qCVariant m_oVariant;

    bool Serialize(qISerializer& s) override;
};

// Runs what a game does with a loaded root: fires its signals, duplicates and deletes calls,
// applies its values to itself, follows it with a synchronised child and edits a field.
void ExerciseSyncRoot(qCFuzzSyncRoot& root);
// A loaded root is stable from its first save on (binary and text), as CheckSavedGraphIsStable
// checks for the other root.
void CheckSyncRootIsStable(qCFuzzSyncRoot& root);
