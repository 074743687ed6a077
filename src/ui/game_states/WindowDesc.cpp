#include "ui/game_states/WindowDesc.h"

#include "game_framework/GameScene.h"
#include "game_framework/LevelFile.h"
#include "game_framework/SceneLevelSet.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/text/Language.h"
#include "game_objects/GameObjectClasses.h"
#include "meta/MetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "resources/GameStream.h"
#include "ui/toolkit/UIManager.h"

#include <string>

namespace
{
template <class T>
void FillVersioned(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(T::kVersionMajor, T::kVersionMinor);
}

void FillEditionParam(qIMetaClass* meta)
{
    FillVersioned<qC2dElementEditionParam>(meta, "Edition Params");
}

void FillWindowDescGo(qIMetaClass* meta)
{
    FillVersioned<qC2dWindowDescGo>(meta, "Window desc");
    SetClassCategory(meta, GetUiCategory());
    using C = qC2dWindowDescGo;
    if (auto* autoBuild = RegisterMetaAttribute<C, &C::m_bAutoBuild>(meta, 0x0789521Du, "m_bAutoBuild"_qs))
        autoBuild->SetLabel("Auto build"_qs);
    RegisterMetaAttribute<C, &C::m_oRootElement>(meta, 0x0789521Cu, "m_oRootElement"_qs);
    if (auto* time = RegisterMetaAttribute<C, &C::m_fShowHideTime>(meta, 0x07898857u, "m_fShowHideTime"_qs))
    {
        time->SetLabel("Show/hide duration"_qs);
        time->AddConstraint(new qCTMinMetaConstraint<f32>(0.0f));
    }
    RegisterMetaMethod<C>(meta, 0x078A1F10u, "Sc_Show"_qs, &C::Sc_Show);
    RegisterMetaMethod<C>(meta, 0x078A1F11u, "Sc_HideRightNow"_qs, &C::Sc_HideRightNow);
    RegisterMetaMethod<C>(meta, 0x078A1F12u, "Sc_Hide"_qs, &C::Sc_Hide);
    RegisterMetaMethod<C>(meta, 0x078A1F13u, "Sc_ShowElement"_qs, &C::Sc_ShowElement, {"ElementName"_qs});
    RegisterMetaMethod<C>(meta, 0x078A1F14u, "Sc_HideElement"_qs, &C::Sc_HideElement, {"ElementName"_qs});
    RegisterMetaMethod<C>(meta, 0x078A1F15u, "Sc_SetElementText"_qs, &C::Sc_SetElementText,
                          {"ElementName"_qs, "Title"_qs});
}

qSUIRect RootRect()
{
    const qCUIWindow* root = qIGameState::GetRootWindow();
    return root ? root->GetRect() : qSUIRect();
}

qC2dElementDesc* FindIn(const qC2dElementDesc& desc, const qCTString<>& name)
{
    if (qC2dElementDesc* direct = desc.FindChild(name))
        return direct;
    for (qC2dElementDesc* child : desc.GetChildren())
        if (qC2dElementDesc* deeper = FindIn(*child, name))
            return deeper;
    return nullptr;
}

void CloseAndDeleteTree(qC2dElementDesc& root)
{
    qCUIWindow* window = root.GetWindow();
    if (!window)
        return;
    for (qC2dElementDesc* child : root.GetChildren())
        child->DestroyWindows(false);
    root.ForgetWindows();
    window->CloseAndDelete();
}
} // namespace

const qCMetaClassCategory& GetUiCategory()
{
    static const qCMetaClassCategory s_Category("Ui"_qs, "Editor\\Icon\\2dDesc.png"_qs);
    return s_Category;
}

// -------------------------------------------------------------------------------- edition params

