// Links between levels: a level names the levels that load with it, as neighbours (one level
// deep) and as sub-levels (followed recursively). The level set follows a link only when its
// flags meet the manager's link mask.
#pragma once

#include "kernel/containers/Vector.h"
#include "meta/Serializable.h"
#include "resources/ResourceRef.h"

class qISerializer;

class qCGameLevelLink
{
    Q_META_VALUE_CLASS(qCGameLevelLink, 0x13E1610Fu)

public:
    static constexpr u32 kNewLinkFlags = 1;

    qCGameLevelLink() = default;
    qCGameLevelLink(const qSResourcePath& path, u32 flags) : m_oRef(path), m_uFlag(flags) {}

    // u32 1 (the element's version, ignored when read), the path's folder and name, the flags.
    bool Serialize(qISerializer& s);
    // "(Empty)" for an empty path, else folder + "/" + name.
    void GetLabel(qCTString<qChar>& out) const { m_oRef.GetDisplayText(out); }

    qSResourcePath m_oRef;
    u32 m_uFlag = kNewLinkFlags;
};

template <>
struct qSIsRelocatable<qCGameLevelLink> : std::true_type
{
};

using qCGameLevelLinkVector = qCTVector<qCGameLevelLink>;

// Folder first, then name, each as unsigned bytes (a shorter prefix first).
bool LevelLinkLess(const qCGameLevelLink& a, const qCGameLevelLink& b);
void SortLevelLinks(qCGameLevelLinkVector& links);

class qCGameLevelLinks : public qISerializable
{
    Q_META_CLASS(qCGameLevelLinks, 0x06494583u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCGameLevelLinks() = default;
    qCGameLevelLinks(const qCGameLevelLinks&) = default;
    qCGameLevelLinks& operator=(const qCGameLevelLinks&) = default;

    // The neighbour links, then the sub-level links. Files of version 1.2 and older hold unique
    // ids (followed, before 1.2, by a third list that is dropped); they become links with the
    // new-link flags. Both lists are sorted afterwards.
    bool Serialize(qISerializer& s) override;
    void Clear()
    {
        m_vNeighbours.Clear();
        m_vSubLevels.Clear();
    }

    void* m_pUnused = nullptr;
    qCGameLevelLinkVector m_vNeighbours;
    qCGameLevelLinkVector m_vSubLevels;
};
