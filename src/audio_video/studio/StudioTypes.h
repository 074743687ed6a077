// The own audio layer's shared vocabulary: result codes, 128-bit ids and object handles. Every
// call of the layer answers a result; objects are handles (slot index and generation) checked on
// each call, so a handle whose object went away answers "invalid handle" instead of touching freed
// memory.
#pragma once

#include "platform/Types.h"

namespace qStudio
{
enum class Result : i32
{
    Ok = 0,
    ErrBadCommand,         // not allowed in the object's current state
    ErrEventNotFound,      // no event with that id or path
    ErrFileBad,            // a file that could not be read or decoded
    ErrFileNotFound,
    ErrFormat,             // an unsupported format (MP3)
    ErrInvalidHandle,      // a stale or null handle
    ErrInvalidParam,       // an argument out of range
    ErrMemory,
    ErrNotFound,           // no bus, VCA or parameter of that name
    ErrNotReady,           // the system is not initialised
    ErrOutputCreateBuffer, // the output device could not be opened in the asked format
    ErrOutputInit,         // no output device
    ErrHeaderMismatch,     // asked for a newer interface version than this layer's
    ErrAlreadyLoaded,      // a bank that is loaded already
    ErrChannelAlloc,       // no free channel
    ErrFileCutShort,       // a file that ends before the contents it declares
};

// The layer's own description of a result ("No error" for Ok).
const char* ErrorString(Result result);

// The interface version this layer offers.
constexpr u32 kVersion = 0x00020200u;

// A 128-bit id: four u32 words in the engine's id layout, zero meaning none.
struct Guid
{
    u32 m_auWords[4] = {0, 0, 0, 0};

    bool IsZero() const { return (m_auWords[0] | m_auWords[1] | m_auWords[2] | m_auWords[3]) == 0; }
    friend bool operator==(const Guid&, const Guid&) = default;
};

// Parses "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (braces optional) into the engine's id layout;
// false on any other text.
bool ParseGuid(const char* text, Guid& out);
// The engine's GUID form (lower case) in braces; buffer of at least 39 bytes.
void FormatGuid(const Guid& guid, char* buffer);

// One object of a kind: index into the kind's slots and the generation the slot had when the
// object was made. A zero generation is never issued, so a default handle is null.
template <int Kind>
struct THandle
{
    u32 m_uIndex = 0;
    u32 m_uGeneration = 0;

    bool IsNull() const { return m_uGeneration == 0; }
    friend bool operator==(const THandle&, const THandle&) = default;
};

using SoundHandle = THandle<0>;
using ChannelHandle = THandle<1>;
using SoundGroupHandle = THandle<2>;
using ChannelGroupHandle = THandle<3>;
using DspHandle = THandle<4>;
using BankHandle = THandle<5>;
using BusHandle = THandle<6>;
using VcaHandle = THandle<7>;
using EventDescriptionHandle = THandle<8>;
using EventInstanceHandle = THandle<9>;

struct Vector
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct Attributes3d
{
    Vector m_vPosition;
    Vector m_vVelocity;
    Vector m_vForward{0.0f, 0.0f, 1.0f};
    Vector m_vUp{0.0f, 1.0f, 0.0f};
};

enum class StopMode : u32
{
    AllowFadeOut = 0,
    Immediate = 1,
};

enum class PlaybackState : u32
{
    Playing = 0,
    Sustaining,
    Stopped,
    Starting,
    Stopping,
};

// Event instance callback types (bit masks).
enum : u32
{
    kEventCallbackStarted = 0x0001,
    kEventCallbackStartFailed = 0x0002,
    kEventCallbackStopped = 0x0004,
    kEventCallbackAll = 0xFFFFFFFFu,
};

// Sound creation modes (bit masks).
enum : u32
{
    kModeLoopOff = 0x00000001,
    kModeLoopNormal = 0x00000002,
    kMode2d = 0x00000008,
    kMode3d = 0x00000010,
    kModeCreateStream = 0x00000080,
    kModeCreateSample = 0x00000100,
    kModeOpenMemory = 0x00000800,
    kModeOpenRaw = 0x00001000,
    kModeNonBlocking = 0x00010000,
    // 3D roll-offs between the min and max distances, one at a time (linear when none is set):
    // inverse (min / distance, held beyond max), linear (1 to 0), linear-square (linear, squared).
    kMode3dInverseRolloff = 0x00100000,
    kMode3dLinearRolloff = 0x00200000,
    kMode3dLinearSquareRolloff = 0x00400000,
    kMode3dRolloffMask = kMode3dInverseRolloff | kMode3dLinearRolloff | kMode3dLinearSquareRolloff,
};

// The output format of the mixer.
constexpr u32 kOutputRate = 48000;
constexpr u32 kOutputChannels = 2;
} // namespace qStudio