bool qC2dElementEditionParam::Serialize(qISerializer& s)
{
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (minor >= 3 && (!s.SerializeUInt(m_auResolution1[0], "") || !s.SerializeUInt(m_auResolution1[1], "")))
        return false;
    if (!s.SerializeUInt(m_auResolution2[0], "") || !s.SerializeUInt(m_auResolution2[1], ""))
        return false;
    // The third pair is stored as a two-integer value.
    i32 r3[2] = {i32(m_auResolution3[0]), i32(m_auResolution3[1])};
    if (!s.SerializeInt(r3[0], "") || !s.SerializeInt(r3[1], ""))
        return false;
    m_auResolution3[0] = u32(r3[0]);
    m_auResolution3[1] = u32(r3[1]);
    if (minor >= 1 && !s.SerializeBool(m_bFlag, ""))
        return false;
    return minor < 2 || s.SerializeFloat(m_fRatio, "");
}

// ------------------------------------------------------------------------------ description object

qC2dWindowDescGo::~qC2dWindowDescGo()
{
    DestroyWindow();
}

bool qC2dWindowDescGo::Serialize(qISerializer& s)
{
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!qIImmaterialGo::Serialize(s))
        return false;
    if (minor >= 5 && !s.SerializeBool(m_bAutoBuild, ""))
        return false;
    if (minor >= 3 && !s.SerializeObject(m_oEditionParams, ""))
        return false;
    if (!s.SerializeObject(m_oRootElement, ""))
        return false;
    return minor < 2 || s.SerializeFloat(m_fShowHideTime, "");
}

void qC2dWindowDescGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    m_oRootElement.SetGoPtrOwner(this);
    m_oRootElement.LoadResources();
}

void qC2dWindowDescGo::OnExitScene()
{
    m_oRootElement.UnloadResources();
    qIImmaterialGo::OnExitScene();
    DestroyWindow();
}

void qC2dWindowDescGo::OnGameStart()
{
    qIImmaterialGo::OnGameStart();
    if (IsActive() && m_bAutoBuild)
        Build();
}

void qC2dWindowDescGo::OnGameStop()
{
    DestroyWindow();
    qIImmaterialGo::OnGameStop();
}

void qC2dWindowDescGo::SetActive(bool active)
{
    qIImmaterialGo::SetActive(active);
    m_oEditionParams.m_bActiveMirror = active;
    if (!IsPlaying())
        return;
    if (active && m_bAutoBuild)
        Build();
    else
        DestroyWindow();
}

void qC2dWindowDescGo::Build()
{
    qCUIWindow* root = qIGameState::GetRootWindow();
    if (m_oRootElement.GetWindow() || !root)
        return;
    m_oRootElement.CreateWindows(root);
    m_oRootElement.UpdateLayout(root->GetRect());
    qCUIWindow* window = m_oRootElement.GetWindow();
    window->m_fFadeTime = m_fShowHideTime;
    if (m_fShowHideTime != 0.0f)
    {
        window->HideTooltip();
        window->Show(false, true);
        window->Show(true);
    }
}

void qC2dWindowDescGo::Sc_Show()
{
    if (qCUIWindow* window = GetWindow())
        window->Show(true);
    else
        Build();
}

void qC2dWindowDescGo::Sc_Hide()
{
    if (qCUIWindow* window = GetWindow())
        window->Show(false);
}

void qC2dWindowDescGo::Sc_HideRightNow()
{
    DestroyWindow();
}

qC2dElementDesc* qC2dWindowDescGo::FindDescendant(const qCTString<>& name) const
{
    return FindIn(m_oRootElement, name);
}

qC2dElementDesc* qC2dWindowDescGo::FindDescendantOf(const qC2dElementDesc& root, const qCTString<>& name)
{
    return FindIn(root, name);
}

void qC2dWindowDescGo::Sc_ShowElement(const qCTString<>& name)
{
    if (qC2dElementDesc* desc = FindDescendant(name); desc && desc->GetWindow())
        desc->GetWindow()->Show(true);
}

void qC2dWindowDescGo::Sc_HideElement(const qCTString<>& name)
{
    if (qC2dElementDesc* desc = FindDescendant(name); desc && desc->GetWindow())
        desc->GetWindow()->Show(false);
}

void qC2dWindowDescGo::Sc_SetElementText(const qCTString<>& name, const qCTString<>& title)
{
    if (qC2dElementDesc* desc = FindDescendant(name); desc && desc->GetWindow())
        desc->GetWindow()->SetText(title);
}

