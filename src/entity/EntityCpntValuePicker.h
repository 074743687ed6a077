// Value pickers: the stored reference to a value another component of the same entity publishes
// (by component name id and value id) or to a global entity value of the scene, with the default
// used until a value arrives; and its runtime side, which follows the source while the entity is
// in its scene and keeps the current value.
#pragma once

#include "entity/EntityValue.h"
#include "kernel/containers/NodeList.h"
#include "kernel/hashing/HashId.h"
#include "kernel/memory/SlabArena.h"
#include "meta/Serializable.h"

class qCEntity;
class qCGlobalEntityValue;
class qIEntityCpntSettings;

class qCEntityCpntValuePicker : public qISerializable, public qCTNodeListNode<qCEntityCpntValuePicker>
{
    Q_META_CLASS(qCEntityCpntValuePicker, 0x0D97F3E2u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    static constexpr i32 kNoValue = -1;

    qCEntityCpntValuePicker() = default;
    // With registered set, the picker joins the head of the owner's value-picker list.
    qCEntityCpntValuePicker(qIEntityCpntSettings* owner, const qCEntityValueUnion& defaultValue, bool registered);
    // A copy takes the fields, not the list links.
    qCEntityCpntValuePicker(const qCEntityCpntValuePicker& other) = default;
    qCEntityCpntValuePicker& operator=(const qCEntityCpntValuePicker& other) = default;

    // The global flag (from 1.2), the component name, the value id, the default (from 1.1).
    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override { (void)out; }

    // Sets the owner and joins its value-picker list when in none.
    void SetOwner(qIEntityCpntSettings* owner);
    qIEntityCpntSettings* GetOwner() const { return m_pOwner; }
    // Names a value of a component, or a global value of the scene.
    void SetSource(const qCTStringRef<qChar>& cpntName, i32 valueId);
    void SetGlobalSource(i32 valueId);
    void AcquireValueResources() { m_oDefault.LoadResources(); }
    void ReleaseValueResources() { m_oDefault.UnloadResources(); }

    qIEntityCpntSettings* m_pOwner = nullptr; // not stored
    qCHashId m_oCpntName;
    i32 m_iValueId = kNoValue;
    bool m_bGlobal = false;
    qCEntityValueUnion m_oDefault;
};

// Typed forms: made with their owner and a default of their type, always registered.
template <class T>
class qCTEntityCpntValuePicker : public qCEntityCpntValuePicker
{
public:
    qCTEntityCpntValuePicker(qIEntityCpntSettings* owner, T defaultValue)
        : qCEntityCpntValuePicker(owner, qCEntityValueUnion(defaultValue), true)
    {
    }
};

// A typed picker is reflected as the picker it is: members of typed pickers register with the
// picker's meta class.
template <class T>
struct qSTMetaTypeOf<qCTEntityCpntValuePicker<T>>
{
    static qIMetaType* Get() { return qSTMetaTypeOf<qCEntityCpntValuePicker>::Get(); }
};

// The runtime side, kept by value inside a component. Bind when the component resolves its links,
// Unbind when it drops them; in between it follows its source while the entity is in its scene.
// A component value is seen from its next change on, a global value from the moment the entity
// enters its scene; until then the default holds.
class qCEntityCpntValuePickerRt : public qCTNodeListNode<qCEntityCpntValuePickerRt>, public qSEntityArenaObject
{
public:
    using ChangeCallback = qCTDelegate<void(const qCEntityValueUnion&)>;

    qCEntityCpntValuePickerRt() = default;
    // A copy takes the binding and the current value, not the list links; it does not listen
    // (its source's list never named it) and calls nothing (the callback was the original's).
    qCEntityCpntValuePickerRt(const qCEntityCpntValuePickerRt& other)
        : qCTNodeListNode<qCEntityCpntValuePickerRt>(), m_pSettings(other.m_pSettings), m_pSource(other.m_pSource),
          m_bGlobalSource(other.m_bGlobalSource), m_bBound(other.m_bBound), m_pEntity(other.m_pEntity),
          m_oValue(other.m_oValue)
    {
    }
    qCEntityCpntValuePickerRt& operator=(const qCEntityCpntValuePickerRt&) = delete;
    ~qCEntityCpntValuePickerRt() { Unbind(); }

    // Finds the source (a global value of the entity's scene, or the listeners of the named
    // component's value) and joins the entity's runtime pickers; listens at once when the entity
    // is in its scene.
    void Bind(qCEntity* entity, const qCEntityCpntValuePicker& picker);
    // Stops listening and leaves the entity's list.
    void Unbind();
    // The entity entered its scene: back to the default (or the global value), then listening.
    void _Listen();
    // The entity left its scene: no longer listening.
    void _StopListening();

    const qCEntityValueUnion& GetValue() const { return m_oValue; }
    f32 GetFloat() const { return m_oValue.GetFloat(); }
    bool IsBound() const { return m_bBound; }
    bool IsDispatching() const { return m_bDispatching; }
    const qCEntityCpntValuePicker* GetSettings() const { return m_pSettings; }
    void SetChangeCallback(const ChangeCallback& callback) { m_oCallback = callback; }

private:
    void _OnSourceValue(const qCEntityValueUnionArg& value);
    qSDelegate GetListener();
    qCGlobalEntityValue* FindGlobal() const;

    const qCEntityCpntValuePicker* m_pSettings = nullptr;
    // The listeners of a component value; a global value is found by id when needed.
    qCEntityValueListeners* m_pSource = nullptr;
    bool m_bGlobalSource = false;
    bool m_bBound = false;
    bool m_bListening = false;
    bool m_bDispatching = false;
    qCEntity* m_pEntity = nullptr;
    qCEntityValueUnion m_oValue;
    ChangeCallback m_oCallback;
};
