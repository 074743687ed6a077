// Entity-side point-network queries: settings that feed one core traverser from entity values (an
// enable switch, the shape's sizes) and a locator (origin and axes), the settings shared by every
// query of one component (world, flag filter, vertical band), and the six kinds of query: around a
// position, in a cone, in a line band, in a box, the closest node, the best-facing node.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/GpnIdPicker.h"
#include "game_framework/navigation/Gpn.h"
#include "kernel/color/Color.h"
#include "kernel/memory/SlabArena.h"

#include <memory>
#include <vector>

class qCEntity;
class qCImRenderer;
class qIEntityCpntSettings;
class qIEntityGpnTraverser;

// Shared by every query of one traverser component.
class qCEntityGpnTraverserCommonSettings : public qISerializable
{
    Q_META_CLASS(qCEntityGpnTraverserCommonSettings, 0x10999493u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    // Filter, two former origin members, a bool, the band, a bool, the own-entity rule, the former
    // line-of-sight switch (1.1; before: the second bool), the band switch (1.2; before: the first).
    bool Serialize(qISerializer& s) override;
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    virtual void SetOwner(qIEntityCpntSettings* owner);

    qCGpnFilter m_oGpnFilter;
    qCEntityCpntValuePicker m_oUseVerticalBand{nullptr, qCEntityValueUnion(false), false};
    f32 m_fVerticalBandMax = 1.5f;
    f32 m_fVerticalBandMin = -0.5f;
    bool m_bIgnoreOwnEntity = true;
    // Read from old data only.
    qCEntityCpntValuePicker m_oOldLineOfSight{nullptr, qCEntityValueUnion(false), false};
    qCEntityCpntValuePicker m_oOldOriginPicker{nullptr, qCEntityValueUnion(0.0f), false};
    qCEntity3dNodeCpntLocatorSettings m_oOldOriginNode;
};

class qIEntityGpnTraverserSettings : public qISerializable
{
    Q_META_CLASS(qIEntityGpnTraverserSettings, 0x10999499u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    // Enable picker, ignore-radius flag, locator (1.3; an origin picker and node at 1.2; nothing
    // before), then the kind's own members.
    bool Serialize(qISerializer& s) override;
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    virtual void SetOwner(qIEntityCpntSettings* owner);
    virtual void LoadResources();
    virtual void UnloadResources();
    // A runtime query bound to entity; the caller owns it.
    virtual qIEntityGpnTraverser* CreateTraverser(qCEntity* entity,
                                                  const qCEntityGpnTraverserCommonSettings* common) const = 0;

    // Old data: the origin node and an origin picker, the direction node and a direction picker.
    void SetOriginFromOldData(const qCEntity3dNodeCpntLocatorSettings& node, const qCEntityCpntValuePicker& picker);
    void SetDirectionFromOldData(const qCEntity3dNodeCpntLocatorSettings& node, const qCEntityCpntValuePicker& picker);

    // Copies the targets (component, value, global flag, default) of the given pickers into the
    // kind's own, in its order: around (max radius, min radius), cone (max distance, min
    // distance, angle), line (width, length), closest (max distance), best facing (max distance,
    // angle, then the two weights). The box has none. A null picker leaves its member as it is.
    virtual void SetPickers(const qCEntityCpntValuePicker* first, const qCEntityCpntValuePicker* second,
                            const qCEntityCpntValuePicker* third, f32 angleWeight, f32 distanceWeight)
    {
        (void)first, (void)second, (void)third, (void)angleWeight, (void)distanceWeight;
    }

    // The kind's size pickers in member order.
    virtual u32 GetSizeCount() const = 0;
    virtual qCEntityCpntValuePicker& GetSize(u32 index) = 0;
    const qCEntityCpntValuePicker& GetSize(u32 index) const
    {
        return const_cast<qIEntityGpnTraverserSettings*>(this)->GetSize(index);
    }

    qCEntityCpntValuePicker m_oEnabled{nullptr, qCEntityValueUnion(true), false};
    qCEntity3dLocatorSettings m_oLocator;
    bool m_bIgnoreGpnRadius = false;

protected:
    // The kind's members after the base ones; minor is the stored minor (the current one when writing).
    virtual bool SerializeOwn(qISerializer& s, u32 minor);
    // The direction's old picker and node, stored by minor 0 of the directed kinds.
    bool SerializeOldDirection(qISerializer& s, u32 minor);
    // The former name of the kind, read as its class.
    virtual const char* GetLegacyName() const = 0;
    // Size pickers keep Float defaults (except the box's).
    virtual bool CoercesSizesToFloat() const { return true; }
};

// One query at run time: it binds the settings' pickers on the entity and loads the current
// values and the locator's frame into its core traverser before each run.
class qIEntityGpnTraverser : public qSEntityArenaObject
{
public:
    using AcceptFunction = bool (*)(void* context, const qCGpn* node);
    struct AcceptDelegate
    {
        void* m_pContext = nullptr;
        AcceptFunction m_pfnAccept = nullptr;
    };

