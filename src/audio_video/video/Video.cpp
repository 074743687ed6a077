/*
 * Plays video files into textures through decoders picked by file extension. RegisterVideoDecoder
 * fills a registry, from which CreateVideoDecoder makes the decoder that qCVideo::Open opens and
 * starts. Update then lends the texture's pixels to that decoder for each step, and Close stops
 * and deletes it. The non-virtual qIVideoDecoder methods wrap the virtual ones and keep the clock
 * and flags, so qCVideo goes through them. A qCVideo owns at most one decoder, and a null pointer
 * means it is not open.
 */
#include "audio_video/video/Video.h"

#include "kernel/containers/Vector.h"
#include "kernel/files/File.h"
#include "kernel/system/Log.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaClass.h"
#include "resources/ResourceDatabase.h"

#include <cstring>

namespace
{
void FillVideo(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Video"_qs);
    metaClass->AddFileFilter("*.ogv;*.webm"_qs);
}

qCTVideoLibrary gVideoLibrary;

// One decoder is spread over three arrays at the same index, so whatever adds or clears must touch
// all three.
struct qSVideoDecoderRegistry
{
    qCTVector<qCTString<>> m_vExtensions;
    qCTVector<int> m_vPriorities;
    qCTVector<qVideoDecoderFactory> m_vFactories;
};

qSVideoDecoderRegistry& Registry()
{
    // Built on first use, so a registration from another source file during start-up finds it
    // constructed.
    static qSVideoDecoderRegistry registry;
    return registry;
}

// The index of the best extension passing match, -1 for none.
template <class TMatch>
i32 BestDecoder(TMatch match)
{
    const qSVideoDecoderRegistry& r = Registry();
    i32 best = -1;
    // The >= lets a later entry win a tie: priorities 0, 5, 5 give index 2. Testing best < 0 first
    // keeps -1 from being used as an index.
    for (u32 i = 0; i < r.m_vExtensions.GetCount(); ++i)
        if (match(r.m_vExtensions[i]) && (best < 0 || r.m_vPriorities[i] >= r.m_vPriorities[u32(best)]))
            best = i32(i);
    return best;
}

// The registered extensions join the class's file filter; at stop the registry is freed.
void VideoFilterHook(bool start)
{
    qSVideoDecoderRegistry& r = Registry();
    if (!start)
    {
        r.m_vExtensions.Clear();
        r.m_vPriorities.Clear();
        r.m_vFactories.Clear();
        return;
    }
    // Extensions must be registered before this hook runs, or they do not reach the file filter.
    if (r.m_vExtensions.IsEmpty() || !IsMetaClassReady(qCVideo::s_pMetaClass))
        return;
    qCTString<> patterns;
    for (u32 i = 0; i < r.m_vExtensions.GetCount(); ++i)
    {
        // The extensions .ogv and .webm become "*.ogv;*.webm".
        patterns.Append(i == 0 ? "*"_qs : ";*"_qs);
        patterns.Append(r.m_vExtensions[i]);
    }
    qCVideo::s_pMetaClass->AddFileFilter(patterns);
}

qSInitHook gVideoFilterHook(&VideoFilterHook, 3000);
} // namespace

Q_META_CLASS_REGISTER(qCVideo, qIResource, MetaClassOption_NoCopy, &FillVideo)
Q_META_RESOURCE_REF_INSTANCE(qCTResourceRef<qCVideo>)

qCTVideoLibrary& GetVideoLibrary() { return gVideoLibrary; }

bool GetVideoByPath(qCTResourcePtr<qCVideo>& slot, const qCTStringRef<qChar>& path)
{
    return gVideoLibrary.GetResourceByPath(slot, path, nullptr);
}

// ---- decoders

bool qIVideoDecoder::OpenStream(const qCTString<>& path, bool audio, u32 conversionMode)
{
    // The mode stays changed even when Open fails, whereas the opened and audio flags are set on
    // success only.
    m_uConversionMode = conversionMode;
    if (!Open(path, audio))
        return false;
    m_bOpened = true;
    m_bAudio = audio;
    return true;
}

void qIVideoDecoder::StartPlaying(float time)
{
    m_fTime = time;
    Play(time);
}

u32 qIVideoDecoder::Advance(float dt, u32* pixels)
{
    // After StartPlaying(2.0) a dt of 0.5 hands Decode {0.5, 2.5}. Without StartPlaying the time
    // is the lowest float, which adding a dt leaves unchanged, so the clock would stand still.
    const float elapsed[2] = {dt, m_fTime + dt};
    const u32 result = Decode(elapsed, pixels);
    // The clock moves on whatever Decode answered, so a step without a new frame still counts.
    m_fTime = elapsed[1];
    return result;
}

