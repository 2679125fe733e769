/*
 * Shows modal message boxes through SDL from any thread. A call off the main thread queues a
 * Request and blocks on its future until the main thread shows it in ServiceMessageBoxRequests and
 * sets the answer. One process-wide state, guarded by a single mutex, holds that queue, the
 * shut-down refusal flag, and the scripted answers and recorded calls that replace showing while a
 * MessageBoxScript lives. Before showing, the text is wrapped to a line width taken from the
 * owner's screen, and a TerminationSignals::BoxScope decides whether a box may still be shown at
 * all.
 */
#include "platform/window/MessageBox.h"

#include "platform/log/Log.h"
#include "platform/process/MainThread.h"
#include "platform/window/SdlWindowAccess.h"
#include "platform/window/TerminationSignals.h"
#include "platform/window/Utf16Conversion.h"
#include "platform/window/VideoSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <deque>
#include <future>
#include <memory>
#include <mutex>

namespace Platform {
namespace {

// Held jointly by the queue and the asking thread; the promise is set exactly once, by
// ServiceMessageBoxRequests or by RefuseMessageBoxRequests.
struct Request {
    WindowHandle owner;
    std::wstring text;
    std::wstring caption;
    uint32_t flags = 0;
    std::promise<int> answer;
};

// Every field is read and written only under `mutex`; `answers` is consumed from the front and
// `calls` records each scripted box in call order.
struct MessageBoxState {
    std::mutex mutex;
    std::deque<std::shared_ptr<Request>> pending;
    bool refused = false;
    bool scripted = false;
    std::deque<int> answers;
    std::vector<MessageBoxCall> calls;
};

MessageBoxState& TheMessageBoxState()
{
    // A function-local static is built on first use, with thread-safe initialisation, whichever
    // thread asks first.
    static MessageBoxState state;
    return state;
}

// The box's font: wide enough a guess for its widest common letters, so that a line never outgrows its estimate.
constexpr int kUnitPixels = 8;
// Line width bounds in units, and the screen width assumed when the display's usable bounds cannot
// be read.
constexpr size_t kMostReadableUnits = 64;
constexpr size_t kFewestUnits = 20;
constexpr int kScreenWidthUnknown = 1024;

// The usable width of the screen that shows the owner, or of the first screen.
int ScreenWidthFor(WindowHandle owner)
{
    SDL_Window* window = SdlWindowOf(owner);
    // A negative index means SDL could not tell the display, so the first one is used.
    int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (display < 0)
        display = 0;
    SDL_Rect bounds{};
    if (SDL_GetDisplayUsableBounds(display, &bounds) != 0 || bounds.w <= 0)
        return kScreenWidthUnknown;
    return bounds.w;
}

struct Button {
    int id;
    const char* label;
};

int ShowWithSdl(WindowHandle owner, std::wstring_view text, std::wstring_view caption, uint32_t flags)
{
    std::vector<Button> buttons;
    int closeAnswer = IDCANCEL;
    // The low four bits choose the set; an unknown value gets OK alone. The close answer is Cancel
    // unless the set lacks it.
    switch (flags & 0xF) {
    case MB_OKCANCEL:
        buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
        closeAnswer = IDABORT;
        break;
    case MB_YESNOCANCEL:
        buttons = {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
        break;
    case MB_YESNO:
        buttons = {{IDYES, "Yes"}, {IDNO, "No"}};
        closeAnswer = IDNO;
        break;
    case MB_RETRYCANCEL:
        buttons = {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
        break;
    default:
        buttons = {{IDOK, "OK"}};
        closeAnswer = IDOK;
        break;
    }
    // The default index is clamped to the set: MB_DEFBUTTON3 on MB_OKCANCEL gives (0x200 >> 8) =
    // 2, clamped to 1, so Enter presses Cancel.
    const size_t defaultButton = std::min<size_t>((flags >> 8) & 0xF, buttons.size() - 1);
    // A box up when the program is asked to end is closed, and none opens after: the answer is a close's.
    const TerminationSignals::BoxScope termination;
    if (!termination.MayShow())
        return closeAnswer;

    std::vector<SDL_MessageBoxButtonData> sdlButtons;
    // Escape presses the button whose id is the close answer, so Escape and closing the box answer
    // alike.
    for (size_t i = 0; i < buttons.size(); ++i) {
        Uint32 buttonFlags = 0;
        if (i == defaultButton)
            buttonFlags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (buttons[i].id == closeAnswer)
            buttonFlags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        sdlButtons.push_back({buttonFlags, buttons[i].id, buttons[i].label});
    }
    Uint32 boxFlags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    // Only the error and warning icons map to their own kind; question, information or none all
    // show the information icon.
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        boxFlags |= SDL_MESSAGEBOX_ERROR;
        break;
    case MB_ICONWARNING:
        boxFlags |= SDL_MESSAGEBOX_WARNING;
        break;
    default:
        boxFlags |= SDL_MESSAGEBOX_INFORMATION;
        break;
    }
    const std::string title = Utf16ToUtf8(caption);
    // The box grows as wide as its longest line: one long line would run off the screen.
    const std::string message = Utf16ToUtf8(WrapMessageText(text, MessageLineUnits(ScreenWidthFor(owner))));
    SDL_MessageBoxData data{};
    data.flags = boxFlags;
    data.window = SdlWindowOf(owner);
    data.title = title.c_str();
    data.message = message.c_str();
    data.numbuttons = static_cast<int>(sdlButtons.size());
    data.buttons = sdlButtons.data();
    int pressed = -1;
    // A box that failed while termination was asked for counts as closed; any other failure is
    // logged and answers 0.
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        if (TerminationSignals::Requested())
            return closeAnswer;
        PLATFORM_LOG_ERROR("window", "cannot show message box \"%s\": %s", title.c_str(), SDL_GetError());
        return 0;
    }
    // When the box is closed without a button, `pressed` is negative and the close answer is
    // returned.
    return pressed < 0 ? closeAnswer : pressed;
}

// Main thread.
int Show(WindowHandle owner, std::wstring_view text, std::wstring_view caption, uint32_t flags, bool fromOtherThread)
{
    MessageBoxState& state = TheMessageBoxState();
    {
        std::lock_guard lock(state.mutex);
        // Scripted boxes are recorded and answered under the lock, before the headless check and
        // without SDL; with no answers left the answer is 0.
        if (state.scripted) {
            int answer = 0;
            if (state.answers.empty()) {
                PLATFORM_LOG_WARNING("window", "message box \"%s\" has no scripted answer",
                                     Utf16ToUtf8(caption).c_str());
            } else {
                answer = state.answers.front();
                state.answers.pop_front();
            }
            state.calls.push_back({owner, std::wstring(text), std::wstring(caption), flags, fromOtherThread, answer});
            return answer;
        }
    }
    // The lock is released before this point, so other threads can queue boxes while this one is
    // up.
    if (IsHeadless()) {
        PLATFORM_LOG_WARNING("window", "message box not shown (no display): %s: %s", Utf16ToUtf8(caption).c_str(),
                             Utf16ToUtf8(text).c_str());
        return 0;
    }
    return ShowWithSdl(owner, text, caption, flags);
}

} // namespace

int MessageBox(WindowHandle owner, std::wstring_view text, std::wstring_view caption, uint32_t flags)
{
    // The main thread shows the box itself: queueing would wait on the only thread that serves the
    // queue.
    if (IsMainThread())
        return Show(owner, text, caption, flags, false);

    MessageBoxState& state = TheMessageBoxState();
    auto request = std::make_shared<Request>();
    request->owner = owner;
    request->text = text;
    request->caption = caption;
    request->flags = flags;
    std::future<int> answer = request->answer.get_future();
    {
        std::lock_guard lock(state.mutex);
        // Checked under the same lock that RefuseMessageBoxRequests takes, so a request is either
        // refused here or already queued and then answered 0 there.
        if (state.refused)
            return 0;
        state.pending.push_back(std::move(request));
    }
    // Blocks until the main thread sets the promise.
    return answer.get();
}

size_t MessageLineUnits(int screenWidth)
{
    // Half the screen in 8-pixel units, clamped: 1920 gives 120 and thus 64; 200 gives 12 and thus
    // 20; a negative width counts as 0 and gives 20.
    const size_t fit = size_t(std::max(screenWidth, 0) / 2 / kUnitPixels);
    return std::clamp(fit, kFewestUnits, kMostReadableUnits);
}

std::wstring WrapMessageText(std::wstring_view text, size_t maxUnits)
{
    // A limit of 0 is treated as 1, so cutting an overlong word always makes progress.
    maxUnits = std::max<size_t>(maxUnits, 1);
    std::wstring out;
    size_t lineStart = 0; // in out
    size_t at = 0;
    while (at < text.size()) {
        const wchar_t c = text[at];
        if (c == L'\n') {
            out.push_back(c);
            lineStart = out.size();
            ++at;
            continue;
        }
        // Spaces are dropped and a single one is put back between words, so runs of spaces
        // collapse and spaces at the start of a line vanish.
        if (c == L' ') {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && text[end] != L' ' && text[end] != L'\n')
            ++end;
        std::wstring_view word = text.substr(at, end - at);
        at = end;
        // Either the word fits on the current line, or a non-empty line is ended and the word is
        // tried again, or the word is longer than a whole line and is cut.
        while (!word.empty()) {
            const size_t used = out.size() - lineStart;
            const size_t gap = used > 0 ? 1 : 0;
            if (used + gap + word.size() <= maxUnits) {
                if (gap)
                    out.push_back(L' ');
                out.append(word);
                break;
            }
            if (used > 0) {
                out.push_back(L'\n');
                lineStart = out.size();
                continue;
            }
            // A word longer than a whole line: after its last '/' that fits, else at the limit.
            size_t cut = word.substr(0, maxUnits).rfind(L'/');
            // With a limit of 10, "/usr/local/share" becomes "/usr/", "local/", "share". A slash
            // only at position 0 would leave a lone "/" on its line, so the limit is used instead.
            cut = (cut == std::wstring_view::npos || cut == 0) ? maxUnits : cut + 1;
            out.append(word.substr(0, cut));
            out.push_back(L'\n');
            lineStart = out.size();
            word.remove_prefix(cut);
        }
    }
    return out;
}

bool ShowStandaloneMessageBox(const std::string& text, const std::string& caption)
{
    // Same gates as ShowWithSdl: headless first, then the termination scope; there are no queue
    // and no script here.
    if (IsHeadless())
        return false;
    const TerminationSignals::BoxScope termination;
    if (!termination.MayShow())
        return false;
    const std::string message =
        Utf16ToUtf8(WrapMessageText(Utf8ToUtf16(text), MessageLineUnits(ScreenWidthFor(WindowHandle{}))));
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), message.c_str(), nullptr) == 0;
}