    explicit qIEntityGpnTraverser(qIGpnTraverser& core);
    qIEntityGpnTraverser(const qIEntityGpnTraverser&) = delete;
    qIEntityGpnTraverser& operator=(const qIEntityGpnTraverser&) = delete;
    virtual ~qIEntityGpnTraverser();

    virtual void Bind(qCEntity* entity, const qCEntityGpnTraverserCommonSettings* common,
                      const qIEntityGpnTraverserSettings* settings);
    virtual void Unbind();
    // Origin, band and shape into the core; false when the core must not run now.
    virtual bool UpdateCore() = 0;
    // The query shape at the locator's place plus offset (which receives that origin), in colour,
    // or light grey while disabled.
    virtual void DebugDraw(qCImRenderer* renderer, const qCColor& colour, qCVec3& offset) = 0;

    // Begins the core on the common settings' world of the entity's scene; nothing without one.
    void AttachToWorld();
    void DetachFromWorld();
    // While enabled and attached, and only once the accept delegate is filled: the core's run.
    void TraverseIfEnabled(qCTVector<qCGpn*>& out);

    void ApplyOrigin(qIGpnTraverser& core, const qCVec3& position) const;
    void ComputeLocatorMatrix(qCMatrix4& out) const;
    bool IsEnabled() const;
    bool IsVerticalBandEnabled() const;
    qCEntity* GetEntity() const { return m_pEntity; }
    const qIEntityGpnTraverserSettings* GetSettings() const { return m_pSettings; }
    const qCEntityGpnTraverserCommonSettings* GetCommonSettings() const { return m_pCommon; }
    AcceptDelegate* GetAcceptDelegate() { return &m_oAccept; }
    qIGpnTraverser& GetCore() const { return *m_pCore; }

protected:
    // The current value of size picker index.
    f32 GetSize(u32 index) const;
    // Common part of UpdateCore: the locator's frame, the core's origin and band.
    qCMatrix4 UpdateOrigin();
    // Common part of DebugDraw: the locator's frame; offset becomes the draw origin.
    qCMatrix4 BeginDebugDraw(const qCColor& colour, qCVec3& offset, qCColor& drawColour) const;

private:
    static bool ForwardAccept(void* context, const qCGpn* node);
    void UnbindSizes();
    // Every run value back to the picker's own copy.
    void ResetRunValues();

    // The value a run reads for a picker: one with no source always holds its settings' default,
    // so it is read there (shared by every entity, so warm) rather than in the picker's own copy.
    static const qCEntityValueUnion* RunValue(const qCEntityCpntValuePickerRt& picker);

