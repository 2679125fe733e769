/*
 * Runs the career book screen. It binds a main spread with day buttons and a copy spread without
 * them, tracks the shown cafe (mShownCafe, mOffset, mDayCount) and the selected and furthest day,
 * and redraws the pages from the player's profile. OnShow loads the selection from the profile
 * once, then calls RefreshDay. Cafe tabs go through TurnToCafe, where the copy holds the old page
 * while the book turns. Play and Next call StartDay, which can show comic pages before
 * StartLevelLoad asks GameScreens to play. After a day, ShowLevelResult scores it and keeps a
 * DayPage, and Update counts the score up before revealing the result button; a non-zero
 * mComicPage suspends both the cafe display and the count.
 */
#include "game/TMBoard_Career.h"

#include "engine/EngineLog.h"
#include "engine/TMEngine.h"
#include "engine/TMLocTable.h"
#include "engine/TMSoundManager.h"
#include "engine/TMText.h"
#include "engine/TextVars.h"
#include "engine/TextureTable.h"
#include "game/CareerCalendar.h"
#include "game/ConfirmDialogs.h"
#include "game/GameScreens.h"
#include "game/ScreenControls.h"
#include "game/TMPref.h"
#include "shell/WidgetManager.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace {

using ScreenControls::ChildOf;
using ScreenControls::FillIn;
using ScreenControls::IdOf;
using ScreenControls::SetEnabled;
using ScreenControls::SetShown;

// Null-tolerant: a missing widget is skipped.
void Message(TMCandyWidget* widget, const char* message)
{
    if (widget)
        widget->SendEffectMessage(message);
}

// ("day_button_%02d", 3) gives "day_button_03"; the result is cut to the 32-byte buffer.
std::string Numbered(const char* format, int n)
{
    char text[32];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// Only TMText widgets take the texture; any other widget or null is left as it is.
void GiveTexture(TMCandyWidget* widget, const TextureHandle& texture)
{
    if (auto* text = dynamic_cast<TMText*>(widget))
        text->SetTextureAll(texture);
}

/// The finished day's account, a line each: how it ended, the takings, how many guests left and what they cost
/// (and that the till ran empty, when it took less than they cost), the money
/// at closing against the goals that judged it, each medal's bonus and the prize, and the level's best when the day
/// did not beat it. With the page's "Result" line the parts add up to the result.
std::wstring DayDebrief(const DayResult& day, const DayScore& score, int best)
{
    // Each line fills the localised text's placeholders from the pairs and ends with a newline.
    const auto line = [](const char* key, std::initializer_list<std::pair<const char*, int>> values) {
        return FillIn(TMEngine::GetLocText(key), values) + L"\n";
    };
    // Any outcome other than Expert or Goal gets the lost headline.
    const char* headline = day.outcome == DayOutcome::Expert ? "cr_debrief_expert"
                           : day.outcome == DayOutcome::Goal ? "cr_debrief_goal"
                                                             : "cr_debrief_lost";
    std::wstring text = line(headline, {});
    text += line("cr_debrief_takings", {{"takings", day.takings}});
    // The player saw each leaving guest's full cost; where the till ran empty less was taken, and the line says why.
    text += line(day.lossesUntaken > 0 ? "cr_debrief_losses_till_empty" : "cr_debrief_losses",
                 {{"left", day.guestsLeft}, {"losses", day.losses}});
    // A day not passed ends after the shortfall, with no closing, medal, prize or best lines:
    // money 80 against goal 100 gives short 20.
    if (!IsPassed(day.outcome)) {
        text += line("cr_debrief_short", {{"money", day.money}, {"goal", day.goal}, {"short", day.goal - day.money}});
        text += line("cr_debrief_lost_medals", {});
        return text;
    }
    text += line("cr_debrief_closing", {{"money", day.money}, {"goal", day.goal}, {"expert", day.expertGoal}});
    // Two medals with a bonus of 50 give a total of 100.
    const int medals = score.EarnedCount();
    if (medals > 0) {
        text += line("cr_debrief_medals",
                     {{"medals", medals}, {"bonus", score.medalBonus}, {"total", medals * score.medalBonus}});
    } else {
        text += line("cr_debrief_no_medals", {});
    }
    if (score.prize)
        text += line("cr_debrief_prize", {{"prize", score.prizeBonus}});
    // The best line appears only when this day set no new best and the stored best is above this
    // day's money.
    if (!score.newBest && best > score.money)
        text += line("cr_debrief_best", {{"best", best}});
    return text;
}

/// Binds one spread's controls; the copy has no day buttons.
void BindSpread(TMCandyWidget* book, TMBoard_Career::Spread& spread, bool withButtons)
{
    TMCandyWidget* left = ChildOf(book, "left_page");
    TMCandyWidget* right = ChildOf(book, "right_page");
    spread.photoCafe = ChildOf(left, "photo_cafe");
    spread.dayMark = ChildOf(left, "day_mark");
    // Day controls are named with a two-digit day number from 1 to kMaxDays and stored at index
    // day minus one.
    for (int n = 1; n <= TMBoard_Career::kMaxDays; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        if (withButtons)
            spread.dayButtons[i] = ChildOf(left, Numbered("day_button_%02d", n));
        spread.goals[i] = ChildOf(left, Numbered("goal_%02d", n));
        spread.experts[i] = ChildOf(left, Numbered("expert_%02d", n));
        spread.stars[i] = ChildOf(left, Numbered("star_%02d", n));
        spread.dayTexts[i] = ChildOf(left, Numbered("day_text_%02d", n));
    }
    spread.photoBriefing = ChildOf(right, "photo_briefing");
    spread.briefDebrief = ChildOf(right, "brief_debrief");
    spread.scorePoints = ChildOf(right, "score_points");
    spread.photoGoal = ChildOf(right, "photo_goal");
    spread.photoExpert = ChildOf(right, "photo_expert");
    spread.photoStar = ChildOf(right, "photo_star");
    spread.achPrize = ChildOf(right, "ach_prize");
    TMCandyWidget* icons = ChildOf(right, "achievment_bg");
    // Slots are indexed by IndexOf and named by NumberOf: an achievement numbered 3 binds "ach_3"
    // and "ach_3_bg".
    for (const Achievement achievement : kAchievements) {
        spread.achIcons[IndexOf(achievement)] = ChildOf(icons, Numbered("ach_%01d", NumberOf(achievement)));
        spread.achBackgrounds[IndexOf(achievement)] = ChildOf(icons, Numbered("ach_%01d_bg", NumberOf(achievement)));
    }
}

} // namespace

