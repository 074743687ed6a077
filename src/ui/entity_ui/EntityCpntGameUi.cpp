/*
 * Implements two pairs of settings and runtime components that put an entity's screen on the game
 * desktop. The settings hold the serialized data and the loaded resources, and the components read
 * them through m_pSettings. The game UI component builds its window tree in Init, picks its parent
 * in ResolveLinks, attaches in BindPersistentData and shows in OnActivate; the matching teardown
 * calls undo these steps. The window UI component searches that tree in its own ResolveLinks, so
 * the tree has to be built by then. From activation on, picker changes and window moves reach it
 * through callbacks, which write visibility, opacity, size and transform straight to the window.
 */
#include "ui/entity_ui/EntityCpntGameUi.h"

#include "entity/gameplay/StoredLayout.h"
#include "entity/Entity.h"
#include "entity/EntitySettings.h"
#include "entity/EntitySpawnerGo.h"
#include "game_framework/CheckReport.h"
#include "game_framework/Game.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/text/Format.h"
#include "game_objects/GameObject.h"
#include "meta/MetaClass.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/toolkit/UILayoutWindow.h"

#include <cmath>

namespace
{
void FillGameUiSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Game Ui"_qs);
    // Serialize decides which fields to read from the stored minor version, so a new field there
    // needs a higher kVersionMinor and its own version test.
    metaClass->SetVersion(qCEntityCpntGameUiSettings::kVersionMajor, qCEntityCpntGameUiSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Game UI"));
}

void FillWindowUiSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Window Ui"_qs);
    metaClass->SetVersion(qCEntityCpntWindowUiSettings::kVersionMajor, qCEntityCpntWindowUiSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Game UI"));
}

// A game UI spawner hands its window to the new entity's first game UI component, which attaches
// the entity's screen to it.
const bool gWindowHandoverInstalled = [] {
    // The constant exists only so that this lambda runs during static initialisation. An entity
    // without a game UI component leaves the window unused.
    qCEntityGameUiSpawner::SetWindowHandover([](qCEntity* entity, qCUIWindow* window) {
        if (auto* ui = static_cast<qCEntityCpntGameUi*>(entity->FindCpnt(qCEntityCpntGameUi::GetStaticMetaClass())))
            ui->SetParentWindow(window);
    });
    return true;
}();
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntGameUiSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillGameUiSettings)
Q_META_CLASS_REGISTER(qCEntityCpntGameUi, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntWindowUiSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillWindowUiSettings)
Q_META_CLASS_REGISTER(qCEntityCpntWindowUi, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Game UI settings

qCEntityCpntGameUiSettings::qCEntityCpntGameUiSettings()
    : m_oParentGameUiPicker(this), m_oMirror(this, qCEntityValueUnion(false), true)
{
    // The locator is default constructed, so it gets its owner here; the pickers take theirs in
    // the initialiser list.
    m_oLocator.SetOwner(this);
    m_oParentGameUiPicker.m_pRequiredClass = qCEntityCpntGameUi::GetStaticMetaClass();
    m_oEditionParam.m_bActiveMirror = false;
}

qCEntityCpntGameUiSettings::~qCEntityCpntGameUiSettings()
{
    // Passing the holder as the level set satisfies the ownership test in ReleaseHeldUiLevel.
    // After UnloadResources the record is already null and the call does nothing.
    ReleaseHeldUiLevel(m_pUiLevelHeldBy, m_pUiLevelRecord, m_pUiLevelHeldBy);
}

qCSceneLevelSet* GetOwnersLevelSet(qCEntitySettings* owner)
{
    // Each link may be absent, for example settings with no owner object or an object in no scene;
    // the result is then null, which AcquireHeldUiLevel accepts.
    qCGameObject* go = owner ? owner->GetOwnerGo() : nullptr;
    qCGameScene* scene = go ? go->GetScene() : nullptr;
    return scene ? &scene->GetLevelSet() : nullptr;
}

void AcquireHeldUiLevel(qCSceneLevelSet* levels, const qCResourceRef& level, qCLevelRecord*& record,
                        qCSceneLevelSet*& heldBy)
{
    // A record that is already set ends the call here, so loading twice takes the level once and a
    // single release balances it.
    if (level.IsEmpty() || !levels || record)
        return;
    qCLevelRecord* got = nullptr;
    // Record and holder are set together and only on success, so a failed acquire leaves both as
    // they were and nothing is released later.
    if (levels->AcquireLevel(level, &got) && got)
    {
        record = got;
        heldBy = levels;
    }
}

void ReleaseHeldUiLevel(qCSceneLevelSet* levels, qCLevelRecord*& record, qCSceneLevelSet*& heldBy)
{
    // A set that did not give the record is refused, and the record stays held. Because both
    // references are cleared after a release, a second call stops here too.
    if (!record || !levels || levels != heldBy)
        return;
    levels->ReleaseLevel(record);
    record = nullptr;
    heldBy = nullptr;
}

const qIMetaClass* qCEntityCpntGameUiSettings::GetCpntMetaClass() const
{
    return qCEntityCpntGameUi::s_pMetaClass;
}

bool qCEntityCpntGameUiSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // The order of the reads below is the file layout and must not change. Stored minor 4, for
    // example, reads the level, the follow flag, the Y and X offsets, the old node locator, the
    // parent picker, the window name and the layer id; the root description, edition parameters
    // and mirror keep their constructed values.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    if (v >= 1)
    {
        if (!m_oUiLevel.Serialize(s) || !s.SerializeBool(m_bFollowLocator, "") ||
            !s.SerializeFloat(m_fScreenOffsetY, ""))
            return false;
    }
    if (v >= 4 && !s.SerializeFloat(m_fScreenOffsetX, ""))
        return false;
    if (v >= 5)
    {
        if (!s.SerializeObject(m_oLocator, ""))
            return false;
    }
    else if (v >= 1)
    {
        // The old locator is read in full into a temporary, because it occupies the same place in
        // the stream as the newer one, and is then converted. Skipping it would shift every read
        // that follows.
        qCEntity3dNodeCpntLocatorSettings old;
        old.SetOwner(this);
        if (!s.SerializeObject(old, ""))
            return false;
        m_oLocator.SetFromNodeLocatorSettings(old);
    }
    if (v >= 1 && (!s.SerializeObject(m_oParentGameUiPicker, "") || !s.SerializeString(m_sParentWindowName, "")))
        return false;
    if (v >= 3 && !s.SerializeInt(m_iLayerId, ""))
        return false;
    if (v >= 6 && !s.SerializeObject(m_oRootDesc, ""))
        return false;
    if (v >= 7 && !s.SerializeObject(m_oEditionParam, ""))
        return false;
    // Data older than minor 8 succeeds without a mirror picker, which then keeps the default of
    // false from the constructor.
    return v < 8 || s.SerializeObject(m_oMirror, "");
}

void qCEntityCpntGameUiSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oLocator.AcquireValueResources();
    m_oMirror.AcquireValueResources();
    // Holds the level's record until unloading. With an empty level reference nothing is acquired,
    // and the inline description supplies the screen instead.
    AcquireHeldUiLevel(GetOwnersLevelSet(owner), m_oUiLevel, m_pUiLevelRecord, m_pUiLevelHeldBy);
    // The inline screen's textures and fonts (a UI level loads its own); its game-object
    // pointers resolve through these settings, in the level of the entity's object.
    m_oRootDesc.SetGoPtrOwner(this);
    m_oRootDesc.LoadResources();
}

void qCEntityCpntGameUiSettings::UnloadResources()
{
    // Releases in exactly the reverse order of LoadResources, with the base class last.
    m_oRootDesc.UnloadResources();
    // No owner is passed to this method, so the level set remembered at acquire time is used
    // rather than looked up again.
    ReleaseHeldUiLevel(m_pUiLevelHeldBy, m_pUiLevelRecord, m_pUiLevelHeldBy);
    m_oMirror.ReleaseValueResources();
    m_oLocator.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

void qCEntityCpntGameUiSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    qIEntityCpntSettings::Check(pass, report, owner);
    // The base class sees each pass, but the warnings below belong to pass 0, so that repeated
    // passes do not report them again.
    if (pass != 0)
        return;
    qCTString<> error;
    qCTString<qChar> message;
    if (!m_oUiLevel.CheckFileExists(error))
    {
        FormatText(message, "{} : {}", GetEntityCpntMessagePath(*this, owner), qCTString<qChar>(error.CStr()));
        report.AddWarning(message, this);
    }
    // Only a running game has a desktop to look the layer up in.
    const qCGameUiDesktop* desktop = qCGameUiDesktop::GetCurrent();
    if (!desktop)
        return;
    // Ids are compared as unsigned values: the default layer id of -1 becomes 4294967295 and draws
    // the warning unless a layer carries that id.
    for (const qCGameUiDesktop::SLayerName& layer : desktop->GetLayerNames())
        if (layer.m_uId == u32(m_iLayerId))
            return;
    FormatText(message, "{} : Cannot find a GameUi Layer with id {}", GetEntityCpntMessagePath(*this, owner), m_iLayerId);
    report.AddWarning(message, this);
}

// ---------------------------------------------------------------------------------------------
// Window UI settings

