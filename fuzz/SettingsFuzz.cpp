// The application settings loader on any bytes, as the object text "ApplicationSettings.ot" and as
// the binary form, with the resources' sections and the mastering and SKU classes they own
// registered. A file that loads must save, load back and save again to the same text and bytes.
#include "FuzzSupport.h"

#include "app/ApplicationSettings.h"
#include "game_framework/navigation/DetourFlags.h"
#include "resources/MasteringAction.h"
#include "resources/MasteringOptions.h"
#include "resources/MasteringSettings.h"
#include "resources/ResourceApplicationSettingsSection.h"
#include "resources/Sku.h"
#include "resources/SkuFilter.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "input/InputSettings.h"
#include "serialisation/ObjectText.h"

#include <cstring>

namespace
{
// Every class a settings file may name: referenced here so that each is linked and registered.
[[maybe_unused]] const u32 kClasses[] = {
    qCResourceApplicationSettingsSection::kTypeId, qCMasteringApplicationSettingsSection::kTypeId,
    qCMasteringOptions::kTypeId, qCMasteringConfig::kTypeId, qCSku::kTypeId, qCSkuGroup::kTypeId,
    qCSkuFiltering::kTypeId, qIMasteringAction::kTypeId, qCDeleteFilesMasteringAction::kTypeId,
    qCCopyFilesMasteringAction::kTypeId, qCCopyFileMasteringActionItem::kTypeId, qCMasteringDefine::kTypeId,
    qCInputApplicationSettingsSection::kTypeId, qCDetourFlagsApplicationSettingsSection::kTypeId};

bool SaveText(qCApplicationSettings& settings, qCTString<qChar>& out)
{
    qCMemoryTextStream stream;
    qCTextSaver saver;
    if (!(saver.Open(stream) && saver.SerializeRoot(&settings, "ApplicationSettings")))
        return false;
    out = stream.m_sText;
    return true;
}

bool LoadText(const qCTString<qChar>& text, qCApplicationSettings& settings)
{
    qCMemoryTextStream stream;
    stream.m_sText = text;
    qCTextLoader loader;
    return loader.Open(stream) && loader.SerializeRoot(&settings, "ApplicationSettings");
}

void CheckSavedSettingsAreStable(qCApplicationSettings& settings)
{
    qCTString<qChar> text;
    if (SaveText(settings, text))
    {
        qCApplicationSettings again;
        const bool loaded = LoadText(text, again);
        qCTString<qChar> textAgain;
        const bool saved = loaded && SaveText(again, textAgain);
        again.DeleteAllSections();
        Q_FUZZ_CHECK(loaded && saved);
        Q_FUZZ_CHECK(textAgain == text);
    }
    qCTVector<u8> bytes;
    if (SaveObjectToBinaryBuffer(&settings, bytes))
    {
        qCApplicationSettings again;
        const bool loaded = LoadObjectFromBinaryBuffer(&again, bytes);
        qCTVector<u8> bytesAgain;
        const bool saved = loaded && SaveObjectToBinaryBuffer(&again, bytesAgain);
        again.DeleteAllSections();
        Q_FUZZ_CHECK(loaded && saved);
        Q_FUZZ_CHECK(bytesAgain.GetCount() == bytes.GetCount() &&
                     std::memcmp(bytesAgain.GetData(), bytes.GetData(), bytes.GetCount()) == 0);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    static qCFuzzFile s_File("ApplicationSettings.ot");
    if (!s_File.Write(data, size))
        return 0;
    for (const bool binary : {false, true})
    {
        qCApplicationSettings settings;
        if (settings.LoadFrom(s_File.GetPath(), binary))
            CheckSavedSettingsAreStable(settings);
        settings.DeleteAllSections();
    }
    return 0;
}