void ServiceMessageBoxRequests()
{
    // Called off the main thread, it returns at once without showing anything.
    if (!IsMainThread())
        return;
    MessageBoxState& state = TheMessageBoxState();
    for (;;) {
        std::shared_ptr<Request> request;
        {
            std::lock_guard lock(state.mutex);
            if (state.pending.empty())
                return;
            request = std::move(state.pending.front());
            state.pending.pop_front();
        }
        // Marked as coming from another thread, which is what a script records in MessageBoxCall.
        request->answer.set_value(Show(request->owner, request->text, request->caption, request->flags, true));
    }
}

void RefuseMessageBoxRequests(bool refuse)
{
    MessageBoxState& state = TheMessageBoxState();
    std::lock_guard lock(state.mutex);
    state.refused = refuse;
    if (!refuse)
        return;
    // Waiting askers are released with 0; refusing again later finds an empty queue, and lifting
    // the refusal leaves the queue untouched.
    for (const auto& request : state.pending)
        request->answer.set_value(0);
    state.pending.clear();
}

MessageBoxScript::MessageBoxScript(std::vector<int> answers)
{
    MessageBoxState& state = TheMessageBoxState();
    std::lock_guard lock(state.mutex);
    // Checked only in builds that keep asserts.
    assert(!state.scripted && "one MessageBoxScript at a time");
    state.scripted = true;
    state.answers.assign(answers.begin(), answers.end());
    // Calls from before this script are discarded; the destructor clears them again.
    state.calls.clear();
}

MessageBoxScript::~MessageBoxScript()
{
    MessageBoxState& state = TheMessageBoxState();
    std::lock_guard lock(state.mutex);
    state.scripted = false;
    state.answers.clear();
    state.calls.clear();
}

void MessageBoxScript::AddAnswer(int answer)
{
    MessageBoxState& state = TheMessageBoxState();
    std::lock_guard lock(state.mutex);
    // Appended after any answers not yet used.
    state.answers.push_back(answer);
}

std::vector<MessageBoxCall> MessageBoxScript::Calls() const
{
    MessageBoxState& state = TheMessageBoxState();
    std::lock_guard lock(state.mutex);
    // Returns a copy taken under the lock, so the caller can read it while other threads keep
    // recording.
    return state.calls;
}

} // namespace Platform
