// Locators: where a component sits on its entity. The settings name a node of the entity,
// optionally override its position, orientation and scale with picked values, and add an offset
// made of nine picked values; at run time a locator turns them into a world position or matrix,
// and a transform listener keeps the offset matrix up to date as the picked values change.
#pragma once

#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "maths/Matrix.h"
#include "meta/EnumMetaClass.h"

class qCBasic3dGraphNode;
class qCEntity;
class qCEntityCpnt3dNode;
class qI3dGraphNode;
class qIEntityCpnt;

struct qSEntityLocatorPositionOverride
{
    enum EType : u32
    {
        None = 0,
        WorldPositionValue = 1,
        WorldDecalValue = 2,
    };
};
Q_META_ENUM(qSEntityLocatorPositionOverride::EType, 0x1189876Bu)

struct qSEntityLocatorOrientationOverride
{
    enum EType : u32
    {
        None = 0,
        LocatorOrientation = 1,
        WorldAtValue = 2,
    };
};
Q_META_ENUM(qSEntityLocatorOrientationOverride::EType, 0x1189876Du)

struct qSEntityLocatorScaleOverride
{
    enum EType : u32
    {
        None = 0,
        ScaleValue = 1,
    };
};
Q_META_ENUM(qSEntityLocatorScaleOverride::EType, 0x11898770u)

// A node of the entity: a 3D node component's (none picked: the entity's own), or a named part or
// bone of a graphic object component.
class qCEntity3dNodeCpntLocatorSettings : public qISerializable
{
    Q_META_CLASS(qCEntity3dNodeCpntLocatorSettings, 0x0FA7401Du)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    // The picker, the node name, the 16 floats of the legacy offset; version 1 data carry a
    // further bool, dropped.
    bool Serialize(qISerializer& s) override;
    // Also answers to the class's former names.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    void SetOwner(qIEntityCpntSettings* owner) { m_oCpnt.m_pOwner = owner; }

    qCEntityCpntPicker m_oCpnt;
    qCTString<qChar> m_sNodeName;
    // Only read to upgrade older data.
    qCMatrix4 m_mOffset;
    bool m_abFlags[2] = {true, true}; // not stored
};

// An offset transform from nine picked values: position, rotation (radians), scale.
class qCEntity3dTransformPicker : public qISerializable
{
    Q_META_CLASS(qCEntity3dTransformPicker, 0x13445F5Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;
    enum EValue : u32
    {
        PositionX,
        PositionY,
        PositionZ,
        RotationX,
        RotationY,
        RotationZ,
        ScaleX, // the uniform scale when uniform
        ScaleY,
        ScaleZ,
        ValueCount,
    };

    qCEntity3dTransformPicker();
    qCEntity3dTransformPicker(const qCEntity3dTransformPicker& other) = default;
    qCEntity3dTransformPicker& operator=(const qCEntity3dTransformPicker& other) = default;

    bool Serialize(qISerializer& s) override;
    void SetOwner(qIEntityCpntSettings* owner);
    void AcquireValueResources();
    void ReleaseValueResources();
    // Default editing, used when upgrading data.
    void AddPositionDefault(const qCVec3& offset);
    void MultiplyScaleDefault(const qCVec3& scale);
    // Position and rotation defaults from a matrix's translation and rotation rows.
    void SetPositionRotationFromMatrix(const qCMatrix4& m);
    // All nine defaults from a matrix: translation, Euler angles of the normalised rotation rows,
    // the rows' lengths as the scale (not uniform).
    void SetFromMatrix(const qCMatrix4& m);
    f32 GetDefault(EValue value) const { return m_aoValues[value].m_oDefault.GetFloat(); }

    qIEntityCpntSettings* m_pOwner = nullptr; // not stored
    qCEntityCpntValuePicker m_aoValues[ValueCount];
    bool m_bUniformScale = true;
};

class qCEntity3dLocatorSettings : public qISerializable
{
    Q_META_CLASS(qCEntity3dLocatorSettings, 0x1189C06Bu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    qCEntity3dLocatorSettings();
    qCEntity3dLocatorSettings(const qCEntity3dLocatorSettings& other) = default;
    qCEntity3dLocatorSettings& operator=(const qCEntity3dLocatorSettings& other) = default;

    bool Serialize(qISerializer& s) override;
    // The owner of every contained value and component picker.
    void SetOwner(qIEntityCpntSettings* owner);
    void AcquireValueResources();
    void ReleaseValueResources();
    // An old single node locator: it becomes the position node and its offset matrix gives the
    // offset's position and rotation defaults.
    void SetFromNodeLocatorSettings(const qCEntity3dNodeCpntLocatorSettings& old);

    qIEntityCpntSettings* m_pOwner = nullptr; // not stored
    qCEntity3dNodeCpntLocatorSettings m_oPositionNode;
    qSEntityLocatorPositionOverride::EType m_ePositionOverride = qSEntityLocatorPositionOverride::None;
    qCEntityCpntValuePicker m_oPositionValue;
    qSEntityLocatorOrientationOverride::EType m_eOrientationOverride = qSEntityLocatorOrientationOverride::None;
    qCEntity3dNodeCpntLocatorSettings m_oOrientationNode;
    qCEntityCpntValuePicker m_oOrientationValue;
    qSEntityLocatorScaleOverride::EType m_eScaleOverride = qSEntityLocatorScaleOverride::None;
    qCEntityCpntValuePicker m_oScaleValue;
    qCEntity3dTransformPicker m_oOffset;
};

// A resolved node: the base node (null: the entity's own), the 3D node component it was picked
// from (null: none), a part node of that component's graphic object and a bone (-1: none).
struct qSEntity3dNodeLocatorRt
{
    qI3dGraphNode* m_pNode = nullptr;
    qCEntityCpnt3dNode* m_pCpnt = nullptr;
    const qCBasic3dGraphNode* m_pPart = nullptr;
    i32 m_iBone = -1;

