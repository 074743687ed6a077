// Entity UI: the game UI component gives an entity its own window tree in a desktop layer (built
// from a UI level or an inline description, optionally nested in another game UI component's tree,
// optionally kept over the entity by projecting a locator); the window UI component binds one window
// of that tree (or a desktop layer) and drives it from entity values.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "resources/ResourceRef.h"
#include "ui/elements/ElementDesc.h"
#include "ui/game_states/WindowDesc.h"
#include "ui/toolkit/UIWindow.h"

class qCCheckReport;
class qCLevelRecord;
class qCSceneLevelSet;
class qCUIWindow;

// A UI level's record held by component settings from resource loading to unloading, so that
// building the windows loads nothing; only the database that gave the record takes it back.
qCSceneLevelSet* GetOwnersLevelSet(qCEntitySettings* owner);
void AcquireHeldUiLevel(qCSceneLevelSet* levels, const qCResourceRef& level, qCLevelRecord*& record,
                        qCSceneLevelSet*& heldBy);
void ReleaseHeldUiLevel(qCSceneLevelSet* levels, qCLevelRecord*& record, qCSceneLevelSet*& heldBy);

class qCEntityCpntGameUiSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntGameUiSettings, 261911253u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 8;
    static constexpr i32 kSortPriority = 651;

    qCEntityCpntGameUiSettings();
    ~qCEntityCpntGameUiSettings() override;

    // Each field from the stored minor version that brought it; the node locator of versions 1
    // to 4 becomes the 3D locator.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    // A missing UI level file, and a layer id the game UI desktop does not have, are warnings.
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;
    i32 GetOrderPriority() const override { return kSortPriority; }

    qCResourceRef m_oUiLevel;
    bool m_bFollowLocator = true;
    f32 m_fScreenOffsetY = 0.0f;
    f32 m_fScreenOffsetX = 0.0f;
    qCEntity3dLocatorSettings m_oLocator;
    qCEntityCpntPicker m_oParentGameUiPicker;
    qCTString<> m_sParentWindowName;
    i32 m_iLayerId = -1;
    qC2dElementDesc m_oRootDesc;
    qC2dElementEditionParam m_oEditionParam;
    qCEntityCpntValuePicker m_oMirror;
    qCLevelRecord* m_pUiLevelRecord = nullptr;

private:
    qCSceneLevelSet* m_pUiLevelHeldBy = nullptr;
};

class qCEntityCpntWindowUiSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntWindowUiSettings, 266940329u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;
    static constexpr i32 kSortPriority = 650;

    qCEntityCpntWindowUiSettings();

    // Each field from the stored minor version that brought it; version 0's extra float is read and
    // dropped, and data older than 4 always applies the opacity.
    bool Serialize(qISerializer& s) override;
    // Files of the frame-UI days name this class by its old name.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    i32 GetOrderPriority() const override { return kSortPriority; }

    qCTString<> m_sWindowName;
    qCEntityCpntPicker m_oGameUiPicker;
    bool m_bUseLayer = false;
    i32 m_iLayerId = -1;
    qCEntityCpntValuePicker m_oVisible;
    bool m_bUseOpacity = false;
    qCEntityCpntValuePicker m_oOpacity;
    qCEntityCpntValuePicker m_oOffsetX;
    qCEntityCpntValuePicker m_oOffsetY;
    qCEntityCpntValuePicker m_oScaleX;
    qCEntityCpntValuePicker m_oScaleY;
    qCEntityCpntValuePicker m_oRotation;
    bool m_bDriveSize = false;
    bool m_bSizeFromRoot = false;
    qCEntityCpntValuePicker m_oWidthFactor;
    qCEntityCpntValuePicker m_oHeightFactor;

protected:
    // Element components stored before they derived this class kept only the window's name and
    // the game UI picker: the whole base from minor version `firstWithBase` on, those two before.
    bool SerializeWindowBase(qISerializer& s, u32 storedMinor, u32 firstWithBase);
    // The class chain of those files names the component settings base where this class now
    // stands: that record becomes this class at 1.0 (so the older layout is read) and the base
    // goes one level down, keeping the version the file gave it.
    static bool AdoptWindowUiBase(qSClassInfoUpgrade& record);

private:
    qCEntityCpntValuePicker* Pickers(u32 i);
};

class qCEntityCpntGameUi : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntGameUi, 261911251u)