    // What every run reads comes first, together, the locator's own hot part right after: in a
    // large scene each entity's query step otherwise meets one more cold cache line per scattered
    // field (each picker alone spans two lines).
    static constexpr u32 kMaxSizes = 3;
    qIGpnTraverser* m_pCore;
    AcceptDelegate m_oAccept;
    const qIEntityGpnTraverserSettings* m_pSettings = nullptr;
    const qCEntityGpnTraverserCommonSettings* m_pCommon = nullptr;
    const qCEntityValueUnion* m_pEnabledValue = nullptr;
    const qCEntityValueUnion* m_pBandValue = nullptr;
    const qCEntityValueUnion* m_apSizeValues[kMaxSizes] = {};
    u32 m_uSizeCount = 0;
    qCEntity* m_pEntity = nullptr;
    qCEntity3dLocator m_oLocator;
    // Read by runs only through the pointers above, once bound; inline so that they come in
    // creation order with their query.
    qCEntityCpntValuePickerRt m_oEnabled;
    qCEntityCpntValuePickerRt m_oVerticalBand;
    qCEntityCpntValuePickerRt m_aSizes[kMaxSizes];
};

// The six kinds. Each settings class names its own class and runtime query.
#define Q_ENTITY_GPN_TRAVERSER_SETTINGS(X, typeId)                                                               \
    Q_META_CLASS(X, typeId)                                                                                      \
public:                                                                                                          \
    qIEntityGpnTraverser* CreateTraverser(qCEntity* entity,                                                      \
                                          const qCEntityGpnTraverserCommonSettings* common) const override;      \
    u32 GetSizeCount() const override;                                                                           \
    qCEntityCpntValuePicker& GetSize(u32 index) override;                                                        \
    using qIEntityGpnTraverserSettings::GetSize;                                                                 \
                                                                                                                 \
protected:                                                                                                       \
    const char* GetLegacyName() const override;                                                                  \
                                                                                                                 \
public:

class qCEntityGpnAroundPositionTraverserSettings : public qIEntityGpnTraverserSettings
{
    Q_ENTITY_GPN_TRAVERSER_SETTINGS(qCEntityGpnAroundPositionTraverserSettings, 0x1099949Au)
    void SetPickers(const qCEntityCpntValuePicker* first, const qCEntityCpntValuePicker* second,
                    const qCEntityCpntValuePicker* third, f32 angleWeight, f32 distanceWeight) override;
    static constexpr u16 kVersionMinor = 0;
    bool SerializeOwn(qISerializer& s, u32 minor) override;

    qCEntityCpntValuePicker m_oMinRadius{nullptr, qCEntityValueUnion(0.0f), false};
    qCEntityCpntValuePicker m_oMaxRadius{nullptr, qCEntityValueUnion(0.0f), false};
};

class qCEntityGpnInConeTraverserSettings : public qIEntityGpnTraverserSettings
{
    Q_ENTITY_GPN_TRAVERSER_SETTINGS(qCEntityGpnInConeTraverserSettings, 0x109A089Du)
    void SetPickers(const qCEntityCpntValuePicker* first, const qCEntityCpntValuePicker* second,
                    const qCEntityCpntValuePicker* third, f32 angleWeight, f32 distanceWeight) override;
    static constexpr u16 kVersionMinor = 1;
    bool SerializeOwn(qISerializer& s, u32 minor) override;

    qCEntityCpntValuePicker m_oMinDistance{nullptr, qCEntityValueUnion(0.0f), false};
    qCEntityCpntValuePicker m_oMaxDistance{nullptr, qCEntityValueUnion(0.0f), false};
    qCEntityCpntValuePicker m_oAngle{nullptr, qCEntityValueUnion(0.0f), false}; // full opening
};

class qCEntityGpnInLineTraverserSettings : public qIEntityGpnTraverserSettings
{
    Q_ENTITY_GPN_TRAVERSER_SETTINGS(qCEntityGpnInLineTraverserSettings, 0x109A0FB6u)
    void SetPickers(const qCEntityCpntValuePicker* first, const qCEntityCpntValuePicker* second,
                    const qCEntityCpntValuePicker* third, f32 angleWeight, f32 distanceWeight) override;
    static constexpr u16 kVersionMinor = 1;
    bool SerializeOwn(qISerializer& s, u32 minor) override;

    qCEntityCpntValuePicker m_oWidth{nullptr, qCEntityValueUnion(0.0f), false};
    qCEntityCpntValuePicker m_oLength{nullptr, qCEntityValueUnion(0.0f), false};
};

class qCEntityGpnInBoxTraverserSettings : public qIEntityGpnTraverserSettings
{
    Q_ENTITY_GPN_TRAVERSER_SETTINGS(qCEntityGpnInBoxTraverserSettings, 0x11EA09DBu)
    static constexpr u16 kVersionMinor = 1;
    bool SerializeOwn(qISerializer& s, u32 minor) override;
    bool CoercesSizesToFloat() const override { return false; }

