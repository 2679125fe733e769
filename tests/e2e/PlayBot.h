#pragma once

// The player of the end-to-end run: called on the main thread between the game's loop steps, it reads what the
// game shows (the boards and their controls, the HUD, the tutorial's allowed names, clients, workers, the boss's
// hands, the mini-game tray) and answers with mouse and key messages posted to the main window, as a player
// would, at a person's pace (PlayerPace) and with a player's judgement of the cafe (CafePlanner). It never calls
// the game's rules. Its phases run in order, each bounded in virtual time and loop steps; time the program spends
// loading content does not count.

#include "game/DayScore.h"
#include "platform/window/MessageBox.h"
#include "tests/e2e/CafePlanner.h"
#include "tests/e2e/PlayerPace.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TMCandyWidget;
class TMPickItem;

struct PlayOptions {
    std::filesystem::path data;
    std::wstring name = L"Tester";
    int careerFirst = 0; // career levels to play, first to last; 0: none
    int careerLast = 0;
    int survivalFirst = 0; // survival cafes to play, first to last; 0: none
    int survivalLast = 0;
    int open = 0; // the career opened up to this level first, as for a player who got that far; 0: as it stands
    uint32_t clickGapMs = PlayerPace::kDefaultGapMs;      // no click sooner after the one before
    uint32_t reactionMs = PlayerPace::kDefaultReactionMs; // no click on what appeared less long ago
    std::filesystem::path out;
    std::string bounds; // "<dialog>/<child>/...": print the control's bounds and quit
    /// A hasty player on the first day: no click sooner than 0.4 s after the last; right as a tutorial note opens,
    /// a click on what the last note asked for; notes are read, not closed, and what the lesson waits for is done
    /// only while a note shows it; a lesson that waits for the player longer than 10 s of game time with no note in
    /// sight fails the run.
    bool strayClicks = false;
    /// Seconds to watch without playing, then quit: the career level running, or without one the main menu; 0: play.
    int watch = 0;
    /// Every frame drawn in full (the program draws only frames in which something changed).
    bool fullFrames = false;
    /// Every frame, as the program draws it, drawn again in full and compared byte for byte.
    bool checkFrames = false;
    /// A file that gets a line "<update> <digest>" for each frame due (drawn or found unchanged): the program's
    /// frames in order, to compare two builds' play of the same session.
    std::filesystem::path frameDigests;
    int drawPath = 0; // 2 or 3: the 2-D or the 3-D drawing path kept; 0: as the program chooses
    /// Nobody looks at the screen: the program draws no frame; a frame the bot saves is drawn as it is saved. Off
    /// for any run whose frames are shown or compared.
    bool skipDrawing = false;
    /// A short visit of every kind of screen instead of play: the settings, help (its pages turned forwards and
    /// back) and records from the main menu; the comic before each of days 6, 16, 26, 36 and 46 (the career opened
    /// up to the day), its briefing, the cafe for a few seconds, the escape menu (the first time, its help book's
    /// pages turned as in the main menu's) and its quit; each survival cafe the same way.
    bool tour = false;
    /// Played headless on the process's own time, as a player's program runs (a still screen sleeps).
    bool realClock = false;
};

/// How one level ended, as the screen showed it.
struct LevelResult {
    bool survival = false;
    int level = 0;
    int goal = 0;
    int expert = 0;
    int money = -1;
    std::optional<DayOutcome> result{}; // career
    float seconds = 0.f;                // survival: the time the cafe stayed open
    int stage = 0;                      // survival: the day reached
    int place = -1;                     // survival: the row of the records, 1-based; 0 none
    [[nodiscard]] std::string Line() const;
};

class PlayBot {
public:
    explicit PlayBot(PlayOptions options);

    /// One turn of the player; the clock's sleep on the main thread calls it. While the program loads content
    /// the phase's clock stands still.
    void Step(uint32_t now, bool loading = false);

