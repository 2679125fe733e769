/*
 * Handles a push button's behaviour: its state-set choice, its cached label, mouse forwarding and
 * loading from its XML element. Wanted() works out from the disabled, down and over flags which of
 * the four state sets show. Update, QuietUpdates and SkipUpdates all use it, so a button counted
 * as quiet is one whose sets already match what Update would set. The label is rendered lazily
 * into an owned image on Draw; label, state and mouse changes mark it stale. Every mouse event
 * reaches the borrowed listener under mId.
 */
#include "engine/TMButton.h"

#include "engine/ControlDrawing.h"
#include "engine/CursorTable.h"
#include "engine/EngineServices.h"
#include "engine/TMSoundManager.h"
#include "engine/TMTexture.h"
#include "engine/XmlConfig.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "shell/ButtonListener.h"
#include "shell/WidgetManager.h"

TMButton::TMButton(TMCandyWidget* parent, intptr_t id, Pyxo::ButtonListener* listener)
    : TMCandyWidget(parent), mId(id), mListener(listener)
{
    mHasAlpha = true;
}

TMButton::~TMButton() = default;

TMButton::WantedSets TMButton::Wanted() const
{
    TMTexture* normal = GetTexture(kNormal, 0);
    TMTexture* over = GetTexture(kOver, 0);
    TMTexture* down = GetTexture(kDown, 0);
    TMTexture* disabled = GetTexture(kDisabled, 0);
    // Slots run disabled, down, over, normal, all hidden to begin with; a set shows only where a
    // branch below marks it.
    WantedSets wanted{{disabled, down, over, normal}, {false, false, false, false}, nullptr};
    // One texture set can sit under several ids, so showing it marks every slot holding that
    // pointer. For example, with over and normal the same set, show(normal) marks slots 2 and 3.
    const auto show = [&wanted](TMTexture* set) {
        for (size_t i = 0; i < wanted.sets.size(); ++i) {
            if (set && wanted.sets[i] == set)
                wanted.shown[i] = true;
        }
    };
    // A disabled button with no disabled set shows none of its sets.
    if (mDisabled && disabled)
        show(disabled);
    if (!mDisabled) {
        // An over set with a first frame and no additive flag replaces the normal set rather than
        // lighting it up.
        const bool overShowsAlone = HasFirstFrame(over) && !over->mAdditive;
        // Pressed: down if it has a first frame, else a standalone over, else normal.
        if (mIsDown) {
            if (HasFirstFrame(down))
                show(down);
            else if (overShowsAlone)
                show(over);
            else
                show(normal);
        } else if (mIsOver) {
            if (overShowsAlone) {
                show(over);
            } else {
                show(normal);
                // An additive over set lights the normal one up.
                if (over && over->mAdditive)
                    show(over);
            }
        } else {
            // Off the button, the over set is held on its first frame, so the next hover plays it
            // from the start.
            show(normal);
            if (HasFirstFrame(over))
                wanted.rewound = over;
        }
    }
    return wanted;
}

void TMButton::Update()
{
    TMCandyWidget::Update();

    const WantedSets wanted = Wanted();
    // Every set hidden first, then the shown ones: a set under two ids ends shown.
    for (TMTexture* set : wanted.sets) {
        if (set)
            set->mShown = false;
    }
    for (size_t i = 0; i < wanted.sets.size(); ++i) {
        if (wanted.sets[i] && wanted.shown[i])
            wanted.sets[i]->mShown = true;
    }
    // The rewind runs after the visibility pass and is repeated on every update while the pointer
    // is away.
    if (wanted.rewound) {
        wanted.rewound->mCurrentFrame = 0;
        wanted.rewound->mAccumulator = 0.0f;
    }

    // Fires on each update while the button is pressed and the pointer stays over it, which is why
    // such a button never reports quiet updates.
    if (mIsDown && mIsOver && mListener)
        mListener->ButtonHeldTick(mId);
}

