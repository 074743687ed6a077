/*
 * Loads, edits, copies and stores materials, and keeps the library that shares them by path. A
 * load reads a text or binary file into the object; Serialize then steps through the stored fields
 * by minor version, repairs the shader name and resolves it through the shader library. Edits that
 * must reach the GPU sit between Lock and Unlock, because Unlock rebuilds an existing API object.
 * CreateApiObject hands the material to the render module and, for binary shadows, may first build
 * a companion copy with another shader.
 */
#include "render/Material.h"

#include "kernel/files/File.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "render/RenderModule.h"
#include "resources/ResourceDatabase.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/SerializableText.h"

#include <cstring>

namespace
{
const u32 kDefaultMaterialFlags = kMaterialLoadFlags;
const u32 kShaderFlags = ResourceLoad_CreateApiObject;
const u32 kTextureFlags = ResourceLoad_CreateApiObject;

// Holds the address of the default flags, not their value, so that constant must live as long as
// the library.
qCTLibrary<qCMaterial> gMaterialLibrary(&kDefaultMaterialFlags);

// Set while a binary-shadow companion is built: the companion is a copy of a material that asks
// for one, and must not build its own.
bool gBuildingShadowCompanion = false;

struct qSEnumText
{
    const char* m_pName;
    const char* m_pHelp;
};

// Indexed by the raw transparency value. The blank row at index 3 has to stay: without it
// "Additive" would move from 4 to 3 and the lookup for 4 would find no text.
constexpr qSEnumText kTransparencyTexts[MaterialTransparency_Count] = {
    {"Opaque", "No transparency"},
    {"Binary", "If alpha <= 0.5, pixel is discarded, else pixel is rendered as opaque"},
    {"Blend", "Color = Buffer Alpha * Buffer Color + (1.0 - CurrentAlpha) * Current Color\n"
              "Need to be rendered in a pass that handles transparency"},
    {"", ""},
    {"Additive", "Color = Buffer Alpha * Buffer Color + Current Color\n"
                 "Need to be rendered in a pass that handles transparency"},
};

constexpr qSEnumText kShadowTexts[MaterialShadow_Count] = {
    {"Opaque", "Opaque shadow"},
    {"Binary", "If alpha <= 0.5, pixel is discarded, else shadow is opaque"},
};

// Runs as the registration callback of the class. Registering a property can yield null, so labels
// are set only on what came back. The two multipliers are written through their UiSet methods,
// which rebuild the GPU object, rather than straight into the fields.
void FillMaterial(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Material"_qs);
    metaClass->SetVersion(qCMaterial::kVersionMajor, qCMaterial::kVersionMinor);
    metaClass->AddFileFilter("*.mat.ot"_qs);
    if (auto* shader = RegisterMetaProperty<qCMaterial>(meta, 0x02645CBDu, "UiGetShader"_qs, &qCMaterial::UiGetShader))
        shader->SetLabel("Shader"_qs);
    if (auto* exponent =
            RegisterMetaProperty<qCMaterial>(meta, 0x015D53ADu, "GetSpecExponentMul/UiSetSpecExponentMul"_qs,
                                             &qCMaterial::GetSpecExponentMul, &qCMaterial::UiSetSpecExponentMul))
        exponent->SetLabel("Spec exp multiplier"_qs);
    if (auto* intensity =
            RegisterMetaProperty<qCMaterial>(meta, 0x015D53B7u, "GetSpecIntensityMul/UiSetSpecIntensityMul"_qs,
                                             &qCMaterial::GetSpecIntensityMul, &qCMaterial::UiSetSpecIntensityMul))
        intensity->SetLabel("Spec intensity multiplier"_qs);
    gMaterialLibrary.m_uKind = 1;
}

// The file's archive and path, for reports.
void AppendMaterialName(const qCMaterial& material, qCTString<>& out)
{
    const qSResourceDbEntry* entry = material.GetDatabaseEntry();
    if (!entry)
    {
        out.Append("(dynamic material)"_qs);
        return;
    }
    if (entry->m_pArchive)
    {
        out.Append(entry->m_pArchive->GetName());
        out.AppendChar('\\');
    }
    out.Append(entry->GetRelativePath());
}

// Cuts the suffix in place and tells whether it was there; text without it is left as it was.
bool RemoveSuffix(qCTString<>& text, const qCTStringRef<>& suffix)
{
    if (!text.EndsWith(suffix))
        return false;
    text.Resize(text.GetLength() - suffix.GetLength());
    return true;
}

// The header is 10 characters; sizeof counts 11 with the terminator, hence the - 1. The length
// test comes first, so memcmp does not read past the end of an empty or shorter file.
bool StartsWithTextHeader(const qCTVector<u8>& bytes)
{
    static constexpr char kHeader[] = "//QPROJECT";
    return bytes.GetCount() >= sizeof(kHeader) - 1 && std::memcmp(bytes.GetData(), kHeader, sizeof(kHeader) - 1) == 0;
}

// A material file in either object format: the text form is recognised by its header line.
bool ReadMaterialFile(qCMaterial& material, const qCTString<>& path)
{
    qCTVector<u8> bytes;
    if (!ReadBinaryFile(qCFilePath(path), bytes))
        return false;
    if (StartsWithTextHeader(bytes))
    {
        // The file's bytes carry no terminator, so the text is built from pointer and count.
        const qCTString<qChar> text(qCTStringRef<qChar>(reinterpret_cast<const qChar*>(bytes.GetData()),
                                                        bytes.GetCount()));
        return LoadObjectFromTextString(&material, text);
    }
    return LoadObjectFromBinaryBuffer(&material, bytes);
}

// Reads a string nobody keeps any more. It still has to be consumed, or the next field would be
// read from the wrong place.
bool SerializeDroppedString(qISerializer& s)
{
    qCTString<> dropped;
    return s.SerializeString(dropped, "");
}
} // namespace

