// qrsc mkinput <root>: writes the sample pad description "Input\PadHidSample.ini", a made-up HID
// pad, and checks that the engine's own parser takes it. Written only when its bytes change.
#include "input/PadDescription.h"
#include "kernel/files/File.h"
#include "kernel/system/Log.h"

#include <cstdio>
#include <cstring>

namespace
{
// A 12-byte report: buttons in bytes 1 and 2, the hat in the low half of byte 3, the sticks in
// bytes 4 to 7 (unsigned, centred), the triggers in bytes 8 and 9, a big-endian tilt in 10 and 11.
constexpr char kSample[] = "; A made-up HID pad: how each byte of its 12-byte input report reads.\r\n"
                           "[General]\r\n"
                           "API=HID\r\n"
                           "VPID=1209 0001\r\n"
                           "ModelId=PAD_SAMPLE\r\n"
                           "ModelLabel=Sample HID pad\r\n"
                           "ReportLengthMin=12\r\n"
                           "\r\n"
                           "[PadStickComponents]\r\n"
                           "LeftLeftRight=BufferUInt8 4\r\n"
                           "LeftUpDown=BufferUInt8 5\r\n"
                           "RightLeftRight=BufferUInt8 6\r\n"
                           "RightUpDown=BufferUInt8 7\r\n"
                           "LtRt=Axis 9 8\r\n"
                           "\r\n"
                           "[PadAxises]\r\n"
                           "LeftUp=StickComponent\r\n"
                           "LeftDown=StickComponent\r\n"
                           "LeftLeft=StickComponent\r\n"
                           "LeftRight=StickComponent\r\n"
                           "RightUp=StickComponent\r\n"
                           "RightDown=StickComponent\r\n"
                           "RightLeft=StickComponent\r\n"
                           "RightRight=StickComponent\r\n"
                           "Lt=BufferUInt8Unsigned 8\r\n"
                           "Rt=BufferUInt8Unsigned 9\r\n"
                           "DownX=BufferUInt16Signed 10\r\n"
                           "DownXScale=1.5\r\n"
                           "\r\n"
                           "[PadButtons]\r\n"
                           "ButtonQuadDown=BufferBit 1 0\r\n"
                           "ButtonQuadRight=BufferBit 1 1\r\n"
                           "ButtonQuadLeft=BufferBit 1 2\r\n"
                           "ButtonQuadUp=BufferBit 1 3\r\n"
                           "ShoulderLeft=BufferBit 1 4\r\n"
                           "ShoulderRight=BufferBit 1 5\r\n"
                           "TriggerLeft=Axis Lt\r\n"
                           "TriggerRight=Axis Rt\r\n"
                           "Back=BufferBit 2 0\r\n"
                           "Start=BufferBit 2 1\r\n"
                           "LeftStickThumb=BufferBit 2 2\r\n"
                           "RightStickThumb=BufferBit 2 3\r\n"
                           "DirectionalUp=Directional\r\n"
                           "DirectionalDown=Directional\r\n"
                           "DirectionalLeft=Directional\r\n"
                           "DirectionalRight=Directional\r\n"
                           "LeftStickUp=Axis LeftUp\r\n"
                           "LeftStickDown=Axis LeftDown\r\n"
                           "LeftStickLeft=Axis LeftLeft\r\n"
                           "LeftStickRight=Axis LeftRight\r\n"
                           "RightStickUp=Axis RightUp\r\n"
                           "RightStickDown=Axis RightDown\r\n"
                           "RightStickLeft=Axis RightLeft\r\n"
                           "RightStickRight=Axis RightRight\r\n"
                           "\r\n"
                           "[PadDirectional]\r\n"
                           "Mode=BufferUInt8ClockwiseStartUp 3 15 0 0\r\n"
                           "\r\n"
                           "[PadButtonLabels]\r\n"
                           "ButtonQuadDown=South\r\n"
                           "ButtonQuadRight=East\r\n"
                           "ButtonQuadLeft=West\r\n"
                           "ButtonQuadUp=North\r\n"
                           "ShoulderLeft=L\r\n"
                           "ShoulderRight=R\r\n"
                           "TriggerLeft=ZL\r\n"
                           "TriggerRight=ZR\r\n"
                           "Back=Select\r\n"
                           "Start=Start\r\n";
} // namespace

// Returns the tool's exit code: 0 when the file on disk holds the sample and parses, 1 at the
// first step that fails. The steps build on one another: the folder must exist before the write,
// and the write must come before the parse, which reads the file back from disk.
int MakeSampleInput(const char* root)
{
    qCTString<qChar> folder = FromPosixPath(root);
    // An empty root stays empty, so the path becomes the relative "Input\"; adding a separator to
    // it would give "\Input\", at the root of the drive. A root "data" becomes "data\", and one
    // that already ends in a separator gets no second one.
    if (!folder.IsEmpty() && !folder.EndsWith("\\"_qs))
        folder.Append("\\");
    // The closing separator is kept because the file name is appended straight after it below.
    folder.Append("Input\\");
    // CreateFolder is called only when the folder is missing, so its result for an existing folder
    // plays no part here.
    if (!FolderExists(folder) && !CreateFolder(folder, true))
    {
        qLogError("%s: the input folder could not be made", ToPosixPath(folder).c_str());
        return 1;
    }
    qCTString<qChar> path = folder;
    path.Append("PadHidSample.ini");
    qCTVector<u8> current;
    // sizeof counts the literal's closing zero as well (3 for "ab"); taking one off keeps a NUL
    // byte out of the file and out of the comparison.
    const u32 length = u32(sizeof(kSample) - 1);
    // The order matters: memcmp reads length bytes from current, so the count has to be checked
    // first. A failed read, as on a first run, just makes same false and leads to the write; a
    // longer file that begins with the sample differs by its count.
    const bool same = ReadBinaryFile(path, current) && current.GetCount() == length &&
                      std::memcmp(current.GetData(), kSample, length) == 0;
    // A failed write returns before the parse, so an older file left at this path is not judged in
    // the sample's place.
    if (!same && !WriteBinaryFile(path, kSample, length))
    {
        qLogError("%s: could not be written", ToPosixPath(path).c_str());
        return 1;
    }
    qSInputPadDescription description;
    // Runs for an unchanged file too, so a parser that stops taking the sample makes the command
    // fail even when nothing was written. Only the result counts; description is dropped.
    if (!ParsePadDescriptionFile(path, description))
    {
        // The file stays on disk after this failure: the next run finds its bytes the same, skips
        // the write and fails here again.
        qLogError("%s: the pad description does not parse", ToPosixPath(path).c_str());
        return 1;
    }
    // same still holds the state from before the write, so it tells which of the two happened.
    std::printf("%s: %s\n", ToPosixPath(path).c_str(), same ? "up to date" : "written");
    return 0;
}
