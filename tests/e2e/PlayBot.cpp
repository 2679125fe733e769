/*
 * PlayBot drives the game from inside its own loop as a player would. The constructor turns the
 * options into an ordered list of named phases. Step, called each loop turn with the virtual time,
 * runs the current phase's step until it returns true, then clears the per-phase state and moves
 * on. Phases read the screen through slash-separated widget paths (Board, Find, Shown) and act by
 * posting mouse, key and character messages to the main window; mPace spaces every input. Level
 * phases turn the cafe into a CafePlan, click what CafePlan::NextAction names and record a
 * LevelResult for ResultLine; Fail and the frame checks end a run early.
 */
#include "tests/e2e/PlayBot.h"

#include "engine/GameClock.h"
#include "engine/ItemFactory.h"
#include "engine/TMBoard_Game.h"
#include "engine/TMButton.h"
#include "engine/TMCandyWidget.h"
#include "engine/TMLocTable.h"
#include "engine/TMPickItem.h"
#include "engine/TMText.h"
#include "game/TBoard_Hud.h"
#include "game/TMBoard_Briefing.h"
#include "game/TMBoard_Career.h"
#include "game/TMBoard_Confirm1.h"
#include "game/TMBoard_Confirm2.h"
#include "game/TMBoard_EscapeMenu.h"
#include "game/TMBoard_Game3.h"
#include "game/TMBoard_Help.h"
#include "game/TMBoard_HiScores.h"
#include "game/TMBoard_MainMenu.h"
#include "game/TMBoard_Menu.h"
#include "game/TMBoard_Options.h"
#include "game/TMBoard_Splash.h"
#include "game/TMBoard_Survival.h"
#include "game/TMBoard_Upgrade.h"
#include "game/TMBoss.h"
#include "game/TMClient.h"
#include "game/TMEngine3.h"
#include "game/TMMiniGame.h"
#include "game/TMPeriodItem.h"
#include "game/TMWorker.h"
#include "game/TutorialScript.h"
#include "platform/files/FileSystem.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowMessage.h"
#include "platform/window/WindowSystem.h"
#include "shell/PathHelpers.h"
#include "shell/WidgetManager.h"
#include "tests/e2e/PickPoint.h"
#include "tests/game/TMBoardTestAccess.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Bounds of every phase: virtual time and loop steps.
constexpr uint32_t kPhaseMilliseconds = 15 * 60 * 1000;
// The step bound ends a phase even when each step adds little virtual time. Both bounds reset with
// every phase, so a long run of many phases is never cut by them.
constexpr uint64_t kPhaseSteps = 2'000'000;
// How often a screen action is repeated while its effect has not shown yet.
constexpr uint32_t kRetryMs = 1500;
/// The help book's arrows as a reader turns its pages: forwards to the last page, and one back.
const std::vector<std::string> kHelpTurns = {"help/next_btn", "help/next_btn", "help/prev_btn"};
// The boss's clicks a player keeps queued ahead of it.
constexpr size_t kQueueAhead = 2;
// The hasty player: the least time between two clicks, and the longest a lesson may wait for the player unseen.
constexpr uint32_t kHastyClickMs = 400;
// Measured in gGameTime seconds by StrayClickTurn: a lesson that waits for the player's click or
// reward while no note shows for more than ten seconds fails the run.
constexpr double kLongestUnhintedSeconds = 10.0;
// The tutorial's events that only the player sends: an allowed click and a mini-game reward.
constexpr int kClickEvent = 2;
// Compared with the trigger of the tutorial's current step, read from row 1 of the script table in
// LessonUnseen; a step with any other trigger is not counted as waiting for the player.
constexpr int kRewardEvent = 6;
// How often a watched level's state is printed.
constexpr uint32_t kWatchMs = 200;
// The nine names the first day's tutorial locks and unlocks, in its order.
constexpr const char* kTutorialNames[] = {"client_place02", "client_place03", "client_place04", "trash_bin", "tray",
                                          "wash_stand",     "table01",        "table03",        "table04"};

// The global engine gApp, which may be null before it exists; the callers that can run that early
// test the result.
TMEngine3* Game()
{
    return gApp;
}

// Null both without an engine and before the engine has built its game board.
TMBoard_Game3* GameBoard()
{
    return gApp ? gApp->GetBoards().game : nullptr;
}

// rfind starting at position 0 can only match at the start, so this is a prefix test that never
// scans the rest; an empty prefix always matches.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

/// A named widget anywhere below the widget (breadth first through the container tree).
TMCandyWidget* FindBelow(Pyxo::WidgetContainer* from, const std::string& name, int depth = 0)
{
    // Past twelve levels the search gives up and returns null, as for a name that is not there.
    if (!from || depth > 12)
        return nullptr;
    // A candy widget is first asked for a direct child of that name; only then does the search go
    // down into each child in turn, so the first match in that order wins.
    if (auto* candy = dynamic_cast<TMCandyWidget*>(from)) {
        if (TMCandyWidget* child = candy->FindChild(name))
            return child;
    }
    for (Pyxo::Widget* child : from->mWidgets) {
        if (TMCandyWidget* found = FindBelow(child, name, depth + 1))
            return found;
    }
    return nullptr;
}

/// ASCII as it is, every other unit as '?': for the log.
std::string Narrow(const std::wstring& text)
{
    // Only printable ASCII from 0x20 to 0x7E passes; control units such as a newline become '?' as
    // well, so a caption or text never breaks a log line.
    std::string out;
    for (const wchar_t unit : text)
        out.push_back(unit >= 0x20 && unit < 0x7F ? static_cast<char>(unit) : '?');
    return out;
}

// Empty parts are dropped: "a//b/" gives "a" and "b", and an empty path gives no parts, which Find
// answers with null.
std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // Start may reach the text's end after a trailing slash; the empty part read there is skipped.
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty())
            parts.push_back(part);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return parts;
}

/// Where the dialog loader placed the control: its layout rectangles along its parents, without the offsets and
/// scales that effects add while they run.
Pyxo::Rect LayoutBounds(TMCandyWidget* widget)
{
    // Adds the layout offset of the widget and of each logical parent: a button at 10,20 inside a
    // dialog at 100,50 (with no parent above) gives 110,70. Width and height are the widget's own.
    int x = 0;
    int y = 0;
    for (TMCandyWidget* at = widget; at; at = at->GetLogicalParent()) {
        x += at->mLayoutRect.mX;
        y += at->mLayoutRect.mY;
    }
    return {x, y, widget->mWidth, widget->mHeight};
}

} // namespace

// A bounds request replaces every other phase: the run only reports that control's layout and
// quits. Every other run starts by waiting for the main menu and entering the name.
PlayBot::PlayBot(PlayOptions options) : mOptions(std::move(options)), mPace(mOptions.clickGapMs, mOptions.reactionMs)
{
    if (!mOptions.bounds.empty()) {
        mPhases.push_back({"bounds", [this] { return PrintBounds(); }});
        return;
    }
    mPhases.push_back({"start", [this] { return StartUp(); }});
    mPhases.push_back({"name", [this] { return EnterName(); }});
    // The career is opened up to the asked level before anything is watched or played.
    if (mOptions.open > 0)
        mPhases.push_back({"open", [this] { return OpenCareer(mOptions.open); }});
    // Watching without career days watches the main menu; with career days it watches the first
    // asked day's level. Either way the run then closes the window and plays nothing more.
    if (mOptions.careerFirst == 0 && mOptions.watch > 0) {
        mPhases.push_back({"menu watch", [this] { return WatchMenu(); }});
        mPhases.push_back({"watch end", [this] { return EndWatch(); }});
        return;
    }
    if (mOptions.careerFirst > 0 && mOptions.watch > 0) {
        mPhases.push_back({"watch", [this] { return PlayCareer(mOptions.careerFirst); }});
        mPhases.push_back({"watch end", [this] { return EndWatch(); }});
        return;
    }
    // Each level as a player who got that far: the career open up to it (a survival cafe opens with the cafe's
    // first career day).
    if (mOptions.tour) {
        // The tour looks at the settings, turns the help book's pages and looks at the records,
        // each opened from the main menu and closed again.
        mPhases.push_back({"settings", [this] { return VisitScreen("settings", "options", {}, "options/cancel"); }});
        mPhases.push_back({"help", [this] { return VisitScreen("help", "help", kHelpTurns, "help/close"); }});
        mPhases.push_back({"records", [this] { return VisitScreen("scores", "hiscores", {}, "hiscores/close"); }});
        // For each of these levels the career is opened up to it, the level is entered through its
        // comic, paused and left, and the main menu is reached again.
        for (int level : {6, 16, 26, 36, 46}) {
            const std::string name = "comic before day " + std::to_string(level);
            mPhases.push_back({"open " + name, [this, level] { return OpenCareer(level); }});
            mPhases.push_back({name, [this, level] { return VisitLevel(level, false); }});
            mPhases.push_back({name + " menu", [this] { return BackToMainMenu(); }});
        }
        for (int cafe = 1; cafe <= 3; ++cafe) {
            const std::string name = "survival cafe " + std::to_string(cafe);
            mPhases.push_back({name, [this, cafe] { return VisitLevel(cafe, true); }});
            mPhases.push_back({name + " menu", [this] { return BackToMainMenu(); }});
        }
    }
    // Each career level from careerFirst to careerLast gets an open, a play and a back-to-menu
    // phase; a careerFirst of 0 or below adds none.
    for (int level = mOptions.careerFirst; level > 0 && level <= mOptions.careerLast; ++level) {
        const std::string name = "career " + std::to_string(level);
        mPhases.push_back({"open " + name, [this, level] { return OpenCareer(level); }});
        mPhases.push_back({name, [this, level] { return PlayCareer(level); }});
        mPhases.push_back({name + " menu", [this] { return BackToMainMenu(); }});
    }
    for (int cafe = mOptions.survivalFirst; cafe > 0 && cafe <= mOptions.survivalLast; ++cafe) {
        const std::string name = "survival " + std::to_string(cafe);
        // Cafe 1 needs nothing opened; cafes 2 and 3 first open the career to level 16 or 36, the
        // first days of those cafes in PlayCareer's numbering.
        if (cafe > 1)
            mPhases.push_back({"open " + name, [this, cafe] { return OpenCareer(cafe == 2 ? 16 : 36); }});
        mPhases.push_back({name, [this, cafe] { return PlaySurvival(cafe); }});
        mPhases.push_back({name + " menu", [this] { return BackToMainMenu(); }});
    }
    // Every run ends here. QuitFromMainMenu never returns true: the run ends when the program
    // shuts down during this phase, which Step does not count as a failure.
    mPhases.push_back({"quit", [this] { return QuitFromMainMenu(); }});
}