TMBoard_Career::TMBoard_Career(Pyxo::PyxoAppBase* app, pugi::xml_node root) : TMDialog(nullptr, app)
{
    // Both textures are acquired before the description check, so the destructor's two Releases
    // always pair with an Acquire.
    LoadByName(root, "career_menu");
    mPicture = ScreenControls::EngineTexture(mPictureName);
    mPicture.Acquire();
    mCafePicture = ScreenControls::EngineTexture(mCafePictureName);
    mCafePicture.Acquire();
    // The missing-control report is made only for a screen that the description contains.
    if (!root || !root.find_child_by_attribute("element", "name", "career_menu"))
        return; // no screen described: the loader has said so
    ScreenControls::LogMissing("career_menu",
                               {
                                   {"career_dlg", mBook},
                                   {"back_button", mBackButton},
                                   {"next_button", mNextButton},
                                   {"play_button", mPlayButton},
                                   {"day_mark", mSpread.dayMark},
                                   {"day_button_01", mSpread.dayButtons[0]},
                                   {"photo_briefing", mSpread.photoBriefing},
                                   {"cafe1_button", mCafeTabs[0]},
                                   {"cafe2_button", mCafeTabs[1]},
                                   {"cafe3_button", mCafeTabs[2]},
                                   {"reset_button", mResetButton},
                                   {"current_day", mCurrentDay},
                                   {"comix", mComics},
                                   {"comix/next_button", mComicNext},
                               },
                               ScreenControls::MissingLines::PerControl);
}

TMBoard_Career::~TMBoard_Career()
{
    mPicture.Release();
    mCafePicture.Release();
}

// Null without screens or without a loaded profile; every caller treats null as "no player".
ProfileRecord* TMBoard_Career::Profile() const
{
    GameScreens* screens = Screens();
    return screens && screens->GetPref().IsProfileLoaded() ? screens->GetPref().GetProfile() : nullptr;
}

int TMBoard_Career::FurthestLevel() const
{
    // A damaged player file may hold anything here: days below 1 or past the last level index nothing.
    const ProfileRecord* profile = Profile();
    // With no profile the answer is 1; a stored 0 reads as 1, and anything above kLastLevel + 1
    // reads as kLastLevel + 1.
    return profile ? std::clamp(profile->furthestLevel, 1, kLastLevel + 1) : 1;
}