qCEntityCpntWindowUiSettings::qCEntityCpntWindowUiSettings()
    : m_oGameUiPicker(this), m_oVisible(this, qCEntityValueUnion(true), true),
      m_oOpacity(this, qCEntityValueUnion(1.0f), true), m_oOffsetX(this, qCEntityValueUnion(0.0f), true),
      m_oOffsetY(this, qCEntityValueUnion(0.0f), true), m_oScaleX(this, qCEntityValueUnion(1.0f), true),
      m_oScaleY(this, qCEntityValueUnion(1.0f), true), m_oRotation(this, qCEntityValueUnion(0.0f), true),
      m_oWidthFactor(this, qCEntityValueUnion(1.0f), true), m_oHeightFactor(this, qCEntityValueUnion(1.0f), true)
{
    // The picker defaults set above describe an unchanged window: visible, opacity 1, scale 1, no
    // offset and no rotation. ComputeTransform turns them into the identity {1, 0, 0, 1, 0, 0}.
    m_oGameUiPicker.m_pRequiredClass = qCEntityCpntGameUi::GetStaticMetaClass();
    m_oGameUiPicker.m_bAcceptAny = true;
}

const qIMetaClass* qCEntityCpntWindowUiSettings::GetCpntMetaClass() const
{
    return qCEntityCpntWindowUi::s_pMetaClass;
}

bool qCEntityCpntWindowUiSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // Both names have to match before the record is rewritten; other records go on to the base
    // class. The type id is replaced with the name so that the two agree.
    if (qCTStringRef<qChar>(record.m_sFileName) == "qCEntityCpntFrameUiSettings"_qs &&
        qCTStringRef<qChar>(record.m_sExpectedName) == "qCEntityCpntWindowUiSettings"_qs)
    {
        record.m_sFileName.Assign("qCEntityCpntWindowUiSettings"_qs);
        record.m_uFileId = s_pMetaClass->GetTypeId();
        return true;
    }
    return qIEntityCpntSettings::UpgradeClassInfo(record);
}

bool qCEntityCpntWindowUiSettings::AdoptWindowUiBase(qSClassInfoUpgrade& record)
{
    if (!(qCTStringRef<qChar>(record.m_sFileName) == "qIEntityCpntSettings"_qs) ||
        !(qCTStringRef<qChar>(record.m_sExpectedName) == "qCEntityCpntWindowUiSettings"_qs))
        return false;
    // Copied before the record is overwritten with 1.0 below; taken later, it would give the base
    // class this class's version instead of the one in the file.
    const qSClassInfo baseVersion{record.m_uFileMajor, record.m_uFileMinor};
    record.m_sFileName.Assign("qCEntityCpntWindowUiSettings"_qs);
    record.m_uFileId = s_pMetaClass->GetTypeId();
    record.m_uFileMajor = 1;
    record.m_uFileMinor = 0;
    // The base's own fields still follow the version the file recorded for it (a class table
    // answers that by itself; an inline chain only through the level's versions).
    if (qISerializer* s = record.m_pSerializer; s && s->IsVersionRecording())
        if (qCTMap<u32, qSClassInfo>* versions = s->_GetLevelMap())
        {
            // The entry is keyed by the base class's type id. An existing one is overwritten and a
            // missing one is inserted, so the base reads its fields by the file's version.
            qSClassInfo* slot = versions->Find(qIEntityCpntSettings::kTypeId);
            if (!slot)
                slot = versions->InsertKey(qIEntityCpntSettings::kTypeId);
            if (slot)
                *slot = baseVersion;
        }
    // The current chain's base is the record just taken: the loader passes over it.
    if (record.m_pSkipCount)
        ++*record.m_pSkipCount;
    return true;
}

bool qCEntityCpntWindowUiSettings::SerializeWindowBase(qISerializer& s, u32 storedMinor, u32 firstWithBase)
{
    // The class name in the call turns off virtual dispatch; without it a derived Serialize that
    // calls this helper would be entered again without end. With firstWithBase 2, stored minor 1
    // takes the short layout below and stored minor 2 the whole base.
    if (storedMinor >= firstWithBase)
        return qCEntityCpntWindowUiSettings::Serialize(s);
    return qIEntityCpntSettings::Serialize(s) && s.SerializeString(m_sWindowName, "") &&
           s.SerializeObject(m_oGameUiPicker, "");
}

bool qCEntityCpntWindowUiSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // As in the game UI settings, the order of the calls is the file layout. Stored minor 2, for
    // example, reads name, picker, visibility, opacity, offsets, scales and rotation, but no layer
    // fields, no opacity flag and no size fields.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeString(m_sWindowName, "") || !s.SerializeObject(m_oGameUiPicker, ""))
        return false;
    if (v >= 3 && (!s.SerializeBool(m_bUseLayer, "") || !s.SerializeInt(m_iLayerId, "")))
        return false;
    if (!s.SerializeObject(m_oVisible, ""))
        return false;
    // The extra float sits directly after the visibility picker in version 0 data, so it has to be
    // consumed at this point to keep later reads aligned. It is not written when saving.
    if (v == 0 && !s.IsSaving())
    {
        f32 dropped = 0.0f;
        if (!s.SerializeFloat(dropped, ""))
            return false;
    }
    // The flag is newer than the opacity picker but stored in front of it, so the version tests do
    // not run in ascending order here.
    if (v >= 4 && !s.SerializeBool(m_bUseOpacity, ""))
        return false;
    if (v >= 1 && !s.SerializeObject(m_oOpacity, ""))
        return false;
    if (v >= 2)
    {
        if (!s.SerializeObject(m_oOffsetX, "") || !s.SerializeObject(m_oOffsetY, "") ||
            !s.SerializeObject(m_oScaleX, "") || !s.SerializeObject(m_oScaleY, "") ||
            !s.SerializeObject(m_oRotation, ""))
            return false;
    }
    if (v >= 5)
    {
        if (!s.SerializeBool(m_bDriveSize, "") || !s.SerializeBool(m_bSizeFromRoot, "") ||
            !s.SerializeObject(m_oWidthFactor, "") || !s.SerializeObject(m_oHeightFactor, ""))
            return false;
    }
    // Those versions have no flag in the stream, and its default of false would make the component
    // ignore the stored opacity. Saving must not alter the setting, hence the test.
    if (!s.IsSaving() && v <= 3)
        m_bUseOpacity = true;
    return true;
}

qCEntityCpntValuePicker* qCEntityCpntWindowUiSettings::Pickers(u32 i)
{
    qCEntityCpntValuePicker* const all[] = {&m_oVisible, &m_oOpacity, &m_oOffsetX, &m_oOffsetY, &m_oScaleX,
                                            &m_oScaleY, &m_oRotation, &m_oWidthFactor, &m_oHeightFactor};
    // The null after the last picker ends the loops in LoadResources and UnloadResources. A new
    // picker needs an entry in the array and a higher bound here, besides its places in EPicker
    // and SettingsPicker.
    return i < 9 ? all[i] : nullptr;
}

void qCEntityCpntWindowUiSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    for (u32 i = 0; qCEntityCpntValuePicker* picker = Pickers(i); ++i)
        picker->AcquireValueResources();
}

