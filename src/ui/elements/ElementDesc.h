// 2D element descriptions: a screen stored as a tree of reflected descriptions, each saying where
// its element sits in its parent, how large it is, which style, element class and animation it
// uses and which window it becomes. Building turns the tree into tool UI windows (one per
// description, top-down), then a layout pass places them against the root and parent rectangles.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "meta/Serializable.h"
#include "ui/toolkit/UIWindow.h"

class qC2dElementDesc;
class qCImRenderer;
class qI2dElementStyle;
class qIGoPtrOwner;

// Behaviour attached to a built element by type id: it binds to the description once the windows
// exist and follows every layout.
class qI2dElementClass : public qISerializable
{
    Q_META_CLASS(qI2dElementClass, 0x079FA7CDu)

public:
    // False refuses the element: the instance is dropped.
    virtual bool Bind(qC2dElementDesc&) = 0;
    virtual void OnLayout() {}
};

class qC2dElementDesc : public qISerializable
{
    Q_META_CLASS(qC2dElementDesc, 126437069u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 12;

    // What a click hit: the clicked description and the click as fractions of its window's size.
    struct SClick
    {
        qC2dElementDesc* m_pDesc = nullptr;
        f32 m_fX = 0.0f;
        f32 m_fY = 0.0f;
    };
    // Called with the context, the click, the clicked description and the window's own event.
    using ClickFunction = void (*)(void* context, const SClick& click, qC2dElementDesc& desc, qSUIMouseEvent& event);
    struct SClickHandler
    {
        void* m_pContext = nullptr;
        ClickFunction m_pFunction = nullptr;
        bool IsSet() const { return m_pContext || m_pFunction; }
    };

    qC2dElementDesc() = default;
    // Deletes the children and the element class instance; the windows belong to their tree.
    ~qC2dElementDesc() override;
    qC2dElementDesc(const qC2dElementDesc&) = delete;
    qC2dElementDesc& operator=(const qC2dElementDesc&) = delete;

    bool Serialize(qISerializer& s) override;
    void PostLoad(qISerializerPostLoad&) override;
    bool NeedsPostLoad() const override { return true; }
    void GetClassLabel(qCTString<qChar>& out) const override;

    virtual void LoadResources();
    virtual void UnloadResources();
    // Width over height, to derive a side whose factor is 0.
    virtual f32 GetAspectRatio() const { return 1.0f; }
    // The element drawn in the editor's 2D view without a window (EditorPreview.h), its
    // rectangle computed against root and parent and moved by the parent's position; the third
    // argument is not read. Nothing in the base.
    virtual void DrawEditorPreview(const qSUIRect& /*root*/, const qSUIRect& /*parent*/, const void* /*unused*/,
                                   qCImRenderer& /*renderer*/)
    {
    }
    // The style kind this description accepts.
    virtual const qIMetaClass* GetStyleClass() const;
    // A layout window with no margins that does not arrange its children, added to parent.
    virtual qCUIWindow* CreateWindow(qCUIWindow* parent);
    // Where the children's windows go.
    virtual qCUIWindow* GetChildrenWindow() const { return m_pWindow; }
    virtual i32 GetWidthFromHeight(const qSUIRect& parent, i32 height) const;
    virtual i32 GetHeightFromWidth(const qSUIRect& parent, i32 width) const;
    // Places and sizes the window against root and its parent window.
    virtual void ApplyLayout(const qSUIRect& root);
    // The embedded style of kinds that have one.
    virtual qI2dElementStyle* GetOwnStyle() { return nullptr; }

    // The live style of the style name, else the embedded one.
    qI2dElementStyle* GetStyle();
    // The element's rectangle, relative to the parent rectangle.
    qSUIRect ComputeRect(const qSUIRect& root, const qSUIRect& parent) const;
    void SetGoPtrOwner(qIGoPtrOwner* owner);
    void CreateWindows(qCUIWindow* parent);
    void UpdateLayout(const qSUIRect& root);
    void DestroyWindows(bool deferred);
    // A new window tree under parent, laid out against root, that the caller owns.
    qCUIWindow* BuildWindows(qCUIWindow* parent, const qSUIRect& root);
    // Forgets the windows of the subtree without touching them.
    void ForgetWindows();
    // Binds a tree built from this description again, matching child windows by name in order;
    // false when a child description finds no window.
    bool BindWindows(qCUIWindow* window);
    // To every description named name (all when empty, recursively with recursive) that has none.
    void SetClickHandler(const SClickHandler& handler, const qCTString<>& name, bool recursive);
    // Clears, in the subtree, every click handler whose context is context.
    void ForgetClickHandlers(const void* context);
    qC2dElementDesc* FindChild(const qCTString<>& name) const;
    // Appends an owned child and gives it this tree's owner; null, a child that has a parent, this
    // description or one of its ancestors is refused.
    bool AddChild(qC2dElementDesc* child);

    // ---- the editor's edits, each laying the windows out again against the main root window
    // After an edited value changed: the windows are laid out again; kinds with resources resolve
    // their references again.
    virtual void OnChanged();
    void SetPositionX(f32 value);
    void SetPositionY(f32 value);
    void SetWidthFactor(f32 value);
    void SetHeightFactor(f32 value);
    void SetPivotX(f32 value);
    void SetPivotY(f32 value);
    void SetRotation(f32 value);

    // ---- the editor's tree operations
    // A new child made through meta (a description class), its resources loaded, appended last;
    // null for another class.
    qC2dElementDesc* AddNewChild(const qIMetaClass* meta);
    // A copy of the child (streamed through memory) inserted at its index; null when child is not
    // one of the children or does not copy.
    qC2dElementDesc* DuplicateChild(const qC2dElementDesc* child);
    // Takes the child out, unloads its resources and deletes it; false when it is not a child.
    bool RemoveChild(qC2dElementDesc* child);
    // Puts replacement, which has no parent, at the child's index and deletes the child.
    bool ReplaceChild(qC2dElementDesc* child, qC2dElementDesc* replacement);
    // Moves this description to the end of target's children when CanMoveUnder allows it.
    bool MoveUnder(qC2dElementDesc* target);
    // False for the root, for the target itself or for one of the target's ancestors.
    bool CanMoveUnder(const qC2dElementDesc* target) const;
    // Whether this sibling comes before other; false (out untouched) when they are not siblings.
    bool IsBefore(const qC2dElementDesc& other, bool& out) const;
    // 0 for the root or when not found among the parent's children.
    u32 GetIndexInParent() const;
    u32 CountDescendants() const;
    // The place in a depth-first pre-order numbering of the whole tree, the root 0.
    u32 GetTreeIndex() const;

    qCUIWindow* GetWindow() const { return m_pWindow; }
    // The root rectangle of the last layout (the main root window's before any).
    qSUIRect GetLayoutRoot() const;
    qC2dElementDesc* GetParent() const { return m_pParent; }
    const qCTVector<qC2dElementDesc*>& GetChildren() const { return m_vChildren; }
    qI2dElementClass* GetElementClass() const { return m_pElementClass; }
    const SClickHandler& GetClickHandler() const { return m_oClickHandler; }
    bool AreResourcesLoaded() const { return m_bResourcesLoaded; }
    qIGoPtrOwner* GetGoPtrOwner() const { return m_pGoPtrOwner; }

    qCTVector<qC2dElementDesc*> m_vChildren;
    f32 m_fRotation = 0.0f;
    bool m_bPositionFirstFlag = false;
    bool m_bPositionInRootHeights = false;
    f32 m_fPositionX = 0.5f;
    f32 m_fPositionY = 0.5f;
    bool m_bSizeFirstFlag = false;
    bool m_bSizeRelativeToRoot = false;
    bool m_bWidthInHeights = false;
    f32 m_fSizeX = 1.0f;
    f32 m_fSizeY = 1.0f;
    bool m_bPivotFirstFlag = false;
    bool m_bPivotInRootHeights = false;
    f32 m_fPivotX = 0.5f;
    f32 m_fPivotY = 0.5f;
    qCTString<> m_sName;
    bool m_bVisible = true;
    bool m_bClipChildren = false;
    f32 m_fFadeTime = 0.0f;
    qCTString<> m_sRenderWindowName;
    qCTString<> m_sAnimName;
    qCTString<> m_sStyleName;
    u32 m_uElementClassId = 0;

private:
    friend void SetDescOwner(qC2dElementDesc* desc, qIGoPtrOwner* owner);
    void Edited(f32& field, f32 value);
    void SetElementClass(qI2dElementClass* instance);

    qC2dElementDesc* m_pParent = nullptr;
    qCUIWindow* m_pWindow = nullptr;
    SClickHandler m_oClickHandler;
    qI2dElementClass* m_pElementClass = nullptr;
    bool m_bResourcesLoaded = false;
    qIGoPtrOwner* m_pGoPtrOwner = nullptr;
    qSUIRect m_oLayoutRoot;
    bool m_bLaidOut = false;
};

// Gives desc and every description below it the owner, depth first in child order.
void SetDescOwner(qC2dElementDesc* desc, qIGoPtrOwner* owner);
