/*
 * Holds a wide text with %name% placeholders and expands them from the engine's text variables,
 * recording every value it used. The text is expanded again when the variables' version moves and
 * a recorded value differs. Draw writes the expanded text into a cached image that fits the layout
 * rectangle and renders it only when the layout is invalid; a picture, when set, replaces all of
 * that. Update picks the normal or the disabled texture, and QuietUpdates returns 0 whenever
 * Update would change something. Load reads the label, the layout numbers, three text layers and
 * two state textures.
 */
#include "engine/TMText.h"

#include "engine/ControlDrawing.h"
#include "engine/EngineServices.h"
#include "engine/TMTexture.h"
#include "engine/TextVars.h"
#include "engine/XmlConfig.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

namespace {

/// The current value of a text variable; a name the table lacks is entered empty, as every lookup does.
std::wstring LookUpVariable(const std::string& name)
{
    // Without an engine or a variable table, every placeholder expands to an empty string.
    const EngineServices* engine = EngineServices::Get();
    if (!engine || !engine->GetTextVars())
        return {};
    return engine->GetTextVars()->Get(name);
}

/// The version of the engine's variables, or 0 without them.
uint64_t VariablesVersion()
{
    const EngineServices* engine = EngineServices::Get();
    // A version of 0 disables the fast path in VariablesChanged and QuietUpdates, so the values
    // are compared on every visible frame.
    return engine && engine->GetTextVars() ? engine->GetTextVars()->Version() : 0;
}

} // namespace

TMText::TMText(TMCandyWidget* parent, Pyxo::PyxoAppBase* app) : TMCandyWidget(parent), mApp(app) {}

TMText::~TMText() = default;

void TMText::Update()
{
    // Variables are polled only while the text can be seen; a hidden text catches up on its first visible frame.
    // Values are compared only after some variable changed.
    if (!mText.empty() && !mUsedVariables.empty() && IsVisibleWithParents() && VariablesChanged())
        mExpansionValid = false;
    // A valid expansion resets the visible length to the full text on every frame, so a length
    // from SetVisibleLength lasts only until the next Update unless the effect sets it again.
    if (mExpansionValid) {
        // The whole text again, unless an effect shortens it below; the image follows a changed length.
        const int length = static_cast<int>(mExpanded.size());
        if (mVisibleLength != length) {
            mVisibleLength = length;
            mLayoutValid = false;
        }
    } else {
        Expand();
    }

    TMTexture* normal = GetTexture(kNormal, 0);
    TMTexture* disabled = GetTexture(kDisabled, 0);
    // The disabled texture shows only when the text is disabled and that texture has a first
    // frame; otherwise the normal texture stays shown even while the text is disabled.
    const bool showDisabled = mDisabled && HasFirstFrame(disabled);
    if (normal)
        normal->mShown = !showDisabled;
    if (disabled)
        disabled->mShown = showDisabled;

    // The effect runs here, after the length was reset, so an effect typing the text in overrides it.
    TMCandyWidget::Update();
}

uint32_t TMText::QuietUpdates()
{
    if (!mText.empty() && !mUsedVariables.empty() && IsVisibleWithParents()) {
        const uint64_t version = VariablesVersion();
        // This mirrors Update's test: a missing or moved version means Update may expand again, so
        // the update is not quiet.
        if (version == 0 || version != mVariablesSeen)
            return 0;
    }
    // This mirrors Update's length reset, which would invalidate the layout.
    if (!mExpansionValid || mVisibleLength != static_cast<int>(mExpanded.size()))
        return 0;
    const TMTexture* normal = GetTexture(kNormal, 0);
    const TMTexture* disabled = GetTexture(kDisabled, 0);
    const bool showDisabled = mDisabled && HasFirstFrame(disabled);
    // Either texture whose shown flag Update would flip makes the frame not quiet.
    if ((normal && normal->mShown == showDisabled) || (disabled && disabled->mShown != showDisabled))
        return 0;
    return TMCandyWidget::QuietUpdates();
}

