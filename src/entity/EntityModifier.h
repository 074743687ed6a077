// Modifiers: small reflected contributions (a float or a vector) that components lend to a quantity
// owned by someone else, and the computers that fold a holder's contributions into one result.
#pragma once

#include "maths/Vector.h"
#include "meta/Serializable.h"

class qIEntityModifier : public qISerializable
{
    Q_META_CLASS(qIEntityModifier, 0x105F8AE7u)
};

class qCEntityFloatModifier : public qIEntityModifier
{
    Q_META_CLASS(qCEntityFloatModifier, 0x105F8AE9u)

public:
    qCEntityFloatModifier() = default;
    explicit qCEntityFloatModifier(float value) : m_fValue(value) {}
    // The float, unnamed.
    bool Serialize(qISerializer& s) override;

    float m_fValue = 0.0f;
};

class qCEntityVec3Modifier : public qIEntityModifier
{
    Q_META_CLASS(qCEntityVec3Modifier, 0x107B8B3Fu)

public:
    qCEntityVec3Modifier() = default;
    explicit qCEntityVec3Modifier(const qCVec3& value) : m_v3Value(value) {}
    // x, y, z, unnamed.
    bool Serialize(qISerializer& s) override;

    qCVec3 m_v3Value{0.0f, 0.0f, 0.0f};
};

// Folds modifiers one at a time; a computer only ever runs over modifiers of its own kind.
class qIEntityModifierComputer
{
    Q_META_CLASS(qIEntityModifierComputer, 0x11871F2Fu)

public:
    virtual ~qIEntityModifierComputer() = default;
    virtual void Accumulate(const qIEntityModifier& modifier) = 0;
};

class qCEntityModifierFloatAddComputer : public qIEntityModifierComputer
{
    Q_META_CLASS(qCEntityModifierFloatAddComputer, 0x11872ED0u)

public:
    void Accumulate(const qIEntityModifier& modifier) override;
    float m_fResult = 0.0f;
};

class qCEntityModifierFloatMulComputer : public qIEntityModifierComputer
{
    Q_META_CLASS(qCEntityModifierFloatMulComputer, 0x118727F7u)

public:
    void Accumulate(const qIEntityModifier& modifier) override;
    float m_fResult = 1.0f;
};

class qCEntityModifierFloatMinComputer : public qIEntityModifierComputer
{
    Q_META_CLASS(qCEntityModifierFloatMinComputer, 0x11A28E16u)

public:
    void Accumulate(const qIEntityModifier& modifier) override;
    float m_fResult = 3.4028235e38f;
};

class qCEntityModifierFloatMaxComputer : public qIEntityModifierComputer
{
    Q_META_CLASS(qCEntityModifierFloatMaxComputer, 0x11A28E75u)

public:
    void Accumulate(const qIEntityModifier& modifier) override;
    float m_fResult = -3.4028235e38f;
};

class qCEntityModifierVec3AddComputer : public qIEntityModifierComputer
{
    Q_META_CLASS(qCEntityModifierVec3AddComputer, 0x118729F1u)

public:
    void Accumulate(const qIEntityModifier& modifier) override;
    qCVec3 m_v3Result{0.0f, 0.0f, 0.0f};
};

// Counts how many slices of each positive value fit in the total set by the user beforehand.
class qCEntityModifierSliceCountComputer : public qIEntityModifierComputer
{
    Q_META_CLASS(qCEntityModifierSliceCountComputer, 0x11872FE1u)

public:
    void Accumulate(const qIEntityModifier& modifier) override;
    float m_fTotal = 0.0f;
    float m_fSliceCount = 0.0f;
};