public:
    static constexpr i32 kLastUpdatePriority = 40;

    qCEntityCpntGameUi() = default;
    qCEntityCpntGameUi(const qCEntityCpntGameUi&) = delete;
    ~qCEntityCpntGameUi() override;

    void Init(qCEntity* entity) override;
    void Uninit() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void LastUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Builds the tree hidden and detached from its layer; a later bind attaches it.
    virtual void LoadWindows();
    virtual void UnloadWindows();

    // Moves the tree under parent (none detaches it) and lays it out there.
    void SetParentWindow(qCUIWindow* parent);
    void Relayout();
    // Centres the tree over the locator's point as the game camera sees it.
    void FollowLocator();

    const qCEntityCpntGameUiSettings* GetGameUiSettings() const
    {
        return static_cast<const qCEntityCpntGameUiSettings*>(m_pSettings);
    }
    const qC2dWindowDescHolder& GetHolder() const { return m_oHolder; }
    qC2dWindowDescHolder& GetHolder() { return m_oHolder; }
    bool IsBuilt() const { return m_oHolder.GetWindow() != nullptr; }
    qCUIWindow* GetRootWindow() const { return m_oHolder.GetWindow(); }
    qCUIWindow* GetDefaultParent() const { return m_pDefaultParent; }
    bool IsFollowing() const { return m_bRegistered; }
    const qCEntity3dLocator& GetLocator() const { return m_oLocator; }

private:
    void OnParentResized(const qSUIResizeEvent&) { Relayout(); }
    void Detach();
    qC2dElementDesc* Description() const;

    qCEntity3dLocator m_oLocator;
    qC2dWindowDescHolder m_oHolder;
    qCEntityCpntValuePickerRt m_oMirror;
    qCEntityCpntGameUi* m_pParentGameUi = nullptr;
    qCUIWindow* m_pDefaultParent = nullptr;
    bool m_bRegistered = false;
};

class qCEntityCpntWindowUi : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntWindowUi, 266940327u)

public:
    enum EPicker : u32
    {
        Visible,
        Opacity,
        OffsetX,
        OffsetY,
        ScaleX,
        ScaleY,
        Rotation,
        WidthFactor,
        HeightFactor,
        PickerCount
    };

    qCEntityCpntWindowUi() = default;
    // Memberwise: the pickers' bindings and values (a copied picker listens to nothing) and the
    // same windows.
    qCEntityCpntWindowUi(const qCEntityCpntWindowUi& other) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;

    void ApplyTransform();
    void ApplySize();
    // Above 0 shows the window at that opacity at once; 0 or less hides it.
    void ShowWithOpacity(f32 opacity);
    void SetShown(bool shown);

    const qCEntityCpntWindowUiSettings* GetWindowUiSettings() const
    {
        return static_cast<const qCEntityCpntWindowUiSettings*>(m_pSettings);
    }
    qCUIWindow* GetWindow() const { return m_pWindow; }
    qCEntityCpntGameUi* GetGameUi() const { return m_pGameUi; }
    const qCEntityCpntValuePickerRt& GetPicker(EPicker which) const { return m_aPickers[which]; }

    // The draw matrix and translation {a, b, c, d, e, f} that scale by (sx, sy) and turn by angle
    // about the centre (cx, cy), then move by the offsets in percent of the desktop height.
    static void ComputeTransform(f32 cx, f32 cy, f32 sx, f32 sy, f32 angle, f32 offsetX, f32 offsetY,
                                 f32 desktopHeight, f32 out[6]);
    // A size factor applied to a reference length: exactly half a pixel rounds down.
    static i32 RoundSize(f32 value);

protected:
    // The window of the settings' name under the game UI root (or the layer); null when missing.
    qCUIWindow* FindWindow(const qIMetaClass* windowClass);
    // For the element components: below the game UI root (never the root itself), by name, or the
    // first window of the class in depth-first order when unnamed; null when bound by layer.
    qCUIWindow* FindElementWindow(const qIMetaClass* windowClass) const;

    qCEntityCpntValuePickerRt m_aPickers[PickerCount];
    qCEntityCpntGameUi* m_pGameUi = nullptr;
    qCUIWindow* m_pWindow = nullptr;

private:
    const qCEntityCpntValuePicker& SettingsPicker(u32 i) const;
    void OnVisibleChanged(const qCEntityValueUnion& value);
    void OnOpacityChanged(const qCEntityValueUnion& value);
    void OnTransformChanged(const qCEntityValueUnion&) { ApplyTransform(); }
    // The window's moved callback while active: an ancestor moved it on screen.
    void OnWindowMoved(qSUIWindowEvent&) { ApplyTransform(); }
    qCTDelegate<void(qSUIWindowEvent&)> MovedCallback();
    void OnSizeChanged(const qCEntityValueUnion&) { ApplySize(); }
};
