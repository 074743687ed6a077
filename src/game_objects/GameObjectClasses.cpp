/*
 * Sorts reflected classes into named editor categories with icons, and decides which game object
 * classes are offered in lists. Both facts hang on the meta class: a category, and an edition text
 * that acts as a tag. Listing reads the tag through the base chain, so declaring a class internal
 * or unfinished also affects its derived classes. A start hook later assigns the sample and test
 * categories by class name, which needs the registry to be filled first.
 */
#include "game_objects/GameObjectClasses.h"

#include "kernel/system/Process.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

namespace
{
// Has to stay equal to the id in qIGameObject's Q_META_CLASS, since the enumeration finds its base
// class by this number.
constexpr u32 kGameObjectInterfaceTypeId = 0x00001791u;

void CategorizeHook(bool start)
{
    // The hook does nothing when called for the stop.
    if (start)
        CategorizeSampleAndTestClasses();
}

// Once the reflection's start-up (7000 down to 3700) has registered and filled every class.
qSInitHook gCategorizeHook(&CategorizeHook, 3650);
} // namespace

const qCMetaClassCategory& GetDefaultGameObjectCategory()
{
    // Built on the first call, so code running during static initialisation elsewhere still gets a
    // constructed category; the other getters here do the same.
    static const qCMetaClassCategory s_Category("Default"_qs, "Editor\\Icon\\16-gameobject.png"_qs);
    return s_Category;
}

const qCMetaClassCategory& GetAudioCategory()
{
    static const qCMetaClassCategory s_Category("Audio"_qs, "Editor\\Icon\\speaker-yellow.png"_qs);
    return s_Category;
}

const qCMetaClassCategory& MetaCategoryRender()
{
    static const qCMetaClassCategory s_Category("Render"_qs, "Editor\\Icon\\16-gameobject.png"_qs);
    return s_Category;
}

const qCMetaClassCategory& GetLevelBuildingCategory()
{
    static const qCMetaClassCategory s_Category("Level building"_qs, "Editor\\Icon\\icon_level_16.png"_qs);
    return s_Category;
}

const qCMetaClassCategory& GetTestCategory()
{
    static const qCMetaClassCategory s_Category("Test"_qs, "Editor\\Icon\\icon_test_go_24.png"_qs);
    return s_Category;
}

const qCMetaClassCategory& GetSampleCategory()
{
    static const qCMetaClassCategory s_Category("Sample"_qs, "Editor\\Icon\\icon_help_32.png"_qs);
    return s_Category;
}

const qCMetaClassCategory& GetScriptAndStructureCategory()
{
    static const qCMetaClassCategory s_Category("Script & structure"_qs, "Editor\\Icon\\16-script.png"_qs);
    return s_Category;
}

const qCMetaClassCategory& GetClassCategory(const qIMetaClass* meta)
{
    const qCMetaClassCategory* category = FindCategory(meta);
    return category ? *category : GetDefaultGameObjectCategory();
}

qCTStringRef<qChar> GetClassTag(const qIMetaClass* meta)
{
    // The nearest edition wins even when its text is empty: a class with an empty edition under a
    // "Work in progress" base yields an empty tag.
    for (const qIMetaClass* c = meta; c; c = c->GetBaseClass())
        if (const auto* edition = c->FindUserDataValue<qCGameObjectEdition>(MetaUserData_GameObjectEdition))
            return edition->m_sText;
    return qCTStringRef<qChar>();
}

void SetClassCategory(qIMetaClass* meta, const qCMetaClassCategory& category)
{
    AddCategory(meta, category);
}

void DeclareClassInternal(qIMetaClass* meta)
{
    if (!meta)
        return;
    // The run mode is read once, at declaration. Developer mode attaches an empty text, which
    // keeps the class listed and also cuts off a tag inherited from a base.
    const bool userMode = GetRunMode() != qRunModeDeveloper;
    meta->AttachUserData(MetaUserData_GameObjectEdition,
                         qCGameObjectEdition{qCTString<qChar>(userMode ? "Internal"_qs : qCTStringRef<qChar>())});
}

void DeclareClassWorkInProgress(qIMetaClass* meta)
{
    if (meta)
        meta->AttachUserData(MetaUserData_GameObjectEdition, qCGameObjectEdition{qCTString<qChar>("Work in progress"_qs)});
}

bool IsClassListed(const qIMetaClass* meta)
{
    if (!meta || meta->HasFlags(MetaClass_Abstract) || meta->HasFlags(MetaClass_Hidden))
        return false;
    return GetClassTag(meta).IsEmpty();
}

void EnumerateGameObjectClasses(const qFnGameObjectClassVisit& visit)
{
    const qIMetaClass* base = FindMetaClassById(kGameObjectInterfaceTypeId, false);
    if (!base || !visit.IsBound())
        return;
    // Iterates over a copy, so a visit that registers classes cannot invalidate the loop.
    const qCTVector<qIMetaClass*> classes = MetaRegistry().m_vClasses;
    for (qIMetaClass* meta : classes)
    {
        if (meta == base || !meta->IsKindOf(base) || !IsClassListed(meta))
            continue;
        // A visit returning true ends the enumeration.
        if (visit(meta))
            return;
    }
}

void CategorizeSampleAndTestClasses()
{
    if (!IsMetaRegistryCreated())
        return;
    for (qIMetaClass* meta : MetaRegistry().m_vClasses)
    {
        // Explicit categories are kept; one named "Default" counts as unset, compared by name.
        if (FindCategory(meta) && !(GetClassCategory(meta).GetName() == "Default"_qs))
            continue;
        const qCTString<qChar>& name = meta->GetName();
        // "Sample" is tested first, so a name containing both words becomes a sample.
        if (name.IndexOf("Sample"_qs) >= 0)
            SetClassCategory(meta, GetSampleCategory());
        else if (name.IndexOf("Test"_qs) >= 0)
            SetClassCategory(meta, GetTestCategory());
    }
}