void TMBoard_Career::AddChild(const std::string& name, TMCandyWidget* child)
{
    // The main book binds a spread with day buttons, the back button from the left page, and
    // restart, next and play from the right page.
    if (name == "career_dlg") {
        mBook = child;
        BindSpread(child, mSpread, true);
        mBackButton = ChildOf(ChildOf(child, "left_page"), "back_button");
        TMCandyWidget* right = ChildOf(child, "right_page");
        mRestartButton = ChildOf(right, "restart_button");
        mNextButton = ChildOf(right, "next_button");
        mPlayButton = ChildOf(right, "play_button");
    } else if (name == "career_dlg_fake") {
        mCopyBook = child;
        BindSpread(child, mCopy, false);
    } else if (name == "cafe1_button" || name == "cafe2_button" || name == "cafe3_button") {
        // name[4] is the digit after "cafe": "cafe2_button" goes to index 1.
        mCafeTabs[static_cast<size_t>(name[4] - '1')] = child;
    } else if (name == "cafe1_text_big" || name == "cafe2_text_big" || name == "cafe3_text_big") {
        mCafeTitles[static_cast<size_t>(name[4] - '1')] = child;
    } else if (name == "reset_button") {
        mResetButton = child;
    } else if (name == "current_day") {
        mCurrentDay = child;
    } else if (name == "comix") {
        mComics = child;
        mComicNext = ChildOf(child, "next_button");
    }
    TMCandyWidget::AddChild(name, child);
}

// ---- The shown cafe ----------------------------------------------------------------------------------------------

void TMBoard_Career::SetCafe(int cafe)
{
    // The cafe number is clamped to the calendar's cafes; every level shown is then mOffset plus a
    // day from 1 to mDayCount.
    mShownCafe = std::clamp(cafe, 1, CareerCalendar::kCafeCount);
    mOffset = CareerCalendar::OffsetOf(mShownCafe);
    mDayCount = CareerCalendar::DaysOf(mShownCafe);
}

void TMBoard_Career::SetCafeOfLevel(int level)
{
    SetCafe(CareerCalendar::CafeOfLevel(level));
}

void TMBoard_Career::LoadFromProfile()
{
    // With a cafe offset of 10 and 15 days, furthest level 13 selects day 3; the selection is
    // capped at the day count, and the furthest day starts equal to it.
    const int furthest = FurthestLevel();
    SetCafe(CareerCalendar::CafeOfLevel(furthest));
    mSelectedDay = std::min(furthest - mOffset, mDayCount);
    mFurthestDay = mSelectedDay;
}

void TMBoard_Career::ShowCafe(bool resetDay)
{
    // While a comic page is up, the cafe is not redrawn; only the comic's next button is raised.
    if (mComicPage != 0) {
        if (mComics && mComicNext)
            mComics->BringToFront(mComicNext);
        return;
    }
    const int furthest = FurthestLevel();
    // All tabs are enabled first; the loop below disables the tabs of locked cafes.
    for (TMCandyWidget* tab : mCafeTabs)
        SetEnabled(tab, true);
    if (mBook)
        BringToFront(mBook);
    // Z-order: the book, then the tabs of the other cafes, the current-day button and the reset
    // button on top; the shown cafe's tab stays under the book.
    for (int cafe = 1; cafe <= 3; ++cafe) {
        if (cafe != mShownCafe && mCafeTabs[static_cast<size_t>(cafe - 1)])
            BringToFront(mCafeTabs[static_cast<size_t>(cafe - 1)]);
    }
    if (mCurrentDay)
        BringToFront(mCurrentDay);
    if (mResetButton)
        BringToFront(mResetButton);
    SetShown(mCopyBook, false);
    // A cafe opens with its first day.
    for (int cafe = CareerCalendar::kCafeCount; cafe > 1; --cafe) {
        if (furthest < CareerCalendar::FirstLevelOf(cafe))
            SetEnabled(mCafeTabs[static_cast<size_t>(cafe - 1)], false);
    }
    SetCafe(mShownCafe);
    if (resetDay) {
        // A cafe beyond the furthest level still opens on a day of its own.
        mSelectedDay = furthest < mOffset + mDayCount ? std::max(furthest - mOffset, 1) : mDayCount;
        mFurthestDay = mSelectedDay;
    }
    const std::string cafeName = Numbered("cafe_%d", mShownCafe);
    // The texture is swapped only when the name changes, and the old one is released before the
    // new one is acquired, so Acquires and Releases stay paired.
    if (cafeName != mCafePictureName) {
        mCafePictureName = cafeName;
        mCafePicture.Release();
        mCafePicture = ScreenControls::EngineTexture(cafeName);
        mCafePicture.Acquire();
        GiveTexture(mSpread.photoCafe, mCafePicture);
    }
    if (TextVars* vars = ScreenControls::EngineTextVars())
        vars->SetNumber("cafe", mShownCafe);
}

