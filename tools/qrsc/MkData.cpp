// qrsc mkdata <root>: writes the sample "Mastering", "Bullet", "Detour Flags" and "Render" sections into
// <root>/ApplicationSettings.ot through the engine's own saver, so that type ids, class tables and
// versions are the engine's, and the stored debug-draw flag states into <root>/DebugDrawFlags.ot.
// The file's other sections are kept; an existing file that cannot be read is left alone. The file
// is replaced only when its bytes change, so a build that runs this step leaves it untouched.
#include "app/ApplicationSettings.h"
#include "game_framework/navigation/DetourFlags.h"
#include "kernel/files/File.h"
#include "kernel/system/Log.h"
#include "meta/MetaRegistry.h"
#include "physics/BulletSettings.h"
#include "render/RenderSettings.h"
#include "render/DebugDrawFlags.h"
#include "resources/MasteringSettings.h"

#include <cstdio>

namespace
{
void FillSampleSection(qCMasteringApplicationSettingsSection& section)
{
    section.m_sName = "Mastering"_qs;
    section.SetApplicationName("Tiklins"_qs);
    section.AppendProduct() = "Tiklins"_qs;
    section.AppendSkuGroup();
    qCSkuGroup& group = section.m_vSkuGroups[0];
    group.m_sProduct = "Tiklins"_qs;
    group.m_ePlatform = qSPlatform::Linux;
    qCSku* sku = section.CreateSku();
    sku->m_sSkuId = "Tiklins_Linux"_qs;
    sku->m_oMasteringOptions.SetSkuGroup(group);
    // A define that holds for the Linux build of the product.
    qCMasteringDefine* define = section.CreateMasteringDefine();
    define->m_sDefine = "TIKLINS_LINUX"_qs;
    define->m_oSkuFiltering.m_bPlatformFiltering = true;
    define->m_oSkuFiltering.m_abPlatformsAllowed[qSPlatform::Linux] = true;
    define->m_oSkuFiltering.m_bProductFiltering = true;
    define->m_oSkuFiltering.m_abProductsAllowed[0] = true;
}

// The sample levels must give the same events at any frame rate: the worlds advance in fixed steps
// of 1/60 s. A frame's elapsed time is clamped to 0.1 s, which with the step's remainder makes at
// most seven steps; a limit of eight never drops simulated time.
void FillBulletSection(qCBulletApplicationSettingsSection& section)
{
    section.m_sName = "Bullet"_qs;
    section.m_fFixedTimeStep = 1.0f / 60.0f;
    section.m_iMaxSubSteps = 8;
}

// The six navigation flags named, in the flag manager's own palette.
void FillDetourFlagsSection(qCDetourFlagsApplicationSettingsSection& section)
{
    section.m_sName = "Detour Flags"_qs;
    const char* const names[qCDetourFlagsMgr::kFlagCount] = {"Hero", "Enemies", "Forbidden for everybody",
                                                             "Water", "Jump", "Door"};
    const qCDetourFlagsMgr palette;
    for (u32 i = 0; i < qCDetourFlagsMgr::kFlagCount; ++i)
    {
        section.m_aFlags[i].m_sName.Assign(qCTStringRef<qChar>(names[i]));
        section.m_aFlags[i].m_oColour = palette.GetColour(i);
    }
}

// The render limits at their defaults, with mesh particles drawn instanced in every profile: the
// particle sample's fountain draws its cubes in one instanced draw. In the lowest tier ("PC_Low", the
// settings' lowest graphic quality) the game's passes before its final compositing work at 0.3 of
// the window's width and height, with fewer ambient-occlusion samples and bloom taps: the sample
// levels keep 20 frames a second in a 1280 x 720 window on a software rasteriser of two cores. The
// other tiers keep every pass at full size.
void FillRenderSection(qCRenderApplicationSettingsSection& section)
{
    section.m_sName = "Render"_qs;
    section.m_oMeshParticles.SetAll(true);
    section.m_oResolutionFactor.m_eMode = qSPerformanceProfileMode::Tiers;
    section.m_oSsaoSampleCap.m_eMode = qSPerformanceProfileMode::Tiers;
    section.m_oBloomTapCap.m_eMode = qSPerformanceProfileMode::Tiers;
    for (u32 profile = 0; profile < kPerformanceProfileCount; ++profile)
    {
        const bool low = GetPerformanceProfileTier(profile) == 0;
        section.m_oResolutionFactor.GetForProfile(profile) = low ? 0.3f : 1.0f;
        section.m_oSsaoSampleCap.GetForProfile(profile) = low ? 8 : 32;
        section.m_oBloomTapCap.GetForProfile(profile) = low ? 3 : 32;
    }
}

// Puts section in the place of the file's section of its class, keeping the order of sections, or
// appends it.
void ReplaceSection(qCApplicationSettings& settings, qIApplicationSettingsSection* section)
{
    const u32 typeId = section->GetTypeId();
    qCTVector<qIApplicationSettingsSection*>& sections = settings.m_vpSections;
    for (u32 i = 0; i < sections.GetCount(); ++i)
    {
        if (sections[i]->GetTypeId() != typeId)
            continue;
        delete sections[i];
        sections[i] = section;
        section->m_poSettings = &settings;
        return;
    }
    settings.AddSection(typeId, section);
}

bool SameBytes(const qCTString<qChar>& a, const qCTString<qChar>& b)
{
    qCTVector<u8> left, right;
    if (!ReadBinaryFile(a, left) || !ReadBinaryFile(b, right) || left.GetCount() != right.GetCount())
        return false;
    for (u32 i = 0; i < left.GetCount(); ++i)
    {
        if (left[i] != right[i])
            return false;
    }
    return true;
}

int WriteSettings(qISerializable& settings, const qCTString<qChar>& path)
{
    qCTString<qChar> temp = path;
    temp.Append(".tmp");
    if (!SaveObjectToFile(&settings, temp, false))
    {
        qLogError("%s: could not be written", ToPosixPath(temp).c_str());
        DeleteFile(temp, false);
        return 1;
    }
    if (SameBytes(temp, path))
    {
        DeleteFile(temp, false);
        std::printf("%s: up to date\n", ToPosixPath(path).c_str());
        return 0;
    }
    const bool copied = CopyFile(temp, path, true);
    DeleteFile(temp, false);
    if (!copied)
    {
        qLogError("%s: could not be replaced", ToPosixPath(path).c_str());
        return 1;
    }
    std::printf("%s: written\n", ToPosixPath(path).c_str());
    return 0;
}

// The sample levels' object boxes, sector boxes and detector volumes are stored off: play shows
// the scene, and a developer asks for them with "-debugdraw=".
int WriteDebugDrawFlags(qCTString<qChar> path)
{
    path.Append(qCTStringRef<qChar>(kDebugDrawFlagsFileName));
    qCDebugDrawFlagsMgr flags;
    flags.RegisterFlag(qDebugDrawFlagId::WorldOBox, "WorldOBox"_qs, ""_qs);
    flags.RegisterFlag(qDebugDrawFlagId::EntitySector, "Entity sector"_qs, ""_qs);
    flags.RegisterFlag(qDebugDrawFlagId::Detector, "Detector"_qs, ""_qs);
    return WriteSettings(flags, path);
}
} // namespace

