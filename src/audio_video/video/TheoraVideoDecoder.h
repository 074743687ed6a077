// Ogg Theora videos: the file is read in 4096-byte chunks, its pages are demultiplexed with libogg
// and the Theora packets decoded with libtheora on the caller's clock. Late frames are decoded and
// skipped while the post-processing level goes down. Other streams (a Vorbis soundtrack) are left
// alone: the video state plays its own music.
#pragma once

#include "audio_video/video/Video.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstdio>

class qCTheoraVideoDecoder : public qIVideoDecoder
{
public:
    // Larger frames are refused when opening.
    static constexpr u32 kMaxFrameSide = 4096;
    static constexpr u32 kChunkSize = 4096;

    qCTheoraVideoDecoder() = default;
    ~qCTheoraVideoDecoder() override { Close(); }

    qCInt2 GetFrameSize() const override;
    qCInt2 GetPictureSize() const override;
    qCInt2 GetPictureOffset() const override;
    bool Open(const qCTString<>& path, bool audio) override;
    void Close() override;
    void Play(float startTime) override;
    void Stop() override {}
    u32 Decode(const float (&elapsed)[2], u32* pixels) override;
    bool IsFinished() const override { return m_bEndOfFile; }

    u32 GetFramesShown() const { return m_uFramesShown; }
    u32 GetFramesDropped() const { return m_uFramesDropped; }
    int GetPostProcessingLevel() const { return m_iPpLevel; }
    int GetMaxPostProcessingLevel() const { return m_iPpMax; }

    static qIVideoDecoder* Create() { return new qCTheoraVideoDecoder(); }

private:
    // Bytes read; 0 at the end of the file.
    u32 ReadChunk();
    void QueuePage();
    // Queues every complete page the sync holds; false when it held none.
    bool QueueBufferedPages();
    bool ReadHeaders(const qCTString<>& path);
    void WriteFrame(u32* pixels) const;
    void ResetPlayback();

    FILE* m_pFile = nullptr;
    ogg_sync_state m_oSync{};
    ogg_page m_oPage{};
    ogg_packet m_oPacket{};
    bool m_bSyncReady = false;

    ogg_stream_state m_oStream{};
    th_info m_oInfo{};
    th_comment m_oComment{};
    th_setup_info* m_pSetup = nullptr;
    th_dec_ctx* m_pContext = nullptr;
    int m_iTheoraHeaders = 0; // 0: no Theora stream

    bool m_bFrameReady = false;
    ogg_int64_t m_iGranule = -1;
    double m_dFrameTime = 0.0;
    double m_dLastWritten = -1.0;
    u32 m_uFramesShown = 0;
    u32 m_uFramesDropped = 0;
    int m_iPpMax = 0;
    int m_iPpLevel = 0;
    int m_iPpChange = 0;
    bool m_bPresent = false;
    bool m_bEndOfFile = false;
};

// The BT.601 video-range colour of one sample, in 16.16 fixed point: {R, G, B}.
void ConvertYCbCrToRgb(u8 y, u8 cb, u8 cr, u8 (&rgb)[3]);