void qCEntityCpntWindowUiSettings::UnloadResources()
{
    for (u32 i = 0; qCEntityCpntValuePicker* picker = Pickers(i); ++i)
        picker->ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------
// Window UI component

void qCEntityCpntWindowUi::ComputeTransform(f32 cx, f32 cy, f32 sx, f32 sy, f32 angle, f32 offsetX, f32 offsetY,
                                            f32 desktopHeight, f32 out[6])
{
    // The angle is in radians. The point is turned first and then scaled along the screen's axes,
    // so with unequal scales a turned window is stretched across the screen rather than along its
    // own sides.
    const f32 c = std::cos(angle);
    const f32 s = std::sin(angle);
    out[0] = c * sx;
    out[1] = s * sy;
    out[2] = -s * sx;
    out[3] = c * sy;
    // The translation keeps the centre fixed apart from the offset. With centre (100, 50), scale
    // 2, angle 0, offsets (5, 0) and height 1000, it is -100 + 50 = -50 in x and -50 in y: the
    // centre goes to 2 * 100 - 50 = 150 and 2 * 50 - 50 = 50. Both offsets use the height, so
    // equal percentages move equally far on either axis.
    out[4] = (cx - cx * sx) + sx * (cx - cx * c + cy * s) + offsetX * desktopHeight / 100.0f;
    out[5] = (cy - cy * sy) + sy * (cy - cx * s - cy * c) + offsetY * desktopHeight / 100.0f;
}

i32 qCEntityCpntWindowUi::RoundSize(f32 value)
{
    // 2.5 gives 2 and 2.6 gives 3. For a negative value the difference is never above zero, so it
    // takes the floor: -1.2 gives -2.
    return value - std::trunc(value) > 0.5f ? i32(std::ceil(value)) : i32(std::floor(value));
}

// ---------------------------------------------------------------------------------------------
// Game UI component

qCEntityCpntGameUi::~qCEntityCpntGameUi()
{
    // Has to come before the unload, since the root window is reached through the holder. It also
    // removes the resize listener that points at this object.
    Detach();
    m_oHolder.Unload();
}

qC2dElementDesc* qCEntityCpntGameUi::Description() const
{
    // The holder's own root element wins. The settings' inline description is the fallback only
    // when no UI level is named; a named level without a root element yields null, and Relayout
    // then does nothing.
    if (m_oHolder.GetRootElement())
        return m_oHolder.GetRootElement();
    auto* settings = const_cast<qCEntityCpntGameUiSettings*>(GetGameUiSettings());
    return settings && settings->m_oUiLevel.IsEmpty() ? &settings->m_oRootDesc : nullptr;
}

void qCEntityCpntGameUi::Init(qCEntity* entity)
{
    qIEntityCpnt::Init(entity);
    // LoadWindows gives up without m_pEntity, so the base Init goes first.
    LoadWindows();
}

void qCEntityCpntGameUi::Uninit()
{
    UnloadWindows();
    qIEntityCpnt::Uninit();
}

void qCEntityCpntGameUi::LoadWindows()
{
    const qCEntityCpntGameUiSettings* settings = GetGameUiSettings();
    qCGameUiDesktop* desktop = qCGameUiDesktop::GetCurrent();
    // A tree that already exists is kept, so a repeated call does not build a second one.
    if (!settings || !m_pEntity || IsBuilt())
        return;
    // A non-null parent also proves that the desktop exists, which the level branch below relies
    // on when it asks for the main rectangle.
    qCUIWindow* parent = desktop ? desktop->GetLayer(u32(settings->m_iLayerId)) : nullptr;
    if (!parent)
    {
        qLogWarn("Game UI component '%s': no game UI desktop, its entity has no screen",
                 settings->GetDisplayName().CStr());
        return;
    }
    if (settings->m_oUiLevel.IsEmpty())
    {
        // The inline description is built within the layer's rectangle, while a UI level is loaded
        // against the desktop's main rectangle.
        qCUIWindow* root = const_cast<qCEntityCpntGameUiSettings*>(settings)->m_oRootDesc.BuildWindows(parent, parent->GetRect());
        if (root)
            m_oHolder.Attach(dynamic_cast<qCGameScene*>(m_pEntity->GetScene()), root);
    }
    else
    {
        m_oHolder.Load(dynamic_cast<qCGameScene*>(m_pEntity->GetScene()), settings->m_oUiLevel, parent,
                       desktop->GetMainRect());
    }
    qCUIWindow* root = GetRootWindow();
    if (!root)
        return;
    root->Show(false, true);
    // Remembered while the root still hangs in its layer, because Detach takes it out on the next
    // step. BindPersistentData falls back on this window when there is no parent component to nest
    // in.
    m_pDefaultParent = root->GetParent();
    Detach();
    root->NotifyMoved();
}

void qCEntityCpntGameUi::Detach()
{
    qCUIWindow* root = GetRootWindow();
    qCUIWindow* parent = root ? root->GetParent() : nullptr;
    if (!parent)
        return;
    // The listener goes together with the parent link; left behind, the old parent's resizes would
    // still lay out this tree. The tree itself stays in the holder and can be attached again.
    parent->m_vResizeListeners.RemoveMember<&qCEntityCpntGameUi::OnParentResized>(this);
    parent->RemoveChild(root);
}

void qCEntityCpntGameUi::UnloadWindows()
{
    Detach();
    m_oHolder.Unload();
    m_pDefaultParent = nullptr;
}

void qCEntityCpntGameUi::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntGameUiSettings* settings = GetGameUiSettings();
    if (!settings || !m_pEntity)
        return;
    m_oLocator.Bind(m_pEntity, settings->m_oLocator);
    m_oMirror.Bind(m_pEntity, settings->m_oMirror);
    // The required class makes the downcast valid. The result may be null or this very component,
    // and BindPersistentData handles both.
    m_pParentGameUi = static_cast<qCEntityCpntGameUi*>(
        settings->m_oParentGameUiPicker.PickOfType(m_pEntity, qCEntityCpntGameUi::GetStaticMetaClass()));
}

void qCEntityCpntGameUi::UnresolveLinks()
{
    m_pParentGameUi = nullptr;
    m_oMirror.Unbind();
    m_oLocator.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntGameUi::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    const qCEntityCpntGameUiSettings* settings = GetGameUiSettings();
    if (!IsBuilt() || !settings)
        return;
    // The target is chosen in steps: the default layer window, then the root of a built parent
    // component, then the named window inside that root. A name that is not found leaves the
    // parent's root as the target.
    qCUIWindow* target = m_pDefaultParent;
    // A component never nests in itself.
    if (m_pParentGameUi && m_pParentGameUi != this && m_pParentGameUi->IsBuilt())
    {
        target = m_pParentGameUi->GetRootWindow();
        if (!settings->m_sParentWindowName.IsEmpty())
            if (qCUIWindow* named = target->FindDescendantOfKind(settings->m_sParentWindowName,
                                                                 qCUIWindow::GetStaticMetaClass()))
                target = named;
    }
    SetParentWindow(target);
    // The tree is attached and laid out but stays hidden until OnActivate shows it.
    GetRootWindow()->Show(false);
}