int MakeSampleData(const char* root)
{
    CreatePendingMetaClasses();
    FillMetaClasses();
    BuildMetaClassLabels();
    BuildMetaClassNames();

    qCTString<qChar> path = FromPosixPath(root);
    if (!path.IsEmpty() && !path.EndsWith("\\"_qs))
        path.Append("\\");
    if (WriteDebugDrawFlags(path) != 0)
        return 1;
    path.Append("ApplicationSettings.ot");

    qCApplicationSettings settings;
    if (FileExists(path) && !settings.LoadFrom(path))
    {
        qLogError("%s: kept as it is, since its sections could not be read", ToPosixPath(path).c_str());
        return 1;
    }
    auto* mastering = new qCMasteringApplicationSettingsSection();
    FillSampleSection(*mastering);
    ReplaceSection(settings, mastering);
    auto* bullet = new qCBulletApplicationSettingsSection();
    FillBulletSection(*bullet);
    ReplaceSection(settings, bullet);
    auto* detourFlags = new qCDetourFlagsApplicationSettingsSection();
    FillDetourFlagsSection(*detourFlags);
    ReplaceSection(settings, detourFlags);
    auto* render = new qCRenderApplicationSettingsSection();
    FillRenderSection(*render);
    ReplaceSection(settings, render);
    const int result = WriteSettings(settings, path);
    settings.DeleteAllSections();
    return result;
}