void qC2dWindowDescGo::UpdateLayout()
{
    m_oRootElement.UpdateLayout(RootRect());
}

qCUIWindow* qC2dWindowDescGo::CreateWindowsUnder(qCUIWindow* parent)
{
    m_oRootElement.CreateWindows(parent);
    m_oRootElement.UpdateLayout(RootRect());
    return m_oRootElement.GetWindow();
}

void qC2dWindowDescGo::DestroyWindow()
{
    CloseAndDeleteTree(m_oRootElement);
}

// ------------------------------------------------------------------------------------------ holder

void qC2dWindowDescHolder::ParseLevelPath(const char* text, qSResourcePath& out)
{
    out.m_sFolder = qCTString<>();
    out.m_sName = qCTString<>();
    out.m_bEmpty = true;
    if (!text || !*text)
        return;
    std::string copy(text);
    for (char& c : copy)
        if (c == '/')
            c = '\\';
    const size_t at = copy.find('\\');
    if (at == std::string::npos)
        return;
    out.m_sFolder = qCTString<>(qCTStringRef<>(copy.c_str(), u32(at)));
    out.m_sName = qCTString<>(qCTStringRef<>(copy.c_str() + at + 1, u32(copy.size() - at - 1)));
    out.m_bEmpty = out.m_sFolder.IsEmpty() && out.m_sName.IsEmpty();
}

bool qC2dWindowDescHolder::Load(qCGameScene* scene, const qCTString<>& levelName, qCUIWindow* parent,
                                const qSUIRect& root)
{
    if (!scene)
        return false;
    qSResourcePath path;
    ParseLevelPath(levelName.CStr(), path);
    qCLevelRecord* record = nullptr;
    qCSceneLevelSet& levels = scene->GetLevelSet();
    if (path.IsEmpty() || !levels.AcquireLevel(path, &record) || !record)
    {
        qLogError("UI level %s cannot be loaded", levelName.CStr());
        return false;
    }
    auto* go = static_cast<qC2dWindowDescGo*>(record->m_oLevel.FindGoOfClass(qC2dWindowDescGo::kTypeId));
    if (!go)
    {
        qLogError("UI level %s holds no window description", levelName.CStr());
        levels.ReleaseLevel(record);
        return false;
    }
    m_pRecord = record;
    m_pRootElement = &go->m_oRootElement;
    m_pWindow = m_pRootElement->BuildWindows(parent, root);
    m_pScene = scene;
    OnLoaded(m_pWindow);
    return true;
}

bool qC2dWindowDescHolder::Load(qCGameScene* scene, const qSResourcePath& level, qCUIWindow* parent,
                                const qSUIRect& root)
{
    if (level.IsEmpty())
        return false;
    qCTString<> name(level.GetFolder());
    name.AppendChar('\\');
    name.Append(level.GetName());
    return Load(scene, name, parent, root);
}

void qC2dWindowDescHolder::Unload()
{
    if (m_pWindow)
    {
        OnUnload();
        m_pWindow->CloseAndDelete();
        m_pWindow = nullptr;
    }
    m_pRootElement = nullptr;
    if (m_pRecord && m_pScene)
        m_pScene->GetLevelSet().ReleaseLevel(m_pRecord);
    m_pScene = nullptr;
    m_pRecord = nullptr;
}

void qC2dWindowDescHolder::Attach(qCGameScene* scene, qCUIWindow* window)
{
    m_pScene = scene;
    m_pWindow = window;
    OnLoaded(window);
}

void qC2dWindowDescHolder::ShowWindow(bool visible)
{
    if (m_pWindow)
        m_pWindow->Show(visible);
    OnShowChanged();
}

void qC2dWindowDescHolder::ShowWindowAtOnce(bool visible)
{
    if (m_pWindow)
        m_pWindow->Show(visible, true);
    OnShowChanged();
}

bool qC2dWindowDescHolder::Relayout(const qSUIRect& root)
{
    if (!m_pRootElement || !m_pWindow)
        return false;
    const bool bound = m_pRootElement->BindWindows(m_pWindow);
    if (bound)
        m_pRootElement->UpdateLayout(root);
    m_pRootElement->ForgetWindows();
    OnRelaidOut();
    return bound;
}

