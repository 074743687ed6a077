// Random components, each with its own generator seeded when it binds its persistent data (from
// the seed kept there, so a saved entity replays its sequence, else from the process generator):
// the basic random activates one of two components by a picked probability, the ranged random
// draws and publishes a Float or an Int between picked bounds, the weighted random activates one
// component of a list drawn by picked weights.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntPersistentData.h"
#include "entity/EntityCpntSettings.h"

class qCEntityCpntBasicRandomPersistentData : public qCEntityCpntPersistentData
{
    Q_META_CLASS(qCEntityCpntBasicRandomPersistentData, 0x10429F60u)

public:
    qCEntityCpntBasicRandomPersistentData() = default;
    qCEntityCpntBasicRandomPersistentData(const qCEntityCpntBasicRandomPersistentData&) = default;
    // The base, then the seed.
    bool Serialize(qISerializer& s) override;
    void CopyFrom(const qCEntityCpntPersistentData& other) override;
    // The seed.
    void GetPayload(u8 (&out)[kPayloadSize]) const override;

    u32 m_uRandomSeed = 0;
};

class qCEntityCpntRangedRandomPersistentData : public qCEntityCpntPersistentData
{
    Q_META_CLASS(qCEntityCpntRangedRandomPersistentData, 0x11355E9Bu)

public:
    qCEntityCpntRangedRandomPersistentData() = default;
    qCEntityCpntRangedRandomPersistentData(const qCEntityCpntRangedRandomPersistentData&) = default;
    bool Serialize(qISerializer& s) override;
    void CopyFrom(const qCEntityCpntPersistentData& other) override;
    // The seed.
    void GetPayload(u8 (&out)[kPayloadSize]) const override;

    u32 m_uRandomSeed = 0;
};

class qCEntityCpntWeightedRandomPersistentData : public qCEntityCpntPersistentData
{
    Q_META_CLASS(qCEntityCpntWeightedRandomPersistentData, 0x108DF48Du)

public:
    qCEntityCpntWeightedRandomPersistentData() = default;
    qCEntityCpntWeightedRandomPersistentData(const qCEntityCpntWeightedRandomPersistentData&) = default;
    bool Serialize(qISerializer& s) override;
    void CopyFrom(const qCEntityCpntPersistentData& other) override;
    // The seed.
    void GetPayload(u8 (&out)[kPayloadSize]) const override;

    u32 m_uRandomSeed = 0;
};

// ---------------------------------------------------------------------------------------------

class qCEntityCpntBasicRandomSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntBasicRandomSettings, 0x0FD406CCu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCEntityCpntBasicRandomSettings();

    // The base, the former float probability (1.0 only), first, second, probability (1.1).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    bool GetDefaultAutoDeactivate() const override { return true; }
    qCEntityCpntPersistentData* CreatePersistentData() const override;
    // As the base, then a new seed from the process generator.
    void FillPersistentData(qCEntityCpntPersistentData& data) const override;

    qCEntityCpntValuePicker m_oProbability;
    qCEntityCpntPicker m_oFirst;
    qCEntityCpntPicker m_oSecond;
};

class qCEntityCpntBasicRandom : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntBasicRandom, 0x0FD406CFu)

public:
    qCEntityCpntBasicRandom() = default;
    qCEntityCpntBasicRandom(const qCEntityCpntBasicRandom&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    // One draw: the first component when its unit fraction is within the probability, else the second.
    void OnActivate() override;

    u32 GetRandomState() const { return m_uRandomState; }

private:
    u32 m_uRandomState = 1;
    qCEntityCpntValuePickerRt m_oProbability;
    qIEntityCpnt* m_pFirst = nullptr;
    qIEntityCpnt* m_pSecond = nullptr;
};

// ---------------------------------------------------------------------------------------------

class qCEntityCpntRangedRandomSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntRangedRandomSettings, 0x11355E9Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCEntityCpntRangedRandomSettings();

    // The base, value type (1.1), the former four bounds (1.1 and older), the four bound pickers (1.2).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    bool GetDefaultAutoDeactivate() const override { return true; }
    qCEntityCpntPersistentData* CreatePersistentData() const override;
    void FillPersistentData(qCEntityCpntPersistentData& data) const override;

    // 0 draws a Float, anything else an Int.
    i32 m_iValueType = 0;
    qCEntityCpntValuePicker m_oFloatMin;
    qCEntityCpntValuePicker m_oFloatMax;
    qCEntityCpntValuePicker m_oIntMin;
    qCEntityCpntValuePicker m_oIntMax;
};

class qCEntityCpntRangedRandom : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntRangedRandom, 0x11355E9Au)

public:
    qCEntityCpntRangedRandom() = default;
    qCEntityCpntRangedRandom(const qCEntityCpntRangedRandom&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Seeds, then draws and publishes.
    void BindPersistentData() override;
    // The drawn value under the typed id of the settings' value type.
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;

    const qCEntityValueUnion& GetValue() const { return m_oValue; }
    u32 GetRandomState() const { return m_uRandomState; }

    // One step of the generator: a + r mod (b - a + 1) over the ordered bounds; r = 32767 gives
    // the upper float bound exactly and r = 0 the lower one.
    static i32 DrawInt(u32& state, i32 a, i32 b);
    static f32 DrawFloat(u32& state, f32 a, f32 b);

private:
    const qCEntityCpntRangedRandomSettings* GetRangedSettings() const;
    void DrawAndPublish();

    qCEntityValueUnion m_oValue;
    qCEntityCpntValuePickerRt m_oFloatMin;
    qCEntityCpntValuePickerRt m_oFloatMax;
    qCEntityCpntValuePickerRt m_oIntMin;
    qCEntityCpntValuePickerRt m_oIntMax;
    u32 m_uRandomState = 1;
    qCEntityValueListeners m_vListeners;
};

// ---------------------------------------------------------------------------------------------

// One entry of the weighted list: a component and its weight.
class qCWeightedRandomPicker : public qISerializable
{
    Q_META_CLASS(qCWeightedRandomPicker, 0x108DF539u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCWeightedRandomPicker();
    qCWeightedRandomPicker(const qCWeightedRandomPicker& other) = default;
    qCWeightedRandomPicker& operator=(const qCWeightedRandomPicker& other) = default;

    // The component, the former u32 weight (1.0 only), the weight picker (1.1).
    bool Serialize(qISerializer& s) override;
    // "<component> (w : <weight>)": the weight's default when it has no source, else its source's name.
    void GetClassLabel(qCTString<qChar>& out) const override;

    qCEntityCpntPicker m_oCpnt;
    qCEntityCpntValuePicker m_oWeight;
};

// Its pickers never join a settings' picker list, so entries may move as bytes.
template <>
struct qSIsRelocatable<qCWeightedRandomPicker> : std::true_type
{
};

class qCEntityCpntWeightedRandomSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntWeightedRandomSettings, 0x108DEA00u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCEntityCpntWeightedRandomSettings() = default;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    bool GetDefaultAutoDeactivate() const override { return true; }
    // The entries' pickers belong to these settings while loaded.
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    // A warning for every pair of entries that name the same component.
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;
    qCEntityCpntPersistentData* CreatePersistentData() const override;
    void FillPersistentData(qCEntityCpntPersistentData& data) const override;

    qCTVector<qCWeightedRandomPicker> m_vEntries;
};

class qCEntityCpntWeightedRandom : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntWeightedRandom, 0x108DEA04u)

public:
    qCEntityCpntWeightedRandom() = default;
    qCEntityCpntWeightedRandom(const qCEntityCpntWeightedRandom& other);
    ~qCEntityCpntWeightedRandom() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    // One draw over the weights (negative ones count as 0); the first entry also wins a draw of 0.
    void OnActivate() override;

    u32 GetRandomState() const { return m_uRandomState; }

private:
    u32 m_uRandomState = 1;
    // Held by pointer: a runtime picker is linked into its entity and must not move.
    qCTVector<qCEntityCpntValuePickerRt*> m_vpWeights;
    qCTVector<qIEntityCpnt*> m_vpCpnts;
};
