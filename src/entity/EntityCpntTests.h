// Component tests: small reflected conditions over entity values, stored inside the settings of a
// component. Each settings object creates a runtime test that binds its value pickers on an
// entity, evaluates on demand and tells its owner when an input changes. The combiner nests tests
// and requires all or any of them, optionally inverted.
#pragma once

#include "entity/EntityCpntValuePicker.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "meta/EnumMetaClass.h"
#include "meta/Serializable.h"

class qCEntity;
class qIEntityCpntSettings;
class qIEntityCpntTest;

class qIEntityCpntTestSettings : public qISerializable
{
    Q_META_CLASS(qIEntityCpntTestSettings, 0x10C5058Cu)

public:
    qIEntityCpntTestSettings() = default;
    qIEntityCpntTestSettings(const qIEntityCpntTestSettings& other) : qISerializable(other), m_pOwner(other.m_pOwner) {}

    // A new runtime test of the matching class, initialised on entity; the caller owns it.
    virtual qIEntityCpntTest* CreateTest(qCEntity* entity) const = 0;
    // The defaults of a new test; the owner is the component settings that hold the tree.
    virtual void ResetDefaults(qIEntityCpntSettings* owner) = 0;
    virtual void LoadResources(qIEntityCpntSettings* owner) = 0;
    virtual void UnloadResources() = 0;
    // A copy of the whole test (a combiner copies its children).
    virtual qIEntityCpntTestSettings* Clone() const = 0;

    qIEntityCpntSettings* m_pOwner = nullptr; // not stored
    // The combiner that holds this test: a test is destroyed by one holder only.
    const qIEntityCpntTestSettings* m_pHolder = nullptr; // not stored
};

// The runtime side. The change target is told whenever an input of the test changes.
class qIEntityCpntTest
{
public:
    using ChangeTarget = qCTDelegate<void()>;

    qIEntityCpntTest() = default;
    qIEntityCpntTest(const qIEntityCpntTest&) = delete;
    qIEntityCpntTest& operator=(const qIEntityCpntTest&) = delete;
    virtual ~qIEntityCpntTest() = default;

    virtual void Init(const qIEntityCpntTestSettings* settings, qCEntity* entity) = 0;
    virtual void Uninit() = 0;
    virtual bool Evaluate() const = 0;

    void SetChangeTarget(const ChangeTarget& target) { m_oChangeTarget = target; }
    const qIEntityCpntTestSettings* GetSettings() const { return m_pSettings; }
    // Tells the change target, when there is one.
    void NotifyOwner() const;

protected:
    const qIEntityCpntTestSettings* m_pSettings = nullptr;
    ChangeTarget m_oChangeTarget;
};

// ---------------------------------------------------------------------------------------------
// Value tests

struct qSEntityCpntTestOperator
{
    enum EType : i32
    {
        Equal = 0,
        NotEqual = 1,
        Greater = 2,
        Less = 3,
        GreaterOrEqual = 4,
        LessOrEqual = 5,
    };
};
// Editors show the operators by their signs, "==" to "<=".
Q_META_ENUM(qSEntityCpntTestOperator::EType, 0x7A3C5F60u)

// The operator over the two facts; an operator outside the enumeration is false.
bool ApplyTestOperator(i32 op, bool equal, bool greater);

// Readies a picker of a value of fixed type: takes the owner, turns a default of another type into
// that type's zero (keeping whether its resources were held) and acquires the default's resources.
void LoadTypedValuePicker(qCEntityCpntValuePicker& picker, qIEntityCpntSettings* owner, qCEntityValueUnion::EType type);

class qCEntityCpntIntTestSettings : public qIEntityCpntTestSettings
{
    Q_META_CLASS(qCEntityCpntIntTestSettings, 0x10C669F1u)

public:
    qCEntityCpntIntTestSettings();
    qCEntityCpntIntTestSettings(const qCEntityCpntIntTestSettings& other) = default;
    // Left picker, right picker, operator.
    bool Serialize(qISerializer& s) override;
    qIEntityCpntTest* CreateTest(qCEntity* entity) const override;
    void ResetDefaults(qIEntityCpntSettings* owner) override;
    void LoadResources(qIEntityCpntSettings* owner) override;
    void UnloadResources() override;
    qIEntityCpntTestSettings* Clone() const override { return new qCEntityCpntIntTestSettings(*this); }

    i32 m_iOperator = qSEntityCpntTestOperator::Equal;
    qCEntityCpntValuePicker m_aoValues[2];
};

class qCEntityCpntFloatTestSettings : public qIEntityCpntTestSettings
{
    Q_META_CLASS(qCEntityCpntFloatTestSettings, 0x10C51CC6u)

public:
    qCEntityCpntFloatTestSettings();
    qCEntityCpntFloatTestSettings(const qCEntityCpntFloatTestSettings& other) = default;
    bool Serialize(qISerializer& s) override;
    qIEntityCpntTest* CreateTest(qCEntity* entity) const override;
    void ResetDefaults(qIEntityCpntSettings* owner) override;
    void LoadResources(qIEntityCpntSettings* owner) override;
    void UnloadResources() override;
    qIEntityCpntTestSettings* Clone() const override { return new qCEntityCpntFloatTestSettings(*this); }

    i32 m_iOperator = qSEntityCpntTestOperator::Equal;
    qCEntityCpntValuePicker m_aoValues[2];
};