// Lines are cut at 1023 characters; each is stamped with the virtual time in seconds, e.g. mNow
// 12345 gives "  12.345 ".
void PlayBot::Log(const char* format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%8.3f ", mNow / 1000.0);
    mLog.push_back(stamp + std::string(text));
}

std::string PlayBot::LogText() const
{
    std::string text;
    for (const std::string& line : mLog)
        text += line + "\n";
    return text;
}

// Survival lines give the first goal, money, seconds and stage; career lines give both goals,
// money and the result's name, or "none" when no result was recorded.
std::string LevelResult::Line() const
{
    char line[200];
    if (survival) {
        std::snprintf(line, sizeof line, "survival %d goal %d money %d time %.1f stage %d", level, goal, money,
                      static_cast<double>(seconds), stage);
    } else {
        const char* name = result ? NameOf(*result) : "none";
        std::snprintf(line, sizeof line, "career %d goal %d expert %d money %d result %s", level, goal, expert, money,
                      name);
    }
    return line;
}

std::string PlayBot::ResultLine() const
{
    // One summary line: "e2e:" and then the parts, separated by ';'. A size above 4 means a part
    // already follows "e2e:", so the first part gets no separator.
    std::string line = "e2e:";
    char part[160];
    const auto add = [&](const LevelResult& result) {
        if (line.size() > 4)
            line += ";";
        if (result.survival) {
            std::snprintf(part, sizeof part, " survival %d money %d place %d", result.level, result.money,
                          result.place);
        } else {
            const char* name = result.result ? NameOf(*result.result) : "none";
            std::snprintf(part, sizeof part, " career %d money %d result %s", result.level, result.money, name);
        }
        line += part;
    };
    for (const LevelResult& result : mResults)
        add(result);
    // The levels asked for that did not end are named too.
    for (int level = mOptions.careerFirst; level > 0 && level <= mOptions.careerLast; ++level) {
        if (std::none_of(mResults.begin(), mResults.end(),
                         [&](const LevelResult& r) { return !r.survival && r.level == level; }))
            add({false, level});
    }
    // Cafes asked for that did not end are named the same way.
    for (int cafe = mOptions.survivalFirst; cafe > 0 && cafe <= mOptions.survivalLast; ++cafe) {
        if (std::none_of(mResults.begin(), mResults.end(),
                         [&](const LevelResult& r) { return r.survival && r.level == cafe; }))
            add({true, cafe});
    }
    // Only the hasty player reports how many stray clicks it made and the longest time a lesson
    // waited unseen.
    if (mOptions.strayClicks) {
        std::snprintf(part, sizeof part, "; stray clicks %d, longest wait without a note %.1f s", mStrayClicks,
                      mLongestUnhinted);
        line += part;
    }
    // Fail keeps only the first failed phase, so this names where the run first went wrong.
    if (!mFailed.empty())
        line += "; failed in phase " + mFailed;
    return line;
}

void PlayBot::WatchMessageBoxes(const Platform::MessageBoxScript* boxes)
{
    // The script is kept as a pointer; Step reads its calls on each turn.
    mMessageBoxes = boxes;
}

bool PlayBot::IsSaveFailureBox(const Platform::MessageBoxCall& call)
{
    // The caption the game gives the box, from its texts, or the one it falls back on.
    const TMEngine3* game = Game();
    const TMLocTable* texts = game ? game->GetLocTable() : nullptr;
    const std::wstring caption = texts ? texts->GetText("pref_save_failed_caption") : std::wstring();
    // An empty caption from the texts, or no texts at all, falls back to matching "Cannot save".
    return call.caption == (caption.empty() ? std::wstring(L"Cannot save") : caption);
}

void PlayBot::Fail(const std::string& why)
{
    // Only the first failure counts: later calls change nothing, so the log names the phase that
    // first went wrong.
    if (!mFailed.empty())
        return;
    // A failure after the last phase is named "end".
    mFailed = mPhase < mPhases.size() ? mPhases[mPhase].name : "end";
    Log("phase %s failed: %s", mFailed.c_str(), why.c_str());
    SaveFrame("last_frame");
    Quit();
}

void PlayBot::Quit()
{
    // WM_CLOSE is posted at most once per run, and not at all before the engine exists.
    if (mQuitPosted || !Game())
        return;
    mQuitPosted = true;
    Platform::PostMessage(Game()->mMainWindow, Platform::WM_CLOSE);
}

void PlayBot::SaveFrameOnce(const std::string& name)
{
    // The set holds names asked for, not frames written: a name whose frame could not be written
    // is not tried again.
    if (mFramesSaved.insert(name).second)
        SaveFrame(name);
}

void PlayBot::SaveMoments()
{
    // Frames of notable moments, each taken once per name, and only while the game board shows.
    TMBoard_Game3* board = GameBoard();
    if (!board || !Shown(board))
        return;
    if (Shown(TMBoardTestAccess(*board).GetBriefing())) {
        // E.g. the briefing of career level 3 gives briefing_day3, that of survival cafe 2 gives
        // briefing_survival2.
        SaveFrameOnce(board->mSurvival ? "briefing_survival" + std::to_string(board->mLevel)
                                       : "briefing_day" + std::to_string(board->mLevel));
    }
    if (TBoard_Hud* hud = TMBoardTestAccess(*board).GetHud()) {
        std::vector<int> open;
        for (int id = 1; id <= 24; ++id) {
            if (hud->IsTutorialHintVisible(id))
                open.push_back(id);
        }
        // A note counts as at rest once its alpha has reached 1; a note whose widget is not found
        // counts as at rest.
        const bool atRest = std::none_of(open.begin(), open.end(), [&](int id) {
            const TMCandyWidget* hint = Find("hud/tutorial" + std::to_string(id));
            return hint && hint->mAlpha < 1.0f;
        });
        // Two or more open notes at rest are saved under a name listing their ids, e.g. notes 2
        // and 5 give day1_notes_2_5.
        if (open.size() >= 2 && atRest) {
            std::string name = "day1_notes";
            for (int id : open)
                name += "_" + std::to_string(id);
            SaveFrameOnce(name);
        }
    }
    // A splash once it has come to rest, and the medals once one carries its stars.
    for (const char* splash : {"hud/goal_splash", "hud/expert_splash"}) {
        if (!Shown(Find(splash))) {
            // Erasing the time when the splash hides makes a splash shown again wait its full 1200
            // ms anew.
            mMomentSince.erase(splash);
            continue;
        }
        // try_emplace keeps the time the splash was first seen shown; 1200 ms later it is saved
        // once under the path without "hud/", e.g. goal_splash.
        const uint32_t since = mMomentSince.try_emplace(splash, mNow).first->second;
        if (mNow - since >= 1200)
            SaveFrameOnce(std::string(splash).substr(4));
    }
    // Any one of the fifteen medal widgets shown saves the single frame medal_stars.
    for (int kind = 1; kind <= 3; ++kind) {
        for (int level = 1; level <= 5; ++level) {
            char path[64];
            std::snprintf(path, sizeof path, "hud/achievments/ach_%d_%02d", kind, level);
            if (Shown(Find(path)))
                SaveFrameOnce("medal_stars");
        }
    }
}

void PlayBot::SaveTurnMoment()
{
    // The career spread's left page grows with the turn: half its width is half the turn.
    const TMBoard_MainMenu* book = Game() ? Game()->GetBoards().mainMenu : nullptr;
    const TMCandyWidget* left = Find("career_menu/career_dlg/left_page");
    // The frame is taken once the left page has reached half the page width while the book turns
    // toward the career spread.
    if (book && book->IsTurning() && book->GetTargetScreen() == BookTarget::Career && left &&
        left->mWidth >= TMBoard_MainMenu::kPageWidth / 2)
        SaveFrameOnce("book_turn_career");
}

