#pragma once

#include "engine/TMDialog.h"
#include "engine/TextureHandle.h"

#include <pugixml.hpp>

#include <string>

class CafeRules;
class TMText;

/// The card shown over the game board when a level starts (dialog "briefing_dialog", the board's child
/// "briefingdlg"): picture, intro text, goals and a start button; the level waits while it is open. Main thread.
class TMBoard_Briefing : public TMDialog {
public:
    [[nodiscard]] const std::type_info& QuietClass() const override { return typeid(TMBoard_Briefing); }
    [[nodiscard]] const std::type_info& KeepsToItselfClass() const override { return typeid(TMBoard_Briefing); }
    /// board is the widget that gets the focus back; rules are that board's, whose level the card shows and
    /// pauses.
    TMBoard_Briefing(TMCandyWidget* board, CafeRules& rules, Pyxo::PyxoAppBase* app, pugi::xml_node root);
    ~TMBoard_Briefing() override;

    void AddChild(const std::string& name, TMCandyWidget* child) override;
    /// Fills the card for the level and pauses it once.
    void OnShow() override;
    /// Resumes the level, only when this card paused it.
    void OnHide() override;
    void Activate() override;
    void Deactivate() override;
    /// Escape goes to the board, whose key rule closes the card: the open card holds the focus, and keys do not
    /// travel to the parent by themselves.
    void KeyUp(int key) override;
    void OnControl(intptr_t controlId) override;

    [[nodiscard]] const std::string& GetPictureName() const { return mPictureName; }
    /// The picture the card shows for the level (the default day picture when it has none of its own), not
    /// acquired; empty without an engine. Any thread.
    [[nodiscard]] static TextureHandle PictureFor(int level, bool survival);

    TMText* mGoalText = nullptr; // borrowed children
    TMText* mExpertText = nullptr;
    TMText* mSettingsText = nullptr;
    TMCandyWidget* mStartButton = nullptr;

private:
    void Fill(const CafeRules& rules);

    TMCandyWidget* mBoard; // borrowed: the board that made the card
    CafeRules& mRules;     // borrowed: that board's
    std::string mPictureName;
    bool mHoldsPause = false; // the card holds one pause of the level
};