    /// Every phase ended as stated.
    [[nodiscard]] bool Succeeded() const { return mFailed.empty() && (mQuitClicked || !mBoundsLine.empty()); }
    [[nodiscard]] std::string CurrentPhase() const { return mPhase < mPhases.size() ? mPhases[mPhase].name : "end"; }
    [[nodiscard]] const std::string& FailedPhase() const { return mFailed; }
    [[nodiscard]] std::string ResultLine() const;
    [[nodiscard]] const std::vector<LevelResult>& Results() const { return mResults; }
    [[nodiscard]] const std::string& BoundsLine() const { return mBoundsLine; }

    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    /// The log so far, one entry a line.
    [[nodiscard]] std::string LogText() const;
    /// Saves the screen as <out>/<name>.png; false when there is nothing to save, or once a frame could not be
    /// written.
    bool SaveFrame(const std::string& name);
    /// Saves the frame under that name the first time only (a moment worth looking at: two notes up together, a
    /// splash at rest, a comic page, a briefing card).
    void SaveFrameOnce(const std::string& name);
    /// Saves the frames of the play's moments worth looking at that the screen shows now.
    void SaveMoments();
    /// Saves the book's first turn to the career spread half done ("book_turn_career").
    void SaveTurnMoment();
    [[nodiscard]] const PlayOptions& Options() const { return mOptions; }
    /// Every input the bot gave, one a line: "<game ms> click <what> at <x>,<y>", "<ms> key <virtual key>" or
    /// "<ms> char <unit>"; a click on a tutorial note says how long the note had been on screen ("shown <ms> ms").
    [[nodiscard]] std::string InputText() const;
    /// The boxes the program shows, as the script answers them: a box saying the player file cannot be saved ends
    /// the run as failed.
    void WatchMessageBoxes(const Platform::MessageBoxScript* boxes);
    /// The loop was due to draw a frame (`drawn`: something changed, and the frame was drawn). The widgets stand
    /// where the loop's updates left them; a page turn the bot asked for shows its leaf in a drawn frame within
    /// kTurnUpdates updates of the click; the help book at rest never shows without its page and its Close. A
    /// frame that breaks one fails the run at the bot's next turn.
    void FrameDue(bool drawn);
    static constexpr uint32_t kTurnUpdates = 40;

private:
    struct Phase {
        std::string name;
        std::function<bool()> step; // true once the phase ended as stated
    };

    void Fail(const std::string& why);
    void Quit();

    // Reading the screen.
    [[nodiscard]] TMCandyWidget* Board(const std::string& dialog) const;
    [[nodiscard]] TMCandyWidget* Find(const std::string& path) const;
    [[nodiscard]] static bool Shown(TMCandyWidget* widget);
    [[nodiscard]] bool ShownPath(const std::string& path) const { return Shown(Find(path)); }

    [[nodiscard]] bool IsSaveFailureBox(const Platform::MessageBoxCall& call);

    // Acting. Every input (a click, a key, a typed character) waits for the pace: false when it is too soon.
    bool TakeInput(const std::string& what);
    bool PostClick(int x, int y, const std::string& what);
    bool PostKey(uint32_t key);
    bool PostChar(wchar_t unit);
    /// Clicks the middle of a shown, enabled control once the pace allows it and the control has shown for the
    /// reaction time; false otherwise.
    bool Click(TMCandyWidget* widget, const std::string& label);
    bool ClickPath(const std::string& path) { return Click(Find(path), path); }
    /// Clicks a point of the item that the board's hover choice gives to it, at the pace; false when none.
    bool ClickItem(TMPickItem* item);
    /// Acts at most once per interval: true when the action may run now.
    bool Ready(uint32_t intervalMs);
    /// The message box with one button ("A new upgrade!"): answered once it has shown long enough.
    bool AnswerNotice();

    // Phases.
    bool StartUp();
    bool EnterName();
    bool OpenCareer(int level);
    bool PlayCareer(int level);
    bool PlaySurvival(int cafe);
    bool BackToMainMenu();
    bool QuitFromMainMenu();
    bool PrintBounds();
    /// The level in progress (briefing, hints, upgrade, comic, the play itself); false while nothing of it shows.
    bool PlayLevel(bool survival);
    /// The comic's next page (or the last page's end), once the book has come to rest.
    void TurnComicPage();
    /// After a click that turns the menu book's page: FrameDue and Step hold the turn to it.
    void ExpectTurn(const std::string& what);
    /// The turn asked for, at a frame or a turn of the bot: a fault (mFrameFault) once kTurnUpdates passed without
    /// its leaf drawn.
    void CheckTurn(bool drawn);
    /// The tour: a screen opened from the main menu, looked at, the controls of `turns` clicked in turn (each once
    /// the book is at rest), closed.
    bool VisitScreen(const std::string& button, const std::string& dialog, const std::vector<std::string>& turns,
                     const std::string& close);
    /// The next control of `turns` clicked, once the book rests and the turn before has shown (Ready paces the
    /// tries); true once every one is clicked. mTurnsClicked counts them.
    bool ClickTurns(const std::vector<std::string>& turns);
    /// The tour: a career day or survival cafe entered, run for a few seconds and left through the escape menu.
    bool VisitLevel(int level, bool survival);
    void PlayTurn(bool survival);
    bool PlayMiniGame();
    /// The hasty player's part (PlayOptions::strayClicks): false when the turn must wait for the pace.
    bool StrayClickTurn();
    /// The first day's lesson waits for the player's click or reward with no note in sight.
    [[nodiscard]] bool LessonUnseen() const;
    /// Watching instead of playing: once clients wait, one "e2e: watch" line on stdout every kWatchMs with what
    /// the level shows (the clock, every client's patience) and the application's window state.
    bool Watch();
    /// Watching the main menu, touching nothing: "e2e: watching the main menu drawn in <2-D|3-D>" once, then
    /// PlayOptions::watch seconds.
    bool WatchMenu();
    bool EndWatch();
    /// The cafe as a player sees it now, with the pace's record of what changed when.
    [[nodiscard]] CafePlan::Cafe LookAtCafe();