void qIVideoDecoder::StopPlaying()
{
    Stop();
    m_fTime = kStopped;
}

void qIVideoDecoder::CloseStream()
{
    Close();
    m_bOpened = false;
    m_bAudio = false;
    m_fTime = kStopped;
}

void RegisterVideoDecoder(const qCTStringRef<qChar>& extension, qVideoDecoderFactory factory, int priority)
{
    // Registering an extension twice replaces nothing: both entries stay and BestDecoder chooses
    // between them.
    qSVideoDecoderRegistry& r = Registry();
    r.m_vExtensions.Append(qCTString<>(extension));
    r.m_vPriorities.Append(priority);
    r.m_vFactories.Append(factory);
}

qIVideoDecoder* CreateVideoDecoder(const qCTStringRef<qChar>& path)
{
    i32 best = BestDecoder([&](const qCTString<>& extension) { return path.EndsWithNoCase(extension); });
    // Tried only when no extension ends the path: "clip.ogv.gen" contains ".ogv." and so gets the
    // .ogv decoder.
    if (best < 0 && path.EndsWithNoCase(".gen"_qs))
        best = BestDecoder([&](const qCTString<>& extension) {
            qCTString<> inner(extension);
            inner.AppendChar('.');
            return path.IndexOfNoCase(inner) >= 0;
        });
    if (best < 0)
        return nullptr;
    qVideoDecoderFactory factory = Registry().m_vFactories[u32(best)];
    // The caller owns the new decoder; qCVideo deletes it in DeleteDecoder.
    return factory ? factory() : nullptr;
}

void ClearVideoDecoders()
{
    qSVideoDecoderRegistry& r = Registry();
    r.m_vExtensions.Clear();
    r.m_vPriorities.Clear();
    r.m_vFactories.Clear();
}

u32 GetVideoDecoderCount() { return Registry().m_vExtensions.GetCount(); }

// ---- the resource

qCVideo::~qCVideo() { Close(); }

bool qCVideo::Load()
{
    // The path comes from the database entry, so a video without one can only be loaded by an
    // explicit path.
    if (!GetDatabaseEntry())
        return false;
    qCTString<> path;
    GetReadPath(path);
    return Load(path);
}

bool qCVideo::LoadFile(const qCTString<>& path) { return Load(path); }

void qCVideo::Reset()
{
    // The decoder goes first, while the path it was opened with is still set.
    Close();
    Unload();
    qIResource::Reset();
}

bool qCVideo::Load(const qCTStringRef<qChar>& path)
{
    // A refused path leaves the earlier one in place.
    if (path.IsEmpty() || !FileExists(path))
        return false;
    m_sPath.Assign(path);
    return true;
}

void qCVideo::Unload() { m_sPath.Clear(); }

bool qCVideo::OpenDecoder(float startTime)
{
    // Overwrites the pointer without deleting, so an earlier decoder must be closed beforehand, as
    // Open does.
    m_pDecoder = CreateVideoDecoder(m_sPath);
    if (!m_pDecoder)
        return false;
    if (!m_pDecoder->OpenStream(m_sPath, m_bAudioRequested, m_uConversionMode))
    {
        // A decoder that failed to open is not kept, so the other methods see a null pointer and
        // treat the video as closed.
        DeleteDecoder();
        return false;
    }
    m_pDecoder->StartPlaying(startTime);
    return true;
}

void qCVideo::DeleteDecoder()
{
    delete m_pDecoder;
    m_pDecoder = nullptr;
}

bool qCVideo::Open(float startTime)
{
    m_bFinished = false;
    // Tested before Close, so without a path a decoder that is already open stays as it is.
    if (m_sPath.IsEmpty())
        return false;
    Close();
    m_bAudioRequested = true;
    return OpenDecoder(startTime);
}

