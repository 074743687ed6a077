// Script parameters: small named, typed values (integer, float, string or game-object pointer)
// with an override switch, which level data creates and holds. Nothing here reads them: their
// meaning is the holder's.
#pragma once

#include "game_objects/GameObject.h"
#include "kernel/text/String.h"
#include "meta/GoPtr.h"
#include "meta/Serializable.h"

class qIScriptParameter : public qISerializable
{
    Q_META_CLASS(qIScriptParameter, 0x040C0AC4u)

public:
    // The name, then m_bOverride.
    bool Serialize(qISerializer& s) override;

    qCTString<qChar> GetName() const { return m_sName; }
    void SetName(const qCTStringRef<qChar>& name) { m_sName = name; }

    bool m_bOverride = false;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qCTString<qChar> m_sName;
};

class qCScriptParameterInt : public qIScriptParameter
{
    Q_META_CLASS(qCScriptParameterInt, 0x040C0B86u)

public:
    bool Serialize(qISerializer& s) override;

    i32 m_iValue = 0;

    static void _RegisterMembers(qIMetaClass* meta);
};

class qCScriptParameterFloat : public qIScriptParameter
{
    Q_META_CLASS(qCScriptParameterFloat, 0x040C0B97u)

public:
    bool Serialize(qISerializer& s) override;

    f32 m_fValue = 0.0f;

    static void _RegisterMembers(qIMetaClass* meta);
};

class qCScriptParameterString : public qIScriptParameter
{
    Q_META_CLASS(qCScriptParameterString, 0x040C1259u)

public:
    bool Serialize(qISerializer& s) override;

    qCTString<qChar> m_sValue;

    static void _RegisterMembers(qIMetaClass* meta);
};

// Its pointer resolves in the contexts of the game object that holds the parameter (set by the
// holder, not stored); without a holder nothing is found. Not copyable, as pointers are not.
class qCScriptParameterGoPtr : public qIScriptParameter, public qIGoPtrOwnerRelay
{
    Q_META_CLASS(qCScriptParameterGoPtr, 0x040C1BD0u)

public:
    qCScriptParameterGoPtr() = default;
    qCScriptParameterGoPtr(const qCScriptParameterGoPtr&) = delete;
    qCScriptParameterGoPtr& operator=(const qCScriptParameterGoPtr&) = delete;

    // The base part, then the pointer (its version and path).
    bool Serialize(qISerializer& s) override;

    qIGoPtrOwner* GetRelayTarget() const override { return m_pHolder; }
    qCGameObject* GetHolder() const { return m_pHolder; }
    void SetHolder(qCGameObject* holder) { m_pHolder = holder; }

    qCTGoPtrImpl<qCGameObject> m_pValue{this, 3};

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qCGameObject* m_pHolder = nullptr;
};