    qCEntityCpntValuePicker m_oHalfSizeX{nullptr, qCEntityValueUnion(0.5f), false};
    qCEntityCpntValuePicker m_oHalfSizeY{nullptr, qCEntityValueUnion(0.5f), false};
    qCEntityCpntValuePicker m_oHalfSizeZ{nullptr, qCEntityValueUnion(0.5f), false};
};

class qCEntityGpnClosestTraverserSettings : public qIEntityGpnTraverserSettings
{
    Q_ENTITY_GPN_TRAVERSER_SETTINGS(qCEntityGpnClosestTraverserSettings, 0x109A144Eu)
    void SetPickers(const qCEntityCpntValuePicker* first, const qCEntityCpntValuePicker* second,
                    const qCEntityCpntValuePicker* third, f32 angleWeight, f32 distanceWeight) override;
    static constexpr u16 kVersionMinor = 0;
    bool SerializeOwn(qISerializer& s, u32 minor) override;

    qCEntityCpntValuePicker m_oMaxDistance{nullptr, qCEntityValueUnion(0.0f), false};
};

class qCEntityGpnBestFacingTraverserSettings : public qIEntityGpnTraverserSettings
{
    Q_ENTITY_GPN_TRAVERSER_SETTINGS(qCEntityGpnBestFacingTraverserSettings, 0x109A144Du)
    void SetPickers(const qCEntityCpntValuePicker* first, const qCEntityCpntValuePicker* second,
                    const qCEntityCpntValuePicker* third, f32 angleWeight, f32 distanceWeight) override;
    static constexpr u16 kVersionMinor = 1;
    bool SerializeOwn(qISerializer& s, u32 minor) override;

    qCEntityCpntValuePicker m_oMaxDistance{nullptr, qCEntityValueUnion(0.0f), false};
    qCEntityCpntValuePicker m_oAngle{nullptr, qCEntityValueUnion(0.0f), false}; // full opening
    f32 m_fAngleWeight = 1.0f;
    f32 m_fDistanceWeight = 1.0f;
};

#undef Q_ENTITY_GPN_TRAVERSER_SETTINGS

// A runtime query around its embedded core of type TCore.
template <class TCore>
class qTEntityGpnTraverser : public qIEntityGpnTraverser
{
public:
    qTEntityGpnTraverser() : qIEntityGpnTraverser(m_oCore) {}
    // The core goes before the base: it leaves its world here.
    ~qTEntityGpnTraverser() override { DetachFromWorld(); }
    TCore m_oCore;
};

class qCEntityGpnAroundPositionTraverser : public qTEntityGpnTraverser<qCGpnAroundPosTraverser>
{
public:
    bool UpdateCore() override;
    void DebugDraw(qCImRenderer* renderer, const qCColor& colour, qCVec3& offset) override;
};
class qCEntityGpnInConeTraverser : public qTEntityGpnTraverser<qCGpnInConeTraverser>
{
public:
    bool UpdateCore() override;
    void DebugDraw(qCImRenderer* renderer, const qCColor& colour, qCVec3& offset) override;
};
class qCEntityGpnInLineTraverser : public qTEntityGpnTraverser<qCGpnInLineTraverser>
{
public:
    bool UpdateCore() override;
    void DebugDraw(qCImRenderer* renderer, const qCColor& colour, qCVec3& offset) override;
};
// Refuses a forward axis within 0.999 of vertical, keeping the core's previous state.
class qCEntityGpnInBoxTraverser : public qTEntityGpnTraverser<qCGpnInExtentTraverser>
{
public:
    bool UpdateCore() override;
    void DebugDraw(qCImRenderer* renderer, const qCColor& colour, qCVec3& offset) override;
};
class qCEntityGpnClosestTraverser : public qTEntityGpnTraverser<qCClosestGpnTraverser>
{
public:
    bool UpdateCore() override;
    void DebugDraw(qCImRenderer* renderer, const qCColor& colour, qCVec3& offset) override;
};
class qCEntityGpnBestFacingTraverser : public qTEntityGpnTraverser<qCBestFacingGpnTraverser>
{
public:
    bool UpdateCore() override;
    void DebugDraw(qCImRenderer* renderer, const qCColor& colour, qCVec3& offset) override;
};