void TMBoard_Career::ShowCafeTabs()
{
    // The shown cafe shows its big title, raised; the other cafes show their tabs. The shown
    // cafe's own tab is left as it is.
    for (int cafe = 1; cafe <= 3; ++cafe) {
        const auto i = static_cast<size_t>(cafe - 1);
        if (cafe == mShownCafe) {
            SetShown(mCafeTitles[i], true);
            if (mCafeTitles[i])
                BringToFront(mCafeTitles[i]);
        } else {
            SetShown(mCafeTabs[i], true);
        }
    }
    SetShown(mResetButton, true);
    SetShown(mCurrentDay, true);
}

// ---- The selected day --------------------------------------------------------------------------------------------

void TMBoard_Career::PlaceDayMark(const Spread& spread)
{
    // Nothing is placed without a mark or with a selected day outside 1 to kMaxDays.
    if (!spread.dayMark || mSelectedDay < 1 || mSelectedDay > kMaxDays)
        return;
    // The copy has no buttons of its own: it stands where the book's do.
    const TMCandyWidget* button = mSpread.dayButtons[static_cast<size_t>(mSelectedDay - 1)];
    if (!button)
        return;
    // Centres the mark on the button, 2 left and 4 up: a button at x 100 and 40 wide with a mark
    // 20 wide gives 100 + 20 - 10 - 2 = 108.
    const int x = button->mX + button->mWidth / 2 - spread.dayMark->mWidth / 2 - 2;
    const int y = button->mY + button->mHeight / 2 - spread.dayMark->mHeight / 2 - 4;
    // Hidden, moved, rewound and shown again, so the mark's animation restarts at its new place.
    SetShown(spread.dayMark, false);
    spread.dayMark->Move(x, y);
    spread.dayMark->RewindAnimations();
    spread.dayMark->Show();
}

std::wstring TMBoard_Career::BriefText(int level) const
{
    // The furthest level gets the "breif_qq" text; any other level gets "breif_l" plus its number,
    // e.g. "breif_l7".
    const std::string key = level == FurthestLevel() ? "breif_qq" : "breif_l" + std::to_string(level);
    return TMEngine::GetLocText(key);
}

void TMBoard_Career::ShowStoredResult(Spread& spread, int level)
{
    // Everything is hidden first, so a level without a stored result shows no stamp, icons or
    // prize.
    for (TMCandyWidget* widget : {spread.photoExpert, spread.photoGoal, spread.photoStar, spread.achPrize})
        SetShown(widget, false);
    for (size_t k = 0; k < kAchievementCount; ++k) {
        SetShown(spread.achIcons[k], false);
        SetShown(spread.achBackgrounds[k], false);
    }
    const ProfileRecord* profile = Profile();
    // Stops for no profile, a level out of range or beyond the furthest, or a stored best below 1.
    if (!profile || level < 1 || level > kLastLevel || level > FurthestLevel() ||
        profile->bestMoney[static_cast<size_t>(level)] < 1)
        return;
    TMCandyWidget* photo = profile->expert[static_cast<size_t>(level)] ? spread.photoExpert : spread.photoGoal;
    SetShown(photo, true);
    Message(photo, "onshow");
    const auto flags = profile->AchievementFlags(static_cast<size_t>(level));
    // Earned icons and their backgrounds sit left to right, 40 apart from x 40: the third one
    // earned lands at x 120.
    int iconX = 40;
    for (const Achievement achievement : kAchievements) {
        const size_t k = IndexOf(achievement);
        if (!flags[k])
            continue;
        for (TMCandyWidget* widget : {spread.achIcons[k], spread.achBackgrounds[k]}) {
            if (widget) {
                widget->Move(iconX, 0);
                SetShown(widget, true);
            }
        }
        iconX += 40;
    }
    // The prize is a flag of its own, apart from the achievement icons.
    if (flags[ProfileRecord::kPrizeFlag])
        SetShown(spread.achPrize, true);
}