uint32_t TMButton::QuietUpdates()
{
    if (mIsDown && mIsOver && mListener)
        return 0; // the listener hears of every update the button is held
    const WantedSets wanted = Wanted();
    // Each set is judged by all the slots that hold it, as in Update. A set shown under any id
    // must already be shown, and it must be hidden otherwise, or the update is not quiet.
    for (size_t i = 0; i < wanted.sets.size(); ++i) {
        const TMTexture* set = wanted.sets[i];
        if (!set)
            continue;
        bool shown = false;
        for (size_t j = 0; j < wanted.sets.size(); ++j)
            shown = shown || (wanted.sets[j] == set && wanted.shown[j]);
        if (set->mShown != shown)
            return 0;
    }
    return QuietUpdatesRewinding(wanted.rewound);
}

void TMButton::SkipUpdates(uint32_t count)
{
    // Wanted is taken before the base class skips ahead, and the over set is rewound afterwards,
    // leaving the state Update would have left.
    const WantedSets wanted = Wanted();
    TMCandyWidget::SkipUpdates(count);
    if (wanted.rewound) {
        wanted.rewound->mCurrentFrame = 0;
        wanted.rewound->mAccumulator = 0.0f;
    }
}

void TMButton::Draw(Pyxo::Graphics* g)
{
    ControlDrawing::SetFadedWhite(g, *this);
    TMCandyWidget::Draw(g);
    if (mLabel.empty() || mLayoutRect.mWidth <= 0 || mLayoutRect.mHeight <= 0)
        return;
    // A true result from FitCacheImage marks the cached label stale, so it is rendered again
    // before it is drawn.
    if (ControlDrawing::FitCacheImage(mLabelImage, mLayoutRect, nullptr))
        mLabelImageValid = false;
    if (!mLabelImageValid)
        RenderLabel();
    ControlDrawing::DrawThroughWorld(g, *this, mLabelImage.get());
}

bool TMButton::DescribePicture(PictureKey& key)
{
    // The label text and every text setting go into the key, so changing any of them yields a
    // different picture key.
    if (!TMCandyWidget::DescribePicture(key))
        return false;
    key.Add(mLabel);
    for (const TextAttr& attr : mTextAttrs)
        key.Add(attr);
    key.Add(mLineSpacing);
    key.Add(mJustify);
    key.Add(mVAlign);
    key.Add(mHOffset);
    return true;
}

void TMButton::RenderLabel()
{
    // Marked valid before writing; the state flags change the colours used, which is why mouse and
    // disable changes clear this flag.
    mLabelImageValid = true;
    mLabelImage->Clear();
    // 0 centres, 1 puts the label at the bottom, any other value at the top.
    const int vAlign = mVAlign == 0 || mVAlign == 1 ? mVAlign : -1;
    ControlDrawing::WriteLayeredText(mLabelImage.get(), mTextAttrs, mLayoutRect, mHOffset, vAlign, mLabel, mLineSpacing,
                                     mJustify, mDisabled);
}

void TMButton::MouseEnter()
{
    if (mListener)
        mListener->ButtonMouseEnter(mId);
    SelectCursor("active");
    PlaySound(mHoverSound);
    // Hover colours differ from normal ones, so entering and leaving both force a re-render.
    mLabelImageValid = false;
}

void TMButton::MouseLeave()
{
    if (mListener)
        mListener->ButtonMouseLeave(mId);
    SelectCursor("normal");
    mLabelImageValid = false;
}

void TMButton::MouseMove(int x, int y)
{
    if (mListener)
        mListener->ButtonMouseMove(mId, x, y);
}

void TMButton::MouseDown(int /*x*/, int /*y*/, int /*button*/, int clickCount)
{
    // A disabled button neither reports the press nor plays the click sound, but its label is
    // still redrawn.
    if (!mDisabled) {
        if (mListener)
            mListener->ButtonPressClicks(mId, clickCount);
        PlaySound(mClickSound);
    }
    mLabelImageValid = false;
}

void TMButton::MouseUp(int /*x*/, int /*y*/, int /*button*/, int /*clickCount*/)
{
    // A release outside the button, or while another window has the input, is no click.
    const bool appHasFocus = !mWidgetManager || mWidgetManager->mHasFocus;
    // A release counts only while the pointer is over the button; without a widget manager the
    // application is taken to have focus.
    if (mIsOver && appHasFocus && mListener)
        mListener->ButtonRelease(mId);
    mLabelImageValid = false;
}

