/*
 * Turns an Ogg file into 32-bit texels timed by the caller. Open checks the signature, reads the
 * three Theora headers and allocates the decoder context. Decode then takes packets from the
 * logical stream, refilling it from buffered pages and then from the file, until a frame is due
 * and WriteFrame copies it out. These steps share one page and one packet member, so a page has to
 * be queued before the next one is taken. A non-zero m_iTheoraHeaders marks the logical stream as
 * initialised.
 */
#include "audio_video/video/TheoraVideoDecoder.h"

#include "kernel/files/File.h"
#include "kernel/system/Log.h"
#include "kernel/system/StartHook.h"

#include <cstring>

namespace
{
// Clamps a shifted 16.16 sum to [0, 255]; the sums of 8-bit samples stay inside [-384, 640).
struct qSClampTable
{
    static constexpr int kOffset = 384;
    u8 m_aValues[1024];

    constexpr qSClampTable() : m_aValues()
    {
        // Entry 0 stands for -384 and entry 1023 for 639; the value 300 sits at index 684 and is
        // stored as 255.
        for (int i = 0; i < 1024; ++i)
        {
            const int v = i - kOffset;
            m_aValues[i] = u8(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
    }
    // Adding 32768 (one half) rounds to the nearest integer: 98304 is 1.5 and gives 2. The shift
    // keeps the sign, so -65536 gives index 383, which holds 0.
    u8 operator()(int fixed) const { return m_aValues[((fixed + 32768) >> 16) + kOffset]; }
};

constexpr qSClampTable kClamp;

inline void Convert(int y, int cb, int cr, u8* out)
{
    // With both chroma samples at 128, luma 16 gives 0 and luma 235 gives 76309 * 219 = 16711671,
    // which rounds to 255.
    const int c = 76309 * (y - 16);
    const int u = cb - 128;
    const int v = cr - 128;
    out[0] = kClamp(c + 104597 * v);
    out[1] = kClamp(c - 25675 * (u + v));
    out[2] = kClamp(c + 132201 * u);
    out[3] = 255;
}

void TheoraDecoderHook(bool start)
{
    // Nothing is undone at stop, because VideoFilterHook empties the whole registry then.
    if (start)
        RegisterVideoDecoder(".ogv"_qs, &qCTheoraVideoDecoder::Create, 0);
}

qSInitHook gTheoraDecoderHook(&TheoraDecoderHook, 8999);
} // namespace

void ConvertYCbCrToRgb(u8 y, u8 cb, u8 cr, u8 (&rgb)[3])
{
    // Convert writes four bytes and rgb has room for three, so the alpha is dropped by way of a
    // local texel.
    u8 texel[4];
    Convert(y, cb, cr, texel);
    std::memcpy(rgb, texel, 3);
}

qCInt2 qCTheoraVideoDecoder::GetFrameSize() const
{
    // Without Theora headers m_oInfo holds no usable size, so a default qCInt2 is answered; the
    // two getters below follow the same rule.
    return m_iTheoraHeaders ? qCInt2(i32(m_oInfo.frame_width), i32(m_oInfo.frame_height)) : qCInt2();
}

qCInt2 qCTheoraVideoDecoder::GetPictureSize() const
{
    return m_iTheoraHeaders ? qCInt2(i32(m_oInfo.pic_width), i32(m_oInfo.pic_height)) : qCInt2();
}

qCInt2 qCTheoraVideoDecoder::GetPictureOffset() const
{
    return m_iTheoraHeaders ? qCInt2(i32(m_oInfo.pic_x), i32(m_oInfo.pic_y)) : qCInt2();
}

u32 qCTheoraVideoDecoder::ReadChunk()
{
    char* buffer = ogg_sync_buffer(&m_oSync, kChunkSize);
    u64 count = 0;
    // A failed read counts as 0 bytes, so callers treat it like the end of the file.
    if (!buffer || !ReadFileBytes(m_pFile, buffer, kChunkSize, &count))
        count = 0;
    ogg_sync_wrote(&m_oSync, long(count));
    return u32(count);
}

void qCTheoraVideoDecoder::QueuePage()
{
    // Before the first Theora header there is no initialised stream to add to. Afterwards libogg
    // itself refuses pages with another serial number, which keeps a soundtrack out.
    if (m_iTheoraHeaders)
        ogg_stream_pagein(&m_oStream, &m_oPage);
}

// True is also the answer for a file without a Theora stream, with m_iTheoraHeaders left at 0.
// False means that a Theora stream began but its headers are damaged or incomplete.
bool qCTheoraVideoDecoder::ReadHeaders(const qCTString<>& path)
{
    // Discovery: the beginning pages name the logical streams; the first data page ends it.
    bool discovering = true;
    while (discovering && ReadChunk() > 0)
    {
        while (ogg_sync_pageout(&m_oSync, &m_oPage) > 0)
        {
            if (!ogg_page_bos(&m_oPage))
            {
                // The page has already left the sync, so it must be queued here or its packets
                // would be lost.
                QueuePage();
                discovering = false;
                break;
            }
            // Packets can only be taken from a stream, so each beginning page gets a trial stream
            // with its own serial number. The first one whose packet is a Theora header is kept;
            // the others are cleared.
            ogg_stream_state trial;
            ogg_stream_init(&trial, ogg_page_serialno(&m_oPage));
            ogg_stream_pagein(&trial, &m_oPage);
            if (m_iTheoraHeaders == 0 && ogg_stream_packetout(&trial, &m_oPacket) > 0 &&
                th_decode_headerin(&m_oInfo, &m_oComment, &m_pSetup, &m_oPacket) > 0)
            {
                // The byte copy hands the buffers owned by trial to m_oStream. Clearing trial on
                // this path would free memory that m_oStream still uses; Close frees it later.
                std::memcpy(&m_oStream, &trial, sizeof(trial));
                m_iTheoraHeaders = 1;
            }
            else
                ogg_stream_clear(&trial);
        }
    }
    // The other two headers.
    while (m_iTheoraHeaders > 0 && m_iTheoraHeaders < 3)
    {
        int got;
        while (m_iTheoraHeaders < 3 && (got = ogg_stream_packetout(&m_oStream, &m_oPacket)) != 0)
        {
            // A negative result is a gap in the stream's data; it fails the opening just like a
            // header the decoder refuses.
            if (got < 0 || th_decode_headerin(&m_oInfo, &m_oComment, &m_pSetup, &m_oPacket) <= 0)
            {
                qLogError("%s: damaged video headers", path.CStr());
                return false;
            }
            ++m_iTheoraHeaders;
        }
        // Without this exit a short file already read to its end could find no further page and be
        // refused although its headers are complete.
        if (m_iTheoraHeaders >= 3)
            break;
        if (ogg_sync_pageout(&m_oSync, &m_oPage) > 0)
            QueuePage();
        else if (ReadChunk() == 0)
        {
            qLogError("%s: the video ends inside its headers", path.CStr());
            return false;
        }
    }
    // Data pages read with the headers (a short file comes whole in the first chunk).
    QueueBufferedPages();
    return true;
}

// True says that pages left the sync, not that any belonged to the video: a run of soundtrack
// pages also gives true, and Decode simply goes round again.
bool qCTheoraVideoDecoder::QueueBufferedPages()
{
    bool queued = false;
    while (ogg_sync_pageout(&m_oSync, &m_oPage) > 0)
    {
        QueuePage();
        queued = true;
    }
    return queued;
}

bool qCTheoraVideoDecoder::Open(const qCTString<>& path, bool)
{
    // Puts the members back to their closed state, so one decoder can be opened repeatedly, as a
    // looping video does.
    Close();
    if (!OpenFile(m_pFile, path, qSFileOpenMode(qSFileOpenMode::Existing, qSFileOpenMode::Read, true)))
    {
        m_pFile = nullptr;
        return false;
    }
    char magic[4] = {};
    bool atEnd = false;
    // The signature is read straight from the file, so the file is rewound to let the sync see the
    // first page from its first byte.
    if (!ReadFileExact(m_pFile, magic, 4, &atEnd) || std::memcmp(magic, "OggS", 4) != 0 || !RewindFile(m_pFile))
    {
        Close();
        return false;
    }
    ogg_sync_init(&m_oSync);
    th_info_init(&m_oInfo);
    th_comment_init(&m_oComment);
    // Set before ReadHeaders can fail, since Close uses it to know that the sync, info and comment
    // need clearing.
    m_bSyncReady = true;
    if (!ReadHeaders(path))
    {
        Close();
        return false;
    }
    if (m_iTheoraHeaders)
    {
        const th_info& info = m_oInfo;
        // The sums are made in 64 bits because 32 could wrap: an offset of 4294967295 plus a width
        // of 2 would become 1 and pass.
        const bool fits = info.frame_width <= kMaxFrameSide && info.frame_height <= kMaxFrameSide &&
                          u64(info.pic_x) + info.pic_width <= info.frame_width &&
                          u64(info.pic_y) + info.pic_height <= info.frame_height;
        if (!fits)
        {
            qLogError("%s: video frame %ux%u (picture %ux%u at %u,%u) is refused", path.CStr(), info.frame_width,
                      info.frame_height, info.pic_width, info.pic_height, info.pic_x, info.pic_y);
            Close();
            return false;
        }
        m_pContext = th_decode_alloc(&m_oInfo, m_pSetup);
        if (!m_pContext)
        {
            qLogError("%s: the video decoder refuses the stream", path.CStr());
            Close();
            return false;
        }
        // Playback begins at the highest level the decoder offers. Decode only ever lowers it, and
        // it returns to the maximum at the next Open.
        th_decode_ctl(m_pContext, TH_DECCTL_GET_PPLEVEL_MAX, &m_iPpMax, sizeof(m_iPpMax));
        m_iPpLevel = m_iPpMax;
        th_decode_ctl(m_pContext, TH_DECCTL_SET_PPLEVEL, &m_iPpLevel, sizeof(m_iPpLevel));
        m_iPpChange = 0;
    }
    else
    {
        th_info_clear(&m_oInfo);
        th_comment_clear(&m_oComment);
    }
    // The setup data serves only th_decode_alloc. Clearing the pointer keeps Close from freeing it
    // again.
    th_setup_free(m_pSetup);
    m_pSetup = nullptr;
    return true;
}

// Works after a failure at any stage of Open and when called twice, as each resource is released
// by its own pointer or flag, which is then reset.
void qCTheoraVideoDecoder::Close()
{
    if (m_pFile)
        CloseFile(m_pFile);
    m_pFile = nullptr;
    if (m_pSetup)
        th_setup_free(m_pSetup);
    m_pSetup = nullptr;
    if (m_pContext)
        th_decode_free(m_pContext);
    m_pContext = nullptr;
    if (m_iTheoraHeaders)
    {
        ogg_stream_clear(&m_oStream);
        th_info_clear(&m_oInfo);
        th_comment_clear(&m_oComment);
    }
    else if (m_bSyncReady)
    {
        th_info_clear(&m_oInfo);
        th_comment_clear(&m_oComment);
    }
    if (m_bSyncReady)
        ogg_sync_clear(&m_oSync);
    m_bSyncReady = false;
    m_iTheoraHeaders = 0;
    m_iPpMax = m_iPpLevel = m_iPpChange = 0;
    ResetPlayback();
}

void qCTheoraVideoDecoder::ResetPlayback()
{
    m_bFrameReady = false;
    m_bPresent = false;
    m_uFramesShown = 0;
    m_uFramesDropped = 0;
    m_iGranule = -1;
    // Lies below any playing time from 0 up, so the first frame is written even for a target of 0.
    m_dLastWritten = -1.0;
    m_bEndOfFile = false;
}

// The start time needs no handling here: StartPlaying keeps it, and the first Decode gets a target
// beyond it. Starting at 2 seconds thus decodes and drops the frames before that, which also
// counts them as dropped.
void qCTheoraVideoDecoder::Play(float) { ResetPlayback(); }

u32 qCTheoraVideoDecoder::Decode(const float (&elapsed)[2], u32* pixels)
{
    if (!m_bSyncReady)
        return Result_EndOfFile;
    const double target = elapsed[1];
    for (;;)
    {
        while (m_iTheoraHeaders && !m_bFrameReady && ogg_stream_packetout(&m_oStream, &m_oPacket) > 0)
        {
            // A step asked for by a late frame is applied before the next packet is decoded, and
            // the level is held within 0 to 7.
            if (m_iPpChange != 0)
            {
                m_iPpLevel += m_iPpChange;
                m_iPpLevel = m_iPpLevel < 0 ? 0 : (m_iPpLevel > 7 ? 7 : m_iPpLevel);
                th_decode_ctl(m_pContext, TH_DECCTL_SET_PPLEVEL, &m_iPpLevel, sizeof(m_iPpLevel));
                m_iPpChange = 0;
            }
            // Ogg gives a position only to the last packet that ends on a page and -1 to the
            // others; where there is one, the decoder's own count is set to it.
            if (m_oPacket.granulepos >= 0)
                th_decode_ctl(m_pContext, TH_DECCTL_SET_GRANPOS, &m_oPacket.granulepos, sizeof(m_oPacket.granulepos));
            if (th_decode_packetin(m_pContext, &m_oPacket, &m_iGranule) < 0)
                continue; // a rejected packet is skipped
            m_dFrameTime = th_granule_time(m_pContext, m_iGranule);
            // A frame at or after the target is held. An earlier one is late: it had to be decoded
            // because later frames build on it, but it is never written.
            if (m_dFrameTime >= target)
                m_bFrameReady = true;
            else
            {
                ++m_uFramesDropped;
                if (m_iPpLevel > 0)
                    m_iPpChange = -1;
            }
        }
        // Pages already in the sync are used before the file is read. Without a Theora stream no
        // frame ever becomes ready, so one call reads through to the end.
        if (!m_bFrameReady && !QueueBufferedPages())
        {
            // The file ends only once the pages already read are decoded.
            if (m_bEndOfFile || ReadChunk() == 0)
            {
                m_bEndOfFile = true;
                return Result_EndOfFile;
            }
            QueueBufferedPages();
        }
        m_bPresent = !m_iTheoraHeaders || m_bFrameReady || m_bEndOfFile;
        if (m_bFrameReady && m_bPresent)
            break;
    }
    // With frame times 0.04 and 0.08, target 0.016 writes the first. Target 0.033 decodes the
    // second but holds it, since 0.033 <= 0.04. Target 0.05 then writes the held frame without
    // decoding another.
    if (target <= m_dLastWritten)
        return m_bEndOfFile ? Result_EndOfFile : Result_NoFrame;
    WriteFrame(pixels);
    m_dLastWritten = m_dFrameTime;
    ++m_uFramesShown;
    m_bFrameReady = false;
    return m_bEndOfFile ? Result_EndOfFile : Result_NewFrame;
}

void qCTheoraVideoDecoder::WriteFrame(u32* pixels) const
{
    th_ycbcr_buffer planes;
    if (!pixels || th_decode_ycbcr_out(m_pContext, planes) != 0)
        return;
    const u32 width = m_oInfo.frame_width;
    const u32 height = m_oInfo.frame_height;
    // Copying stops at the smaller of the frame and the luma plane; texels outside keep what the
    // buffer held.
    const u32 rows = height < u32(planes[0].height) ? height : u32(planes[0].height);
    const u32 cols = width < u32(planes[0].width) ? width : u32(planes[0].width);
    u8* out = reinterpret_cast<u8*>(pixels);
    for (u32 y = 0; y < rows; ++y)
    {
        // The offset is signed 64-bit because the stride is a signed int and may be negative.
        const u8* luma = planes[0].data + i64(y) * planes[0].stride;
        // Chroma is read at half the luma position in both directions: texel (7, 5) uses chroma
        // sample (3, 2). Where a chroma plane has no such sample, 128 stands in, which adds no
        // colour.
        const u32 cy = y >> 1;
        const bool chromaRow = cy < u32(planes[1].height) && cy < u32(planes[2].height);
        const u8* cbRow = chromaRow ? planes[1].data + i64(cy) * planes[1].stride : nullptr;
        const u8* crRow = chromaRow ? planes[2].data + i64(cy) * planes[2].stride : nullptr;
        u8* texel = out + u64(y) * width * 4u;
        for (u32 x = 0; x < cols; ++x, texel += 4)
        {
            const u32 cx = x >> 1;
            const bool inChroma = chromaRow && cx < u32(planes[1].width) && cx < u32(planes[2].width);
            const u8 cb = inChroma ? cbRow[cx] : 128;
            const u8 cr = inChroma ? crRow[cx] : 128;
            if (m_uConversionMode == qCVideo::Conversion_Rgba)
                Convert(luma[x], cb, cr, texel);
            else
            {
                texel[0] = luma[x];
                texel[1] = cb;
                texel[2] = cr;
                texel[3] = 255;
            }
        }
    }
}
