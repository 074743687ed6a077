// Text resources ("*.gm;*.txt"): the text is set by whoever edits it; the class has no loader of
// its own, so loading one through its library leaves it missing.
#pragma once

#include "resources/Library.h"

class qCTextStream : public qIResource
{
    Q_META_CLASS(qCTextStream, 0x014FF224u)

public:
    qCTextStream() = default;

    void MarkMissing() override
    {
        qIResource::MarkMissing();
        m_sText.Clear();
    }
    void Reset() override
    {
        m_sText.Clear();
        qIResource::Reset();
    }

    qCTString<> m_sText;
};

qCTLibrary<qCTextStream>& GetTextStreamLibrary();
// The text stream of ref from its library (null flags: the default ones).
qCTResourcePtr<qCTextStream> GetTextStream(const qCResourceRef& ref, const u32* flags);
