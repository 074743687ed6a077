// The entity 3D text: a line of text shown at the entity's 3D node as a textured mesh built from a
// font, drawn in the main layer's forward transparent pass. Text, size and colour come from value
// pickers; a change of any of them rebuilds the mesh in the next post-update.
#pragma once

#include "entity/EntityCpnt3dNode.h"
#include "entity/EntityCpntValuePicker.h"
#include "render/Font.h"
#include "render/Geometry.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuffer.h"
#include "render/scenegraph/Graphic3dObject.h"

class qCCamera;

class qCEntityCpnt3dTextSettings : public qCEntityCpnt3dNodeSettings
{
    Q_META_CLASS(qCEntityCpnt3dTextSettings, 0x13E7F7D6u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCEntityCpnt3dTextSettings();

    // The node part, the text, size and colour pickers, the font, face camera, and from 1.1 the
    // maximum width.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntValuePicker m_oColor;
    qCEntityCpntValuePicker m_oSize;
    qCEntityCpntValuePicker m_oText;
    // Above 0: the size shrinks so that the text is no wider (world units).
    f32 m_fMaxWidth = 0.0f;
    // Empty: the render module's default font.
    qCFontRef m_oFont;
    bool m_bFaceCamera = true;
};

class qCEntityCpnt3dText : public qCEntityCpnt3dNode
{
    Q_META_CLASS(qCEntityCpnt3dText, 0x13E80A06u)

public:
    // Font units per world unit at size 1: a text of size s is built at scale s / 20.
    static constexpr f32 kUnitsPerSize = 20.0f;

    qCEntityCpnt3dText();
    qCEntityCpnt3dText(const qCEntityCpnt3dText&) = delete;
    ~qCEntityCpnt3dText() override;

    void Uninit() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    // The node's binding, then the current values, the build and the width limit.
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    // The node's transform, the facing, then a rebuild when a value changed.
    void PostUpdate(const qSTime& time) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    // Always, not the 3D node's test: a changed value is rebuilt, and the text faces the camera, in
    // the post-update phase whatever the attach mode.
    bool NeedsPostUpdate() const override { return true; }

    const qCEntityCpnt3dTextSettings* GetTextSettings() const;
    bool IsBuilt() const { return m_oGraphic.GetNode() != nullptr; }
    const qCTString<qChar>& GetCurrentText() const { return m_sText; }
    const qCColor& GetCurrentColor() const { return m_cColor; }
    f32 GetCurrentSize() const { return m_fSize; }
    qCMeshBuffer* GetMeshBuffer() const { return m_pMeshBuffer.Get(); }
    qCMaterial* GetBuiltMaterial() const { return m_pMaterial.Get(); }
    qCGraphic3dObject& GetGraphicObject() { return m_oGraphic; }
    // The settings' font, else the render module's default font.
    const qCFont* _ResolveFont() const;

    void _OnTextChanged(const qCEntityValueUnion& value);
    void _OnColorChanged(const qCEntityValueUnion& value);
    void _OnSizeChanged(const qCEntityValueUnion& value);
    void _ApplyMaximumWidth();
    void _Build();
    void _Release();
    void _KeepOrientation();

private:
    qCEntityCpntValuePickerRt m_oColorRt;
    qCEntityCpntValuePickerRt m_oSizeRt;
    qCEntityCpntValuePickerRt m_oTextRt;
    qCTString<qChar> m_sText;
    qCColor m_cColor{1.0f, 1.0f, 1.0f, 1.0f};
    f32 m_fSize = 1.0f;
    qCMeshBufferPtr m_pMeshBuffer;
    qCMeshPtr m_pMesh;
    qCGeometryPtr m_pGeometry;
    qCMaterialPtr m_pMaterial;
    // The rotation the last build turned the text to, kept while the node follows its entity.
    qCQuaternion m_qFacing;
    qCGraphic3dObject m_oGraphic;
};
