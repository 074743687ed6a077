// qrsc mkvideo <root>: the sample video samples\videos\small.ogv, Ogg Theora made here with
// libtheoraenc: 2 s at 15 fps, a 160 x 90 picture (at row 2 of a 160 x 96 frame) of four colour
// bars and a white square moving right by 4 pixels a frame; and the four splash videos of the front
// door, Videos\Farrowgate.ogv, Halvard.ogv, Lumeth.ogv and Aubrel.ogv, the same with the bars turned
// by one place each (their sound tracks come from qrsc mkaudio). The encoder is single-threaded and the
// stream serial fixed, so the bytes are the same each run; the file is written only when they change.
#include "kernel/files/File.h"
#include "kernel/system/Log.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr u32 kFrameWidth = 160;
constexpr u32 kFrameHeight = 96;
constexpr u32 kPictureHeight = 90;
constexpr u32 kPictureY = 2;
constexpr u32 kFrames = 30;
constexpr u32 kSquare = 16;
constexpr u32 kSquareY = 40;

// The bars' colours as video-range Y, Cb, Cr: red, green, blue, yellow (RGB 200/40 mixes).
constexpr u8 kBars[4][3] = {{91, 104, 198}, {131, 81, 69}, {66, 198, 117}, {172, 58, 139}};
constexpr u8 kWhite[3] = {235, 128, 128};

u32 SquareX(u32 frame) { return 8 + frame * 4; }

void FillFrame(u32 frame, u32 turn, std::vector<u8>& y, std::vector<u8>& cb, std::vector<u8>& cr)
{
    for (u32 row = 0; row < kFrameHeight; ++row)
        for (u32 col = 0; col < kFrameWidth; ++col)
        {
            const bool square = col >= SquareX(frame) && col < SquareX(frame) + kSquare && row >= kSquareY &&
                                row < kSquareY + kSquare;
            const u8* colour = square ? kWhite : kBars[(col / (kFrameWidth / 4) + turn) % 4];
            y[row * kFrameWidth + col] = colour[0];
            if ((row & 1) == 0 && (col & 1) == 0)
            {
                cb[(row / 2) * (kFrameWidth / 2) + col / 2] = colour[1];
                cr[(row / 2) * (kFrameWidth / 2) + col / 2] = colour[2];
            }
        }
}

void AppendPages(ogg_stream_state& stream, std::vector<u8>& out)
{
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) > 0)
    {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
}

bool EncodeSampleVideo(u32 turn, std::vector<u8>& out)
{
    th_info info;
    th_info_init(&info);
    info.frame_width = kFrameWidth;
    info.frame_height = kFrameHeight;
    info.pic_width = kFrameWidth;
    info.pic_height = kPictureHeight;
    info.pic_x = 0;
    info.pic_y = kPictureY;
    info.fps_numerator = 15;
    info.fps_denominator = 1;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    info.quality = 63;
    info.target_bitrate = 0;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_info_clear(&info);
    if (!encoder)
        return false;
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x5117);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    bool first = true;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0)
    {
        ogg_stream_packetin(&stream, &packet);
        if (first)
            AppendPages(stream, out); // the beginning page holds the first header alone
        first = false;
    }
    AppendPages(stream, out);
    th_comment_clear(&comment);

    std::vector<u8> y(kFrameWidth * kFrameHeight), cb(y.size() / 4), cr(y.size() / 4);
    bool ok = true;
    for (u32 frame = 0; frame < kFrames && ok; ++frame)
    {
        FillFrame(frame, turn, y, cb, cr);
        th_ycbcr_buffer planes;
        planes[0] = {int(kFrameWidth), int(kFrameHeight), int(kFrameWidth), y.data()};
        planes[1] = {int(kFrameWidth / 2), int(kFrameHeight / 2), int(kFrameWidth / 2), cb.data()};
        planes[2] = {int(kFrameWidth / 2), int(kFrameHeight / 2), int(kFrameWidth / 2), cr.data()};
        ok = th_encode_ycbcr_in(encoder, planes) == 0;
        while (ok && th_encode_packetout(encoder, frame + 1 == kFrames, &packet) > 0)
            ogg_stream_packetin(&stream, &packet);
        AppendPages(stream, out); // a page a frame, as a streamed file has
    }
    AppendPages(stream, out);
    ogg_stream_clear(&stream);
    th_encode_free(encoder);
    return ok;
}

bool WriteVideo(const qCTString<qChar>& folder, const char* name, u32 turn)
{
    std::vector<u8> bytes;
    qCTString<qChar> path = folder;
    path.Append(qCTStringRef<qChar>(name));
    if (!EncodeSampleVideo(turn, bytes))
    {
        qLogError("%s: the video could not be encoded", ToPosixPath(path).c_str());
        return false;
    }
    if (!FolderExists(folder) && !CreateFolder(folder, true))
    {
        qLogError("%s: the folder could not be made", ToPosixPath(folder).c_str());
        return false;
    }
    qCTVector<u8> current;
    const bool same = ReadBinaryFile(path, current) && current.GetCount() == bytes.size() &&
                      std::memcmp(current.GetData(), bytes.data(), bytes.size()) == 0;
    if (!same && !WriteBinaryFile(path, bytes.data(), bytes.size()))
    {
        qLogError("%s: could not be written", ToPosixPath(path).c_str());
        return false;
    }
    std::printf("%s: %s\n", ToPosixPath(path).c_str(), same ? "up to date" : "written");
    return true;
}
} // namespace

int MakeSampleVideo(const char* root)
{
    if (!WriteVideo(qCTString<qChar>(root) + "\\samples\\videos\\"_qs, "small.ogv", 0))
        return 1;
    const char* const splashes[] = {"Farrowgate.ogv", "Halvard.ogv", "Lumeth.ogv", "Aubrel.ogv"};
    for (u32 i = 0; i < 4; ++i)
        if (!WriteVideo(qCTString<qChar>(root) + "\\Videos\\"_qs, splashes[i], i + 1))
            return 1;
    return 0;
}
