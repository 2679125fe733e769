/*
 * Tests the message box call. A MessageBoxScript gives answers in order and records every call. A
 * box asked for on another thread is shown when the main thread pumps messages. Refusal answers
 * waiting and new requests with 0, and a headless run without a script logs caption and text. The
 * last test checks how text is wrapped into lines sized to the screen.
 */
#include "platform/window/MessageBox.h"

#include "platform/log/Log.h"
#include "platform/window/VideoSystem.h"
#include "platform/window/WindowSystem.h"
#include "tests/SuiteLabels.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

using namespace Platform;

ILVANE_THREADED_SUITE(MessageBox);

TEST(MessageBox, ScriptAnswersInOrderAndRecordsEveryCall)
{
    // Answers are used in order. Once none are left, the call returns 0 and records 0 as its
    // answer, and AddAnswer extends the list for later calls.
    MessageBoxScript script({IDYES, IDNO});
    EXPECT_EQ(MessageBox(WindowHandle{}, L"Keep it?", L"Question", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(MessageBox(WindowHandle{}, L"Really?", L"Question", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(WindowHandle{}, L"Unscripted", L"Caption", MB_OK), 0) << "answers ran out: not shown";
    script.AddAnswer(IDOK);
    EXPECT_EQ(MessageBox(WindowHandle{}, L"Later", L"Caption", MB_OK), IDOK);

    // Unanswered calls are recorded too. fromOtherThread is false when the box was asked for on
    // the main thread.
    const auto calls = script.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].text, L"Keep it?");
    EXPECT_EQ(calls[0].caption, L"Question");
    EXPECT_EQ(calls[0].flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(calls[0].answer, IDYES);
    EXPECT_FALSE(calls[0].fromOtherThread);
    EXPECT_EQ(calls[2].answer, 0);
}

TEST(MessageBox, AskedOnAnotherThreadItIsShownByTheMainThread)
{
    MessageBoxScript script({IDRETRY});
    // -1 means no answer yet, since 0 is itself a possible answer.
    std::atomic<int> answer{-1};
    // The call blocks this thread until the main thread serves the request.
    std::thread loader([&] { answer = MessageBox(WindowHandle{}, L"Failed to connect", L"Loading", MB_RETRYCANCEL); });
    // The main loop's message pump serves the request; no sleeping, just pumping until the asker has its answer.
    WindowMessage ignored;
    while (answer.load() == -1) {
        PeekMessage(ignored);
        std::this_thread::yield();
    }
    loader.join();
    EXPECT_EQ(answer.load(), IDRETRY);
    const auto calls = script.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].fromOtherThread);
    EXPECT_EQ(calls[0].text, L"Failed to connect");
}

TEST(MessageBox, RefusalReleasesWaitingThreads)
{
    MessageBoxScript script({IDOK});
    // asked is set just before the call, so refusal comes only after the worker has started
    // asking.
    std::atomic<bool> asked{false};
    std::atomic<int> answer{-1};
    std::thread worker([&] {
        asked = true;
        answer = MessageBox(WindowHandle{}, L"Text", L"Caption", MB_OK);
    });
    while (!asked.load())
        std::this_thread::yield();
    // The request may or may not be queued yet; refusal answers it either way.
    RefuseMessageBoxRequests(true);
    worker.join();
    EXPECT_EQ(answer.load(), 0);
    std::thread late([&] { answer = MessageBox(WindowHandle{}, L"Text", L"Caption", MB_OK); });
    late.join();
    EXPECT_EQ(answer.load(), 0) << "new requests are refused at once";
    // Turned off again so that later tests can show boxes.
    RefuseMessageBoxRequests(false);
    // Refused requests never reach the script, so none are recorded.
    EXPECT_TRUE(script.Calls().empty());
}

TEST(MessageBox, HeadlessWithoutScriptLogsTheTextAndAnswersZero)
{
    ASSERT_TRUE(IsHeadless()) << "tests run on the dummy video driver";
    std::string logged;
    // The previous sink is restored before the check, so a lambda that writes to a local string is
    // not left installed after the test.
    const LogSink previous = SetLogSink([&](LogLevel, const char*, const std::string& text) { logged += text; });
    EXPECT_EQ(MessageBox(WindowHandle{}, L"Disk full", L"FATAL ERROR", MB_OK | MB_ICONERROR), 0);
    SetLogSink(previous);
    EXPECT_NE(logged.find("FATAL ERROR: Disk full"), std::string::npos) << logged;
}

// Splits on newline characters and keeps empty lines. It starts with one empty line, so text
// without breaks gives a single line and a trailing newline gives an empty last line.
std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines(1);
    for (wchar_t c : text) {
        if (c == L'\n')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    return lines;
}

TEST(MessageBox, TextIsWrappedToTheScreen)
{
    // The longest box the game shows, with a folder as long as a home folder makes it.
    const std::wstring saveFailed =
        L"Your progress cannot be saved: the game folder /home/a-player-with-a-long-name/.local/share/Ostrel "
        L"Games/Ilvane cannot be written (is the disk full or read-only?). You can go on playing, but what you play "
        L"now is lost when the game ends.";
    EXPECT_EQ(MessageLineUnits(1280), 64u);
    EXPECT_EQ(MessageLineUnits(640), 40u);
    EXPECT_EQ(MessageLineUnits(0), 20u);
    struct Case {
        const char* name;
        std::wstring text;
        size_t units;
        std::vector<std::wstring> lines;
    };
    // Wrapping breaks at spaces and collapses runs of them, and it keeps the text's own line
    // breaks. A word too long for a line breaks after a slash, which stays at the end of the line.
    // A word without a slash is cut every units letters, and a line of exactly units letters fits.
    const Case cases[] = {
        {"short", L"Saved.", 20, {L"Saved."}},
        {"at spaces", L"one two three four", 9, {L"one two", L"three", L"four"}},
        {"exactly full", L"abcd efgh", 9, {L"abcd efgh"}},
        {"breaks kept", L"one\ntwo three\n\nfour", 9, {L"one", L"two three", L"", L"four"}},
        {"runs of spaces", L"a   b", 9, {L"a b"}},
        {"path after a slash", L"in /home/player/share/x now", 12, {L"in", L"/home/", L"player/", L"share/x now"}},
        {"word without a slash", L"abcdefghijkl", 5, {L"abcde", L"fghij", L"kl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lines(WrapMessageText(c.text, c.units)), c.lines);
    }

    for (const int screen : {640, 800, 1024, 1280, 1920}) {
        SCOPED_TRACE(screen);
        const size_t units = MessageLineUnits(screen);
        const std::wstring wrapped = WrapMessageText(saveFailed, units);
        std::wstring joined;
        for (const std::wstring& line : Lines(wrapped)) {
            EXPECT_LE(line.size(), units) << std::string(line.begin(), line.end());
            EXPECT_LE(int(line.size()) * 8, screen / 2) << "half the screen at 8 pixels a letter";
            // Every break stands for one space, except a break after a slash, which consumed none.
            // Rejoining this way must give back the original text.
            joined += (joined.empty() || joined.back() == L'/' ? L"" : L" ") + line;
        }
        EXPECT_EQ(joined, saveFailed) << "every word kept, in order";
    }
}

} // namespace
