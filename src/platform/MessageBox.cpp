#include "platform/MessageBox.h"

#include <atomic>

namespace
{
std::atomic<qTMessageBoxPresenter> gPresenter{nullptr};
} // namespace

qTMessageBoxPresenter SetMessageBoxPresenter(qTMessageBoxPresenter presenter)
{
    return gPresenter.exchange(presenter);
}

bool ShowPlatformMessageBox(const char* text, const char* caption, qEMessageBoxIcon icon, i32 defaultAnswer,
                            i32& outAnswer)
{
    const qTMessageBoxPresenter presenter = gPresenter.load();
    if (!presenter)
    {
        outAnswer = defaultAnswer;
        return false;
    }
    outAnswer = presenter(text ? text : "", caption ? caption : "", icon, defaultAnswer);
    return true;
}