// The engine's screenshot is written as image1.png into _screenshots under the app data folder,
// then copied to the output folder under the given name. Returns false with no output folder, no
// engine, or once a shot has failed.
bool PlayBot::SaveFrame(const std::string& name)
{
    TMEngine3* game = Game();
    if (mOptions.out.empty() || !game || mFramesUnwritable)
        return false;
    // The framework's folder names end in a backslash; the file system takes either separator.
    std::string appData = Pyxo::GetAppDataFolder();
    std::replace(appData.begin(), appData.end(), '\\', '/');
    const fs::path folder = fs::path(appData) / "_screenshots";
    std::error_code error;
    // Cleared first so that an image1.png found afterwards can only be the shot just taken.
    fs::remove_all(folder, error);
    if (game->mSkipDrawing && game->mWidgetManager) {
        // The screen holds an old frame: the whole of the present one is drawn first.
        game->mWidgetManager->MarkAllDirty();
        game->mWidgetManager->DrawScreen();
    }
    game->TakeScreenshot();
    const fs::path shot = folder / "image1.png";
    if (!fs::exists(shot, error)) {
        // Where one frame cannot be written, none can: the run goes on without frames.
        Log("no frame: %s was not written; no frames are saved from now on", shot.c_str());
        mFramesUnwritable = true;
        return false;
    }
    // The output folder is made when missing; an existing frame of the same name is replaced.
    fs::create_directories(mOptions.out, error);
    fs::copy_file(shot, mOptions.out / (name + ".png"), fs::copy_options::overwrite_existing, error);
    fs::remove_all(folder, error);
    if (!error)
        Log("frame %s.png saved", name.c_str());
    return !error;
}

void PlayBot::Step(uint32_t now, bool loading)
{
    // The first call has no earlier time: it counts nothing as elapsed and starts the first
    // phase's clock.
    const uint32_t elapsed = mStarted ? now - mNow : 0;
    mNow = now;
    if (!mStarted) {
        mStarted = true;
        mPhaseStart = now;
    }
    // Set on every step rather than once, since the engine may not exist at the first.
    if (mOptions.skipDrawing && Game())
        Game()->mSkipDrawing = true;
    if (mQuitPosted || mPhase >= mPhases.size())
        return;
    // Content loads in real time: the phase's bound counts only the time the program could be played.
    if (loading) {
        // The loading time is taken off the phase's time below: a phase that has run 20 minutes,
        // 10 of them loading, has counted 10 of its 15.
        mLoadingMs += elapsed;
        return;
    }
    // Once the program shuts down its screens go away: nothing is read any more.
    if (!Game() || Game()->mShutdown || Game()->mShutdownRequested) {
        if (mPhases[mPhase].name != "quit" && mFailed.empty()) {
            mFailed = mPhases[mPhase].name;
            Log("the program shut down in phase %s", mFailed.c_str());
        }
        // Past the last phase, every later Step returns at once.
        mPhase = mPhases.size();
        return;
    }
    // A box the program showed: the one that says the player file cannot be saved ends the run, which could
    // otherwise go on for long without any result kept.
    if (mMessageBoxes) {
        const std::vector<Platform::MessageBoxCall> calls = mMessageBoxes->Calls();
        // mBoxesSeen counts the boxes already handled, so each box is logged once over all steps.
        for (; mBoxesSeen < calls.size(); ++mBoxesSeen) {
            const Platform::MessageBoxCall& call = calls[mBoxesSeen];
            Log("message box \"%s\": %s", Narrow(call.caption).c_str(), Narrow(call.text).c_str());
            if (IsSaveFailureBox(call)) {
                Fail("the player file cannot be saved: " + Narrow(call.text));
                return;
            }
        }
    }
    ++mPhaseSteps;
    SaveTurnMoment();
    // What a frame showed wrong fails the run here, outside the draw.
    CheckTurn(false);
    if (!mFrameFault.empty()) {
        Fail(mFrameFault);
        return;
    }
    // A hasty run's turn may be spent on a stray click or end in a failure; either way nothing
    // else is done this step.
    if (mOptions.strayClicks && !StrayClickTurn())
        return;
    // Virtual time counted without loading must stay within 15 minutes, and the phase within its
    // step bound.
    if (now - mPhaseStart - mLoadingMs > kPhaseMilliseconds || mPhaseSteps > kPhaseSteps) {
        Fail("no end within 15 minutes of virtual time or " + std::to_string(kPhaseSteps) + " loop steps");
        return;
    }
    // A message box holds the game inside its own loop until it is answered.
    if (AnswerNotice())
        return;
    // A phase step returns true once its phase is complete; then the per-phase state below is
    // reset so the next phase starts clean.
    if (!mPhases[mPhase].step())
        return;
    // A phase that failed during its step is not logged as done; Fail has already asked the window
    // to close.
    if (!mFailed.empty())
        return;
    Log("phase %s done after %.1f s (%.1f s of it loading) and %llu steps; still waits so far %u",
        mPhases[mPhase].name.c_str(), (now - mPhaseStart) / 1000.0, mLoadingMs / 1000.0,
        static_cast<unsigned long long>(mPhaseSteps), Game()->mStillWaits);
    ++mPhase;
    mSubStep = 0;
    // Each level phase watches its own level from its start to its end.
    mLevelSeen = false;
    mLevelEnded = false;
    mResultStoodAt = 0;
    mServedEnough = false;
    mPending.clear();
    mPace.ForgetSeen();
    mPhaseStart = now;
    mLoadingMs = 0;
    mPhaseSteps = 0;
    // The next phase may act at once.
    mNextAction = now;
}

// --- reading the screen -------------------------------------------------------------------------------------------

TMCandyWidget* PlayBot::Board(const std::string& dialog) const
{
    // Maps the first part of a widget path to a screen. The menus come from the engine's boards;
    // the level's screens exist only with a game board and come through its test access. Unknown
    // names give null.
    TMEngine3* game = Game();
    if (!game)
        return nullptr;
    TMBoard_Game3* board = game->GetBoards().game;
    if (dialog == "main_menu")
        return game->GetBoards().mainMenu;
    if (dialog == "career_menu")
        return game->GetBoards().career;
    if (dialog == "survival_menu")
        return game->GetBoards().survival;
    if (dialog == "hiscores")
        return game->GetBoards().hiScores;
    if (dialog == "options")
        return game->GetBoards().options;
    if (dialog == "help")
        return game->GetBoards().help;
    if (dialog == "splash")
        return game->GetBoards().splash;
    if (dialog == "menu")
        return game->GetBoards().menu;
    // Every name after this point belongs to the level and gives null without a board.
    if (!board)
        return nullptr;
    if (dialog == "escape_menu")
        return board->GetEscapeMenu();
    const TMBoardTestAccess seam(*board);
    if (dialog == "briefing_dialog")
        return seam.GetBriefing();
    if (dialog == "upgrade_menu")
        return seam.GetUpgradeScreen();
    if (dialog == "hud")
        return seam.GetHud();
    if (dialog == "minigame")
        return seam.GetMiniGame();
    return nullptr;
}

TMCandyWidget* PlayBot::Find(const std::string& path) const
{
    // A path such as "career_menu/career_dlg/play_button": the first part names a screen, each
    // later one is looked for as a direct child and otherwise anywhere below, so parts between may
    // be left out. A missing part gives null.
    const std::vector<std::string> parts = SplitPath(path);
    if (parts.empty())
        return nullptr;
    TMCandyWidget* at = Board(parts[0]);
    for (size_t i = 1; at && i < parts.size(); ++i) {
        TMCandyWidget* next = at->FindChild(parts[i]);
        at = next ? next : FindBelow(at, parts[i]);
    }
    return at;
}

// A widget counts as shown only when IsVisibleWithParents holds and, along the real mParent chain,
// every Pyxo::Widget has mVisible set.
bool PlayBot::Shown(TMCandyWidget* widget)
{
    if (!widget || !widget->IsVisibleWithParents())
        return false;
    for (Pyxo::WidgetContainer* at = widget; at; at = at->mParent) {
        if (auto* shown = dynamic_cast<Pyxo::Widget*>(at); shown && !shown->mVisible)
            return false;
    }
    return true;
}

// --- acting -------------------------------------------------------------------------------------------------------

bool PlayBot::TakeInput(const std::string& what)
{
    // Every input passes here: when the pace refuses, nothing is sent and the caller gets false,
    // so it tries again on a later step. Each input sent is listed with its time for InputText.
    if (!mPace.MayClick(mNow))
        return false;
    mPace.Clicked(mNow);
    mInputs.push_back(std::to_string(mNow) + " " + what);
    return true;
}

// A click is a move, a press and a release at one point, posted in that order so the pointer
// arrives before the button goes down. mLastClickAt and mClicked feed the hasty player's gap.
bool PlayBot::PostClick(int x, int y, const std::string& what)
{
    using namespace Platform;
    if (!TakeInput("click " + what + " at " + std::to_string(x) + "," + std::to_string(y)))
        return false;
    const WindowHandle window = Game()->mMainWindow;
    PostMessage(window, WM_MOUSEMOVE, 0, MakeLParam(x, y));
    PostMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
    PostMessage(window, WM_LBUTTONUP, 0, MakeLParam(x, y));
    mLastClickAt = mNow;
    mClicked = true;
    return true;
}

// lParam follows the Windows layout: 1 is a repeat count of one; 0xC0000001 on the key-up adds the
// previous-state and transition bits of a released key.
bool PlayBot::PostKey(uint32_t key)
{
    if (!TakeInput("key " + std::to_string(key)))
        return false;
    Platform::PostMessage(Game()->mMainWindow, Platform::WM_KEYDOWN, key, 1);
    Platform::PostMessage(Game()->mMainWindow, Platform::WM_KEYUP, key, static_cast<intptr_t>(0xC0000001u));
    return true;
}