bool TMText::VariablesChanged()
{
    const uint64_t version = VariablesVersion();
    // Fast path: a known version that matches the one already seen means nothing to compare.
    // Otherwise each recorded value is looked up again. The first difference returns true without
    // storing the version, so Expand records the new one; only when all values are equal is the
    // version marked as seen.
    if (version != 0 && version == mVariablesSeen)
        return false;
    ++mVariableComparisons;
    for (const auto& [name, value] : mUsedVariables) {
        if (LookUpVariable(name) != value)
            return true;
    }
    mVariablesSeen = version;
    return false;
}

void TMText::Expand()
{
    // Set first, so Update does not expand again until SetText or a variable change clears it.
    mExpansionValid = true;
    mLayoutValid = false;
    mUsedVariables.clear();
    mExpanded.clear();
    bool inPlaceholder = false;
    std::string name;
    // Example: "Hi %n%!" with n set to "Bo" gives "Hi Bo!" and records n as "Bo". Two percent
    // signs in a row look up a variable with an empty name; they do not write a percent sign.
    for (const wchar_t c : mText) {
        if (!inPlaceholder) {
            if (c == L'%') {
                inPlaceholder = true;
                name.clear();
            } else {
                mExpanded += c;
            }
        } else if (c == L'%') {
            const std::wstring value = LookUpVariable(name);
            mExpanded += value;
            mUsedVariables[name] = value;
            inPlaceholder = false;
        } else {
            // Variable names are narrow: each character keeps its low byte.
            name += static_cast<char>(c & 0xFF);
        }
    }
    // A placeholder still open at the end is dropped.
    mVariablesSeen = VariablesVersion();
    // The effect is told before the visible length is reset, so a length the effect sets here is
    // overwritten by the full length below.
    SendEffectMessage("onchange");
    mVisibleLength = static_cast<int>(mExpanded.size());
}

void TMText::Draw(Pyxo::Graphics* g)
{
    // With a picture, the background, the fade and the text are all skipped.
    if (mPicture) {
        // The picture fills the control's own rectangle, without the world matrix.
        g->DrawImageStretched(mPicture, 0, 0, mWidth, mHeight);
        return;
    }
    ControlDrawing::SetFadedWhite(g, *this);
    TMCandyWidget::Draw(g);
    if (mExpanded.empty() || mLayoutRect.mWidth <= 0 || mLayoutRect.mHeight <= 0)
        return;
    // A true result invalidates the layout, so the text is written again into the fitted image.
    if (ControlDrawing::FitCacheImage(mTextImage, mLayoutRect, mApp))
        mLayoutValid = false;
    if (!mLayoutValid)
        RenderText();
    ControlDrawing::DrawThroughWorld(g, *this, mTextImage.get());
}

void TMText::RenderText()
{
    mLayoutValid = true;
    // The image is cleared before the alignment check, so an alignment outside -1 to 1 leaves it
    // empty.
    mTextImage->Clear();
    // Any other alignment has an empty text block, in which nothing is written.
    if (mVAlign < -1 || mVAlign > 1)
        return;
    ControlDrawing::WriteLayeredText(mTextImage.get(), mTextAttrs, mLayoutRect, mHOffset, mVAlign, mExpanded,
                                     mLineSpacing, mJustify, mDisabled, mVisibleLength);
}

bool TMText::DescribePicture(PictureKey& key)
{
    // Without a key from the base, the text counts as changed. Otherwise the key adds everything
    // RenderText and Draw depend on, so a change to any of them gives a new key.
    if (!TMCandyWidget::DescribePicture(key))
        return false;
    key.Add(mPicture);
    key.Add(mExpanded);
    key.Add(mVisibleLength);
    for (const TextAttr& attr : mTextAttrs)
        key.Add(attr);
    key.Add(mJustify);
    key.Add(mVAlign);
    key.Add(mLineSpacing);
    key.Add(mHOffset);
    return true;
}

