/*
 * Routes a source file to the code that can read it, and a list of objects to an exporter.
 * ImportResource handles the engine's own binary files itself and offers other files to importer
 * classes found through the meta registry. Importers and exporters are created for one call and
 * deleted again, so they cannot keep state between calls. GetImportFilters asks the same importer
 * classes for their patterns.
 */
#include "resources/ResourceImport.h"

#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/Serializable.h"
#include "resources/ResourceRef.h"

Q_META_CLASS_REGISTER(qIResourceImporter, qCNullClass, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIResourceExporter, qCNullClass, MetaClassOption_Abstract, nullptr)

bool MatchesFilePatterns(const qCTStringRef<>& name, const qCTStringRef<>& patterns)
{
    u32 start = 0;
    const u32 n = patterns.GetLength();
    // With "*.tga;*.png" and "rock.png", the first pass tests ".tga" and the second ".png", which
    // matches. The last pattern ends at n, so start becomes n + 1 and the loop stops.
    while (start <= n)
    {
        u32 end = start;
        while (end < n && patterns[end] != ';')
            ++end;
        qCTStringRef<> pattern(patterns.GetData() + start, end - start);
        if (!pattern.IsEmpty() && pattern.GetLength() < name.GetLength())
        {
            if (pattern[0] == '*')
                pattern = qCTStringRef<>(pattern.GetData() + 1, pattern.GetLength() - 1);
            if (name.EndsWithNoCase(pattern))
                return true;
        }
        start = end + 1;
    }
    return false;
}

void ListImporterClasses(qCTVector<qIMetaClass*>& out)
{
    // Until the base class is ready there is nothing to collect, and out stays as the caller
    // passed it.
    if (IsMetaClassReady(qIResourceImporter::s_pMetaClass))
        CollectMetaClassesOfKind(qIResourceImporter::s_pMetaClass, out, false);
}

bool ImportResource(const qCResourceRef& source, u32 context, qISerializable* target)
{
    const qCTString<>& name = source.GetName();
    if (name.EndsWith(".oanm"_qs) || name.EndsWith(".ogeo"_qs))
    {
        qCTString<> path;
        source.GetFullPath(path);
        if (path.IsEmpty() || !target)
            return false;
        return LoadObjectFromFile(target, path, true);
    }
    qCTVector<qIMetaClass*> importers;
    ListImporterClasses(importers);
    for (qIMetaClass* meta : importers)
    {
        auto* importer = static_cast<qIResourceImporter*>(meta->CreateInstance());
        if (!importer)
            continue;
        qCTString<> patterns;
        importer->GetFilePatterns(context, patterns);
        bool result = false;
        // Accepts is asked only after the name matches a pattern. The first importer that passes
        // both tests settles the result: if its import fails, no later one is tried.
        const bool taken = MatchesFilePatterns(name, patterns) && importer->Accepts(source, context);
        if (taken)
            result = importer->Import(source, context, target);
        // The instance must go before either way out of this pass, taken or not.
        meta->DeleteInstance(importer);
        if (taken)
            return result;
    }
    return false;
}

void GetImportFilters(u32 context, qCTString<>& out)
{
    out.Clear();
    qCTVector<qIMetaClass*> importers;
    ListImporterClasses(importers);
    for (qIMetaClass* meta : importers)
    {
        auto* importer = static_cast<qIResourceImporter*>(meta->CreateInstance());
        if (!importer)
            continue;
        qCTString<> patterns;
        importer->GetFilePatterns(context, patterns);
        meta->DeleteInstance(importer);
        if (patterns.IsEmpty())
            continue;
        if (!out.IsEmpty())
            out.AppendChar(';');
        out.Append(patterns);
    }
}

void ExportResources(qCTVector<qISerializable*>& objects, u32 context)
{
    qCTVector<qIMetaClass*> exporters;
    if (IsMetaClassReady(qIResourceExporter::s_pMetaClass))
        CollectMetaClassesOfKind(qIResourceExporter::s_pMetaClass, exporters, false);
    if (!exporters.IsEmpty())
    {
        qIMetaClass* meta = exporters[0];
        if (auto* exporter = static_cast<qIResourceExporter*>(meta->CreateInstance()))
        {
            // The exporter has to finish with the objects before it returns, because they are
            // deleted below.
            exporter->Export(objects, context);
            meta->DeleteInstance(exporter);
        }
    }
    for (qISerializable* object : objects)
        delete object;
    objects.Clear();
}