qCUIWindow* qC2dWindowDescHolder::FindWindow(const qCTString<>& name) const
{
    if (!m_pWindow)
        return nullptr;
    if (qCUIWindow* direct = m_pWindow->FindChild(name))
        return direct;
    for (qCUIWindow* child = m_pWindow->GetFirstChild(); child; child = child->GetNext())
        if (qCUIWindow* deeper = child->FindDescendant(name))
            return deeper;
    return nullptr;
}

qCUIWindow* qC2dWindowDescHolder::FindWindowOfKind(const qCTString<>& name, const qIMetaClass* cls) const
{
    if (!m_pWindow)
        return nullptr;
    if (qCUIWindow* direct = m_pWindow->FindChildOfKind(name, cls))
        return direct;
    for (qCUIWindow* child = m_pWindow->GetFirstChild(); child; child = child->GetNext())
        if (qCUIWindow* deeper = child->FindDescendantOfKind(name, cls))
            return deeper;
    return nullptr;
}

qCUIWindow* qC2dWindowDescHolder::FindWindowOfClass(const qIMetaClass* cls) const
{
    return m_pWindow ? m_pWindow->FindDescendantOfKind(cls) : nullptr;
}

void qC2dWindowDescHolder::ReattachWindow()
{
    qCUIWindow* parent = m_pWindow ? m_pWindow->GetParent() : nullptr;
    if (!parent)
        return;
    parent->RemoveChild(m_pWindow);
    parent->AddChild(m_pWindow);
}

qC2dWindowDescGo* qC2dWindowDescHolder::BuildFromLevel(qCGameLevel& level, qCUIWindow* parent,
                                                       const qCTStringRef<qChar>& name)
{
    qC2dWindowDescGo* go = level.FindGo<qC2dWindowDescGo>(name);
    if (!go)
        return nullptr;
    go->m_oRootElement.LoadResources();
    go->CreateWindowsUnder(parent);
    return go;
}

qCTString<> qC2dWindowDescHolder::GetLevelName() const
{
    if (!m_pRecord)
        return qCTString<>("<no level>");
    qCTString<> name(m_pRecord->m_oPath.m_sFolder);
    name.Append("\\"_qs);
    name.Append(m_pRecord->m_oPath.m_sName);
    return name;
}

// ------------------------------------------------------------------------------------------- state

qC2dWindowDescHolder& qIWindowDescGs::LoadWindowDesc(qCGameScene* scene, const qCTString<>& levelName,
                                                      const qSUIRect& root, qCUIWindow* parent)
{
    m_oHolder.Load(scene, levelName, parent ? parent : GetRootWindow(), root);
    return m_oHolder;
}

void qIWindowDescGs::Leave(const qSTime& time)
{
    if (m_oHolder.IsLoaded())
        m_oHolder.Unload();
    qIGameState::Leave(time);
}

// ------------------------------------------------------------------------------------ own window

namespace
{
constexpr const char* kMenuSlot = "MNU";
} // namespace

qC2dWindowDescWindow::qC2dWindowDescWindow()
{
    SetMargins(0, 0, 0, 0);
    SetFlag(Flag_ClipChildren | Flag_MouseTarget, false);
    m_uFlags2 &= u8(~Flag2_FocusOnClick);
}

qC2dWindowDescWindow::~qC2dWindowDescWindow()
{
    // A window deleted without Close must not stay among the slot's listeners.
    StopListening();
    ForgetDescription();
}

void qC2dWindowDescWindow::StopListening()
{
    if (m_bLoaded)
        RemoveLanguageListener(qCTStringRef<qChar>(kMenuSlot),
                               qCLanguageListener::FromMember<&qC2dWindowDescWindow::OnMenuLanguage>(this));
    m_bLoaded = false;
}

void qC2dWindowDescWindow::ForgetDescription()
{
    if (!m_pDescGo)
        return;
    qC2dElementDesc& root = m_pDescGo->m_oRootElement;
    root.DestroyWindows(false);
    root.UnloadResources();
    m_pDescGo = nullptr;
}

