// The editor's view of game-object classes: the category and the listing tag a class carries in
// its meta class (its own or its nearest base's), whether the class lists, and the walk over the
// listable game-object classes.
#pragma once

#include "kernel/containers/Delegate.h"
#include "kernel/text/String.h"
#include "meta/MetaItem.h"
#include "platform/Types.h"

class qIMetaClass;

// The shared category records, built on first use.
const qCMetaClassCategory& GetDefaultGameObjectCategory(); // "Default"
const qCMetaClassCategory& GetAudioCategory();             // "Audio"
const qCMetaClassCategory& MetaCategoryRender();           // "Render"
const qCMetaClassCategory& GetLevelBuildingCategory();     // "Level building"
const qCMetaClassCategory& GetTestCategory();              // "Test"
const qCMetaClassCategory& GetSampleCategory();            // "Sample"
const qCMetaClassCategory& GetScriptAndStructureCategory(); // "Script & structure"

// The listing tag record (the game-object edition of a class): one text.
struct qCGameObjectEdition
{
    qCTString<qChar> m_sText;
};

// The category of the class or of its nearest base; the default game-object category when none.
const qCMetaClassCategory& GetClassCategory(const qIMetaClass* meta);
// The tag of the class or of its nearest base; empty when none.
qCTStringRef<qChar> GetClassTag(const qIMetaClass* meta);

// Registration helpers (fill callbacks): a copy of the shared record joins the class's user data.
void SetClassCategory(qIMetaClass* meta, const qCMetaClassCategory& category);
// "Internal" in user mode; an empty tag (listed) in developer mode. Read when the class registers.
void DeclareClassInternal(qIMetaClass* meta);
void DeclareClassWorkInProgress(qIMetaClass* meta);

// False for interface (abstract) and hidden classes; otherwise true exactly when the tag is empty.
bool IsClassListed(const qIMetaClass* meta);

// Calls visit with every listable class that is a kind of qIGameObject (that class itself
// excepted), in registry order, until visit returns true.
using qFnGameObjectClassVisit = qCTDelegate<bool(qIMetaClass*)>;
void EnumerateGameObjectClasses(const qFnGameObjectClassVisit& visit);

// The classes whose names hold "Sample" or "Test" and that still have the default category get the
// "Sample" or "Test" category. Run once the classes are filled.
void CategorizeSampleAndTestClasses();