bool PlayBot::PostChar(wchar_t unit)
{
    if (!TakeInput("char " + std::to_string(static_cast<uint32_t>(unit))))
        return false;
    // The character goes out alone, as a WM_CHAR with a repeat count of one and no key-down or
    // key-up.
    Platform::PostMessage(Game()->mMainWindow, Platform::WM_CHAR, static_cast<uintptr_t>(unit), 1);
    return true;
}

std::string PlayBot::InputText() const
{
    std::string text;
    for (const std::string& line : mInputs)
        text += line + "\n";
    return text;
}

bool PlayBot::Click(TMCandyWidget* widget, const std::string& label)
{
    // Returns false without a click when the widget is hidden, disabled, of no size, not settled
    // or refused by the pace; true only once the click is posted.
    if (!Shown(widget) || widget->mDisabled) {
        // Noting "hidden" as its state means the widget seen again later shows the pace a change.
        mPace.See(label, "hidden", mNow);
        return false;
    }
    const Pyxo::Rect bounds = widget->GetScreenBounds();
    if (bounds.mWidth <= 0 || bounds.mHeight <= 0)
        return false;
    // The middle of the screen bounds, kept in the 800 by 600 window: a widget at x 780 of width
    // 60 gives 810, clamped to 799.
    const int x = std::clamp(bounds.mX + bounds.mWidth / 2, 0, 799);
    const int y = std::clamp(bounds.mY + bounds.mHeight / 2, 0, 599);
    // A control that moves (a page turning, a box popping up) has not come to rest yet.
    mPace.See(label, std::to_string(x) + "," + std::to_string(y), mNow);
    if (!mPace.Settled(label, mNow) || !mPace.MayClick(mNow)) {
        // Looked at again soon, whatever interval the caller asked for.
        mNextAction = mNow + 50;
        return false;
    }
    std::string what = label;
    // For things whose showing is timed (the tutorial notes), the input log also says how long
    // they had shown.
    if (const auto age = mShownFor.find(label); age != mShownFor.end())
        what += " shown " + std::to_string(mNow - age->second) + " ms";
    if (!PostClick(x, y, what))
        return false;
    Log("click %s at %d,%d", label.c_str(), x, y);
    return true;
}

bool PlayBot::AnswerNotice()
{
    // Any shown notice box with a yes button is answered before the phase's own step.
    TMEngine3* game = Game();
    if (!game || !game->mWidgetManager)
        return false;
    for (Pyxo::Widget* widget : game->mWidgetManager->mWidgets) {
        auto* notice = dynamic_cast<TMBoard_Confirm1*>(widget);
        if (!notice || !Shown(notice))
            continue;
        if (!Click(notice->mYesButton, "notice/btn_yes"))
            return true;
        const auto said = [](const TMText* text) { return text ? Narrow(text->GetExpandedText()) : std::string(); };
        Log("answered the notice box: \"%s\" \"%s\"", said(notice->mText1).c_str(), said(notice->mText2).c_str());
        // Answered notices are saved in turn as notice_1, notice_2 and so on.
        SaveFrame("notice_" + std::to_string(++mNoticesAnswered));
        return true;
    }
    return false;
}

