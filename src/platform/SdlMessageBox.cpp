#include "platform/SdlMessageBox.h"

#include <cstdlib>
#include <cstring>

#include <SDL.h>

namespace
{
bool IsHeadlessDriver(const char* driver)
{
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                      std::strcmp(driver, "evdev") == 0);
}

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0];
}

u32 IconFlags(qEMessageBoxIcon icon)
{
    switch (icon)
    {
    case qEMessageBoxIcon::Error:
        return SDL_MESSAGEBOX_ERROR;
    case qEMessageBoxIcon::Warning:
        return SDL_MESSAGEBOX_WARNING;
    default:
        // SDL has no question icon.
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

// Shows the box; the id of the button pressed, -2 when closed without one, -1 when not shown.
i32 Show(const char* text, const char* caption, qEMessageBoxIcon icon, const SDL_MessageBoxButtonData* buttons,
         int count)
{
    if (!HasSdlMessageBoxDisplay())
        return -1;
    SDL_MessageBoxData box{};
    box.flags = IconFlags(icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = nullptr;
    box.title = caption ? caption : "";
    box.message = text ? text : "";
    box.numbuttons = count;
    box.buttons = buttons;
    box.colorScheme = nullptr;
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) < 0)
        return -1;
    return pressed < 0 ? -2 : pressed;
}
} // namespace

bool HasSdlMessageBoxDisplay()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return !IsHeadlessDriver(SDL_GetCurrentVideoDriver());
    // SDL reads the driver from the environment when video starts; the hint may say it first.
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!driver || !driver[0])
        driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && driver[0])
        return !IsHeadlessDriver(driver) && (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"));
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

i32 PresentSdlMessageBox(const char* text, const char* caption, qEMessageBoxIcon icon, i32)
{
    const SDL_MessageBoxButtonData ok{
        SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, qMessageBoxAnswerOk, "OK"};
    const i32 answer = Show(text, caption, icon, &ok, 1);
    if (answer == -1)
        return -1;
    return qMessageBoxAnswerOk;
}

i32 PresentSdlQuestion(const qSMessageBoxQuestion& question)
{
    SDL_MessageBoxButtonData buttons[3] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, qMessageBoxAnswerYes, question.m_pYes ? question.m_pYes : "Yes"},
        {0, qMessageBoxAnswerNo, question.m_pNo ? question.m_pNo : "No"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, qMessageBoxAnswerCancel,
         question.m_pCancel ? question.m_pCancel : "Cancel"},
    };
    if (!question.m_bCancel)
        buttons[1].flags = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    const int count = question.m_bCancel ? 3 : 2;
    const i32 answer = Show(question.m_pText, question.m_pCaption, question.m_eIcon, buttons, count);
    if (answer == -1)
        return -1;
    if (answer == -2)
        return question.m_bCancel ? qMessageBoxAnswerCancel : qMessageBoxAnswerNo;
    return answer;
}