Q_META_CLASS_REGISTER(qCMaterial, qIResource, MetaClassOption_NoCopy, &FillMaterial)
Q_META_RESOURCE_REF_INSTANCE(qCTResourceRef<qCMaterial>)

qCTLibrary<qCMaterial>& GetMaterialLibrary()
{
    return gMaterialLibrary;
}

// Null flags mean the defaults. The result lands in slot, which may end up holding the
// placeholder; that is logged only when the caller named a real path, not for an empty path or the
// default one.
void GetMaterial(const qCResourceRef& path, qCMaterialPtr& slot, const u32* flags)
{
    gMaterialLibrary.GetResource(path, flags ? flags : &kDefaultMaterialFlags, slot);
    // A path outside every archive gets the library's placeholder, which names no file.
    if (slot && slot.Get() == gMaterialLibrary.GetCurrentDefaultResource() && !path.IsEmpty() &&
        path != qCResourceRef::GetDefaultResourcePath())
        qLogError("Material %s\\%s is missing or cannot be read: it is drawn with the placeholder",
                  path.GetFolder().CStr(), path.GetName().CStr());
}

qCMaterialPtr CreateDynamicMaterial()
{
    qCMaterialPtr material;
    GetMaterial(qCResourceRef::GetDynamicPath(), material);
    return material;
}

// Copies by saving the source to a memory buffer and loading that into a new dynamic material, so
// the copy gets exactly what Serialize stores. A null source gives a null pointer, and so does a
// failed round trip, which drops the half-filled copy. The const_cast is there because saving and
// loading share one non-const path.
qCMaterialPtr CloneMaterial(const qCMaterial* source)
{
    if (!source)
        return qCMaterialPtr();
    qCMaterialPtr copy = CreateDynamicMaterial();
    if (!copy)
        return copy;
    qCTVector<u8> bytes;
    if (!SaveObjectToBinaryBuffer(const_cast<qCMaterial*>(source), bytes) || !LoadObjectFromBinaryBuffer(copy.Get(), bytes))
    {
        qCTString<> name;
        AppendMaterialName(*source, name);
        qLogError("Material %s could not be copied", name.CStr());
        return qCMaterialPtr();
    }
    return copy;
}

