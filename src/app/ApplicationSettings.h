// The application settings: one process-wide reflected object, qGlApplicationSettings, owning a
// list of typed sections, each the settings of one engine area. It is stored as the object text
// file "ApplicationSettings" in the resource root. At start-up hook 3300 reads the file, the
// section hooks (3200) add a default section for every hooked class the file lacks, and hook 3100
// lets every section push its values into the engine. Shutdown deletes the sections.
//
// A section class plugs in through reflection: it derives from qIApplicationSettingsSection,
// registers its meta class (files create sections through it), and, when it must always exist,
// registers a start hook of priority 3200 that calls AddDefaultSection. Code finds a section by
// its class's type id (FindSection<T>). Main thread only.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "meta/Serializable.h"

class qCApplicationSettings;

class qIApplicationSettingsSection : public qISerializable
{
    Q_META_CLASS(qIApplicationSettingsSection, 0x001DA112u)

public:
    qCApplicationSettings* m_poSettings = nullptr; // owner; set when the section is added
    qCTString<qChar> m_sName;                      // display name

    // The owner as an object reference, then the name.
    bool Serialize(qISerializer& s) override;
    // Pushes the section's values into the engine's globals or modules.
    virtual void Apply() {}
    // Restores the section's default content for a kind of use (the mastering section strips
    // what the target platform kind does not ship). Nothing on the start, frame or stop roads
    // calls it.
    virtual void ResetToDefault(u32 kind) { (void)kind; }
    // The application name a section gives the program's title (the mastering section); null
    // for the others.
    virtual const qCTString<qChar>* GetApplicationName() const { return nullptr; }
};

class qCApplicationSettings : public qISerializable
{
    Q_META_CLASS(qCApplicationSettings, 0x001DA113u)

public:
    // Index-parallel: entry i of the ids is the type id of the class of section i. Order is
    // insertion order; a file may hold an id twice and lookups find the first.
    qCTVector<u32> m_vuSectionIds;
    qCTVector<qIApplicationSettingsSection*> m_vpSections;

    qCApplicationSettings() = default;
    // Shares the sections (the pointers are copied); only DeleteAllSections frees them.
    qCApplicationSettings(const qCApplicationSettings&) = default;
    qCApplicationSettings& operator=(const qCApplicationSettings&) = delete;

    // The ids as a vector of u32, then the sections as object references.
    bool Serialize(qISerializer& s) override;

    // Takes ownership of section and appends it under typeId; the section's owner becomes this.
    void AddSection(u32 typeId, qIApplicationSettingsSection* section);
    // The first section with typeId, or null.
    qIApplicationSettingsSection* FindSection(u32 typeId) const;
    bool HasSection(u32 typeId) const { return FindSection(typeId) != nullptr; }
    // For the ids of sections that hooks always create.
    qIApplicationSettingsSection* GetSection(u32 typeId) const { return FindSection(typeId); }
    template <class T>
    T* FindSection() const
    {
        // Entry i's id is always the class of section i (Load restores it for files).
        return static_cast<T*>(FindSection(T::kTypeId));
    }
    // Destroys every section, then empties both lists.
    void DeleteAllSections();

    // Adds a section of class typeId unless one is present: made through its meta class and named
    // name, or, for a null name, the class's label (its name without one). Returns the section
    // present or made; null (reported) when the class cannot be made.
    qIApplicationSettingsSection* AddDefaultSection(u32 typeId, const char* name);
    // Apply on every section, in list order.
    void ApplyAll();

    // The resource root, "ApplicationSettings", then ".ob" or ".ot".
    static qCTString<qChar> GetFilePath(bool binary);
    // Replaces the sections with those of the text file. A missing file leaves the settings empty;
    // one that cannot be read is reported (the file is left as it is) and leaves them empty too.
    bool Load();
    // binary reads the binary form Save(true) writes.
    bool LoadFrom(const qCTString<qChar>& path, bool binary = false);
    bool Save(bool binary);
};

// The settings of the process.
extern qCApplicationSettings qGlApplicationSettings;

// The process's settings from and to resource root + "ApplicationSettings": the text file is read
// (a failed read leaves no section); the save writes ".ob" when binary, else ".ot".
inline void LoadApplicationSettings() { (void)qGlApplicationSettings.Load(); }
inline bool LoadApplicationSettingsFile() { return qGlApplicationSettings.Load(); }
inline bool SaveApplicationSettingsFile(bool binary) { return qGlApplicationSettings.Save(binary); }

// Start hooks: 3300 reads the file (for applications with resources), 3100 applies every section.
void LoadApplicationSettingsHook(bool start);
void ApplyApplicationSettingsHook(bool start);
