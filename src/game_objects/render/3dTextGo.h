// Text standing in the 3D world. qCGoCpt3dText turns a string (literal or a localised sentence)
// into a textured triangle mesh in a font and shows it through a graph node and a graphic object;
// qC3dTextGo places that text at its position, fits it into a maximum width and can keep it in
// front of the camera.
#pragma once

#include "app/Scheduler.h"
#include "game_objects/GoComponent.h"
#include "game_objects/PosRotGo.h"
#include "kernel/color/Color.h"
#include "maths/Box.h"
#include "maths/Matrix.h"
#include "render/Font.h"
#include "render/Geometry.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuffer.h"
#include "resources/LocalSentence.h"

class qCCamera;
class qCGraphic3dObject;
class qI3dGraphNode;
class qC3dTextGraphNode;

class qCGoCpt3dText : public qCGoComponent
{
    Q_META_CLASS(qCGoCpt3dText, 105202886u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;

    qCGoCpt3dText() = default;
    // Stops first: the node, the graphic object and the built resources go.
    ~qCGoCpt3dText() override;

    // Starts in the scene, stops when leaving it.
    void OnEnterScene() override;
    void OnExitScene() override;
    // Data pass: a sentence that does not resolve is reported as "Text {0} error : {1}".
    void Check(u32 pass, qCCheckReport& report) override;
    // Base component, text, scale, colour, font; material (from 1), sentence (from 2), offset
    // (from 3). Data of 3 and below stored the scale per font pixel: it is turned into this
    // version's by 100 / the font's line height.
    bool Serialize(qISerializer& s) override;

    // Marks the component started and builds the text.
    void Start();
    // Releases everything built; safe when not started.
    void Stop();
    bool IsStarted() const { return m_bStarted; }

    // Stores the text; a started component builds it again.
    void SetText(const qCTStringRef<qChar>& text);
    const qCTString<qChar>& GetLiteralText() const { return m_sText; }
    // The text shown: the literal one when forced or without sentence index, else the sentence's
    // ("<local sentence text not loaded>" without its text).
    qCTString<qChar> GetText() const;
    void SetScale(f32 scale)
    {
        if (scale != m_fScale)
            m_fScale = scale;
    }
    f32 GetScale() const { return m_fScale; }
    // Shows or hides the node (started only).
    void SetVisible(bool visible);
    bool IsVisible() const { return m_bVisible; }
    // The node matrix: m with its axes scaled by scale / 100, moved so that the text's bounds are
    // centred on m's origin, then moved by the offset.
    void SetTransform(const qCMatrix4& m);
    // Not started: the owner's position +-0.25 (identity); started: the text's box in font pixels
    // and the node matrix.
    void GetBounds(qCBox3& box, qCMatrix4& matrix) const;

    // The component's font, or the render module's system font; null when neither is loaded.
    const qCFont* GetUsedFont() const;
    // The font the old-data conversion reads the line height of (resolved when needed).
    const qCFont* ResolveFontForConversion();

    qCColor m_cColor{1.0f, 1.0f, 1.0f, 1.0f};
    qCFontRef m_oFont;
    qCMaterialRef m_oMaterial;
    f32 m_fScale = 1.0f;
    f32 m_afOffset[3] = {0.0f, 0.0f, 0.0f};
    qCTString<qChar> m_sText;
    qCLocalSentence m_oSentence;
    // Shows m_sText whatever the sentence says.
    bool m_bForceLiteral = false;

    // What the last build made (read by tools and tests).
    qCMeshBuffer* GetMeshBuffer() const { return m_pMeshBuffer.Get(); }
    qCMaterial* GetBuiltMaterial() const { return m_pBuiltMaterial.Get(); }
    qCGeometry* GetGeometry() const { return m_pGeometry.Get(); }
    qCGraphic3dObject* GetGraphicObject() const { return m_pGraphicObject; }
    qI3dGraphNode* GetNode() const;
    const qCBox3& GetTextBox() const { return m_oBox; }
    const qCMatrix4& GetNodeMatrix() const { return m_mNode; }

    static void _RegisterMembers(qIMetaClass* meta);

private:
    void Rebuild();
    void ReleaseBuilt();

    qCMeshBufferPtr m_pMeshBuffer;
    qCMeshPtr m_pMesh;
    qCGeometryPtr m_pGeometry;
    qCMaterialPtr m_pBuiltMaterial;
    qCGraphic3dObject* m_pGraphicObject = nullptr;
    qC3dTextGraphNode* m_pNode = nullptr;
    qCMatrix4 m_mNode;
    bool m_bStarted = false;
    bool m_bVisible = true;
    qCBox3 m_oBox = qCBox3::Empty;
};

class qC3dTextGo : public qCPosRotGo, public qIScheduleStep
{
    Q_META_CLASS(qC3dTextGo, 105202593u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;
    static constexpr i32 kStepPriority = 201;

    qC3dTextGo();
    qC3dTextGo(const qC3dTextGo&) = delete;
    qC3dTextGo& operator=(const qC3dTextGo&) = delete;
    ~qC3dTextGo() override;

    // The position object, the component, the legacy bool of version 0, the follow-camera flag,
    // then the maximum width and the size (from 2). Data of 2 and below take the size from the
    // component's scale and turn the maximum width into this version's units.
    bool Serialize(qISerializer& s) override;
    // Data pass: "{} : Max width not set." when there is no maximum width.
    void Check(u32 pass, qCCheckReport& report) override;
    // The component builds; the world transform takes the placed one; the text is fitted and
    // placed (or the object follows the camera every frame).
    void OnEnterScene() override;
    void OnExitScene() override;
    // The shown text with line feeds as spaces; the object's name when it is empty.
    void GetDebugName(qCTString<qChar>& out) const override;
    void GetDebugBox(qCOBox3& out) const override;

    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;
    qCVec3 GetWorldPosition() const override { return m_v3WorldPosition; }
    void SetWorldPosition(const qCVec3& position) override;
    qCQuaternion GetWorldRotation() const override { return m_qWorldRotation; }
    void SetWorldRotation(const qCQuaternion& rotation) override;
    void SetVisible(bool visible) { m_oText.SetVisible(visible); }

    // Stores the text in the component (rebuilt when started) and fits it again.
    void SetText(const qCTStringRef<qChar>& text);
    // Scale = size, or less so that the text fits the maximum width; the text is placed.
    void Fit();
    // The node matrix from the camera (following it) or from the world transform.
    void Place();

    // The camera-following step.
    void Execute(const qSTime& time) override;

    qCGoCpt3dText& GetTextComponent() { return m_oText; }
    const qCGoCpt3dText& GetTextComponent() const { return m_oText; }
    f32 GetTextWidth() const { return m_fTextWidth; }

    bool m_bFollowCamera = false;
    f32 m_fSize = 1.0f;
    // 0: no fitting.
    f32 m_fMaxWidth = 0.0f;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qCVec3 m_v3WorldPosition{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qWorldRotation;
    f32 m_fTextWidth = 0.0f;
    bool m_bStepAdded = false;
    qCGoCpt3dText m_oText;
};

// The camera's world matrix: its right, up and back axes, then its eye.
qCMatrix4 GetCameraWorldMatrix(const qCCamera& camera);