// Only switches fields on; one that does not apply stays as the caller passed it in.
void AddMaterialVariantFields(const qCMaterial& material, u64& key, bool shadowPass, bool fog)
{
    using namespace qShaderVariantKey;
    // The shadow pass follows the shadow mode and the other passes follow m_bBinaryDiscard, so a
    // material may discard pixels in its shadow and not in its colour, or the reverse.
    const bool discard = shadowPass ? material.m_eShadowMode == MaterialShadow_Binary : material.m_bBinaryDiscard;
    if (discard)
        SetField(key, ShaderVariantField_BinaryDiscard, 1);
    // Fog needs both the material's flag and the caller's. Additive fog is a refinement of it:
    // with fog off, m_bAdditiveFog has no effect on the key.
    if (material.m_bFog && fog)
    {
        SetField(key, ShaderVariantField_LinearFog, 1);
        if (material.m_bAdditiveFog)
            SetField(key, ShaderVariantField_AdditiveFog, 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Tables

const char* qCMaterial::GetTransparencyName(u32 value)
{
    // A value beyond the table gives an empty string, not null, so callers can print the result
    // directly. The three lookups below keep the same rule.
    return value < MaterialTransparency_Count ? kTransparencyTexts[value].m_pName : "";
}

const char* qCMaterial::GetTransparencyHelp(u32 value)
{
    return value < MaterialTransparency_Count ? kTransparencyTexts[value].m_pHelp : "";
}

const char* qCMaterial::GetShadowModeName(u32 value)
{
    return value < MaterialShadow_Count ? kShadowTexts[value].m_pName : "";
}

const char* qCMaterial::GetShadowModeHelp(u32 value)
{
    return value < MaterialShadow_Count ? kShadowTexts[value].m_pHelp : "";
}

// ---------------------------------------------------------------------------------------------
// Life and resource operations

qCMaterial::~qCMaterial()
{
    m_pBinaryShadowMaterial.Release();
}

// Clears the dirty bits, so whatever is set afterwards describes changes made since this call.
void qCMaterial::Lock()
{
    m_bLocked = true;
    m_uDirty = 0;
}

void qCMaterial::Unlock()
{
    // Rebuilds only what already existed; a material without an API object stays without one. If
    // the rebuild fails the state drops to 0, and later Unlocks no longer try.
    if (m_iHasApiObject == 1)
        m_iHasApiObject = CreateApiObject() ? 1 : 0;
    m_bLocked = false;
}

// Adds what the shader and the set textures refer to. Parameters of other types fail the cast and
// are skipped, as are texture parameters holding nothing.
void qCMaterial::CollectReferences(qCTVector<qCResourceRef>& out) const
{
    qIResource::CollectReferences(out);
    if (qCShader* shader = m_oShader.Get())
        shader->CollectReferences(out);
    for (const qIShaderParam* param : m_oParams.GetParams())
        if (const auto* texture = dynamic_cast<const qCTextureShaderParam*>(param); texture && texture->m_tValue)
            texture->m_tValue->CollectReferences(out);
}

// The companion is made only when the shadow mode is binary and the shader names a separate shader
// for it. Failing to make one does not fail the call; the material's own GPU object is still
// created.
bool qCMaterial::CreateApiObject()
{
    qCShader* shader = m_oShader.Get();
    if (m_eShadowMode == MaterialShadow_Binary && shader && !shader->m_sBinaryShadowShader.IsEmpty() &&
        !gBuildingShadowCompanion)
    {
        // Must be set before CloneMaterial: the clone takes over the same shadow mode and shader,
        // so creating its API object would otherwise clone again without end. It stays set through
        // the companion's Unlock, which can create that object too.
        gBuildingShadowCompanion = true;
        const qCTString<> companionShader(shader->m_sBinaryShadowShader);
        m_pBinaryShadowMaterial = CloneMaterial(this);
        if (qCMaterial* companion = m_pBinaryShadowMaterial.Get())
        {
            // The shader is swapped under the lock so that Unlock rebuilds the companion's API
            // object, if it has one, with the shadow shader.
            companion->Lock();
            companion->SetShader(companionShader);
            companion->Unlock();
        }
        gBuildingShadowCompanion = false;
    }
    qIRenderModule* module = qIRenderModule::GetInstance();
    // Without a render module there is nothing to create, and that counts as success.
    return module ? module->CreateMaterialGpuObject(*this) : true;
}

bool qCMaterial::ReleaseApiObject()
{
    qIRenderModule* module = qIRenderModule::GetInstance();
    return module ? module->DestroyMaterialGpuObject(*this) : true;
}

// Turns the material into its own placeholder: parameters emptied, then a plain emissive shader in
// opaque magenta (1, 0, 1, 1), with pass modes B and C at 0 whatever the file had set.
void qCMaterial::MarkMissing()
{
    // The library's own placeholder has no file to name.
    const qSResourceDbEntry* entry = m_pDatabaseEntry;
    if (entry && entry->GetRelativePath() != ">DEFRSC"_qs)
    {
        qCTString<> name;
        AppendMaterialName(*this, name);
        qLogError("Material %s is missing or cannot be read: it is drawn with the placeholder", name.CStr());
    }
    m_bMissing = true;
    m_bPlaceholder = true;
    // What a refused file left half read must not hide the placeholder's colour.
    m_oParams.Clear();
    SetShader("u_EmissiveColor"_qs);
    m_oParams.AddVec4Param(qCHashId("u_EmissiveColor"_qs))->SetValue(qCVec4(1.0f, 0.0f, 1.0f, 1.0f));
    m_uPassModeB = 0;
    m_uPassModeC = 0;
}

// Drops the shader, the parameters and the load state. The API object is only marked as absent
// here; destroying it is the work of ReleaseApiObject. Settings such as cull mode, fog and the
// pass modes keep their values.
void qCMaterial::Reset()
{
    m_oShader.Clear();
    m_oShader.UpdateEmpty();
    m_oShader.Release();
    m_oParams.Clear();
    m_uLoaded = 0;
    m_bMissing = false;
    m_iHasApiObject = 0;
    m_bPlaceholder = false;
}

// An empty read path counts as a failed load, without trying to open anything.
bool qCMaterial::Load()
{
    qCTString<> path;
    GetReadPath(path);
    return !path.IsEmpty() && ReadMaterialFile(*this, path);
}

// Reads the given file into this object; the database entry is not consulted or changed.
bool qCMaterial::LoadFile(const qCTString<>& path)
{
    return ReadMaterialFile(*this, path);
}

// ---------------------------------------------------------------------------------------------
// Editing

void qCMaterial::ResolveShader()
{
    // An empty reference is left alone. Otherwise the library fills the pointer held inside the
    // reference itself, so path and shader stay together.
    if (m_oShader.IsEmpty())
        return;
    GetShaderLibrary().GetResource(m_oShader, &kShaderFlags, m_oShader.GetPointer());
}

// Takes a bare shader name, not a file. The render module chooses the file name; without a module
// "u_EmissiveColor" becomes "u_EmissiveColor.px.ot" in the "shaders" folder. The shader is
// resolved at once, but an existing API object is rebuilt only by a surrounding Lock and Unlock.
void qCMaterial::SetShader(const qCTStringRef<>& name)
{
    qCTString<> file;
    if (qIRenderModule* module = qIRenderModule::GetInstance())
        module->MakeShaderFileName(qCTString<>(name), file);
    else
        file.AssignConcat2(name, ".px.ot"_qs);
    m_oShader.Set("shaders"_qs, file);
    m_oShader.UpdateEmpty();
    ResolveShader();
    m_uDirty |= MaterialDirty_Shader;
}

void qCMaterial::SetShaderRef(const qCResourceRef& ref)
{
    // Setting the same reference again costs nothing and keeps the resolved shader.
    if (ref == static_cast<const qCResourceRef&>(m_oShader))
        return;
    m_oShader.Release();
    m_oShader.Set(ref.GetFolder(), ref.GetName());
    m_oShader.UpdateEmpty();
    ResolveShader();
}

// Looks in the parameters of the shader variant for this key, not in the material's own list, so
// the answer can differ between keys. No shader or no such variant gives false.
bool qCMaterial::HasParam(const qCHashId& id, const u64& key)
{
    qCShader* shader = m_oShader.Get();
    if (!shader)
        return false;
    const qCShaderVariantPtr* variant = shader->GetVariant(key, nullptr);
    return variant && *variant && (*variant)->m_oParams.FindParam(id) != nullptr;
}

void qCMaterial::UiSetSpecExponentMul(f32 value)
{
    // The value has to change between Lock and Unlock, since Unlock is what builds the GPU object
    // from it.
    Lock();
    m_fSpecExponentMul = value;
    Unlock();
}

void qCMaterial::UiSetSpecIntensityMul(f32 value)
{
    Lock();
    m_fSpecIntensityMul = value;
    Unlock();
}

// Fills empty texture slots with files whose names match the base file. A slot that already holds
// a texture is never replaced, and a missing parameter or file just leaves that slot as it is.
void qCMaterial::AssignTexturesByName()
{
    // The base: the diffuse texture's file, else the material's own.
    const qSResourceDbEntry* base = nullptr;
    if (const auto* diffuse = dynamic_cast<const qCTextureShaderParam*>(m_oParams.FindParam(qCHashId("u_diffuse"_qs)));
        diffuse && diffuse->IsSet() && diffuse->m_tValue)
        base = diffuse->m_tValue->GetDatabaseEntry();
    if (!base)
        base = m_pDatabaseEntry;
    if (!base || !base->m_pArchive)
        return;
    const qCTString<>& relative = base->GetRelativePath();
    const i32 slash = relative.LastIndexOf('\\');
    // The search for the dot starts after the last backslash, so a dot in a folder name does not
    // cut the path. For "env.a\rock.x.png" the slash is at 5, the scan starts at 6 and stops at
    // 10, giving "env.a\rock"; the normal map is then sought as "env.a\rock_Normal.png". Without a
    // backslash the index is -1 and the scan starts at 0.
    u32 stemLength = u32(slash + 1);
    while (stemLength < relative.GetLength() && relative.GetData()[stemLength] != '.')
        ++stemLength;
    const qCTString<> stem(qCTStringRef<>(relative.GetData(), stemLength));

    const auto assign = [&](const char* paramName, const char* suffix) {
        auto* param = dynamic_cast<qCTextureShaderParam*>(m_oParams.FindParam(qCHashId(qCTStringRef<>(paramName))));
        if (!param || param->m_tValue)
            return false;
        qCTString<> path(stem);
        path.Append(qCTStringRef<>(suffix));
        path.Append(".png"_qs);
        const qSResourceDbEntry* entry = base->m_pArchive->FindEntry(path);
        // An entry also counts when its source file is gone but a cooked path is recorded.
        if (!entry || (!entry->FileExists() && entry->m_sCookedPath.IsEmpty()))
            return false;
        qCTexturePtr texture;
        GetTextureLibrary().GetResource(qCResourceRef(base->m_pArchive->GetName(), path), &kTextureFlags, texture);
        if (!texture)
            return false;
        param->SetValue(texture);
        return true;
    };
    assign("u_diffuse", "");
    assign("u_normal", "_Normal");
    // The roughness file is a second choice. A slot that was already filled makes both calls
    // return false, so it is not overwritten either way.
    if (!assign("u_specmap", "_Specmap"))
        assign("u_specmap", "_Roughness");
}

// Changes the textures themselves, so other holders of the same texture see the new wrap too.
// Those already at 1 are skipped, which spares them a Lock and Unlock.
void qCMaterial::ClampTexturesToEdge()
{
    for (qIShaderParam* param : m_oParams.GetParams())
    {
        auto* holder = dynamic_cast<qCTextureShaderParam*>(param);
        qCTexture* texture = holder ? holder->m_tValue.Get() : nullptr;
        if (!texture || texture->m_eWrap == 1)
            continue;
        texture->Lock();
        texture->SetWrap(1);
        texture->Unlock();
    }
}

// ---------------------------------------------------------------------------------------------
// Stored form

bool qCMaterial::SerializeLegacyHead(qISerializer& s, u32 minor, qCTString<>& legacyShader)
{
    // Reads the fields that only older files have at this point; from minor 17 on nothing is read
    // here. Values without a use today are still read, one by one and in stored order, because the
    // fields that follow depend on the position.
    if (minor <= 5 && (!s.SerializeString(legacyShader, "") || !SerializeDroppedString(s)))
        return false;
    if (minor <= 16)
    {
        f32 dropped[4];
        for (f32& value : dropped)
            if (!s.SerializeFloat(value, ""))
                return false;
    }
    if (minor <= 6)
    {
        bool passB = false;
        if (!s.SerializeBool(passB, ""))
            return false;
        m_uPassModeB = passB ? 1 : 0;
    }
    if (minor <= 16)
    {
        bool dropped[2];
        if (!s.SerializeBool(dropped[0], "") || !s.SerializeBool(dropped[1], ""))
            return false;
        // Minor 0 stored a single texture slot, later ones a fixed number. Each slot is a flag,
        // followed by two strings only if the flag is set.
        const u32 slots = minor == 0 ? 1 : kLegacyTextureSlots;
        for (u32 i = 0; i < slots; ++i)
        {
            bool present = false;
            if (!s.SerializeBool(present, ""))
                return false;
            if (present && (!SerializeDroppedString(s) || !SerializeDroppedString(s)))
                return false;
        }
    }
    // Older names carried the back end's extension.
    if (legacyShader.IndexOf('.') >= 0)
    {
        RemoveSuffix(legacyShader, ".gl.vx"_qs);
        RemoveSuffix(legacyShader, ".gl.px"_qs);
    }
    if (legacyShader.IsEmpty())
        legacyShader.Assign("u_Diffuse"_qs);
    // Up to minor 5 the shader was a plain name, so the reference is built here: "u_Diffuse.gl.px"
    // has become "u_Diffuse" above and now gives "u_Diffuse.px.ot". Newer files store the
    // reference itself, and Serialize reads it later. Resolving waits until the end of Serialize.
    if (minor <= 5)
    {
        qCTString<> file(legacyShader);
        file.Append(".px.ot"_qs);
        m_oShader.Release();
        m_oShader.Set("shaders"_qs, file);
        m_oShader.UpdateEmpty();
    }
    return true;
}

// Brings a loaded name to the ".px.ot" form; an empty one gets the diffuse shader.
void qCMaterial::FixShaderName()
{
    if (m_oShader.IsEmpty())
    {
        m_oShader.Set("shaders"_qs, "u_Diffuse.px.ot"_qs);
        m_oShader.UpdateEmpty();
        return;
    }
    if (m_oShader.m_sName.EndsWith(".px.ot"_qs))
        return;
    // Two rounds, because the endings can be stacked in either order: "a.vx.px" loses ".px" in the
    // first round and ".vx" only in the second, then becomes "a.px.ot".
    RemoveSuffix(m_oShader.m_sName, ".vx"_qs);
    RemoveSuffix(m_oShader.m_sName, ".px"_qs);
    RemoveSuffix(m_oShader.m_sName, ".vx"_qs);
    RemoveSuffix(m_oShader.m_sName, ".px"_qs);
    m_oShader.m_sName.Append(".px.ot"_qs);
}

bool qCMaterial::SerializePasses(qISerializer& s)
{
    // Each pass carries its own version number, written as 1 and not checked on reading.
    return SerializeVectorWith(s, m_vPasses, [](qISerializer& io, qSMaterialPass& pass, const char*) {
        u32 version = 1;
        return io.SerializeUInt(version, "") && io.SerializeBool(pass.m_bEnabled, "") &&
               io.SerializeInt(pass.m_iPassId, "") && io.SerializeInt(pass.m_iValue, "");
    });
}

// One routine for saving and loading, so the order of the calls is the file format. A field added
// in minor N is guarded by minor >= N, and an older file leaves that member at its present value.
// Removed fields are read for the range of versions that had them. The first failure ends the
// call, with the earlier fields already changed.
bool qCMaterial::Serialize(qISerializer& s)
{
    if (!qIGpuResource::Serialize(s))
        return false;
    // Only the parameters can hold references of a load being undone.
    if (s.IsReleasing())
        return s.SerializeObject(m_oParams, "");
    const bool saving = s.IsSaving();
    // Saving uses the current version; loading uses the one recorded in the file for this class.
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;

    if (!s.SerializeUInt(m_eTransparency, ""))
        return false;
    // Files may still hold the retired value; it is turned into opaque before anything uses it.
    if (!saving && m_eTransparency == MaterialTransparency_Retired)
        m_eTransparency = MaterialTransparency_Opaque;
    if (!saving)
    {
        qCTString<> legacyShader;
        if (!SerializeLegacyHead(s, minor, legacyShader))
            return false;
    }
    if (minor >= 3 && !s.SerializeObject(m_oParams, ""))
        return false;
    if (minor >= 4 && (!s.SerializeFloat(m_fSpecExponentMul, "") || !s.SerializeFloat(m_fSpecIntensityMul, "")))
        return false;
    // Pass mode C was a bool in minors 5 and 6 only; from 7 on B and C are stored as numbers
    // further down.
    if (!saving && (minor == 5 || minor == 6))
    {
        bool passC = false;
        if (!s.SerializeBool(passC, ""))
            return false;
        m_uPassModeC = passC ? 1 : 0;
    }
    if (minor >= 6)
    {
        if (!saving)
            m_oShader.Release();
        if (!m_oShader.Serialize(s))
            return false;
    }
    if (!saving)
        FixShaderName();
    if (minor >= 7 && (!s.SerializeUInt(m_uPassModeB, "") || !s.SerializeUInt(m_uPassModeC, "")))
        return false;
    if (!saving && minor >= 8 && minor <= 20)
    {
        bool dropped = false;
        if (!s.SerializeBool(dropped, ""))
            return false;
    }
    if (minor >= 9 && !s.SerializeUInt(m_eCullMode, ""))
        return false;
    if (!saving && minor >= 10 && minor <= 21)
    {
        if (!s.SerializeString(m_sLegacyName, ""))
            return false;
        m_uCachedKey = 0;
    }
    if (minor >= 25 && !s.SerializeBool(m_bBinaryDiscard, ""))
        return false;
    if (minor >= 23)
    {
        if (!saving)
            m_uCachedKey = 0;
        if (!SerializePasses(s))
            return false;
    }
    if (minor >= 11)
    {
        if (minor <= 17)
        {
            bool passA = false;
            if (!s.SerializeBool(passA, ""))
                return false;
            // The old bool maps to 1 or 2, so a file up to minor 17 never yields 0. From minor 18
            // the number is stored as it is.
            m_uPassModeA = passA ? 1 : 2;
        }
        else if (!s.SerializeUInt(m_uPassModeA, ""))
            return false;
    }
    if (!saving && minor >= 12 && minor <= 20)
    {
        u32 dropped[4];
        for (u32& value : dropped)
            if (!s.SerializeUInt(value, ""))
                return false;
    }
    if (minor >= 13 && !s.SerializeBool(m_bFullVertexInputs, ""))
        return false;
    if (minor >= 14 && (!s.SerializeUInt(m_auExtra[0], "") || !s.SerializeUInt(m_auExtra[1], "")))
        return false;
    if (minor >= 15 && !s.SerializeBool(m_bWireframe, ""))
        return false;
    if (minor >= 16 && !s.SerializeBool(m_bFog, ""))
        return false;
    if (minor >= 25 && !s.SerializeBool(m_bAdditiveFog, ""))
        return false;
    if (minor >= 19 && !s.SerializeUInt(m_eShadowMode, ""))
        return false;
    if (minor >= 20 && !s.SerializeBool(m_bInstancing, ""))
        return false;

    if (!saving)
    {
        // The pipelines bring the pass list in step with their own passes.
        if (!m_bLocked)
        {
            // Skipped when the caller already holds the lock: an inner Unlock would end that lock
            // early and rebuild the API object before the caller is done.
            Lock();
            if (qIRenderModule* module = qIRenderModule::GetInstance())
                module->NotifyMaterialLoaded(this);
            Unlock();
        }
        // Up to minor 24 there was no discard flag in the file, and binary transparency alone
        // implied it. From 25 the stored flag decides, whatever the transparency.
        if (minor <= 24 && m_eTransparency == MaterialTransparency_Binary)
            m_bBinaryDiscard = true;
    }
    // Comes after FixShaderName, since the lookup needs the final file name. The outcome is not
    // checked: a shader that cannot be found does not make the load fail.
    ResolveShader();
    return true;
}
