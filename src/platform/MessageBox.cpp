#include "platform/MessageBox.h"

#include <atomic>
#include <cstdio>

namespace
{
std::atomic<qTMessageBoxPresenter> gPresenter{nullptr};

const char* IconName(qEMessageBoxIcon icon)
{
    switch (icon)
    {
    case qEMessageBoxIcon::Warning:
        return "Warning";
    case qEMessageBoxIcon::Error:
        return "Error";
    case qEMessageBoxIcon::Question:
        return "Question";
    default:
        return "Information";
    }
}
} // namespace

qTMessageBoxPresenter SetMessageBoxPresenter(qTMessageBoxPresenter presenter)
{
    return gPresenter.exchange(presenter);
}

i32 ShowPlatformMessageBox(const char* text, const char* caption, qEMessageBoxIcon icon, i32 defaultAnswer)
{
    text = text ? text : "";
    caption = caption ? caption : "";
    if (const qTMessageBoxPresenter presenter = gPresenter.load())
        return presenter(text, caption, icon, defaultAnswer);
    std::fprintf(stderr, "[%s] %s: %s\n", IconName(icon), caption, text);
    return defaultAnswer;
}
