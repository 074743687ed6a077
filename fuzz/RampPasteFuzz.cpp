// Arbitrary clipboard text pasted into the three ramp editors and the colour picker's hex field,
// and arbitrary stored texts read back by the editor control's typed readers through an editor
// behaviour: a paste that does not read whole changes nothing, a hex text without three fields
// leaves the colour, and every reader answers.
#include "FuzzSupport.h"

#include "game_objects/EditorControlTestSupport.h"
#include "ui/toolkit/UIColorPickWindow.h"
#include "ui/toolkit/UIEdit.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIRamp.h"

#include <cmath>

namespace
{
template <class TEditor>
void Paste(const qCTString<>& text)
{
    TEditor editor;
    auto ramp = editor.GetRamp();
    ramp.SetKey(0.0f, {});
    ramp.SetKey(0.5f, {});
    editor.SetRamp(ramp);
    const auto before = editor.GetRamp();
    if (!editor.PasteText(text.CStr()))
    {
        const auto& after = editor.GetRamp();
        Q_FUZZ_CHECK(after.GetKeyCount() == before.GetKeyCount());
        for (u32 i = 0; i < after.GetKeyCount(); ++i)
            Q_FUZZ_CHECK(after.GetKeys()[i].m_fPosition == before.GetKeys()[i].m_fPosition);
        Q_FUZZ_CHECK(after.GetRangeMin() == before.GetRangeMin());
        return;
    }
    // Whatever was read evaluates and draws its bounds without faults.
    for (f32 t : {0.0f, 0.25f, 0.5f, 1.0f})
        (void)editor.GetRamp().Evaluate(t);
    editor.UpdateBounds();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    qCFuzzInput in(data, size);
    const u8 target = in.Byte() % 5;
    const qCTString<> text = in.Rest();
    switch (target)
    {
    case 0: Paste<qCUIFloatRamp>(text); break;
    case 1: Paste<qCUIVec2Ramp>(text); break;
    case 2: Paste<qCUIColorRamp>(text); break;
    case 3:
    {
        static qCUIManager* s_pManager = new qCUIManager();
        (void)s_pManager;
        static qCColorPickWindow* s_pPicker = new qCColorPickWindow();
        s_pPicker->SetColor({0.25f, 0.5f, 0.75f, 1.0f});
        s_pPicker->GetHexEdit()->SetText(text);
        // Parsed channels are clamped to 0..1, so a colour left at 9 means the text was not read.
        qCColor parsed(9.0f, 9.0f, 9.0f, 9.0f);
        parsed.FromHexString(s_pPicker->GetHexEdit()->GetText().CStr());
        s_pPicker->OnHexChange({s_pPicker->GetHexEdit(), true});
        // A text that is not read gives opaque white.
        if (parsed == qCColor(9.0f, 9.0f, 9.0f, 9.0f))
            parsed = qCColor(1.0f, 1.0f, 1.0f, 1.0f);
        Q_FUZZ_CHECK(s_pPicker->m_cColor == parsed);
        s_pPicker->GetMultiplierField()->SetText(text);
        s_pPicker->OnMultiplierChange({s_pPicker->GetMultiplierField(), true});
        Q_FUZZ_CHECK(std::isfinite(s_pPicker->m_fMultiplier));
        break;
    }
    default:
    {
        CTestEditorBehaviour behaviour;
        CEditorBehaviourScope scope(&behaviour);
        behaviour.m_oValues["k"] = text.CStr();
        const qCUiEditorControl& control = qCUiEditorControl::Get();
        qCColor colour(9.0f, 9.0f, 9.0f, 9.0f);
        f32 f = 0.0f;
        u32 u = 0;
        i32 i = 0;
        bool b = false;
        const bool read = control.GetColor("k", &colour);
        Q_FUZZ_CHECK(read || colour == qCColor(9.0f, 9.0f, 9.0f, 9.0f));
        Q_FUZZ_CHECK(control.GetFloat("k", &f) && control.GetUInt("k", &u) && control.GetInt("k", &i) &&
                     control.GetBool("k", &b));
        break;
    }
    }
    return 0;
}
