// The vocabulary of product configurations (SKUs): platforms, distribution channels and the
// graphics back end each platform family's content is cooked for, with their label tables, and
// qCSkuGroup, a product on a platform with one cooking option per family. Mastering data only:
// the tools edit and store it, nothing in the game branches on it.
#pragma once

#include "kernel/text/String.h"
#include "meta/EnumMetaClass.h"
#include "meta/Serializable.h"

class qISerializer;

struct qSPlatform
{
    enum EType : u32
    {
        Win32, Win64, Mac, Linux, PS4, XOne, Switch, Android, Ios, PS5, XSeries, WinStore,
        Count
    };
    // The platform of a group or running SKU that names none; not a registered value.
    static constexpr u32 kNone = Count;
};

struct qSWinDistrib
{
    enum EType : u32 { Steam, NoDRM, DOVEL, EOS, Count };
};

struct qSMacDistrib
{
    enum EType : u32 { Steam, DOVEL, AppStore, Count };
};

struct qSSceDistrib
{
    enum EType : u32 { SCEE, SCEA, SCEJ, SCEAsia, Count };
};

struct qSWinCookingOptions
{
    enum EType : u32 { OpenGL, DX12, Count };
};

struct qSMacCookingOptions
{
    enum EType : u32 { OpenGL, Count };
};

struct qSXOneCookingOptions
{
    enum EType : u32 { DX11, DX12, Count };
};

struct qSXSeriesCookingOptions
{
    enum EType : u32 { DX12, Count };
};

struct qSPS4CookingOptions
{
    enum EType : u32 { Gnm, Count };
};

struct qSPS5CookingOptions
{
    enum EType : u32 { PGnm, Count };
};

struct qSSwitchCookingOptions
{
    enum EType : u32 { OpenGL, Count };
};

Q_META_ENUM(qSPlatform::EType, 0x130D0BD0u)
Q_META_ENUM(qSWinDistrib::EType, 0x1312548Du)
Q_META_ENUM(qSMacDistrib::EType, 0x1327E064u)
Q_META_ENUM(qSSceDistrib::EType, 0x131A43EDu)
Q_META_ENUM(qSWinCookingOptions::EType, 0x15285687u)
Q_META_ENUM(qSMacCookingOptions::EType, 0x15285C4Bu)
Q_META_ENUM(qSXOneCookingOptions::EType, 0x15285C51u)
Q_META_ENUM(qSXSeriesCookingOptions::EType, 0x15285C58u)
Q_META_ENUM(qSPS4CookingOptions::EType, 0x15285C5Du)
Q_META_ENUM(qSPS5CookingOptions::EType, 0x15285C61u)
Q_META_ENUM(qSSwitchCookingOptions::EType, 0x15285C64u)

// Label tables, indexed by value; the accessors take a value below the family's count.
extern const char* const kPlatformLabels[qSPlatform::Count];
extern const char* const kWinDistribLabels[qSWinDistrib::Count];
extern const char* const kMacDistribLabels[qSMacDistrib::Count];
extern const char* const kSceDistribLabels[qSSceDistrib::Count];
const char* GetWinCookingOptionLabel(u32 value);
const char* GetMacCookingOptionLabel(u32 value);
const char* GetXOneCookingOptionLabel(u32 value);
const char* GetXSeriesCookingOptionLabel(u32 value);
const char* GetPS4CookingOptionLabel(u32 value);
const char* GetPS5CookingOptionLabel(u32 value);
const char* GetSwitchCookingOptionLabel(u32 value);
// A platform's label; "None" for the no-platform value and anything past it.
const char* GetPlatformLabel(u32 platform);

// The folder names of the platforms ("Switch64" and "WinStore64" for Switch and WinStore);
// "None" past the last platform.
const char* GetPlatformFolderName(u32 platform);
bool IsMobilePlatform(u32 platform);
bool IsConsolePlatform(u32 platform);
bool IsWindowsDesktopPlatform(u32 platform);
bool IsXboxOrWinStorePlatform(u32 platform);
bool IsPlayStationPlatform(u32 platform);
// The text names a PC platform: it contains "Win32", "Win64", "Mac", "Linux" or "Pc".
bool IsPcPlatformName(const qCTStringRef<qChar>& text);

class qCSkuGroup : public qISerializable
{
    Q_META_CLASS(qCSkuGroup, 0x130C1029u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCTString<qChar> m_sProduct;
    qSPlatform::EType m_ePlatform = qSPlatform::EType(qSPlatform::kNone);
    qSWinCookingOptions::EType m_eWinCookingOptions = qSWinCookingOptions::OpenGL;
    qSMacCookingOptions::EType m_eMacCookingOptions = qSMacCookingOptions::OpenGL;
    qSXOneCookingOptions::EType m_eXOneCookingOptions = qSXOneCookingOptions::DX11;
    qSXSeriesCookingOptions::EType m_eXSeriesCookingOptions = qSXSeriesCookingOptions::DX12;
    qSPS4CookingOptions::EType m_ePS4CookingOptions = qSPS4CookingOptions::Gnm;
    qSPS5CookingOptions::EType m_ePS5CookingOptions = qSPS5CookingOptions::PGnm;
    qSSwitchCookingOptions::EType m_eSwitchCookingOptions = qSSwitchCookingOptions::OpenGL;

    qCSkuGroup() = default;
    qCSkuGroup(const qCSkuGroup&) = default;
    qCSkuGroup& operator=(const qCSkuGroup&) = default;

    // Product, platform, then (data of minor 1 on) the seven cooking options.
    bool Serialize(qISerializer& s) override;
    // Product "_" platform, then "_" and the cooking option for the Windows and XOne platforms.
    void GetClassLabel(qCTString<qChar>& out) const override;

    static void _RegisterMembers(qIMetaClass* meta);
};

template <>
struct qSIsRelocatable<qCSkuGroup> : std::true_type
{
};