class qCEntityCpntBoolTestSettings : public qIEntityCpntTestSettings
{
    Q_META_CLASS(qCEntityCpntBoolTestSettings, 0x10C5061Fu)

public:
    qCEntityCpntBoolTestSettings();
    qCEntityCpntBoolTestSettings(const qCEntityCpntBoolTestSettings& other) = default;
    bool Serialize(qISerializer& s) override;
    qIEntityCpntTest* CreateTest(qCEntity* entity) const override;
    void ResetDefaults(qIEntityCpntSettings* owner) override;
    void LoadResources(qIEntityCpntSettings* owner) override;
    void UnloadResources() override;
    qIEntityCpntTestSettings* Clone() const override { return new qCEntityCpntBoolTestSettings(*this); }

    // 0: the values must be equal; anything else: different.
    i32 m_iComparison = 0;
    qCEntityCpntValuePicker m_aoValues[2];
};

class qCEntityCpntSimpleBoolTestSettings : public qIEntityCpntTestSettings
{
    Q_META_CLASS(qCEntityCpntSimpleBoolTestSettings, 0x10F38895u)

public:
    qCEntityCpntSimpleBoolTestSettings();
    qCEntityCpntSimpleBoolTestSettings(const qCEntityCpntSimpleBoolTestSettings& other) = default;
    // The picker, then the expected state.
    bool Serialize(qISerializer& s) override;
    qIEntityCpntTest* CreateTest(qCEntity* entity) const override;
    void ResetDefaults(qIEntityCpntSettings* owner) override;
    void LoadResources(qIEntityCpntSettings* owner) override;
    void UnloadResources() override;
    qIEntityCpntTestSettings* Clone() const override { return new qCEntityCpntSimpleBoolTestSettings(*this); }

    // 0: the value must be true; anything else: false.
    i32 m_iExpectedState = 0;
    qCEntityCpntValuePicker m_aoValues[1];
};

// The runtime value tests: one runtime picker per settings picker, each change told to the owner.
template <u32 N>
class qCTEntityCpntValueTest : public qIEntityCpntTest
{
public:
    ~qCTEntityCpntValueTest() override { qCTEntityCpntValueTest::Uninit(); }
    void Init(const qIEntityCpntTestSettings* settings, qCEntity* entity) override;
    void Uninit() override;

protected:
    void _OnValueChanged(const qCEntityValueUnion&) { NotifyOwner(); }
    // The settings' pickers, null without settings.
    virtual const qCEntityCpntValuePicker* GetSettingsPickers() const = 0;

    qCEntityCpntValuePickerRt m_aoValues[N];
};

class qCEntityCpntIntTest : public qCTEntityCpntValueTest<2>
{
public:
    bool Evaluate() const override;

protected:
    const qCEntityCpntValuePicker* GetSettingsPickers() const override;
};

class qCEntityCpntFloatTest : public qCTEntityCpntValueTest<2>
{
public:
    bool Evaluate() const override;

protected:
    const qCEntityCpntValuePicker* GetSettingsPickers() const override;
};

class qCEntityCpntBoolTest : public qCTEntityCpntValueTest<2>
{
public:
    bool Evaluate() const override;

protected:
    const qCEntityCpntValuePicker* GetSettingsPickers() const override;
};

class qCEntityCpntSimpleBoolTest : public qCTEntityCpntValueTest<1>
{
public:
    bool Evaluate() const override;

protected:
    const qCEntityCpntValuePicker* GetSettingsPickers() const override;
};

// ---------------------------------------------------------------------------------------------
// Combiner

class qCCombinerCpntTestSettings : public qIEntityCpntTestSettings
{
    Q_META_CLASS(qCCombinerCpntTestSettings, 0x10C505CCu)

public:
    qCCombinerCpntTestSettings() = default;
    // A copy owns copies of the children.
    qCCombinerCpntTestSettings(const qCCombinerCpntTestSettings& other);
    qCCombinerCpntTestSettings& operator=(const qCCombinerCpntTestSettings&) = delete;
    ~qCCombinerCpntTestSettings() override;

    // Invert, all, then the children as object references. Children that are null, listed twice
    // or held by another combiner are dropped with an error.
    bool Serialize(qISerializer& s) override;
    qIEntityCpntTest* CreateTest(qCEntity* entity) const override;
    void ResetDefaults(qIEntityCpntSettings* owner) override;
    void LoadResources(qIEntityCpntSettings* owner) override;
    void UnloadResources() override;
    qIEntityCpntTestSettings* Clone() const override { return new qCCombinerCpntTestSettings(*this); }

    // Takes ownership of test.
    void AddTest(qIEntityCpntTestSettings* test);
    void ClearTests();

    bool m_bAll = false;
    bool m_bInvert = false;
    qCTVector<qIEntityCpntTestSettings*> m_vpTests;
};

class qCCombinerCpntTest : public qIEntityCpntTest
{
public:
    ~qCCombinerCpntTest() override { qCCombinerCpntTest::Uninit(); }
    void Init(const qIEntityCpntTestSettings* settings, qCEntity* entity) override;
    void Uninit() override;
    // True without children (inverted or not); false without settings; else all or any of the
    // children, in order with early exit, then the inversion.
    bool Evaluate() const override;

    u32 GetChildCount() const { return m_vpTests.GetCount(); }

private:
    qCTVector<qIEntityCpntTest*> m_vpTests;
};
