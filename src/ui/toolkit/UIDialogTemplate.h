// The records a dialog is built from in memory, in the layout of a Windows dialog template: a
// header with a caption and up to 20 items, each with its control class ordinal and text.
// Message boxes here go through SDL; the records keep the layout for tools that need it.
#pragma once

#include "kernel/containers/Vector.h"
#include "platform/Types.h"

class CXDialogItem
{
public:
    explicit CXDialogItem(u16 classOrdinal) : m_uClassOrdinal(classOrdinal) {}
    ~CXDialogItem() { delete[] m_pText; }
    CXDialogItem(const CXDialogItem&) = delete;
    CXDialogItem& operator=(const CXDialogItem&) = delete;

    void SetText(const char* text);
    const char* GetText() const { return m_pText ? m_pText : ""; }

    u32 m_uStyle = 0;
    u32 m_uExStyle = 0;
    i16 m_iX = 0, m_iY = 0, m_iWidth = 0, m_iHeight = 0;
    u16 m_uId = 0;
    u16 m_uClassOrdinal;

private:
    char* m_pText = nullptr;
};

class CXDialogTemplate
{
public:
    static constexpr u32 kMaxItems = 20;
    static constexpr u32 kMaxCaption = 1023;
    // The result of a build that could not get its memory.
    static constexpr i32 kResultNoMemory = 2;

    CXDialogTemplate() = default;
    ~CXDialogTemplate();
    CXDialogTemplate(const CXDialogTemplate&) = delete;
    CXDialogTemplate& operator=(const CXDialogTemplate&) = delete;

    // Cut at 1023 characters.
    void SetCaption(const char* caption);
    const char* GetCaption() const { return m_pCaption ? m_pCaption : ""; }
    // Takes the item; false (item deleted) once the template holds 20.
    bool AddItem(CXDialogItem* item);
    u32 GetItemCount() const { return m_uItemCount; }
    // The template's bytes; false (result set to kResultNoMemory) when they cannot be allocated.
    bool Build(qCTVector<u8>& out);
    // The size Build writes.
    u32 ComputeSize() const;

    u32 m_uStyle = 0;
    u32 m_uExStyle = 0;
    i16 m_iX = 0, m_iY = 0, m_iWidth = 0, m_iHeight = 0;
    void* m_pIcon = nullptr;
    i32 m_iResult = 0;
    bool m_bDone = false;

private:
    CXDialogItem* m_apItems[kMaxItems] = {};
    u32 m_uItemCount = 0;
    char* m_pCaption = nullptr;
};