void TMButton::SetDisabled(bool disabled)
{
    // The label's image holds its colours: enabled again, a button kept drawing the disabled label.
    if (disabled != mDisabled)
        mLabelImageValid = false;
    TMCandyWidget::SetDisabled(disabled);
}

void TMButton::Activate()
{
    TMCandyWidget::Activate();
}

void TMButton::Deactivate()
{
    TMCandyWidget::Deactivate();
    mLabelImage.reset();
}

void TMButton::Load(pugi::xml_node node, Pyxo::PyxoAppBase* /*app*/)
{
    LoadCommon(node);

    std::string labelId;
    // A missing label attribute leaves the button with an empty label and nothing is drawn for it.
    SetLabel(XmlGetAttrString(node, "label", labelId) ? EngineServices::GetLocText(labelId) : std::wstring());

    mLineSpacing = -1;
    XmlGetAttrInt(node, "line_spacing", mLineSpacing);
    mJustify = XmlReadInt(node, "justify");
    mVAlign = XmlReadInt(node, "valign");
    mHOffset = XmlReadInt(node, "hoffset");
    XmlGetAttrString(node, "snd_hover", mHoverSound);
    XmlGetAttrString(node, "snd_click", mClickSound);

    static constexpr struct {
        const char* query;
        int id;
    } kStates[] = {
        {"texture[@id='normal']", kNormal},
        {"texture[@id='over']", kOver},
        {"texture[@id='down']", kDown},
        {"texture[@id='disabled']", kDisabled},
    };
    // Only states whose texture element exists get a set, each loaded at the button's current
    // width and height.
    for (const auto& state : kStates) {
        if (pugi::xml_node textureNode = XmlSelectNode(node, state.query)) {
            auto texture = std::make_unique<TMTexture>();
            texture->Load(textureNode, mWidth, mHeight);
            AddTexture(state.id, std::move(texture));
        }
    }

    static constexpr struct {
        const char* query;
        int layer;
    } kLayersRead[] = {
        {"textattr[@id='normal']", kText},
        {"textattr[@id='stroke']", kStroke},
        {"textattr[@id='shadow']", kShadow},
    };
    // A layer with no textattr element keeps whatever attributes it already held.
    for (const auto& layer : kLayersRead) {
        if (pugi::xml_node attrNode = XmlSelectNode(node, layer.query)) {
            const TextAttr attr = TextAttr::Read(attrNode);
            SetTextAttr(layer.layer, attr.font, attr.color, attr.hoverColor, attr.disabledColor);
        }
    }
}

void TMButton::SetTextAttr(int index, Pyxo::Font* font, const Pyxo::Color& color, const Pyxo::Color& hoverColor,
                           const Pyxo::Color& disabledColor)
{
    if (index < 0 || index >= kLayers)
        return;
    mTextAttrs[size_t(index)] = TextAttr{font, color, hoverColor, disabledColor};
}

void TMButton::SetTextureAll(const TextureHandle& texture)
{
    // Relies on the state ids being the consecutive values 0 to 3; states without a set are
    // skipped.
    for (int state = kNormal; state <= kDisabled; ++state) {
        if (TMTexture* set = GetTexture(state, 0))
            set->SetFrame(texture);
    }
}

void TMButton::SetStateTexture(const TextureHandle& texture, int state)
{
    if (TMTexture* set = GetTexture(state, 0)) {
        set->SetFrame(texture);
    }
}

void TMButton::SetLabel(const std::wstring& label)
{
    mLabel = label;
    mLabelImageValid = false;
}

void TMButton::PlaySound(const std::string& name)
{
    const EngineServices* engine = EngineServices::Get();
    // The sound is played only for a non-empty name and when both the engine and its sound
    // registry exist.
    if (!name.empty() && engine && engine->GetSoundRegistry())
        engine->GetSoundRegistry()->Play(name);
}

void TMButton::SelectCursor(const std::string& name)
{
    const EngineServices* engine = EngineServices::Get();
    if (engine && engine->GetCursorTable())
        engine->GetCursorTable()->Set(name);
}

Pyxo::Rect TMButton::UnclippedArea()
{
    return ControlDrawing::WorldArea(*this);
}