    PlayOptions mOptions;
    PlayerPace mPace;
    std::vector<Phase> mPhases;
    size_t mPhase = 0;
    int mSubStep = 0;
    uint32_t mNow = 0;
    uint32_t mPhaseStart = 0;
    uint32_t mLoadingMs = 0; // of the phase so far
    uint64_t mPhaseSteps = 0;
    uint32_t mNextAction = 0;
    uint32_t mNextPlay = 0;
    uint32_t mNextMiniGame = 0;
    uint32_t mNextStatus = 0;
    size_t mTyped = 0; // units of the name typed so far
    bool mStarted = false;
    bool mQuitPosted = false;
    bool mQuitClicked = false;
    std::string mFailed;
    std::vector<std::string> mLog;
    std::string mBoundsLine;
    std::vector<std::string> mInputs;
    std::map<std::string, uint32_t> mShownFor; // a tutorial note's path: since when it has been on screen
    const Platform::MessageBoxScript* mMessageBoxes = nullptr;
    size_t mBoxesSeen = 0;
    bool mFramesUnwritable = false;

    // What the play saw.
    bool mLevelSeen = false;
    bool mLevelEnded = false;
    int mNoticesAnswered = 0;
    uint32_t mResultStoodAt = 0; // when the day's counted result stood; 0 before
    /// How long the bot reads a day's page, its splash gone, before it goes on.
    static constexpr uint32_t kPageReadMs = 3500;
    bool mHintFrameSaved = false;
    bool mCareerFrameSaved = false;
    std::set<std::string> mFramesSaved;           // by SaveFrameOnce
    std::map<std::string, uint32_t> mMomentSince; // a splash's path: since when it has been on screen
    bool mServedEnough = false;
    int mLevelMoney = 0;
    float mLevelSeconds = 0.f;
    int mLevelStage = 0;
    int mSurvivalFirstGoal = 0;
    std::vector<LevelResult> mResults;
    // The boss's clicks not yet served, oldest first, and when the last went out.
    std::deque<CafePlan::Action> mPending;
    uint32_t mLastPlayClick = 0;

    // The hasty player.
    uint32_t mLastClickAt = 0;
    bool mClicked = false;
    std::string mLastItem;       // the pick item the bot clicked last
    std::vector<bool> mNoteOpen; // by note id, as seen last turn
    double mUnhintedSince = -1;  // game time since which the lesson waits for the player with no note shown
    double mLongestUnhinted = 0;
    int mStrayClicks = 0;
    uint32_t mRunningSince = 0;    // the tour: when the level visited started running; 0 before
    std::string mTurnAsked;        // the click whose page turn has not shown yet; empty when none waits
    uint32_t mTurnClickUpdate = 0; // the program's update count at that click
    size_t mTurnsClicked = 0;      // of the screen visited
    bool mEscapeHelpDone = false;  // the tour: help read from a level's escape menu
    std::string mFrameFault;       // what a frame showed wrong, for the next turn to fail the run on
    int64_t mWidgetsBehind = 0;    // the loop's update count less the widget tree's, as the first frame had them
    bool mWidgetsBehindKnown = false;
    uint32_t mWatchStart = 0; // 0 until the watch begins
    uint32_t mNextWatchLine = 0;
    bool mWatchDone = false;
};
