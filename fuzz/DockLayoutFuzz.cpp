// Dock layouts in object text or binary (the input's first bytes tell), applied to a dock manager
// with no docks: every dock entry becomes a floating dock in a window of its own, tab entries of
// the registered kind make windows whose nested state documents are read back. Nothing may crash or
// leak; once the windows are closed every dock is gone again.
#include "FuzzSupport.h"

#include "meta/MetaClass.h"
#include "ui/editor/UIDockTabWindow.h"
#include "ui/editor/DockWindowTestSupport.h"
#include "ui/editor/UiDockLayout.h"
#include "ui/toolkit/UIManager.h"

// A tool window whose state is a number and a text.
class qCFuzzStateWindow : public qCUIWindow
{
    Q_META_CLASS(qCFuzzStateWindow, 0x7E5D0C02u)

public:
    bool SerializeTabState(qISerializer& s) { return s.SerializeInt(m_iValue, "Value") && s.SerializeString(m_sNote, "Note"); }
    static void _RegisterMembers(qIMetaClass* meta)
    {
        AttachAdapter<qISaveRestoreAccess, qCTTabStateAccess<qCFuzzStateWindow>>(static_cast<qCMetaClass*>(meta));
    }
    i32 m_iValue = 0;
    qCTString<> m_sNote;
};
Q_META_CLASS_REGISTER(qCFuzzStateWindow, qCUIWindow, MetaClassOption_NoCopy, &qCFuzzStateWindow::_RegisterMembers)

namespace
{
qCUIWindow* MakeStateWindow(void*)
{
    return new qCFuzzStateWindow();
}

struct SDockWorld
{
    qCUIManager m_oManager;
    CDockTestWindowMgr m_oWindows;
    qCUIDesktop* m_pDesktop = nullptr;
    SDockWorld()
    {
        m_pDesktop = m_oManager.CreateDesktop(nullptr, "Main");
        m_pDesktop->SetSize(1280, 720);
        SetDockDesktop(m_pDesktop);
        GetUiDockManager()->RegisterTabKind(qCTString<>("StateWnd"), qCTString<>(),
                                            qCTDelegate<qCUIWindow*()>::FromFunction<&MakeStateWindow, void>(nullptr),
                                            qCTString<>("StateKind"), qCTString<>());
    }
};
} // namespace

Q_FUZZ_START_BEFORE_INPUTS(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    static SDockWorld world;
    qCUiDockLayout layout;
    if (FuzzLoadObject(data, size, layout))
    {
        qCUiDockManager& docks = *GetUiDockManager();
        Q_FUZZ_CHECK(docks.GetDocks().IsEmpty());
        ApplyLayout(layout, docks);
        // Each entry names a dock: a new one, or one an earlier entry of the same name made.
        Q_FUZZ_CHECK(docks.GetDocks().GetCount() <= layout.m_vDocks.GetCount());
        qCUiDockLayout again;
        CaptureLayout(again, docks);
        Q_FUZZ_CHECK(again.m_vDocks.GetCount() == docks.GetDocks().GetCount());
        world.m_oWindows.DestroyAll();
        world.m_oManager.FlushDeletions();
        world.m_pDesktop->DeleteChildren();
        Q_FUZZ_CHECK(docks.GetDocks().IsEmpty());
    }
    return 0;
}
