// Shader resources: one per shader file of the "shaders" archive. A shader reads nothing itself:
// it hands out its compiled variants, one per variant key, made on first request on the main
// thread, and names the companion shader used for shadows with binary discard.
#pragma once

#include "render/ShaderVariant.h"

#include <mutex>

class qCShader : public qIResource
{
    Q_META_CLASS(qCShader, 0x02637F6Eu)

public:
    qCShader() = default;
    qCShader(const qCShader&) = delete;
    qCShader& operator=(const qCShader&) = delete;
    ~qCShader() override;

    // The variant slot of key, made when absent. Only the main thread makes variants: another
    // thread gets null and, with pending given, the flag set, and asks again later. The slot stays
    // valid until the map is emptied (Reset, ReleaseApiObject, Load, destruction).
    const qCShaderVariantPtr* GetVariant(const u64& key, bool* pending);
    // The slot of key when the variant exists; null otherwise. Any thread.
    const qCShaderVariantPtr* FindVariant(const u64& key) const;
    u32 GetVariantCount() const;

    // With a GPU object: refreshes it again (the GPU state stays).
    void Unlock() override;
    // Finds the binary-shadow companion, then the render module's answer.
    bool CreateApiObject() override;
    // Empties the variant map, then the render module's answer.
    bool ReleaseApiObject() override;
    // The content of a shader without cooked variants: an empty map.
    bool Load() override;
    // Empties the map and forgets the GPU state.
    void Reset() override;
    bool LoadsCookedCopy() const override;
    // Nothing is read.
    bool LoadFile(const qCTString<>&) override { return true; }

    // Name (no folder, no extension) of the companion shadow shader; empty when there is none.
    qCTString<> m_sBinaryShadowShader;

    struct qSVariantEntry
    {
        u64 m_uKey;
        // Kept on the heap so that slots handed out stay put while the map grows.
        qCShaderVariantPtr* m_pSlot;
    };

private:

    // Index of the first entry whose key is greater than key.
    u32 _UpperBound(u64 key) const;
    const qCShaderVariantPtr* _Find(u64 key) const;
    void _EmptyVariants();

    mutable std::mutex m_oVariantsMutex;
    qCTVector<qSVariantEntry> m_vVariants; // sorted by key, unsigned
};

template <>
struct qSIsRelocatable<qCShader::qSVariantEntry> : std::true_type
{
};

using qCShaderPtr = qCTResourcePtr<qCShader>;

qCTLibrary<qCShader>& GetShaderLibrary();
// The shader of that name in the "shaders" archive, through the shader library (flags null: the
// library's default ones).
void GetShader(const qCTStringRef<>& name, qCShaderPtr& slot, const u32* flags = nullptr);
