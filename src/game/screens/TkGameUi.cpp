/*
 * Extends the entity's UI component with an off-screen test and with animations that run while the
 * component is active. The settings carry the test's offset and margin and a list of entries, each
 * naming a window and an animation. LastUpdate shows or hides the window tree from the entity's
 * position, while OnActivate and OnDeactivate start and stop the entries, both finding windows
 * through FindEntryWindow.
 */
#include "game/screens/TkGameUi.h"

#include "entity/Entity.h"
#include "game/core/TkGameScene.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Matrix.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "ui/toolkit/UIWindow.h"

namespace
{
void FillGameUiSettings(qIMetaClass* meta)
{
    auto* m = static_cast<qCMetaClass*>(meta);
    m->SetLabel("Tiklins Game Ui"_qs);
    // Serialize writes the layout of the version set here, so a new field needs a higher
    // kVersionMinor and its own branch after the existing ones.
    m->SetVersion(qCTkEntityCpntGameUiSettings::kVersionMajor, qCTkEntityCpntGameUiSettings::kVersionMinor);
}

void FillEntry(qIMetaClass* meta)
{
    auto* m = static_cast<qCMetaClass*>(meta);
    m->SetLabel("Value Entry"_qs);
    m->SetVersion(1, 0);
}
} // namespace

Q_META_CLASS_REGISTER(qCTkGameUiCpntAnimationEntrySettings, qISerializable, MetaClassOption_None, &FillEntry)
Q_META_CLASS_REGISTER(qCTkEntityCpntGameUiSettings, qCEntityCpntGameUiSettings, MetaClassOption_NoCopy,
                      &FillGameUiSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntGameUi, qCEntityCpntGameUi, MetaClassOption_NoCopy, nullptr)

bool qCTkGameUiCpntAnimationEntrySettings::Serialize(qISerializer& s)
{
    return s.SerializeString(m_sWindowName, nullptr) && s.SerializeString(m_sAnimationName, nullptr) &&
           s.SerializeBool(m_bLoop, nullptr);
}

bool qCTkEntityCpntGameUiSettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpntGameUiSettings::Serialize(s))
        return false;
    // Written in the meta class's layout (older ones for seeds and tests), read in the stored one.
    const u32 minor = s.IsSaving() ? GetMetaClass()->GetVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    // Each minor version adds fields after those of the one before. Data stored at minor 1 holds
    // only this flag, so the offset, margin and entries keep the values they already have.
    if (minor >= 1 && !s.SerializeBool(m_bHideOffScreen, nullptr))
        return false;
    if (minor >= 2 &&
        (!s.SerializeFloat(m_v3ScreenTestOffset.m_fX, nullptr) || !s.SerializeFloat(m_v3ScreenTestOffset.m_fY, nullptr) ||
         !s.SerializeFloat(m_v3ScreenTestOffset.m_fZ, nullptr) || !s.SerializeFloat(m_fScreenTestMargin, nullptr)))
        return false;
    if (minor >= 3 &&
        !SerializeVectorWith(s, m_vAnimationEntries, [](qISerializer& ser, qCTkGameUiCpntAnimationEntrySettings& entry,
                                                         const char* label) { return ser.SerializeObject(entry, label); }))
        return false;
    return true;
}

const qIMetaClass* qCTkEntityCpntGameUiSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntGameUi::s_pMetaClass;
}

qCUIWindow* qCTkEntityCpntGameUi::FindEntryWindow(const qCTkGameUiCpntAnimationEntrySettings& entry) const
{
    qCUIWindow* root = GetRootWindow();
    // An empty window name stands for the root. The result can be null, so callers test it before
    // use.
    if (!root || entry.m_sWindowName.IsEmpty() || entry.m_sWindowName == root->GetName())
        return root;
    return root->FindDescendant(entry.m_sWindowName);
}

bool qCTkEntityCpntGameUi::IsOnScreen(const qCVec3& point) const
{
    const qCTkEntityCpntGameUiSettings* settings = TkSettings();
    auto* scene = m_pEntity ? dynamic_cast<const qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
    // When the test cannot be made the answer is true, so the window is shown, not hidden.
    if (!settings || !scene)
        return true;
    // The offset is added along the world axes and does not turn with the entity: a point (10, 2,
    // 0) with offset (0, 1, 0) is tested at (10, 3, 0). A larger margin keeps the window shown
    // further past the edge of the view.
    const qCVec3 at(point.m_fX + settings->m_v3ScreenTestOffset.m_fX, point.m_fY + settings->m_v3ScreenTestOffset.m_fY,
                    point.m_fZ + settings->m_v3ScreenTestOffset.m_fZ);
    return scene->IsSphereInFrustum(at, settings->m_fScreenTestMargin);
}

void qCTkEntityCpntGameUi::LastUpdate(const qSTime& time)
{
    qCEntityCpntGameUi::LastUpdate(time);
    const qCTkEntityCpntGameUiSettings* settings = TkSettings();
    qCUIWindow* root = GetRootWindow();
    // With the option off or the locator unbound, visibility is left as it is; a window hidden
    // earlier is not shown again here.
    if (!settings || !root || !settings->m_bHideOffScreen || !GetLocator().IsBound())
        return;
    qCMatrix4 world;
    GetLocator().ComputeMatrix(world, true);
    // Through the holder so that its show hook follows every test.
    GetHolder().ShowWindow(IsOnScreen(world.GetTranslation()));
}

void qCTkEntityCpntGameUi::OnActivate()
{
    qCEntityCpntGameUi::OnActivate();
    const qCTkEntityCpntGameUiSettings* settings = TkSettings();
    // Only a tree that follows the entity plays its entries.
    if (!settings || !IsFollowing())
        return;
    // Entries run in list order, so when two name the same window the later one is started last.
    // An entry without an animation name starts nothing.
    for (const qCTkGameUiCpntAnimationEntrySettings& entry : settings->m_vAnimationEntries)
        if (qCUIWindow* window = FindEntryWindow(entry); window && !entry.m_sAnimationName.IsEmpty())
            window->PlayAnimByName(entry.m_sAnimationName, entry.m_bLoop);
}

void qCTkEntityCpntGameUi::OnDeactivate()
{
    const qCTkEntityCpntGameUiSettings* settings = TkSettings();
    // Stops the window of every entry that resolves to one, even if its animation name is empty,
    // and does so before the base class deactivates.
    if (settings && IsFollowing())
        for (const qCTkGameUiCpntAnimationEntrySettings& entry : settings->m_vAnimationEntries)
            if (qCUIWindow* window = FindEntryWindow(entry))
                window->StopAnim();
    qCEntityCpntGameUi::OnDeactivate();
}