void qCEntityCpntGameUi::UnbindPersistentData()
{
    // Only the attachment is undone. The windows stay built, so a later bind can attach them
    // without loading.
    if (IsBuilt())
        SetParentWindow(nullptr);
    qIEntityCpnt::UnbindPersistentData();
}

void qCEntityCpntGameUi::SetParentWindow(qCUIWindow* parent)
{
    qCUIWindow* root = GetRootWindow();
    // An unchanged parent ends the call, including null for a detached tree, so the resize
    // listener is not connected twice to the same window.
    if (!root || root->GetParent() == parent)
        return;
    Detach();
    if (parent)
    {
        parent->AddChild(root);
        Relayout();
        parent->m_vResizeListeners.ConnectMember<&qCEntityCpntGameUi::OnParentResized>(this);
    }
    // The window UI components below re-apply their transforms.
    root->NotifyMoved();
}

void qCEntityCpntGameUi::Relayout()
{
    qCUIWindow* root = GetRootWindow();
    qC2dElementDesc* desc = Description();
    qCGameUiDesktop* desktop = qCGameUiDesktop::GetCurrent();
    if (!root || !desc)
        return;
    // The layout is computed from the desktop's main rectangle, even when the tree is nested or
    // the call comes from a parent's resize.
    if (desc->BindWindows(root) && desktop)
        desc->UpdateLayout(desktop->GetMainRect());
    // The description is bound to this tree only for the length of one layout; the binding is
    // dropped whether or not the layout ran.
    desc->ForgetWindows();
    root->NotifyMoved();
}

void qCEntityCpntGameUi::OnActivate()
{
    const qCEntityCpntGameUiSettings* settings = GetGameUiSettings();
    if (!IsBuilt() || !settings)
        return;
    GetRootWindow()->Show(true);
    // A tree nested in another component takes its place from that parent, so only one without a
    // parent component follows the locator.
    if (!m_pParentGameUi && settings->m_bFollowLocator)
    {
        // Places the window once right away, so that it does not wait for the first last-update
        // call to reach its position.
        FollowLocator();
        RegisterLastUpdate(kLastUpdatePriority);
        m_bRegistered = true;
    }
}

void qCEntityCpntGameUi::OnDeactivate()
{
    if (!IsBuilt())
        return;
    // The flag records that OnActivate really registered, so the update is removed only in that
    // case and only once.
    if (m_bRegistered)
    {
        m_bRegistered = false;
        UnregisterLastUpdate(kLastUpdatePriority);
    }
    GetRootWindow()->Show(false);
}

void qCEntityCpntGameUi::LastUpdate(const qSTime&)
{
    if (IsBuilt())
        FollowLocator();
}

void qCEntityCpntGameUi::FollowLocator()
{
    const qCEntityCpntGameUiSettings* settings = GetGameUiSettings();
    qCGameUiDesktop* desktop = qCGameUiDesktop::GetCurrent();
    qCUIWindow* root = GetRootWindow();
    qIGame* game = qIGame::GetInstance();
    if (!settings || !desktop || !root || !game || !m_oLocator.IsBound())
        return;
    qCVec3 position;
    m_oLocator.ComputePosition(position);
    const bool mirror = m_oMirror.GetValue().GetBool();
    // The flip below would also reverse the horizontal offset, so its sign is changed beforehand
    // when mirroring.
    desktop->PlaceWindowAtWorldPoint(root, position, game->GetGameCamera(),
                                     mirror ? -settings->m_fScreenOffsetX : settings->m_fScreenOffsetX,
                                     settings->m_fScreenOffsetY);
    // Exchanges the left and right margins. On a desktop 1920 wide, a window 200 wide at x = 300
    // moves to 1920 - 200 - 300 = 1420, which leaves 300 on its right.
    if (mirror)
        root->SetPosition(desktop->GetRect().m_iWidth - root->GetRect().m_iWidth - root->GetRect().m_iX, root->GetRect().m_iY);
    root->NotifyMoved();
}

const qCEntityCpntValuePicker& qCEntityCpntWindowUi::SettingsPicker(u32 i) const
{
    const qCEntityCpntWindowUiSettings& s = *GetWindowUiSettings();
    // The entries must stay in EPicker order, because ResolveLinks binds m_aPickers[i] to entry i.
    // There is no range or null test here; the caller checks the settings and stays below
    // PickerCount.
    const qCEntityCpntValuePicker* const all[] = {&s.m_oVisible, &s.m_oOpacity, &s.m_oOffsetX, &s.m_oOffsetY, &s.m_oScaleX,
                                                  &s.m_oScaleY, &s.m_oRotation, &s.m_oWidthFactor, &s.m_oHeightFactor};
    return *all[i];
}