bool PlayBot::ClickItem(TMPickItem* item)
{
    // Clicks an item of the cafe at a point found inside its outline's bounding box; outlines of
    // fewer than three vertices cannot be clicked.
    TMBoard_Game3* board = GameBoard();
    if (!item || !board)
        return false;
    const std::vector<Pyxo::Point>& vertices = item->GetRegion().Vertices();
    if (vertices.size() < 3)
        return false;
    // Starting at the extremes lets the first vertex set both corners.
    PickPoint::Point low{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
    PickPoint::Point high{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()};
    for (const Pyxo::Point& v : vertices) {
        low = {std::min(low.x, v.mX), std::min(low.y, v.mY)};
        high = {std::max(high.x, v.mX), std::max(high.y, v.mY)};
    }
    // The point nearest the middle at which the board's hover choice (the first pickable hit in name order) is
    // this item.
    const Pyxo::Point origin = board->GetAbsPos();
    const std::optional<PickPoint::Point> best =
        PickPoint::Nearest(low, high, {origin.mX, origin.mY}, {800, 600}, 2, [item](PickPoint::Point at) {
            const Pyxo::Point point{at.x, at.y};
            if (!item->HitTest(point))
                return false;
            for (auto& [name, candidate] : gPickItems) {
                if (candidate->IsPickable(candidate->HitTest(point)))
                    return candidate == item;
            }
            return false;
        });
    if (!best || !PostClick(best->x, best->y, "item " + item->GetName()))
        return false;
    Log("click item %s at %d,%d", item->GetName().c_str(), best->x, best->y);
    // Kept for the hasty player's stray click at the next note.
    mLastItem = item->GetName();
    return true;
}

bool PlayBot::Ready(uint32_t intervalMs)
{
    // One action per interval: true once mNextAction has come, and then the next is set. The
    // signed difference survives the 32-bit wrap of the clock: mNow 5 against mNextAction
    // 0xFFFFFFF0 gives 21, so it has come.
    if (int32_t(mNow - mNextAction) < 0)
        return false;
    mNextAction = mNow + intervalMs;
    return true;
}

// --- phases -------------------------------------------------------------------------------------------------------

bool PlayBot::PrintBounds()
{
    TMEngine3* game = Game();
    // Waits for the interface to be built and the splash to exist before looking the control up.
    if (!game || !game->mLoadingFinishedHandled || !game->GetBoards().splash)
        return false;
    TMCandyWidget* widget = Find(mOptions.bounds);
    if (!widget) {
        Fail("no control " + mOptions.bounds + " in the built interface description");
        return false;
    }
    const Pyxo::Rect bounds = LayoutBounds(widget);
    char line[96];
    std::snprintf(line, sizeof line, "%d %d %d %d", bounds.mX, bounds.mY, bounds.mWidth, bounds.mHeight);
    // Kept as "x y width height", e.g. "110 70 60 20", for the caller to print.
    mBoundsLine = line;
    Log("bounds of %s: %s", mOptions.bounds.c_str(), line);
    // The run ends here, with no other phase.
    Quit();
    return true;
}

bool PlayBot::StartUp()
{
    TMEngine3* game = Game();
    if (!game || !game->mLoadingFinishedHandled || !game->GetBoards().splash || !game->GetBoards().mainMenu)
        return false;
    // The splash leaves at a key; the main menu then stands once its page turn has ended.
    if (Shown(game->GetBoards().splash)) {
        // A space goes out at most every half second while the splash shows.
        if (Ready(500) && PostKey(Platform::VK_SPACE))
            Log("key to skip the splash");
        return false;
    }
    if (!Shown(game->GetBoards().mainMenu) || game->GetBoards().mainMenu->IsTurning())
        return false;
    return true;
}

bool PlayBot::OpenCareer(int level)
{
    TMEngine3* game = Game();
    TMPref& pref = game->GetPref();
    // Waits while no profile is loaded; done at once when the profile already reaches the level.
    if (!pref.IsProfileLoaded())
        return false;
    ProfileRecord* profile = pref.GetProfile();
    if (profile->furthestLevel >= level)
        return true;
    // The player file says how far the player got; the career book reads it when it is asked for the current day.
    profile->furthestLevel = level;
    // A save that fails ends the run, as nothing played afterwards could be kept.
    if (!pref.Save()) {
        Fail("the player file could not be saved with the career open up to level " + std::to_string(level));
        return false;
    }
    Log("the career is open up to level %d", profile->furthestLevel);
    return true;
}

bool PlayBot::EnterName()
{
    TMEngine3* game = Game();
    TMCandyWidget* dialog = Find("main_menu/create_profile");
    // Sub-step 0 waits for the name dialog or plays as an existing profile, 1 types the name and
    // Enter, 2 waits for the dialog to go and the main menu to rest.
    if (mSubStep == 0) {
        std::vector<ProfileRecord> profiles;
        game->GetPref().ReadAllProfiles(profiles);
        if (!profiles.empty() && !Shown(dialog)) {
            Log("playing as the current profile");
            SaveFrame("main_menu");
            return true;
        }
        // IsShowing means the dialog is still coming in; typing starts a reaction time after it
        // has come to rest.
        if (!Shown(dialog) || dialog->IsShowing())
            return false;
        mSubStep = 1;
        mTyped = 0;
        mNextAction = mNow + mPace.ReactionMs();
        return false;
    }
    if (mSubStep == 1) {
        // One key at a time at the pace, then Enter as the next key.
        if (!Ready(0))
            return false;
        if (mTyped < mOptions.name.size()) {
            // The frame is taken only when the first key can go out now, so it shows the card
            // right before that key.
            if (mTyped == 0 && mPace.MayClick(mNow)) {
                SaveFrame("name_card"); // the card as it stands before the first key
                Log("typing the name");
            }
            // The count moves on only when the key went out, so a refused key is sent again.
            if (PostChar(mOptions.name[mTyped]))
                ++mTyped;
            return false;
        }
        if (!PostKey(Platform::VK_RETURN))
            return false;
        Log("Enter after the name");
        mSubStep = 2;
        mNextAction = mNow + kRetryMs;
        return false;
    }
    std::vector<ProfileRecord> profiles;
    game->GetPref().ReadAllProfiles(profiles);
    if (!profiles.empty() && !Shown(dialog) && Shown(Find("main_menu/main_menu_dlg")) &&
        !game->GetBoards().mainMenu->IsTurning()) {
        SaveFrame("main_menu");
        return true;
    }
    // Enter is sent again every six seconds while the dialog stays open.
    if (Shown(dialog) && Ready(kRetryMs * 4) && PostKey(Platform::VK_RETURN))
        Log("the name dialog is still open; Enter again");
    return false;
}

bool PlayBot::BackToMainMenu()
{
    TMEngine3* game = Game();
    // Done when the main menu's dialog shows at rest and no career, survival or records screen
    // covers it.
    if (Shown(Find("main_menu/main_menu_dlg")) && !game->GetBoards().mainMenu->IsTurning() &&
        !Shown(game->GetBoards().career) && !Shown(game->GetBoards().survival) && !Shown(game->GetBoards().hiScores))
        return true;
    if (!Ready(kRetryMs))
        return false;
    if (game->GetBoards().mainMenu->IsTurning())
        return false;
    // Each way back is tried in turn, stopping at the first click that goes out; both a nested and
    // a direct path of each button are tried.
    for (const char* path : {"hiscores/close", "career_menu/career_dlg/back_button", "career_menu/back_button",
                             "survival_menu/survival_dlg/cancel_button", "survival_menu/cancel_button"}) {
        if (ClickPath(path))
            return false;
    }
    return false;
}

bool PlayBot::QuitFromMainMenu()
{
    // Never returns true: the click that goes through shuts the program down, which ends the run
    // in Step.
    if (!Shown(Find("main_menu/main_menu_dlg")))
        return false;
    // The entry returns once the click has gone through; until then the click is repeated.
    if (Ready(kRetryMs) && ClickPath("main_menu/main_menu_dlg/right_page/quit"))
        mQuitClicked = true;
    return false;
}

bool PlayBot::PlayCareer(int level)
{
    TMEngine3* game = Game();
    TMBoard_Career* career = game->GetBoards().career;
    TMBoard_Game3* board = game->GetBoards().game;
    // Levels 1 to 15 are cafe 1, 16 to 35 cafe 2, 36 on cafe 3; level 20 is cafe 2, day 5, and
    // level 36 is cafe 3, day 1.
    const int cafe = level <= 15 ? 1 : level <= 35 ? 2 : 3;
    const int day = level - (cafe == 1 ? 0 : cafe == 2 ? 15 : 35);
    char name[64];
    // Sub-steps 0 to 2 open the book, choose the cafe and day and press play; from 3 on the level
    // is played or watched.
    switch (mSubStep) {
    case 0: // the career book
        if (Shown(career) && !game->GetBoards().mainMenu->IsTurning()) {
            mSubStep = 1;
            return false;
        }
        if (Ready(kRetryMs))
            ClickPath("main_menu/main_menu_dlg/right_page/career");
        return false;
    case 1: // the cafe's tab, then the day
        if (game->GetBoards().mainMenu->IsTurning())
            return false;
        if (career->GetShownCafe() != cafe) {
            std::snprintf(name, sizeof name, "career_menu/cafe%d_button", cafe);
            if (Ready(kRetryMs))
                ClickPath(name);
            return false;
        }
        // A day past the book's furthest cannot be chosen, so the book is first asked for the
        // current day.
        if (career->GetSelectedDay() != day && career->GetFurthestDay() < day) {
            // The book still shows how far the career stood when it opened: "current day" reads the player file.
            if (Ready(kRetryMs) && ClickPath("career_menu/current_day"))
                Log("the book shows day %d as the furthest; to the current day", career->GetFurthestDay());
            return false;
        }
        if (career->GetSelectedDay() != day) {
            std::snprintf(name, sizeof name, "career_menu/career_dlg/day_button_%02d", day);
            if (Ready(kRetryMs))
                ClickPath(name);
            return false;
        }
        mSubStep = 2;
        return false;
    case 2: // play
        // Any sign that the level started (the board on this level, a load, or the comic) moves
        // on, so play is not pressed again.
        if (board->mLevel == level || board->IsLoadingInProgress() || ShownPath("career_menu/comix")) {
            mSubStep = 3;
            return false;
        }
        if (Ready(kRetryMs))
            ClickPath("career_menu/career_dlg/play_button");
        return false;
    default:
        break;
    }
    // The comic, the level and its result.
    if (mOptions.watch > 0) {
        PlayLevel(false);
        return mWatchDone;
    }
    if (!mLevelEnded) {
        PlayLevel(false);
        // The level has ended once it was seen running and is now neither running nor shown, with
        // the career book back.
        if (mLevelSeen && !board->mRunning && !Shown(board) && Shown(career)) {
            mLevelEnded = true;
            LevelResult result;
            result.level = level;
            const TMBoardTestAccess seam(*board);
            result.goal = seam.GetNormalGoal();
            result.expert = seam.GetExpertGoal();
            result.money = mLevelMoney;
            result.result = seam.GetLastResult();
            mResults.push_back(result);
            Log("career day over: %s", result.Line().c_str());
            // The same line goes to standard output at once, for a reader of the run as it goes.
            std::printf("e2e: %s\n", result.Line().c_str());
            std::fflush(stdout);
        }
        return false;
    }
    // The last day's result ends the career: the ending's pages over the book, turned to the main menu.
    if (ShownPath("career_menu/comix")) {
        if (Ready(0)) {
            mNextAction = mNow;
            TurnComicPage();
        }
        return false;
    }
    // The book counts the result up; the day is over once it stands and its splash has gone, the page read.
    if (career->IsResultRunning())
        return false;
    // The max with 1 keeps 0 free to mean "not yet", even at virtual time 0.
    if (mResultStoodAt == 0) {
        mResultStoodAt = std::max<uint32_t>(mNow, 1);
        SaveFrame("career_result");
    }
    // The page is given kPageReadMs to be read after the result stands, then saved.
    if (mNow - mResultStoodAt < kPageReadMs)
        return false;
    SaveFrame("career_page");
    return true;
}

bool PlayBot::PlaySurvival(int cafe)
{
    TMEngine3* game = Game();
    TMBoard_Survival* survival = game->GetBoards().survival;
    TMBoard_Game3* board = game->GetBoards().game;
    char name[64];
    // The same sub-steps as a career day: the survival book, the cafe's tab, play, then the level.
    switch (mSubStep) {
    case 0:
        if (Shown(survival) && !game->GetBoards().mainMenu->IsTurning()) {
            mSubStep = 1;
            return false;
        }
        if (Ready(kRetryMs))
            ClickPath("main_menu/main_menu_dlg/right_page/survival");
        return false;
    case 1:
        if (survival->GetSelectedCafe() != cafe) {
            std::snprintf(name, sizeof name, "survival_menu/survival_dlg/cafe%d_button", cafe);
            if (Ready(kRetryMs) && !ClickPath(name))
                Log("cafe %d is not open", cafe);
            return false;
        }
        mSubStep = 2;
        return false;
    case 2:
        if (board->IsLoadingInProgress() || (board->mSurvival && board->mLevel == cafe && Shown(board))) {
            mSubStep = 3;
            return false;
        }
        if (Ready(kRetryMs))
            ClickPath("survival_menu/survival_dlg/play_button");
        return false;
    default:
        break;
    }
    if (!mLevelEnded) {
        PlayLevel(true);
        // The level has ended once it was seen running and the board has gone with the records or
        // survival screen back.
        if (mLevelSeen && !board->mRunning && !Shown(board) && (Shown(game->GetBoards().hiScores) || Shown(survival))) {
            mLevelEnded = true;
            LevelResult result;
            result.survival = true;
            result.level = cafe;
            result.goal = mSurvivalFirstGoal;
            result.money = mLevelMoney;
            result.seconds = mLevelSeconds;
            result.stage = mLevelStage;
            // The game's last place plus one: a place of 0 is reported as 1, the top row.
            result.place = TMBoardTestAccess(*board).GetLastPlace() + 1;
            mResults.push_back(result);
            Log("survival over: %s place %d", result.Line().c_str(), result.place);
            std::printf("e2e: %s\n", result.Line().c_str());
            std::fflush(stdout);
        }
        return false;
    }
    // The records frame waits for the book to stop turning.
    if (game->GetBoards().mainMenu->IsTurning())
        return false;
    SaveFrame("records");
    return true;
}

bool PlayBot::PlayLevel(bool survival)
{
    TMEngine3* game = Game();
    TMBoard_Game3* board = game->GetBoards().game;
    // Once watching has begun, the level is only watched.
    if (mWatchStart != 0)
        return Watch();
    // While the level runs its money, time and stage are copied every step, so the result holds
    // the last values before it ended; the first running step also takes the first money goal.
    if (board->mRunning) {
        if (!mLevelSeen) {
            mLevelSeen = true;
            mServedEnough = false;
            mLevelMoney = 0;
            mSurvivalFirstGoal = board->mEvents.GetMoneyGoal();
            Log("level %d running (%s)", board->mLevel, survival ? "survival" : "career");
        }
        mLevelMoney = board->mMoney;
        mLevelSeconds = board->mLevelTime;
        mLevelStage = board->GetStageCounter();
    }
    // The shown screens, the level's state and the guests are logged every ten seconds.
    if (int32_t(mNow - mNextStatus) >= 0) {
        mNextStatus = mNow + 10000;
        // The shown screens from the bottom up, as the widget manager stacks them.
        std::string stack;
        for (Pyxo::Widget* widget : game->mWidgetManager->mWidgets) {
            if (!widget->mVisible)
                continue;
            const char* name = "other";
            for (const char* dialog :
                 {"main_menu", "career_menu", "survival_menu", "hiscores", "options", "help", "splash", "menu"}) {
                if (widget == Board(dialog))
                    name = dialog;
            }
            if (widget == board)
                name = "game";
            stack += std::string(" ") + name;
        }
        Log("shown screens:%s", stack.c_str());
        TMBoss* boss = GetBoss();
        const TMBoardTestAccess seam(*board);
        Log("status: board %s, running %d, paused %d, money %d, lives %d, clients %zu, boss %s/%s %s, briefing %d, "
            "tutorial step %d, mini-game %s with %d parts",
            Shown(board) ? "shown" : "hidden", board->mRunning, board->mPauseCount, board->mMoney, seam.GetLives(),
            gClients.size(), boss ? boss->GetFirstHand().c_str() : "-", boss ? boss->GetSecondHand().c_str() : "-",
            boss && boss->IsBusy() ? "busy" : "idle", Shown(seam.GetBriefing()),
            seam.GetTutorial() ? seam.GetTutorial()->GetStepIndex() : -1,
            Shown(seam.GetMiniGame()) ? "shown" : "hidden",
            seam.GetMiniGame() ? seam.GetMiniGame()->GetPartCount() : -1);
        std::string guests;
        for (const CafePlan::Guest& guest : LookAtCafe().guests) {
            char entry[96];
            std::snprintf(entry, sizeof entry, " %s:%d:%s:%.0fs", guest.place.c_str(), guest.state,
                          guest.wish.empty() ? "-" : guest.wish.c_str(), static_cast<double>(guest.timeLeft));
            guests += entry;
        }
        Log("guests:%s", guests.c_str());
    }
    // Ready(0) and the reset let each branch below set its own wait; without one, the next step
    // acts again.
    if (!Ready(0))
        return false;
    mNextAction = mNow;

    // The comic before the first day.
    if (!Shown(board) && ShownPath("career_menu/comix")) {
        TurnComicPage();
        return true;
    }
    if (!Shown(board))
        return false;
    SaveMoments();
    // The briefing card holds the level until "start".
    if (Shown(TMBoardTestAccess(*board).GetBriefing())) {
        if (ClickPath("briefing_dialog/start"))
            mNextAction = mNow + kRetryMs;
        return true;
    }
    // The upgrade screen: the first offer, then accept.
    if (TMBoard_Upgrade* upgrade = TMBoardTestAccess(*board).GetUpgradeScreen(); upgrade && upgrade->IsOpen()) {
        if (upgrade->GetOfferCount() > 0 && upgrade->GetSelectedIndex() < 0) {
            // The first tray button of 0 to 7 that can be clicked is taken.
            for (int i = 0; i < 8; ++i) {
                char path[64];
                std::snprintf(path, sizeof path, "upgrade_menu/tray%d/button", i);
                if (ClickPath(path))
                    break;
            }
        } else {
            ClickPath("upgrade_menu/upgrade_dialog/upgrade");
        }
        mNextAction = mNow + kRetryMs;
        return true;
    }
    if (ClickPath("hud/upgrade_btn")) {
        mNextAction = mNow + kRetryMs;
        return true;
    }
    // Something that paused the level by mistake.
    if (Shown(board->GetEscapeMenu())) {
        ClickPath("escape_menu/escape_dlg/right_page/resume");
        mNextAction = mNow + kRetryMs;
        return true;
    }
    // Nothing is played while the level is not running.
    if (!board->mRunning)
        return true;
    // A tutorial note closes at a click on it. The hasty player leaves the notes to the lesson, and knows what the
    // lesson waits for only while a note shows it.
    if (mOptions.strayClicks && LessonUnseen())
        return true;
    if (TBoard_Hud* hud = TMBoardTestAccess(*board).GetHud(); hud && !mOptions.strayClicks) {
        // A note coming in is read before anything else is done, and two that come up together are read
        // together: nothing is clicked while one still comes in.
        bool noteComing = false;
        for (int id = 1; id <= 24; ++id) {
            const TMCandyWidget* hint = Find("hud/tutorial" + std::to_string(id));
            noteComing = noteComing || (hud->IsTutorialHintVisible(id) && hint && hint->mAlpha < 1.0f);
        }
        for (int id = 1; id <= 24; ++id) {
            const std::string path = "hud/tutorial" + std::to_string(id);
            // A note that closes and comes back, even in the same place, is something new to react to.
            if (!hud->IsTutorialHintVisible(id)) {
                mPace.See(path, "hidden", mNow);
                mShownFor.erase(path);
                continue;
            }
            mShownFor.try_emplace(path, mNow);
            if (!mHintFrameSaved)
                mHintFrameSaved = SaveFrame("day1_hint");
            // A note is clicked only once it has come in and no other note is coming in, so notes
            // that come up together are both read before either closes.
            if (TMCandyWidget* hint = Find(path); hint && !hint->IsShowing() && !noteComing && Click(hint, path)) {
                mNextAction = mNow + kRetryMs;
                return true;
            }
        }
        if (noteComing)
            return true;
    }
    // A paused level is left alone.
    if (board->mPauseCount > 0)
        return true;
    if (mOptions.watch > 0)
        return Watch();
    if (PlayMiniGame())
        return true;
    PlayTurn(survival);
    return true;
}

void PlayBot::TurnComicPage()
{
    // Finds the first named comic page shown, saves it once, and clicks its next button; failing
    // all of them, a shared next button is tried.
    if (Game()->GetBoards().mainMenu->IsTurning())
        return;
    for (const char* page :
         {"comix00a", "comix00b", "comix00c", "comix05", "comix15", "comix25", "comix35", "comix45", "comix60"}) {
        const std::string path = std::string("career_menu/comix/") + page;
        if (Shown(Find(path)))
            SaveFrameOnce(std::string("comic_") + page);
        if (Shown(Find(path)) && ClickPath(path + "/next_button")) {
            mNextAction = mNow + kRetryMs;
            return;
        }
    }
    if (ClickPath("career_menu/comix/next_button"))
        mNextAction = mNow + kRetryMs;
}

void PlayBot::ExpectTurn(const std::string& what)
{
    // Records which click should turn the book and the update count at that click; CheckTurn
    // counts updates from it.
    mTurnAsked = what;
    mTurnClickUpdate = Game()->mUpdateCount;
}

void PlayBot::CheckTurn(bool drawn)
{
    TMEngine3* game = Game();
    // Runs without drawing have no frames and are not checked.
    if (mTurnAsked.empty() || !game || mOptions.skipDrawing)
        return;
    const uint32_t since = game->mUpdateCount - mTurnClickUpdate;
    // A frame drawn while the book turns clears the expectation.
    if (drawn && game->GetBoards().mainMenu->IsTurning()) {
        Log("the page turn after %s drawn %u updates after the click", mTurnAsked.c_str(), since);
        mTurnAsked.clear();
        return;
    }
    // More than kTurnUpdates updates without such a frame is recorded as a fault, which Step turns
    // into a failure outside the draw.
    if (since > kTurnUpdates) {
        const std::string what = mTurnAsked;
        mTurnAsked.clear();
        mFrameFault = ("no frame drawn with the page turn after " + what + " within " + std::to_string(kTurnUpdates) +
                       " updates of the click (" + std::to_string(since) + " updates on, the book " +
                       (game->GetBoards().mainMenu->IsTurning() ? "still turning" : "at rest") + ")");
    }
}

void PlayBot::FrameDue(bool drawn)
{
    if (!mFailed.empty() || !mFrameFault.empty())
        return;
    CheckTurn(drawn);
    TMEngine3* game = Game();
    if (!game || !game->mWidgetManager)
        return;
    // A frame shows the widgets where the loop's updates left them, those a still screen's wait passed over made up.
    // The widgets are not updated while the window is minimised: the difference is learnt again afterwards.
    const int64_t behind = int64_t{game->mUpdateCount} - game->mWidgetManager->mUpdateCnt;
    // The first frame, and every one while minimised, only learns the gap; a later frame with
    // another gap is a fault, e.g. a gap of 0 learnt, then 3, reports the widgets 3 updates
    // behind.
    if (game->mMinimized || !mWidgetsBehindKnown) {
        mWidgetsBehind = behind;
        mWidgetsBehindKnown = !game->mMinimized;
    } else if (behind != mWidgetsBehind) {
        mFrameFault = "a frame at update " + std::to_string(game->mUpdateCount) + " shows the widgets " +
                      std::to_string(behind - mWidgetsBehind) + " updates behind the loop";
        return;
    }
    auto* help = dynamic_cast<TMBoard_Help*>(Board("help"));
    // Only a drawn frame of the help book at rest, with the book not turning, is checked.
    if (!drawn || !help || !Shown(help) || help->IsShowing() || game->GetBoards().mainMenu->IsTurning())
        return;
    // The help book at rest shows a page and the way out of it.
    const int index = help->GetPageIndex();
    const bool pageShown = index >= 0 && static_cast<size_t>(index) < help->GetPages().size() &&
                           Shown(help->GetPages()[static_cast<size_t>(index)]);
    if (!pageShown || !Shown(help->mCloseButton))
        mFrameFault = ("the help book shows at rest with " + std::string(pageShown ? "no Close" : "a blank page") +
                       " (page index " + std::to_string(index) + ")");
}

bool PlayBot::ClickTurns(const std::vector<std::string>& turns)
{
    // The next arrow is clicked only when no turn is still awaited, so each turn is seen drawn
    // before the next click; true once every arrow is clicked.
    if (mTurnsClicked < turns.size() && mTurnAsked.empty() && Ready(kRetryMs) && ClickPath(turns[mTurnsClicked])) {
        ExpectTurn(turns[mTurnsClicked]);
        ++mTurnsClicked;
    }
    return mTurnsClicked >= turns.size();
}

bool PlayBot::VisitScreen(const std::string& button, const std::string& dialog, const std::vector<std::string>& turns,
                          const std::string& close)
{
    TMEngine3* game = Game();
    TMCandyWidget* screen = Board(dialog);
    const bool resting = Shown(screen) && !screen->IsShowing() && !game->GetBoards().mainMenu->IsTurning();
    // Sub-step 0 opens the screen from the main menu and saves it at rest, 1 turns its pages when
    // there are turns, 2 closes it, 3 returns to the main menu.
    switch (mSubStep) {
    case 0:
        if (resting) {
            SaveFrame(dialog);
            mSubStep = turns.empty() ? 2 : 1;
            mTurnsClicked = 0;
            mNextAction = mNow + kRetryMs;
        } else if (!Shown(screen) && Ready(kRetryMs)) {
            ClickPath("main_menu/main_menu_dlg/right_page/" + button);
        }
        return false;
    case 1:
        if (resting && ClickTurns(turns))
            mSubStep = 2;
        return false;
    case 2:
        if (!Shown(screen)) {
            mSubStep = 3;
        } else if (resting && mTurnAsked.empty() && Ready(kRetryMs)) {
            ClickPath(close);
        }
        return false;
    default:
        return BackToMainMenu();
    }
}

bool PlayBot::VisitLevel(int level, bool survival)
{
    constexpr uint32_t kRunMs = 4000;
    TMEngine3* game = Game();
    TMBoard_Game3* board = game->GetBoards().game;
    // Into the book, the day or cafe chosen, "play".
    if (mSubStep < 3) {
        if (survival)
            PlaySurvival(level);
        else
            PlayCareer(level);
        mRunningSince = 0;
        return false;
    }
    if (!Ready(0))
        return false;
    mNextAction = mNow;
    // The question the escape menu's quit asks.
    for (Pyxo::Widget* widget : game->mWidgetManager->mWidgets) {
        // The confirmation the escape menu's quit asks is answered yes.
        if (auto* question = dynamic_cast<TMBoard_Confirm2*>(widget); question && Shown(question)) {
            if (Click(question->mYesButton, "question/btn_yes"))
                mNextAction = mNow + kRetryMs;
            return false;
        }
    }
    // Sub-step 4 reads the pause menu's help once, then quits; done when the board has gone and
    // nothing loads.
    if (mSubStep == 4) {
        if (!Shown(board) && !board->mRunning && !board->IsLoadingInProgress()) {
            SaveFrame(survival ? "survival_left" : "career_left");
            return true;
        }
        TMCandyWidget* escape = board->GetEscapeMenu();
        if (!mEscapeHelpDone && Shown(escape) && !escape->IsShowing() &&
            ClickPath("escape_menu/escape_dlg/right_page/help")) {
            // The help book of the level's pause menu: its pages turned as in the main menu's, then closed.
            mSubStep = 5;
            mTurnsClicked = 0;
            mNextAction = mNow + kRetryMs;
        } else if (Shown(escape) && !escape->IsShowing() && ClickPath("escape_menu/escape_dlg/right_page/quit")) {
            mNextAction = mNow + kRetryMs;
        }
        return false;
    }
    // Sub-step 5 turns the help's pages like the main menu's, closes it and returns to sub-step 4.
    if (mSubStep == 5) {
        TMCandyWidget* help = Board("help");
        const bool resting = Shown(help) && !help->IsShowing() && !game->GetBoards().mainMenu->IsTurning();
        if (resting && ClickTurns(kHelpTurns) && mTurnAsked.empty() && ClickPath("help/close")) {
            mEscapeHelpDone = true;
            mSubStep = 4;
            mNextAction = mNow + kRetryMs;
        }
        return false;
    }
    if (!Shown(board) && ShownPath("career_menu/comix")) {
        if (!mCareerFrameSaved)
            mCareerFrameSaved = SaveFrame("comic_" + std::to_string(level));
        TurnComicPage();
        return false;
    }
    if (!Shown(board))
        return false;
    if (Shown(TMBoardTestAccess(*board).GetBriefing())) {
        if (ClickPath("briefing_dialog/start"))
            mNextAction = mNow + kRetryMs;
        return false;
    }
    if (!board->mRunning)
        return false;
    if (mRunningSince == 0)
        mRunningSince = mNow;
    // After four seconds of running, the level's menu button opens the pause menu.
    if (mNow - mRunningSince >= kRunMs && ClickPath("hud/menu_btn")) {
        mSubStep = 4;
        mNextAction = mNow + kRetryMs;
    }
    return false;
}

bool PlayBot::Watch()
{
    TMEngine3* game = Game();
    TMBoard_Game3* board = game->GetBoards().game;
    std::vector<std::pair<std::string, float>> patience;
    // Only guests in a state other than 0 are listed, sorted by name.
    for (TMClient* client : gClients) {
        if (client->GetState() != 0)
            patience.emplace_back(client->GetName(), client->GetPatience());
    }
    if (mWatchStart == 0) {
        // Watching starts once such a guest exists; until then the step counts as done.
        if (patience.empty())
            return true; // the first guests are still on their way
        // Time 0 is stored as 1, as 0 means not started.
        mWatchStart = mNow != 0 ? mNow : 1;
        mNextWatchLine = mNow;
        Log("watching level %d", board->mLevel);
    }
    if (int32_t(mNow - mNextWatchLine) < 0)
        return true;
    mNextWatchLine = mNow + kWatchMs;
    std::sort(patience.begin(), patience.end());
    std::string list;
    for (const auto& [name, value] : patience) {
        char entry[96];
        std::snprintf(entry, sizeof entry, "%s%s=%.4f", list.empty() ? "" : ",", name.c_str(), value);
        list += entry;
    }
    const TBoard_Hud* hud = TMBoardTestAccess(*board).GetHud();
    // One line per 200 ms of virtual time, with the update count, progress, the hud's clock and
    // each guest's patience.
    std::printf("e2e: watch %u minimized %d updates %u progress %.6f clock %d patience %s\n", mNow - mWatchStart,
                game->mMinimized ? 1 : 0, game->mUpdateCount, board->GetProgress(), hud ? hud->GetLastFrame() : -1,
                list.empty() ? "-" : list.c_str());
    std::fflush(stdout);
    // The watch is done after mOptions.watch seconds, e.g. 30 gives 30000 ms after its start.
    if (mNow - mWatchStart >= static_cast<uint32_t>(mOptions.watch) * 1000u)
        mWatchDone = true;
    return true;
}

bool PlayBot::WatchMenu()
{
    if (mWatchStart == 0) {
        mWatchStart = mNow != 0 ? mNow : 1;
        std::printf("e2e: watching the main menu drawn in %s\n", Game()->Is3DAccelerated() ? "3-D" : "2-D");
        std::fflush(stdout);
    }
    // The menu is only watched; true after mOptions.watch seconds.
    return mNow - mWatchStart >= static_cast<uint32_t>(mOptions.watch) * 1000u;
}

bool PlayBot::EndWatch()
{
    // mQuitClicked marks the close as the player's own.
    mQuitClicked = true; // a watch ends with the window closed, as a player leaves
    Quit();
    return true;
}

bool PlayBot::PlayMiniGame()
{
    TMBoard_Game3* board = GameBoard();
    TMMiniGame* tray = TMBoardTestAccess(*board).GetMiniGame();
    // Looked at only while the tray shows and not before mNextMiniGame.
    if (!tray || !Shown(tray) || int32_t(mNow - mNextMiniGame) < 0)
        return false;
    const std::vector<int> kinds = tray->GetPartKinds();
    // A part pays when taking it out leaves three of one kind in a row: in kinds 1 1 2 1, taking
    // out the 2 leaves 1 1 1. Parts are tried in order.
    for (size_t i = 0; i < kinds.size(); ++i) {
        std::vector<int> after = kinds;
        after.erase(after.begin() + static_cast<long>(i));
        int run = 1;
        bool pays = false;
        for (size_t k = 1; k < after.size(); ++k) {
            run = after[k] == after[k - 1] ? run + 1 : 1;
            pays = pays || run >= 3;
        }
        if (!pays)
            continue;
        TMCandyWidget* part = tray->GetPartWidget(static_cast<int>(i));
        if (Click(part, "mini-game part " + std::to_string(i) + " of kind " + std::to_string(kinds[i]))) {
            Log("mini-game: part %zu of %zu taken out for a run", i + 1, kinds.size());
            mNextMiniGame = mNow + 1500;
            return true;
        }
    }
    // With no part that pays or can be clicked, the tray is looked at again in half a second.
    mNextMiniGame = mNow + 500;
    return false;
}

CafePlan::Cafe PlayBot::LookAtCafe()
{
    CafePlan::Cafe cafe;
    TMBoard_Game3* board = GameBoard();
    TMBoss* boss = GetBoss();
    // With no board or boss the plan is empty.
    if (!board || !boss)
        return cafe;
    TutorialScript* tutorial = TMBoardTestAccess(*board).GetTutorial();
    // An item counts only when visible, present and, while a tutorial exists, allowed by it.
    const auto allowed = [&](TMPickItem* item) {
        return item && item->IsVisible() && item->IsPresent() &&
               (!tutorial || tutorial->IsNameAllowed(item->GetName()));
    };
    cafe.first = boss->GetFirstHand();
    cafe.second = boss->GetSecondHand();
    cafe.boss = {static_cast<float>(boss->mPosX), static_cast<float>(boss->mPosY)};
    // The boss's point is given only while it is idle.
    if (!boss->IsBusy())
        cafe.bossAt = boss->GetCurrentPoint();
    for (TMClient* client : gClients) {
        auto* place = dynamic_cast<TMPickItem*>(client->GetPlace());
        if (!client->IsVisible() || !place)
            continue;
        CafePlan::Guest guest;
        guest.place = place->GetName();
        guest.state = client->GetState();
        if (guest.state == 1)
            guest.wish = client->GetWantedProduct();
        const ClientConfig* config = client->GetConfig();
        // Patience is turned into seconds by the config's speed, or 2 when it is missing or not
        // positive: patience 30 at speed 2 is 15 s.
        const float speed = config && config->patienceSpeed > 0.f ? config->patienceSpeed : 2.f;
        guest.timeLeft = client->GetPatience() / speed;
        mPace.See(guest.place, std::to_string(guest.state) + guest.wish, mNow);
        // A guest at a place the tutorial does not allow is kept but never settled.
        guest.settled = allowed(place) && mPace.Settled(guest.place, mNow);
        cafe.guests.push_back(guest);
    }
    for (auto& [name, item] : gPickItems) {
        cafe.spots[name] = {static_cast<float>(item->mPosX), static_cast<float>(item->mPosY)};
        if (StartsWith(name, "table")) {
            auto* worker = dynamic_cast<TMWorker*>(FindPlaceOccupant(item));
            const WorkerConfig* config = worker ? worker->GetConfig() : nullptr;
            if (!worker || !worker->mPresent || !config || !allowed(item))
                continue;
            CafePlan::Workplace place;
            place.table = name;
            place.product = config->product;
            place.state = worker->GetState();
            place.hasProduct = CafePlan::MaskWithin(config->product, worker->mValue);
            place.tidiness = worker->GetTidiness();
            // The dirt one run of work adds: the tidiness lost per unit of work time times the
            // work time.
            place.runDirt = config->tidinessDown * worker->GetWorkTime();
            // Every change of state (started, done, broken, emptied) is something new to react to.
            mPace.See(name, std::to_string(place.state) + (place.hasProduct ? "+" : "-"), mNow);
            place.settled = mPace.Settled(name, mNow);
            cafe.workplaces.push_back(place);
        } else if (name == "coffeemachine" || name == "super_material" || StartsWith(name, "material")) {
            if (!allowed(item) || item->mValue.empty())
                continue;
            CafePlan::Source source;
            source.item = name;
            source.product = item->mValue;
            // Only a timed source reports ready, when its state is 1.
            if (auto* period = dynamic_cast<TMPeriodItem*>(item))
                source.ready = period->GetState() == 1;
            mPace.See(name, source.ready ? "ready" : "-", mNow);
            source.settled = mPace.Settled(name, mNow);
            cafe.sources.push_back(source);
        } else if (name == "wash_stand" && allowed(item)) {
            cafe.washStand = name;
        } else if (StartsWith(name, "trash_bin") && allowed(item)) {
            cafe.trashBin = name;
        }
    }
    return cafe;
}

void PlayBot::PlayTurn(bool survival)
{
    TMBoard_Game3* board = GameBoard();
    TMBoss* boss = GetBoss();
    if (!boss)
        return;
    // Enough is money that earns a row of the survival records, as the lowest row stands now, once the first
    // day's goal is behind.
    const TMPref::HiScoreTable& records = Game()->GetPref().GetHiScoreTable(true);
    // records.back() is the lowest row; survival stops serving once its money passes it after the
    // first day.
    if (survival && !mServedEnough && board->GetStageCounter() > 1 && board->mMoney > records.back().score) {
        mServedEnough = true;
        Log("survival: money %d on day %d; serving no more", board->mMoney, board->GetStageCounter());
        SaveFrame("survival_cafe");
    }
    if (!survival && !mCareerFrameSaved && board->mMoney > 0)
        mCareerFrameSaved = SaveFrame("career_cafe");
    // The cafe is looked at every turn, so that the pace knows when each thing appeared.
    CafePlan::Cafe cafe = LookAtCafe();
    if (survival && mServedEnough)
        return;

    // The clicks still on their way to the boss or in its queue; the oldest are served first. A click needs a
    // moment to reach the queue.
    const size_t queued = boss->GetTargets().size() + board->QueuedClickCount();
    // Pending actions are trimmed only 300 ms after the last click; the oldest go first, until no
    // more remain than the boss and board still hold.
    if (mNow - mLastPlayClick >= 300) {
        while (mPending.size() > queued)
            mPending.pop_front();
    }
    // At most two clicks are kept ahead of the boss.
    if (mPending.size() >= kQueueAhead || !mPace.MayClick(mNow))
        return;
    // The plan runs on the cafe as it will be once the pending clicks are served, so it does not
    // ask again for one already queued.
    for (const CafePlan::Action& action : mPending)
        CafePlan::Apply(cafe, action);
    const std::optional<CafePlan::Action> action = CafePlan::NextAction(cafe);
    if (action) {
        if (ClickItem(TMPickItem::FindPickItem(action->item))) {
            Log("  (%s; hands %s/%s, %zu queued)", action->why.c_str(), cafe.first.c_str(), cafe.second.c_str(),
                mPending.size());
            mPending.push_back(*action);
            mLastPlayClick = mNow;
        }
        return;
    }

    // The first day's script waits for a click of its own choosing: the one of its names it leaves open.
    TutorialScript* tutorial = TMBoardTestAccess(*board).GetTutorial();
    if (tutorial && tutorial->IsRunning() && mPending.empty() && int32_t(mNow - mNextPlay) >= 0) {
        std::vector<TMPickItem*> open;
        for (const char* name : kTutorialNames) {
            TMPickItem* item = TMPickItem::FindPickItem(name);
            if (item && item->IsVisible() && item->IsPresent() && tutorial->IsNameAllowed(name))
                open.push_back(item);
        }
        // Only when one or two names are open is the first in list order clicked, with 1.5 s
        // between such clicks.
        if (!open.empty() && open.size() <= 2 && ClickItem(open.front())) {
            Log("  (what the tutorial leaves open)");
            mNextPlay = mNow + 1500;
        }
    }
}

// --- the hasty player ---------------------------------------------------------------------------------------------

bool PlayBot::LessonUnseen() const
{
    TMBoard_Game3* board = GameBoard();
    TBoard_Hud* hud = board ? TMBoardTestAccess(*board).GetHud() : nullptr;
    TutorialScript* tutorial = board ? TMBoardTestAccess(*board).GetTutorial() : nullptr;
    if (!hud || !tutorial || !tutorial->IsRunning())
        return false;
    // The current step's trigger, read from row 1 of the script table; true when it waits for a
    // click or reward and no note shows.
    const int trigger = TutorialScript::FindRow(1)->steps[tutorial->GetStepIndex()].trigger;
    if (trigger != kClickEvent && trigger != kRewardEvent)
        return false;
    for (int id = 1; id <= 24; ++id) {
        if (hud->IsTutorialHintVisible(id))
            return false;
    }
    return true;
}

bool PlayBot::StrayClickTurn()
{
    // Between two clicks the hasty player keeps at least 400 ms; false means the step is spent.
    if (mClicked && mNow - mLastClickAt < kHastyClickMs)
        return false;
    TMEngine3* game = Game();
    TMBoard_Game3* board = game ? game->GetBoards().game : nullptr;
    TBoard_Hud* hud = board ? TMBoardTestAccess(*board).GetHud() : nullptr;
    TutorialScript* tutorial = board ? TMBoardTestAccess(*board).GetTutorial() : nullptr;
    // Outside a running, unpaused lesson the unseen time is reset and the step goes on.
    if (!hud || !tutorial || !tutorial->IsRunning() || !board->mRunning || board->mPauseCount > 0) {
        mUnhintedSince = -1;
        return true;
    }
    // A lesson that waits for the player's own click or reward must show what it waits for.
    bool opened = false;
    // Index 0 is unused; ids 1 to 24 keep whether each note was open at the last step, so a note
    // that has just opened is seen.
    mNoteOpen.resize(25, false);
    for (int id = 1; id <= 24; ++id) {
        const bool open = hud->IsTutorialHintVisible(id);
        opened = opened || (open && !mNoteOpen[size_t(id)]);
        mNoteOpen[size_t(id)] = open;
    }
    if (LessonUnseen()) {
        if (mUnhintedSince < 0)
            mUnhintedSince = gGameTime;
        // The longest unseen wait so far is kept for the result line.
        mLongestUnhinted = std::max(mLongestUnhinted, double(gGameTime) - mUnhintedSince);
        if (gGameTime - mUnhintedSince > kLongestUnhintedSeconds) {
            Fail("the tutorial waits at step " + std::to_string(tutorial->GetStepIndex()) +
                 " for the player with no note in sight");
            return false;
        }
    } else {
        mUnhintedSince = -1;
    }
    // Right as a note opens, the hand is still on its way to what the last note asked for.
    if (opened && !mLastItem.empty()) {
        if (TMPickItem* item = TMPickItem::FindPickItem(mLastItem); item && ClickItem(item)) {
            // A stray click is counted and spends the step.
            ++mStrayClicks;
            Log("  (a stray click as a note opens)");
            return false;
        }
    }
    return true;
}
