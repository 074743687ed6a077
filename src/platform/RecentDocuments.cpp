#include "platform/RecentDocuments.h"

#include "platform/FileSystem.h"
#include "platform/UserFolders.h"

#include <glib.h>

#include <memory>

namespace
{
struct qSGFree
{
    void operator()(void* p) const { g_free(p); }
};
struct qSBookmarkFree
{
    void operator()(GBookmarkFile* p) const { g_bookmark_file_free(p); }
};
using qTGString = std::unique_ptr<gchar, qSGFree>;

std::string TakeError(GError* gerror, const char* fallback)
{
    std::string text = gerror && gerror->message ? gerror->message : fallback;
    if (gerror)
        g_error_free(gerror);
    return text;
}
} // namespace

bool AddPlatformRecentDocument(const char* path, const char* application, std::string& listPath, std::string& error)
{
    listPath.clear();
    if (!path || !*path)
    {
        error = "no file name";
        return false;
    }
    std::string home;
    if (!GetPlatformDataHome(home))
    {
        error = "no data folder for the recently-used list";
        return false;
    }
    listPath = home + "/recently-used.xbel";

    const qTGString absolute(g_canonicalize_filename(path, nullptr));
    GError* gerror = nullptr;
    const qTGString uri(g_filename_to_uri(absolute.get(), nullptr, &gerror));
    if (!uri)
    {
        error = TakeError(gerror, "the file name cannot be written as a URI");
        return false;
    }

    std::unique_ptr<GBookmarkFile, qSBookmarkFree> list(g_bookmark_file_new());
    if (PlatformPathExists(listPath.c_str(), true) &&
        !g_bookmark_file_load_from_file(list.get(), listPath.c_str(), &gerror))
    {
        // Another program's list we cannot read is theirs to mend: it is left untouched.
        error = "the list cannot be read (" + TakeError(gerror, "unknown error") + "); it is left as it is";
        return false;
    }

    const char* name = application && *application ? application : g_get_prgname();
    if (!name)
        name = "application";
    const qTGString exec(g_strdup_printf("%s %%u", name));
    if (!g_bookmark_file_has_item(list.get(), uri.get()))
        g_bookmark_file_set_mime_type(list.get(), uri.get(), "application/octet-stream");
    // Registering the application again counts the use and moves the entry's time stamps.
    g_bookmark_file_add_application(list.get(), uri.get(), name, exec.get());

    gsize size = 0;
    const qTGString data(g_bookmark_file_to_data(list.get(), &size, &gerror));
    if (!data)
    {
        error = TakeError(gerror, "the list cannot be written");
        return false;
    }
    if (!PlatformPathExists(home.c_str(), true))
        CreatePlatformFolder(home.c_str());
    if (!ReplaceFileAtomically(listPath.c_str(), data.get(), size))
    {
        error = "the list could not be written";
        return false;
    }
    return true;
}
