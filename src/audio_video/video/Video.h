// Video resources: loading only checks that the file exists; playing makes a decoder chosen by the
// file's extension from a process-wide registry (filled by start hooks), and each frame the video
// advances the decoder by the frame time into a dynamic texture the caller shows.
#pragma once

#include "kernel/text/String.h"
#include "maths/IntVector.h"
#include "maths/Rect.h"
#include "render/Texture.h"
#include "resources/Library.h"

#include <limits>

// One decoder of one kind of video file. The non-virtual operations keep the shared fields.
class qIVideoDecoder
{
public:
    // The time of a decoder that is not playing.
    static constexpr float kStopped = std::numeric_limits<float>::lowest();

    // Decode results.
    enum EResult : u32
    {
        Result_NewFrame = 0,
        Result_NoFrame = 1,
        Result_Finished = 2,
        Result_EndOfFile = 3, // a frame may have been written in the same call
    };

    qIVideoDecoder() = default;
    qIVideoDecoder(const qIVideoDecoder&) = delete;
    qIVideoDecoder& operator=(const qIVideoDecoder&) = delete;
    virtual ~qIVideoDecoder() = default;

    // Byte alignment of the pixel buffer Decode writes.
    virtual u32 GetPixelAlignment() const { return 4; }
    virtual void OnHook() {}
    virtual qCInt2 GetFrameSize() const = 0;
    virtual qCInt2 GetPictureSize() const = 0;
    virtual qCInt2 GetPictureOffset() const = 0;
    virtual bool Open(const qCTString<>& path, bool audio) = 0;
    virtual void Close() = 0;
    virtual void Play(float startTime) = 0;
    virtual void Stop() = 0;
    // elapsed: {seconds of this step, video time after it}; pixels: frame width x height texels.
    virtual u32 Decode(const float (&elapsed)[2], u32* pixels) = 0;
    virtual bool IsFinished() const = 0;

    // Open with the conversion mode set first; success marks it opened with the audio flag.
    bool OpenStream(const qCTString<>& path, bool audio, u32 conversionMode);
    void StartPlaying(float time);
    // Decode to time + dt, then time + dt becomes the current time.
    u32 Advance(float dt, u32* pixels);
    void StopPlaying();
    void CloseStream();

    float GetTime() const { return m_fTime; }
    bool IsOpened() const { return m_bOpened; }
    bool HasAudio() const { return m_bAudio; }
    u32 GetConversionMode() const { return m_uConversionMode; }

protected:
    float m_fTime = kStopped;
    bool m_bOpened = false;
    bool m_bAudio = false;
    u32 m_uConversionMode = 0;
};

using qVideoDecoderFactory = qIVideoDecoder* (*)();

// Appends the extension (with its dot), its factory and priority.
void RegisterVideoDecoder(const qCTStringRef<qChar>& extension, qVideoDecoderFactory factory, int priority);
// The decoder of the registered extension that ends path (case ignored; highest priority, the later
// of equals); for a path ending in ".gen", the extension followed by "." anywhere in it. Null when
// none matches.
qIVideoDecoder* CreateVideoDecoder(const qCTStringRef<qChar>& path);
// Empties the registry (the stop hook; tests).
void ClearVideoDecoders();
u32 GetVideoDecoderCount();

class qCVideo : public qIResource
{
    Q_META_CLASS(qCVideo, 0x192D152u)

public:
    // 0: the decoder converts to RGBA; 1: it copies raw Y, Cb, Cr for a shader.
    enum EConversionMode : u32
    {
        Conversion_Rgba = 0,
        Conversion_YCbCr = 1,
    };

    qCVideo() = default;
    ~qCVideo() override;

    bool Load() override;
    bool LoadFile(const qCTString<>& path) override;
    void Reset() override;

    // True when the file exists; its path is kept.
    bool Load(const qCTStringRef<qChar>& path);
    void Unload();

    // A decoder for the path, opened and playing from startTime; false keeps none.
    bool Open(float startTime);
    // A black dynamic texture of the frame size, kept and returned; null without a frame size.
    qCTexturePtr CreateTexture();
    // Advances the decoder by dt into the texture's pixels; a looping video restarts at its end.
    void Update(qCTexture& texture, float dt);
    void Close();
    bool IsFinished() const;
    qCInt2 GetFrameSize() const;
    qCInt2 GetPictureSize() const;
    qCInt2 GetPictureOffset() const;
    // {offset x, offset y, picture width, picture height}.
    qCIntRect GetPictureRect() const;
    float GetTime() const;
    qIVideoDecoder* GetDecoder() const { return m_pDecoder; }

    u32 m_uConversionMode = Conversion_Rgba;
    bool m_bFinished = false;
    qCTString<> m_sPath;
    bool m_bAudioRequested = false;
    bool m_bLoop = false;

private:
    bool OpenDecoder(float startTime);
    void DeleteDecoder();

    qIVideoDecoder* m_pDecoder = nullptr;
    qCTexturePtr m_pTexture;
};

class qCTVideoLibrary : public qCTLibrary<qCVideo>
{
};

qCTVideoLibrary& GetVideoLibrary();
// The video of a file path through the library; false (slot empty) when the path names none.
bool GetVideoByPath(qCTResourcePtr<qCVideo>& slot, const qCTStringRef<qChar>& path);
