// Import of files into resources: engine binary object files (".ogeo", ".oanm") are read with the
// object binary loader; any other file goes to the first importer class that takes it. The system
// registers no importer of its own; tools add theirs.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "meta/ClassRegistration.h"

class qCResourceRef;
class qISerializable;

class qIResourceImporter
{
    Q_META_CLASS(qIResourceImporter, 0x01E66807u)

public:
    virtual ~qIResourceImporter() = default;
    // ";"-separated patterns such as "*.png;*.tga" for context; empty for none.
    virtual void GetFilePatterns(u32 context, qCTString<>& out) const = 0;
    virtual bool Accepts(const qCResourceRef& source, u32 context) const = 0;
    virtual bool Import(const qCResourceRef& source, u32 context, qISerializable* target) = 0;
};

class qIResourceExporter
{
    Q_META_CLASS(qIResourceExporter, 0x01E66808u)

public:
    virtual ~qIResourceExporter() = default;
    virtual void Export(qCTVector<qISerializable*>& objects, u32 context) = 0;
};

// True when one of the ";"-separated patterns, shorter than name, ends name once its leading "*"
// is dropped (case ignored).
bool MatchesFilePatterns(const qCTStringRef<>& name, const qCTStringRef<>& patterns);
bool ImportResource(const qCResourceRef& source, u32 context, qISerializable* target);
// The non-empty patterns of every importer, joined with ";".
void GetImportFilters(u32 context, qCTString<>& out);
void ListImporterClasses(qCTVector<qIMetaClass*>& out);
// Hands the objects to the first exporter class registered, if any, then destroys every object
// of the list (whether exported or not) and empties it.
void ExportResources(qCTVector<qISerializable*>& objects, u32 context);
