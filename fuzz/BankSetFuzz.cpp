// Bank sets with their banks and clips: any bytes, split at zero bytes into a bank set, two banks
// ("Master.bank", "Voice_EN_.bank") and a clip ("clip.ogg") beside it. Reading never crashes;
// a set that reads gives events that start, mix a few frames offline and stop. The cooker then
// copies the set with its banks into the folder's "_Cooking" (the folder is the resource root): a
// cook that succeeds leaves the set up to date.
#include "FuzzSupport.h"

#include "audio_video/fmod/EventGroups.h"
#include "audio_video/fmod/EventProject.h"
#include "audio_video/fmod/FModModule.h"
#include "kernel/files/File.h"
#include "resources/ResourceDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

Q_FUZZ_START_BEFORE_INPUTS(false)

namespace
{
qCFModModule& StartModule()
{
    static qCFModModule* module = [] {
        FuzzStart(false);
        qCFModModule* m = qCFModModule::GetInstance();
        m->SetOutputType(qStudio::OutputType::Offline);
        m->EnableStudio();
        m->Init();
        // The event system goes before the leak check.
        std::atexit([] { qCFModModule::GetInstance()->Exit(); });
        return m;
    }();
    return *module;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qCFModModule& module = StartModule();
    qStudio::StudioSystem* studio = module.GetStudioSystem();
    Q_FUZZ_CHECK(studio != nullptr);
    qCFuzzInput input(data, size);
    const qCTString<qChar> set = input.Text();
    const qCTString<qChar> master = input.Text();
    const qCTString<qChar> voice = input.Text();
    const qCTString<qChar> clip = input.Rest();

    qCFuzzFile setFile("Fuzz.bankset");
    const std::string folder(setFile.GetFolder().CStr());
    // The companions sit beside the set, in its private folder.
    const struct
    {
        const char* m_pName;
        const qCTString<qChar>& m_sText;
    } files[] = {{"Master.bank", master}, {"Voice_EN_.bank", voice}, {"clip.ogg", clip}};
    std::vector<std::string> written;
    for (const auto& f : files)
    {
        const std::string posix = ToPosixPath(qCFilePath((folder + f.m_pName).c_str()));
        if (FILE* out = std::fopen(posix.c_str(), "wb"))
        {
            std::fwrite(f.m_sText.CStr(), 1, f.m_sText.GetLength(), out);
            std::fclose(out);
            written.push_back(posix);
        }
    }
    Q_FUZZ_CHECK(setFile.Write(set.CStr(), set.GetLength()));

    {
        qCFModEventProject project;
        if (project.LoadFile(qCTString<>(setFile.GetPath())))
        {
            for (qStudio::BankHandle bank : project.GetBanks())
            {
                std::vector<qStudio::EventDescriptionHandle> events;
                Q_FUZZ_CHECK(studio->BankGetEventList(bank, events) == qStudio::Result::Ok);
                for (size_t i = 0; i < events.size() && i < 8; ++i)
                {
                    qStudio::EventInstanceHandle instance;
                    if (studio->DescriptionCreateInstance(events[i], &instance) != qStudio::Result::Ok)
                        continue;
                    studio->InstanceStart(instance);
                    std::vector<float> out(480 * 2);
                    for (int frame = 0; frame < 3; ++frame)
                    {
                        qSTime time;
                        time.Advance(0.01f);
                        module.Execute(time);
                        module.GetCoreSystem()->Render(out.data(), 480);
                    }
                    studio->InstanceStop(instance, qStudio::StopMode::Immediate);
                    studio->InstanceRelease(instance);
                }
            }
        }
        project.Unload();
    }
    {
        const qCTString<> root(GetResourceRoot());
        SetResourceRoots(setFile.GetFolder());
        const qCTString<> cooked = setFile.GetFolder() + "_Cooking\\Fuzz.bankset"_qs;
        if (qCFModEventCooker::CookBankSet(setFile.GetPath(), cooked, "Linux"_qs, 0))
            Q_FUZZ_CHECK(qCFModEventCooker::IsBankSetUpToDate(setFile.GetPath(), cooked, "Linux"_qs, 0));
        SetResourceRoots(root);
    }
    for (const std::string& path : written)
        std::remove(path.c_str());
    return 0;
}