    // The picked 3D node component's node, or its part or bone of the settings' name; the
    // entity's node when nothing is picked, and the component's when the name is not found.
    void Resolve(qCEntity* entity, const qCEntity3dNodeCpntLocatorSettings& settings);
    void Clear() { *this = qSEntity3dNodeLocatorRt(); }
    bool HasBone() const { return m_iBone >= 0; }
    // The part's, then the bone's matrix, then the base node's world matrix (brought up to date).
    void ComputeWorldMatrix(const qCEntity* entity, qCMatrix4& out) const;
    // The part's, then the bone's matrix, without the base node's: identity without either.
    void ComputeAttachMatrix(qCMatrix4& out) const;
};

// Keeps the offset matrix of a transform picker up to date while the entity is in its scene and
// tells its owner after every change of a picked value.
class qCEntity3dTransformListener
{
public:
    using ChangeCallback = qCTDelegate<void(const qCMatrix4&)>;

    qCEntity3dTransformListener() = default;
    // Bound listeners sit in the entity's lists: never copied.
    qCEntity3dTransformListener(const qCEntity3dTransformListener&) = delete;
    qCEntity3dTransformListener& operator=(const qCEntity3dTransformListener&) = delete;
    virtual ~qCEntity3dTransformListener() { Unbind(); }

    void Bind(qCEntity* entity, const qCEntity3dTransformPicker& picker);
    void Unbind();
    // The matrix of the current picked values; every scale kept at least 0.005 away from zero.
    void Rebuild();

    const qCMatrix4& GetMatrix() const { return m_mMatrix; }
    void SetChangeCallback(const ChangeCallback& callback) { m_oCallback = callback; }
    const qCEntityCpntValuePickerRt& GetValue(u32 index) const { return m_aoValues[index]; }

    void _OnEnterScene(qCEntity* entity);
    void _OnLeaveScene(qCEntity* entity);
    void _OnValueChanged(const qCEntityValueUnion& value);

private:
    void SetValueCallbacks(bool set);

    const qCEntity3dTransformPicker* m_pSettings = nullptr;
    qCMatrix4 m_mMatrix;
    ChangeCallback m_oCallback;
    qCEntityCpntValuePickerRt m_aoValues[qCEntity3dTransformPicker::ValueCount];
    qCEntity* m_pEntity = nullptr;
};

// The runtime side of locator settings, owned by a component and bound while its links are.
class qCEntity3dLocator
{
public:
    qCEntity3dLocator() = default;
    qCEntity3dLocator(const qCEntity3dLocator&) = delete;
    qCEntity3dLocator& operator=(const qCEntity3dLocator&) = delete;
    virtual ~qCEntity3dLocator() { Unbind(); }

    void Bind(qCEntity* entity, const qCEntity3dLocatorSettings& settings);
    void Unbind();
    // The position node's origin (or the picked position), plus the offset's translation in the
    // node's axes.
    void ComputePosition(qCVec3& out) const;
    void ComputeMatrix(qCMatrix4& out, bool applyOffset) const;
    // ComputeMatrix with the offset, in the frame of reference.
    void ComputeRelativeMatrix(qCMatrix4& out, const qCMatrix4& reference) const;

    const qCEntity3dLocatorSettings* GetSettings() const { return m_pSettings; }
    const qCEntity3dTransformListener& GetOffset() const { return m_oOffset; }
    bool IsBound() const { return m_pEntity != nullptr; }

private:
    // What every matrix reads first (the offset's matrix opens its listener), the pickers after.
    const qCEntity3dLocatorSettings* m_pSettings = nullptr;
    qCEntity* m_pEntity = nullptr;
    qSEntity3dNodeLocatorRt m_oPositionNode;
    qCEntity3dTransformListener m_oOffset;
    qSEntity3dNodeLocatorRt m_oOrientationNode;
    qCEntityCpntValuePickerRt m_oPositionValue;
    qCEntityCpntValuePickerRt m_oOrientationValue;
    qCEntityCpntValuePickerRt m_oScaleValue;
};