qCUIWindow* qCEntityCpntWindowUi::FindWindow(const qIMetaClass* windowClass)
{
    const qCEntityCpntWindowUiSettings* settings = GetWindowUiSettings();
    if (!settings || !m_pEntity)
        return nullptr;
    if (settings->m_bUseLayer)
    {
        // Clearing the game UI is what makes FindElementWindow return null for a component bound
        // to a layer.
        m_pGameUi = nullptr;
        qCGameUiDesktop* desktop = qCGameUiDesktop::GetCurrent();
        return desktop ? desktop->GetLayer(u32(settings->m_iLayerId)) : nullptr;
    }
    m_pGameUi = static_cast<qCEntityCpntGameUi*>(
        settings->m_oGameUiPicker.PickOfType(m_pEntity, qCEntityCpntGameUi::GetStaticMetaClass()));
    if (!m_pGameUi || !m_pGameUi->IsBuilt())
        return nullptr;
    qCUIWindow* root = m_pGameUi->GetRootWindow();
    // An empty name, or the root's own name, selects the root without testing windowClass; the
    // class counts only in the search among descendants.
    if (settings->m_sWindowName.IsEmpty() || settings->m_sWindowName == root->GetName())
        return root;
    return root->FindDescendantOfKind(settings->m_sWindowName, windowClass);
}

qCUIWindow* qCEntityCpntWindowUi::FindElementWindow(const qIMetaClass* windowClass) const
{
    const qCEntityCpntWindowUiSettings* settings = GetWindowUiSettings();
    // Depends on m_pGameUi as FindWindow left it, so FindWindow has to run first, as it does in
    // ResolveLinks.
    if (!settings || !m_pGameUi || !m_pGameUi->IsBuilt())
        return nullptr;
    qCUIWindow* root = m_pGameUi->GetRootWindow();
    return settings->m_sWindowName.IsEmpty() ? root->FindDescendantOfKind(windowClass)
                                             : root->FindDescendantOfKind(settings->m_sWindowName, windowClass);
}

void qCEntityCpntWindowUi::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    if (!GetWindowUiSettings() || !m_pEntity)
        return;
    // The window may be missing. The pickers are bound all the same, and the methods that touch
    // the window test the pointer first.
    m_pWindow = FindWindow(qCUIWindow::GetStaticMetaClass());
    for (u32 i = 0; i < PickerCount; ++i)
        m_aPickers[i].Bind(m_pEntity, SettingsPicker(i));
}

void qCEntityCpntWindowUi::UnresolveLinks()
{
    for (qCEntityCpntValuePickerRt& picker : m_aPickers)
        picker.Unbind();
    m_pWindow = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntWindowUi::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // Keeps the window hidden between binding and activation. When bound by layer, this hides the
    // layer's window itself.
    SetShown(false);
}

void qCEntityCpntWindowUi::OnActivate()
{
    const qCEntityCpntWindowUiSettings* settings = GetWindowUiSettings();
    if (!settings)
        return;
    // Scrolling, re-placing or re-parenting an ancestor moves the window: its transform follows.
    if (m_pWindow)
        m_pWindow->m_dMoved = MovedCallback();
    using Callback = qCEntityCpntValuePickerRt::ChangeCallback;
    m_aPickers[Visible].SetChangeCallback(Callback::FromMember<&qCEntityCpntWindowUi::OnVisibleChanged>(this));
    if (settings->m_bUseOpacity)
        m_aPickers[Opacity].SetChangeCallback(Callback::FromMember<&qCEntityCpntWindowUi::OnOpacityChanged>(this));
    // A change callback does not deliver the value already present, so the current visibility is
    // applied by hand, and with it the opacity if that is in use.
    OnVisibleChanged(m_aPickers[Visible].GetValue());
    // Relies on the five transform entries from OffsetX to Rotation being consecutive in EPicker.
    for (u32 i = OffsetX; i <= Rotation; ++i)
        m_aPickers[i].SetChangeCallback(Callback::FromMember<&qCEntityCpntWindowUi::OnTransformChanged>(this));
    if (settings->m_bDriveSize)
    {
        m_aPickers[WidthFactor].SetChangeCallback(Callback::FromMember<&qCEntityCpntWindowUi::OnSizeChanged>(this));
        m_aPickers[HeightFactor].SetChangeCallback(Callback::FromMember<&qCEntityCpntWindowUi::OnSizeChanged>(this));
        // The size comes before ApplyTransform below, because the transform turns and scales about
        // a centre computed from the window's width and height.
        ApplySize();
    }
    ApplyTransform();
}

