/*
 * Builds a page in memory by letting a content callback write through one of two writers, and
 * saves it through the text file writer. WriteDocument packs its arguments into a job, and
 * FillDocument unpacks them when the file writer asks for the text.
 */
#include "resources/DocumentPages.h"

#include "kernel/files/File.h"
#include "kernel/files/OutputFiles.h"
#include "kernel/system/Log.h"
#include "resources/ResourceDatabase.h"

namespace
{
struct qSDocumentJob
{
    qTDocContentCallback m_pContent;
    void* m_pContext;
    const qCTStringRef<>* m_pTitle;
    bool m_bWiki;
};

bool FillDocument(void* context, qCTString<>& text)
{
    const qSDocumentJob& job = *static_cast<const qSDocumentJob*>(context);
    BuildDocument(job.m_pContent, job.m_pContext, *job.m_pTitle, job.m_bWiki, text);
    return true;
}
} // namespace

void BuildDocument(qTDocContentCallback content, void* context, const qCTStringRef<>& title, bool wiki,
                   qCTString<>& out)
{
    out.Clear();
    // Both writers are set on the same output, but only the one chosen below gets calls. With null
    // content the page is just what BeginDocument and EndDocument write.
    qCWikiDocWriter wikiWriter(&out);
    qCHtmlDocWriter htmlWriter(&out);
    qCTString<> prefix("file://"_qs);
    const std::string root = ToPosixPath(qCFilePath(GetResourceRoot()));
    prefix.Append(qCTStringRef<>(root.c_str()));
    htmlWriter.SetImagePath(prefix);
    qIDocWriter& writer = wiki ? static_cast<qIDocWriter&>(wikiWriter) : htmlWriter;
    writer.BeginDocument(title);
    if (content)
        content(context, writer);
    writer.EndDocument();
}

bool WriteDocument(qTDocContentCallback content, void* context, const qCTStringRef<>& title, bool wiki)
{
    // Only the file name's copy changes: A/B\C becomes A_B_C there, while BeginDocument still gets
    // A/B\C.
    qCTString<> name(title);
    name.ReplaceChar('\\', '_');
    name.ReplaceChar('/', '_');
    const qSDocumentJob job{content, context, &title, wiki};
    qSTextFileWriter writer;
    writer.m_pContext = const_cast<qSDocumentJob*>(&job);
    writer.m_pfnCallback = &FillDocument;
    qSTextOutputOptions options;
    options.m_sExtension.Assign(wiki ? ".txt"_qs : ".html"_qs);
    options.m_bTimestamp = true;
    options.m_bOpenAfter = true;
    return WriteTimestampedTextFile("Doc"_qs, name, writer, options);
}