void TMBoard_Career::RefreshDay(bool animate, bool levelDone)
{
    // The level the page shows: offset plus selected day.
    const int level = mOffset + mSelectedDay;
    const ProfileRecord* profile = Profile();
    PlaceDayMark(mSpread);
    for (int i = 1; i <= kMaxDays; ++i) {
        const auto at = static_cast<size_t>(i - 1);
        TMCandyWidget* button = mSpread.dayButtons[at];
        TMCandyWidget* text = mSpread.dayTexts[at];
        // Buttons and texts past the cafe's day count are hidden; days past the furthest day are
        // shown but disabled.
        SetShown(button, i <= mDayCount);
        SetShown(text, i <= mDayCount);
        SetShown(mSpread.goals[at], false);
        SetShown(mSpread.experts[at], false);
        const bool open = i <= mFurthestDay;
        SetEnabled(button, open);
        SetEnabled(text, open);
        const auto dayLevel = static_cast<size_t>(mOffset + i);
        // No goal or expert sign for a day that is locked, past the last level, or never earned,
        // or when there is no profile.
        if (!open || !profile || dayLevel > static_cast<size_t>(kLastLevel) || profile->bestMoney[dayLevel] == 0)
            continue;
        TMCandyWidget* sign = profile->expert[dayLevel] ? mSpread.experts[at] : mSpread.goals[at];
        SetShown(sign, true);
        if (animate)
            Message(sign, "onshow");
        // Only the furthest day's sign gets "onleveldone", and only when a finished day asked for
        // it.
        if (levelDone && i == mFurthestDay)
            Message(sign, "onleveldone");
    }
    TextVars* vars = ScreenControls::EngineTextVars();
    if (vars) {
        vars->SetNumber("day", mSelectedDay);
        vars->Set("brief_debrief",
                  level == mRefusedLevel ? ScreenControls::RefusedLevelText(level, false) : BriefText(level));
    }
    Message(mSpread.briefDebrief, "onshow");
    // A kept day page is used only for its own level; any other day shows its stored result. For
    // "score", a page-less day gets the stored best, and a page whose count-up is over gets its
    // money; during the count-up nothing is written here, so Update's figure is not overwritten.
    const bool dayPage = mDayPage && mDayPage->day.level == level;
    if (dayPage)
        ShowDayPage(*mDayPage);
    else
        ShowStoredResult(mSpread, level);
    // A finished day's result is counted up by Update, then stays.
    if (vars && !dayPage)
        vars->SetNumber("score", profile && level >= 1 && level <= kLastLevel ? profile->bestMoney[size_t(level)] : 0);
    else if (vars && !mResultRunning)
        vars->SetNumber("score", mDayPage->score.money);

    // The same fallback as the picture name: a level without its own picture uses "briefing_00".
    const std::string picture = level == FurthestLevel() ? "briefing_qq" : Numbered("briefing_%02d", level);
    if (picture != mPictureName) {
        mPictureName = picture;
        mPicture.Release();
        mPicture = ScreenControls::EngineTexture(picture);
        if (!mPicture.GetRecord())
            mPicture = ScreenControls::EngineTexture("briefing_00");
        mPicture.Acquire();
        GiveTexture(mSpread.photoBriefing, mPicture);
        Message(mSpread.photoBriefing, "onshow");
    }
}

void TMBoard_Career::TurnToCafe(int cafe)
{
    // Turning to a lower-numbered cafe turns the book backwards.
    cafe = std::clamp(cafe, 1, 3);
    const bool backwards = cafe < mShownCafe;
    const auto shown = static_cast<size_t>(mShownCafe - 1);
    // The old cafe's big title is hidden and its tab shown again.
    SetShown(mCafeTitles[shown], false);
    SetShown(mCafeTabs[shown], true);

    // The day page is dropped, so the copy and the new cafe both show stored results.
    ForgetDayPage();
    // The copy holds the present page while the book turns to the new cafe.
    const int level = mOffset + mSelectedDay;
    if (TextVars* vars = ScreenControls::EngineTextVars()) {
        vars->SetNumber("selectedday", mSelectedDay);
        vars->Set("brief_debrief_fake", BriefText(level));
    }
    GiveTexture(mCopy.photoBriefing, mPicture);
    GiveTexture(mCopy.photoCafe, mCafePicture);
    PlaceDayMark(mCopy);
    const ProfileRecord* profile = Profile();
    for (size_t at = 0; at < kMaxDays; ++at) {
        // The copy's day texts mirror the book's visibility and disabled state.
        if (TMCandyWidget* text = mCopy.dayTexts[at]; text && mSpread.dayTexts[at]) {
            SetShown(text, mSpread.dayTexts[at]->mVisible);
            text->SetDisabled(mSpread.dayTexts[at]->mDisabled);
        }
        const auto dayLevel = static_cast<size_t>(mOffset) + at + 1;
        // Still uses the old cafe's offset and furthest day: SetCafe has not run yet.
        const bool passed = profile && static_cast<int>(at) < mFurthestDay && dayLevel <= kLastLevel &&
                            profile->bestMoney[dayLevel] != 0;
        SetShown(mCopy.goals[at], passed && !profile->expert[dayLevel]);
        SetShown(mCopy.experts[at], passed && profile->expert[dayLevel]);
    }
    ShowStoredResult(mCopy, level);

    // Only once the copy holds the old page does the book switch cafes and redraw.
    SetCafe(cafe);
    SetEnabled(mNextButton, false);
    SetShown(mNextButton, false);
    SetEnabled(mPlayButton, true);
    SetShown(mPlayButton, true);
    // The copy lies over the book while it is refreshed, then the book turns from under it.
    if (mCopyBook)
        BringToFront(mCopyBook);
    ShowCafe(true);
    RefreshDay(true, false);
    SetShown(mCopyBook, true);
    TurnMenuBook(mBook, backwards, BookTarget::Career);
}