qCTexturePtr qCVideo::CreateTexture()
{
    // A video without a decoder has no positive frame size and returns below, which is why
    // m_pDecoder can be used unchecked later on. Open therefore has to come before this call.
    const qCInt2 size = GetFrameSize();
    if (size.m_iX <= 0 || size.m_iY <= 0)
        return qCTexturePtr();
    qCTexturePtr texture = GetTextureLibrary().CreateDynamic();
    if (!texture)
        return texture;
    texture->Lock();
    texture->DisableMips();
    texture->SetFormat(TextureFormat_RGBA8);
    texture->SetSize(qCUInt2(u32(size.m_iX), u32(size.m_iY)));
    const u64 bytes = u64(size.m_iX) * u64(size.m_iY) * 4u;
    if (u8* pixels = texture->GetPixelsForWrite(bytes, m_pDecoder->GetPixelAlignment()))
    {
        // In raw mode black needs both chroma bytes at 128, the value for no colour; zeros there
        // would show as a tint.
        const u8 black[4] = {0, u8(m_uConversionMode == Conversion_Rgba ? 0 : 128),
                             u8(m_uConversionMode == Conversion_Rgba ? 0 : 128), 255};
        for (u64 i = 0; i < bytes; i += 4)
            std::memcpy(pixels + i, black, 4);
    }
    texture->Unlock();
    m_pTexture = texture;
    return texture;
}

void qCVideo::Update(qCTexture& texture, float dt)
{
    // Reaching the end without looping leaves m_bFinished false; the decoder's own IsFinished then
    // stops further updates.
    if (m_bFinished || !m_pDecoder || m_pDecoder->IsFinished())
        return;
    const qCInt2 size = m_pDecoder->GetFrameSize();
    // A texture of another size is left untouched, and the video clock does not advance either.
    if (size.m_iX <= 0 || size.m_iY <= 0 || texture.GetWidth() != u32(size.m_iX) ||
        texture.GetHeight() != u32(size.m_iY))
        return;
    texture.Lock();
    const u64 bytes = u64(size.m_iX) * u64(size.m_iY) * 4u;
    u8* pixels = texture.GetPixelsForWrite(bytes, m_pDecoder->GetPixelAlignment());
    // Decode receives a bare pointer without a length, so the buffer must hold the whole frame
    // before it is called.
    if (!pixels || texture.m_uPixelSize < bytes)
    {
        texture.ClearChanges(TextureDirty_Pixels);
        texture.Unlock();
        return;
    }
    const u32 result = m_pDecoder->Advance(dt, reinterpret_cast<u32*>(pixels));
    // Nothing was written, so the pixels must not count as changed.
    if (result == qIVideoDecoder::Result_NoFrame)
        texture.ClearChanges(TextureDirty_Pixels);
    else if (result == qIVideoDecoder::Result_Finished)
        m_bFinished = true;
    else if (result == qIVideoDecoder::Result_EndOfFile && m_bLoop)
    {
        // Read before CloseStream, which resets the flag to false.
        const bool audio = m_pDecoder->HasAudio();
        m_pDecoder->StopPlaying();
        m_pDecoder->CloseStream();
        // The same decoder object is opened again and its clock set to 0. The first frame of the
        // new round comes with the next Update.
        if (m_pDecoder->OpenStream(m_sPath, audio, m_uConversionMode))
            m_pDecoder->StartPlaying(0.0f);
        else
        {
            // The file went away or changed: the video ends instead of retrying every frame.
            qLogError("%s: the video cannot be restarted", m_sPath.CStr());
            DeleteDecoder();
            m_bFinished = true;
        }
    }
    texture.Unlock();
}

void qCVideo::Close()
{
    if (!m_pDecoder)
        return;
    // A decoder whose time is kStopped is not playing and skips the stop, but its stream is closed
    // in either case. The path is kept, so Open can follow.
    if (m_pDecoder->GetTime() != qIVideoDecoder::kStopped)
        m_pDecoder->StopPlaying();
    m_pDecoder->CloseStream();
    DeleteDecoder();
}

// Without a decoder, as before Open or after Close, the video counts as finished.
bool qCVideo::IsFinished() const { return m_pDecoder ? m_pDecoder->IsFinished() : true; }

qCInt2 qCVideo::GetFrameSize() const { return m_pDecoder ? m_pDecoder->GetFrameSize() : qCInt2(); }

qCInt2 qCVideo::GetPictureSize() const { return m_pDecoder ? m_pDecoder->GetPictureSize() : qCInt2(); }

qCInt2 qCVideo::GetPictureOffset() const { return m_pDecoder ? m_pDecoder->GetPictureOffset() : qCInt2(); }

qCIntRect qCVideo::GetPictureRect() const
{
    const qCInt2 offset = GetPictureOffset();
    const qCInt2 size = GetPictureSize();
    return qCIntRect(offset.m_iX, offset.m_iY, size.m_iX, size.m_iY);
}

float qCVideo::GetTime() const { return m_pDecoder ? m_pDecoder->GetTime() : qIVideoDecoder::kStopped; }