bool qC2dWindowDescWindow::ReadStream(qCGameStream* stream)
{
    StopListening();
    ForgetDescription();
    m_oLevel.Clear();
    if (!stream || !stream->IsLoaded() || stream->IsMissing() || !ReadLevelFromGameStream(&m_oLevel, *stream, nullptr, nullptr))
    {
        m_oLevel.Clear();
        qLogError("Window description window: UI level %s cannot be read",
                  stream ? stream->GetSourcePath().CStr() : "(none)");
        return false;
    }
    m_pDescGo = static_cast<qC2dWindowDescGo*>(m_oLevel.FindGoOfClass(qC2dWindowDescGo::kTypeId));
    if (!m_pDescGo)
        qLogError("Window description window: UI level %s holds no window description", stream->GetSourcePath().CStr());
    return m_pDescGo != nullptr;
}

bool qC2dWindowDescWindow::Load(const qSResourcePath& path)
{
    qCTResourceRef<qCGameStream> stream;
    stream = path;
    stream.Resolve();
    return ReadStream(stream.Get());
}

bool qC2dWindowDescWindow::LoadFromStream(const qSResourcePath& path)
{
    if (!Load(path))
        return false;
    Build();
    return true;
}

bool qC2dWindowDescWindow::LoadFromStream(qCGameStream& stream)
{
    if (!ReadStream(&stream))
        return false;
    Build();
    return true;
}

void qC2dWindowDescWindow::Build()
{
    if (!m_pDescGo)
        return;
    qC2dElementDesc& root = m_pDescGo->m_oRootElement;
    root.LoadResources();
    root.CreateWindows(this);
    root.UpdateLayout(RootRect());
    if (!m_bLoaded && FindLanguageSlot(qCTStringRef<qChar>(kMenuSlot)))
        AddLanguageListener(qCTStringRef<qChar>(kMenuSlot),
                            qCLanguageListener::FromMember<&qC2dWindowDescWindow::OnMenuLanguage>(this));
    m_bLoaded = true;
}

qC2dElementDesc* qC2dWindowDescWindow::GetRootElement() const
{
    return m_pDescGo ? &m_pDescGo->m_oRootElement : nullptr;
}

void qC2dWindowDescWindow::SetClickHandler(const qC2dElementDesc::SClickHandler& handler, const qCTString<>& name,
                                           bool recursive)
{
    if (m_pDescGo)
        m_pDescGo->m_oRootElement.SetClickHandler(handler, name, recursive);
}

void qC2dWindowDescWindow::FocusWindow(const qCTString<>& name)
{
    qCUIWindow* match = FindChild(name);
    for (qCUIWindow* child = GetFirstChild(); !match && child; child = child->GetNext())
        match = child->FindDescendant(name);
    qCUIManager* manager = GetUIManager();
    if (match && manager)
        manager->SetFocus(match);
}

void qC2dWindowDescWindow::LayOutAgain()
{
    if (m_pDescGo && m_pDescGo->m_oRootElement.GetWindow())
        m_pDescGo->m_oRootElement.UpdateLayout(RootRect());
}

void qC2dWindowDescWindow::OnMenuLanguage(const qCTStringRef<qChar>&, u32, u32)
{
    LayOutAgain();
}

void qC2dWindowDescWindow::OnClose()
{
    qCUILayoutWindow::OnClose();
    StopListening();
    ForgetDescription();
}

void qC2dWindowDescWindow::OnResize(const qSUIRect& old)
{
    qCUILayoutWindow::OnResize(old);
    LayOutAgain();
}

Q_META_CLASS_REGISTER(qC2dElementEditionParam, qISerializable, MetaClassOption_None, &FillEditionParam)
Q_META_CLASS_REGISTER(qC2dWindowDescGo, qIImmaterialGo, MetaClassOption_NoCopy, &FillWindowDescGo)
Q_META_CLASS_REGISTER(qIWindowDescGs, qIGameState, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qC2dWindowDescWindow, qCUILayoutWindow, MetaClassOption_NoCopy, nullptr)