// ---- Starting a day ----------------------------------------------------------------------------------------------

void TMBoard_Career::StartDay(int level)
{
    mResultRunning = false;
    ForgetDayPage();
    // The clamped level is kept in mLevelToStart, so StartLevelLoad can start it once the comics
    // are done.
    level = std::clamp(level, 1, kLastLevel);
    mLevelToStart = level;
    SetCafeOfLevel(level);
    mSelectedDay = level - mOffset;
    // A non-zero page before the level replaces mComicPage; zero leaves any page already set in
    // place.
    if (const int page = CareerCalendar::ComicPageBefore(level))
        mComicPage = page;
    if (mComicPage != 0) {
        SetShown(mComics, true);
        ShowComic(true);
        return;
    }
    StartLevelLoad();
}

void TMBoard_Career::StartLevelLoad()
{
    // Hides the comics and this screen, then asks the screens to play; a refusal is only logged.
    SetShown(mComics, false);
    SetShown(this, false);
    GameScreens* screens = Screens();
    if (!screens || !screens->PlayCareerLevel(mLevelToStart))
        EngineLog("career: no game board to play level %d on", mLevelToStart);
}

void TMBoard_Career::ShowComic(bool show)
{
    // Only pages 1 to kEndingComic are shown.
    if (!show || mComicPage < 1 || mComicPage > kEndingComic)
        return;
    const char* pageName = CareerCalendar::ComicPageName(mComicPage);
    TMCandyWidget* page = ChildOf(mComics, pageName);
    if (!page) {
        // No page to turn to: go on as its next button would.
        EngineContentWarning("career: comic page \"%s\" missing; skipped", pageName);
        // After the ending comes the main menu; after any other page comes the level load.
        if (mComicPage == kEndingComic) {
            mResultRunning = false;
            mComicPage = 0;
            SetShown(this, false);
            if (GameScreens* screens = Screens())
                screens->ShowScreen(ScreenId::MainMenu);
        } else {
            mComicPage = 0;
            StartLevelLoad();
        }
        return;
    }
    // The page is shown, the book turned to it, the comics raised and their next button brought
    // forward and restarted.
    page->Show();
    page->ShowChildren();
    TurnMenuBook(page, false, BookTarget::Career);
    if (mComics) {
        BringToFront(mComics);
        if (mComicNext) {
            mComics->BringToFront(mComicNext);
            mComicNext->RewindAnimations();
            mComicNext->Show();
        }
    }
}

// ---- A finished day ----------------------------------------------------------------------------------------------

void TMBoard_Career::ShowLevelResult(const DayResult& finished)
{
    TMEngine::PlaySound("debriefing_money");
    DayResult day = finished;
    // The level is clamped, so the profile arrays below are indexed within 1 to kLastLevel.
    day.level = std::clamp(day.level, 1, kLastLevel);
    const int level = day.level;
    SetCafeOfLevel(level);
    // A selected day within the cafe's days is kept; otherwise it is derived from the level.
    if (mSelectedDay < 1 || mSelectedDay > mDayCount)
        mSelectedDay = level - mOffset; // a day not started from the book
    GameScreens* screens = Screens();
    ProfileRecord* profile = Profile();
    // Without a player (whose file the screens hold) the day is only counted up.
    DayScore score{day.outcome, day.money};
    // With a profile, ScoreDay judges the day, and a record total goes into the hi-score list;
    // screens cannot be null here, because Profile returns null without them.
    if (profile) {
        score = ScoreDay(day, *profile);
        if (score.recordTotal)
            screens->GetPref().InsertHiScore(false, profile->Name(), *score.recordTotal);
    }
    mRefusedLevel = 0;
    // The best comes from the profile as it stands after ScoreDay; without a profile it is the
    // day's own money.
    mDayPage = DayPage{day, score, profile ? profile->bestMoney[static_cast<size_t>(level)] : score.money};
    mResultTime = 0.0f;
    mResultMoney = score.money;
    mResultRunning = true;
    // The splash is named by the outcome plus "_splash" and stays hidden until Update shows it
    // after one second.
    mSplash = FindChild(std::string(NameOf(day.outcome)) + "_splash");
    SetShown(mSplash, false);
    // Both buttons stay hidden and disabled during the count-up. Update later shows mResultButton:
    // Next when the profile's furthest level is past this one, otherwise Play.
    for (TMCandyWidget* button : {mPlayButton, mNextButton}) {
        SetEnabled(button, false);
        SetShown(button, false);
    }
    if (score.endsCareer) {
        SetShown(mComics, true);
        mComicPage = kEndingComic;
        ShowComic(true);
    }
    // Shown once the result stands and it can act: a button seen during the count-up took no click.
    mResultButton = profile && level < profile->furthestLevel ? mNextButton : mPlayButton;

    // The main menu is raised and shown first, then this screen is raised above it and takes the
    // focus.
    if (TMCandyWidget* menu = screens ? screens->FindScreen(ScreenId::MainMenu) : nullptr) {
        if (mApp && mApp->mWidgetManager && menu->mWidgetManager)
            mApp->mWidgetManager->BringToFront(menu);
        SetShown(menu, true);
    }
    if (mWidgetManager) {
        mWidgetManager->SetFocus(this);
        mWidgetManager->BringToFront(this);
    }
    // ShowCafe(true) resets the selected day, so it is saved and restored to keep the day just
    // played.
    const int selected = mSelectedDay;
    ShowCafe(true);
    mSelectedDay = selected;
    RefreshDay(false, true);
}