void qCEntityCpntWindowUi::OnDeactivate()
{
    // Empty callbacks are set first, so that a later value change cannot show the window again
    // while the component is inactive.
    for (qCEntityCpntValuePickerRt& picker : m_aPickers)
        picker.SetChangeCallback(qCEntityCpntValuePickerRt::ChangeCallback());
    // Only its own: another component on the same window may have installed its callback since.
    if (m_pWindow && m_pWindow->m_dMoved == MovedCallback())
        m_pWindow->m_dMoved.Clear();
    SetShown(false);
}

qCTDelegate<void(qSUIWindowEvent&)> qCEntityCpntWindowUi::MovedCallback()
{
    // Each call builds a delegate from the same object and method, which lets OnDeactivate
    // recognise its own callback by comparison.
    return qCTDelegate<void(qSUIWindowEvent&)>::FromMember<&qCEntityCpntWindowUi::OnWindowMoved>(this);
}

void qCEntityCpntWindowUi::OnVisibleChanged(const qCEntityValueUnion& value)
{
    const qCEntityCpntWindowUiSettings* settings = GetWindowUiSettings();
    // Visibility has the first word. When it is true and opacity is in use, an opacity of 0 still
    // keeps the window hidden.
    if (!value.GetBool())
        SetShown(false);
    else if (settings && settings->m_bUseOpacity)
        ShowWithOpacity(m_aPickers[Opacity].GetFloat());
    else
        SetShown(true);
}

void qCEntityCpntWindowUi::OnOpacityChanged(const qCEntityValueUnion& value)
{
    // An opacity change on an invisible window is skipped without loss: OnVisibleChanged reads the
    // current opacity when visibility returns.
    if (m_aPickers[Visible].GetValue().GetBool())
        ShowWithOpacity(value.GetFloat());
}

void qCEntityCpntWindowUi::SetShown(bool shown)
{
    if (m_pWindow)
        m_pWindow->Show(shown);
}

void qCEntityCpntWindowUi::ShowWithOpacity(f32 opacity)
{
    if (!m_pWindow)
        return;
    // Written as a negation so that a NaN opacity, for which every comparison is false, hides the
    // window as well.
    if (!(opacity > 0.0f))
    {
        m_pWindow->Show(false);
        return;
    }
    m_pWindow->Show(true);
    m_pWindow->SetOpacity(opacity);
}

void qCEntityCpntWindowUi::ApplyTransform()
{
    if (!m_pWindow)
        return;
    // The position is taken relative to the root, and the centre is kept in floats: x = 10 with
    // width 25 gives 22.5.
    const qSUIPoint at = m_pWindow->GetPositionInRoot();
    const f32 cx = f32(at.m_iX) + f32(m_pWindow->Sc_GetWidth()) * 0.5f;
    const f32 cy = f32(at.m_iY) + f32(m_pWindow->Sc_GetHeight()) * 0.5f;
    qCGameUiDesktop* desktop = qCGameUiDesktop::GetCurrent();
    qCUIWindow* main = desktop ? static_cast<qCUIWindow*>(desktop->GetMainWindow()) : nullptr;
    // Without a main window the height is 0, so the percentage offsets drop out while scale and
    // rotation still apply.
    const f32 height = main ? f32(main->Sc_GetHeight()) : 0.0f;
    ComputeTransform(cx, cy, m_aPickers[ScaleX].GetFloat(), m_aPickers[ScaleY].GetFloat(),
                     m_aPickers[Rotation].GetFloat(), m_aPickers[OffsetX].GetFloat(), m_aPickers[OffsetY].GetFloat(),
                     height, m_pWindow->m_aTransform);
}

void qCEntityCpntWindowUi::ApplySize()
{
    const qCEntityCpntWindowUiSettings* settings = GetWindowUiSettings();
    if (!m_pWindow || !settings || !m_pWindow->GetRoot())
        return;
    // The parent is the default reference. A window without one is left at its size, unless the
    // size is taken from the desktop's main window.
    qCUIWindow* reference = m_pWindow->GetParent();
    if (settings->m_bSizeFromRoot)
    {
        qCGameUiDesktop* desktop = qCGameUiDesktop::GetCurrent();
        reference = desktop ? static_cast<qCUIWindow*>(desktop->GetMainWindow()) : nullptr;
    }
    if (!reference)
        return;
    // Width and height are rounded separately: a factor of 0.5 on a reference 1921 wide gives
    // 960.5, which becomes 960.
    m_pWindow->SetSize(RoundSize(m_aPickers[WidthFactor].GetFloat() * f32(reference->Sc_GetWidth())),
                       RoundSize(m_aPickers[HeightFactor].GetFloat() * f32(reference->Sc_GetHeight())));
}