void TMText::SetDisabled(bool disabled)
{
    Widget::SetDisabled(disabled);
    // The layers have their own disabled colours, so the image is rendered again.
    mLayoutValid = false;
}

void TMText::Deactivate()
{
    TMCandyWidget::Deactivate();
    // The cached image is dropped, and the next Draw passes through FitCacheImage before rendering
    // into it.
    mTextImage.reset();
}

void TMText::Load(pugi::xml_node node, Pyxo::PyxoAppBase* /*app*/)
{
    LoadCommon(node);

    std::string labelId;
    // Without a label the text is empty; a label is an id that is translated through the engine.
    SetText(XmlGetAttrString(node, "label", labelId) ? EngineServices::GetLocText(labelId) : std::wstring());

    // Line spacing, justify and valign default to -1 when the attribute is absent, and a valign of
    // -1 is inside the range that RenderText writes.
    mLineSpacing = -1;
    XmlGetAttrInt(node, "line_spacing", mLineSpacing);
    mJustify = -1;
    XmlGetAttrInt(node, "justify", mJustify);
    mFps = XmlReadInt(node, "fps");
    mVAlign = -1;
    XmlGetAttrInt(node, "valign", mVAlign);
    mHOffset = XmlReadInt(node, "hoffset");
    mOneShot = false;
    XmlGetAttrBool(node, "oneshot", mOneShot);

    static constexpr struct {
        const char* query;
        int layer;
    } kLayersRead[] = {
        {"textattr[@id='normal']", kText},
        {"textattr[@id='stroke']", kStroke},
        {"textattr[@id='shadow']", kShadow},
    };
    // Each layer is optional, and a missing one keeps its earlier attribute.
    for (const auto& layer : kLayersRead) {
        if (pugi::xml_node attrNode = XmlSelectNode(node, layer.query)) {
            const TextAttr attr = TextAttr::Read(attrNode);
            SetTextAttr(layer.layer, attr.font, attr.color, attr.disabledColor);
        }
    }

    static constexpr struct {
        const char* query;
        int id;
    } kStates[] = {
        {"texture[@id='normal']", kNormal},
        {"texture[@id='disabled']", kDisabled},
    };
    for (const auto& state : kStates) {
        if (pugi::xml_node textureNode = XmlSelectNode(node, state.query)) {
            auto texture = std::make_unique<TMTexture>();
            // The texture is sized to the control's width and height as LoadCommon read them.
            texture->Load(textureNode, mWidth, mHeight);
            AddTexture(state.id, std::move(texture));
        }
    }
}

void TMText::SetText(const std::wstring& text)
{
    WakeParkedAround(this);
    // Setting even the same text clears the recorded variables and forces a full expansion at the
    // next Update.
    mText = text;
    mUsedVariables.clear();
    mExpansionValid = false;
}

void TMText::SetTextAttr(int index, Pyxo::Font* font, const Pyxo::Color& color, const Pyxo::Color& disabledColor)
{
    // An index outside the layers is ignored.
    if (index < 0 || index >= kLayers)
        return;
    // The normal colour fills both of the first two colour slots.
    mTextAttrs[size_t(index)] = TextAttr{font, color, color, disabledColor};
    mLayoutValid = false;
}

void TMText::SetVisibleLength(int length)
{
    WakeParkedAround(this);
    mVisibleLength = length;
    mLayoutValid = false;
}

void TMText::SetTextureAll(const TextureHandle& texture)
{
    // Only the first texture of each state gets the frame.
    for (int state : {kNormal, kDisabled}) {
        if (TMTexture* set = GetTexture(state, 0))
            set->SetFrame(texture);
    }
}

void TMText::SetStateTexture(int state, const TextureHandle& texture, const Pyxo::Rect& rect)
{
    // A state other than normal or disabled is ignored.
    if (state != kNormal && state != kDisabled)
        return;
    if (TMTexture* set = GetTexture(state, 0)) {
        set->SetFrame(texture);
        set->SetRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
    }
}

Pyxo::Rect TMText::UnclippedArea()
{
    return ControlDrawing::WorldArea(*this);
}