void TMBoard_Career::ShowRefusedLevel(int level)
{
    // A refused level shows the refusal text in place of its brief until the page is forgotten.
    ForgetDayPage();
    level = std::clamp(level, 1, kLastLevel);
    SetCafeOfLevel(level);
    mSelectedDay = level - mOffset;
    mRefusedLevel = level;
    ShowCafe(false);
    RefreshDay(false, false);
}

void TMBoard_Career::ForgetDayPage()
{
    mDayPage.reset();
    mResultButton = nullptr;
    mRefusedLevel = 0;
}

void TMBoard_Career::ShowDayPage(const DayPage& page)
{
    // The page shows the day just played, not the level's stored best: its stamp, its medals and its figures.
    for (TMCandyWidget* widget : {mSpread.photoExpert, mSpread.photoGoal, mSpread.photoStar, mSpread.achPrize})
        SetShown(widget, false);
    for (size_t k = 0; k < kAchievementCount; ++k) {
        SetShown(mSpread.achIcons[k], false);
        SetShown(mSpread.achBackgrounds[k], false);
    }
    // The stamp appears only for a passed outcome; icons follow the same 40-step layout as stored
    // results.
    if (IsPassed(page.score.outcome)) {
        TMCandyWidget* stamp = page.score.outcome == DayOutcome::Expert ? mSpread.photoExpert : mSpread.photoGoal;
        SetShown(stamp, true);
        Message(stamp, "onshow");
    }
    int iconX = 40;
    for (const Achievement achievement : kAchievements) {
        if (!page.score.Earned(achievement))
            continue;
        const size_t k = IndexOf(achievement);
        for (TMCandyWidget* widget : {mSpread.achIcons[k], mSpread.achBackgrounds[k]}) {
            if (widget) {
                widget->Move(iconX, 0);
                SetShown(widget, true);
            }
        }
        iconX += 40;
    }
    SetShown(mSpread.achPrize, page.score.prize);
    if (TextVars* vars = ScreenControls::EngineTextVars())
        vars->Set("brief_debrief", DayDebrief(page.day, page.score, page.best));
}

void TMBoard_Career::Update()
{
    if (mVisible && mResultRunning && mComicPage == 0) {
        // The update interval is in milliseconds, or 10 without an app, so each update adds 0.01
        // s.
        mResultTime += static_cast<float>((mApp ? mApp->mUpdateInterval : 10) / 1000.0);
        if (mResultTime > 1.0f && mSplash && !mSplash->mVisible) {
            BringToFront(mSplash);
            mSplash->Show();
            mSplash->ShowChildren();
        }
        // The shown figure is money × time × 0.5: 400 at 1.5 s shows 300. Past kCountSeconds the
        // exact money is shown and the count stops.
        const int shown = mResultTime > kCountSeconds
                              ? mResultMoney
                              : static_cast<int>(static_cast<float>(mResultMoney) * mResultTime * 0.5f);
        if (TextVars* vars = ScreenControls::EngineTextVars())
            vars->SetNumber("score", shown);
        if (mResultTime > kCountSeconds)
            mResultRunning = false;
    }
    // When the count is over, the screen is hidden or a comic is up, the buttons are enabled and
    // the held result button is shown once.
    if (!mResultRunning || !mVisible || mComicPage != 0) {
        mResultRunning = false;
        SetEnabled(mPlayButton, true);
        SetEnabled(mNextButton, true);
        if (mResultButton) {
            SetShown(mResultButton, true);
            mResultButton = nullptr;
        }
    }
    TMDialog::Update();
}

// ---- Showing -----------------------------------------------------------------------------------------------------

void TMBoard_Career::OnShow()
{
    TMDialog::OnShow();
    for (size_t i = 0; i < 3; ++i) {
        SetShown(mCafeTabs[i], false);
        SetShown(mCafeTitles[i], false);
    }
    // The ending that the last day's result opened stays the page shown; any other stay on the ending is over.
    const bool endingOpened = mComicPage == kEndingComic && mResultRunning;
    if (mComicPage == kEndingComic && !endingOpened)
        SetShown(mComics, false);
    // A selected day of -1 means none has been made yet, so the profile supplies it.
    if (mSelectedDay == -1)
        LoadFromProfile();
    RefreshDay(true, false);
    if (mSpread.dayMark)
        mSpread.dayMark->Show();
    TMEngine::PlaySound("briefing_show");
    if (mBook && !endingOpened)
        TurnMenuBook(mBook, false, BookTarget::Career);
}

void TMBoard_Career::OnHide()
{
    TMDialog::OnHide();
    // Hiding ends any count-up, so the result button appears on the next Update.
    mResultRunning = false;
}

// ---- Commands ----------------------------------------------------------------------------------------------------

void TMBoard_Career::OnControl(intptr_t controlId)
{
    // A zero id is never acted on.
    if (controlId == 0)
        return;
    GameScreens* screens = Screens();
    // Back ends the count-up, drops the day page, hides the game screen, turns the book to the
    // main menu and hides the cafe tabs.
    if (controlId == IdOf(mBackButton)) {
        mResultRunning = false;
        ForgetDayPage();
        if (screens) {
            SetShown(screens->FindScreen(ScreenId::Game), false);
            screens->TurnBook(nullptr, true, BookTarget::MainMenu);
        }
        for (size_t i = 0; i < 3; ++i) {
            SetShown(mCafeTabs[i], false);
            SetShown(mCafeTitles[i], false);
        }
        return;
    }
    if (controlId == IdOf(mComicNext)) {
        // A following page is shown; after the ending comes the main menu, and after any other
        // last page the waiting level loads.
        if (const int next = CareerCalendar::NextComicPage(mComicPage)) {
            mComicPage = next;
            ShowComic(true);
        } else if (mComicPage == kEndingComic) {
            mResultRunning = false;
            SetShown(this, false);
            mComicPage = 0;
            if (screens)
                screens->ShowScreen(ScreenId::MainMenu);
        } else if (mComicPage != 0) {
            mComicPage = 0;
            StartLevelLoad();
        }
        return;
    }
    if (controlId == IdOf(mPlayButton)) {
        // Play starts the selected day; Next starts the following level, capped at kLastLevel.
        StartDay(mOffset + mSelectedDay);
        return;
    }
    if (controlId == IdOf(mNextButton)) {
        StartDay(std::min(mOffset + mSelectedDay + 1, kLastLevel));
        return;
    }
    if (controlId == IdOf(mResetButton)) {
        // Only a confirmation result of 1 resets the profile.
        if (ShowConfirmDialog2("delcareer") != 1 || !screens)
            return;
        mResultRunning = false;
        ForgetDayPage();
        screens->GetPref().ResetProfile();
        // Kept only in memory, the reset would come back after a restart.
        if (!screens->GetPref().Save())
            EngineLog("career: the reset could not be saved");
        SetShown(mNextButton, false);
        SetShown(mPlayButton, true);
        LoadFromProfile();
        ShowCafe(true);
        RefreshDay(false, false);
        return;
    }
    for (int cafe = 1; cafe <= 3; ++cafe) {
        if (controlId == IdOf(mCafeTabs[static_cast<size_t>(cafe - 1)])) {
            TurnToCafe(cafe);
            return;
        }
    }
    if (controlId == IdOf(mCurrentDay)) {
        mResultRunning = false;
        ForgetDayPage();
        SetShown(mNextButton, false);
        SetShown(mPlayButton, true);
        const int before = mShownCafe;
        LoadFromProfile();
        // The same cafe is redrawn in place. Otherwise the old cafe is restored first, so
        // TurnToCafe copies its page before turning to the profile's cafe.
        if (mShownCafe == before) {
            ShowCafe(false);
            RefreshDay(false, false);
        } else {
            const int target = mShownCafe;
            SetCafe(before);
            TurnToCafe(target);
        }
        return;
    }
    for (int day = 1; day <= kMaxDays; ++day) {
        if (controlId != IdOf(mSpread.dayButtons[static_cast<size_t>(day - 1)]))
            continue;
        // Choosing a day drops any day page, redraws and offers Play.
        mSelectedDay = day;
        ForgetDayPage();
        RefreshDay(false, false);
        SetShown(mPlayButton, true);
        SetShown(mNextButton, false);
        mResultRunning = false;
        return;
    }
}
