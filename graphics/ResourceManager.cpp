/*
 * Reads a resource manifest of Image, Sound and Font entries into one map per type, keyed by id,
 * and lists each Resources section's records under that section's group name. It then loads and
 * frees those resources group by group. ParseResourcesFile drives the XML reader through
 * DoParseResourcesFile and ParseResources to one parser per element, and ParseCommonResource files
 * every record in its map and in its group's list. StartLoadResources and LoadNextResource step
 * through one group a record at a time, so LoadResources holds mLock only per record. The first
 * failure's text stays in mError until a new load clears it.
 */
#include "graphics/ResourceManager.h"

#include "graphics/DDImage.h"
#include "graphics/Font.h"
#include "graphics/FontData.h"
#include "graphics/ImageFont.h"
#include "graphics/ImageLib.h"
#include "graphics/MemoryImage.h"
#include "graphics/SysFont.h"
#include "graphics/XMLParser.h"
#include "shell/ContentNumber.h"
#include "shell/PathHelpers.h"
#include "shell/PyxoAppBase.h"
#include "shell/SoundManager.h"
#include "shell/StrFormat.h"
#include "shell/StringHelpers.h"
#include "shell/SystemVersion.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Pyxo {
namespace {

/// Manifest values become narrow fields byte for byte.
std::string Narrow(const std::wstring& text)
{
    return WStringToString(text);
}

// Null when the element lacks the attribute; otherwise the pointer points into the item's own
// attribute map, so it must not outlive the item.
const std::wstring* FindAttribute(const XMLItem& item, const wchar_t* name)
{
    auto it = item.attributes.find(name);
    return it == item.attributes.end() ? nullptr : &it->second;
}

// Presence alone counts, so nobits="" or nobits="false" both set the flag.
bool HasAttribute(const XMLItem& item, const wchar_t* name)
{
    return item.attributes.count(name) != 0;
}

std::string NarrowAttribute(const XMLItem& item, const wchar_t* name)
{
    const std::wstring* value = FindAttribute(item, name);
    return value ? Narrow(*value) : std::string();
}

/// The manifest's element as a content warning names it: the file, the line, the element and its id.
std::string ManifestPlace(const XMLParser* parser, const XMLItem& item, const std::string& id)
{
    std::string place = parser ? parser->GetFileName() + ": line " + std::to_string(parser->GetLineNumber()) : "";
    return place + ": <" + Narrow(item.value) + " id=\"" + id + "\">";
}

/// A value's text as the content number reader takes it: one byte per unit, '?' for what is not ASCII (which no
/// number holds).
std::string NumberText(std::wstring_view text)
{
    // A zero unit also becomes '?', so the narrow text keeps one byte per unit and holds no
    // embedded NUL for the c_str() in warnings.
    std::string out;
    for (const wchar_t unit : text)
        out += unit > 0 && unit < 128 ? char(unit) : '?';
    return out;
}

/// The manifest allows blanks around a number (" 0.25", "100, 200"); what is between them must be one.
std::string_view Trimmed(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t\r\n";
    // Text that is all blanks gives an empty view. Otherwise the span runs from the first to the
    // last non-blank, so " 0.25\n" gives "0.25"; blanks inside stay, and "1 2" is passed on whole.
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

void WarnRefused(const std::string& place, const wchar_t* name, std::wstring_view value, ContentNumberFault fault)
{
    // Only the first 64 units of the value are shown, so the warning stays short whatever the
    // value's length.
    constexpr size_t kShown = 64;
    ContentWarning("%s: %s=\"%s\" %s; the value stays", place.c_str(), Narrow(name).c_str(),
                   NumberText(value.substr(0, kShown)).c_str(), ContentNumberFaultText(fault));
}

/// The attribute's number, read as every content number is (shell/ContentNumber.h); a value that is not one is
/// warned and out keeps its default. False when missing or refused.
template <class Value>
bool ReadNumber(const std::string& place, const XMLItem& item, const wchar_t* name, Value& out)
{
    const std::wstring* text = FindAttribute(item, name);
    if (!text)
        return false;
    const std::string narrow = NumberText(*text);
    const std::string_view number = Trimmed(narrow);
    ContentNumberFault fault = ContentNumberFault::None;
    Value value{};
    // The target type picks the reader at compile time: double reads a decimal, uint32_t reads
    // hex, and any other type is read as an int32_t and then assigned.
    if constexpr (std::is_same_v<Value, double>) {
        fault = CheckContentNumber(number, value);
    } else if constexpr (std::is_same_v<Value, uint32_t>) {
        fault = CheckContentHex(number, value);
    } else {
        int32_t whole = 0;
        fault = CheckContentInt(number, whole);
        value = whole;
    }
    // On refusal out is never written, so the caller keeps its previous or default value; only a
    // fully accepted number reaches it.
    if (fault != ContentNumberFault::None) {
        WarnRefused(place, name, *text, fault);
        return false;
    }
    out = value;
    return true;
}

/// Comma-separated whole numbers, blanks around each allowed; one that is not a number (an empty one too, as in
/// "4,,1" or "") refuses the whole list (out keeps its default) with a warning.
void ReadNumberList(const std::string& place, const XMLItem& item, const wchar_t* name, std::vector<int>& out)
{
    const std::wstring* text = FindAttribute(item, name);
    if (!text)
        return;
    std::vector<int> list;
    const std::string narrow = NumberText(*text);
    size_t at = 0;
    for (;;) {
        // find gives npos after the last comma, and the clamp makes the last token run to the end.
        // For "4, 1": the first pass takes "4" up to the comma at 1; the second takes " 1",
        // trimmed to "1", with the clamp at 4, which ends the loop.
        const size_t comma = std::min(narrow.find(',', at), narrow.size());
        const std::string_view token = Trimmed(std::string_view(narrow).substr(at, comma - at));
        int32_t number = 0;
        const ContentNumberFault fault = CheckContentInt(token, number);
        if (fault != ContentNumberFault::None) {
            WarnRefused(place, name, *text, fault);
            return;
        }
        list.push_back(number);
        if (comma == narrow.size())
            break;
        at = comma + 1;
    }
    out = std::move(list);
}

/// The file name of the path without its extension; the whole path when it has neither.
std::string FileNameStem(const std::string& path)
{
    // Either slash kind ends the directory part, and the last dot after it starts the extension.
    // So "img/a.b.png" gives "a.b", and ".hidden" gives an empty stem.
    const size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

// Only ASCII capitals in text are folded, so word must be given in lower case. A match needs both
// to end together: L"Loop" equals L"loop", but L"loops" does not.
bool EqualsNoCase(const std::wstring& text, const wchar_t* word)
{
    size_t i = 0;
    for (; i < text.size() && word[i] != 0; ++i) {
        const wchar_t a = text[i] >= L'A' && text[i] <= L'Z' ? wchar_t(text[i] | 0x20) : text[i];
        if (a != word[i])
            return false;
    }
    return i == text.size() && word[i] == 0;
}

/// Tags are split into strings, so a list of any length is taken whole.
std::vector<std::string> SplitTags(const std::string& text)
{
    // Commas and any blank separate tags, and runs of separators add no empty tags, so "a, b,,c"
    // gives a, b and c.
    std::vector<std::string> tags;
    std::string tag;
    for (char c : text) {
        if (c == ',' || c == ' ' || c == '\r' || c == '\n' || c == '\t') {
            if (!tag.empty())
                tags.push_back(std::move(tag));
            // Cleared after the move because a moved-from string's contents are unspecified.
            tag.clear();
        } else {
            tag += c;
        }
    }
    if (!tag.empty())
        tags.push_back(std::move(tag));
    return tags;
}

} // namespace

// Releases the sound only when an id was taken and its manager recorded. Resetting the id to -1
// makes LoadNextResource reload the record and GetSoundThrow refuse it, and a second call does
// nothing.
void ResourceManager::SoundRes::DeleteResource()
{
    if (mSoundId >= 0 && mSoundManager)
        mSoundManager->ReleaseSound(unsigned(mSoundId));
    mSoundId = -1;
    mSoundManager = nullptr;
}

// The type tag is what LoadNextResource's switch reads to route this record to DoLoadFont.
ResourceManager::FontRes::FontRes()
{
    mType = ResType_Font;
}

ResourceManager::FontRes::~FontRes() = default;

// Dropping the owned font makes FindFont return null and lets LoadNextResource load the record
// again.
void ResourceManager::FontRes::DeleteResource()
{
    mFont.reset();
}

ResourceManager::ResourceManager(PyxoAppBase* app) : mApp(app) {}

// Each record releases its resource before the maps destroy the records. The group lists and
// mCurResList hold raw pointers into those records, so they are emptied too.
ResourceManager::~ResourceManager()
{
    AutoCrit lock(mLock);
    for (ResMap* map : {&mImageMap, &mSoundMap, &mFontMap}) {
        for (auto& [id, res] : *map)
            res->DeleteResource();
        map->clear();
    }
    mResGroupMap.clear();
    mCurResList = nullptr;
    mLoadedGroups.clear();
}

std::string ResourceManager::GetErrorText() const
{
    AutoCrit lock(mLock);
    return mError;
}

bool ResourceManager::HasFailed() const
{
    AutoCrit lock(mLock);
    return mHasFailed;
}

bool ResourceManager::IsGroupLoaded(const std::string& group) const
{
    AutoCrit lock(mLock);
    return mLoadedGroups.count(group) != 0;
}

bool ResourceManager::HasGroup(const std::string& group) const
{
    AutoCrit lock(mLock);
    return mResGroupMap.count(group) != 0;
}

bool ResourceManager::Fail(const std::string& message)
{
    if (mHasFailed)
        return false;
    mHasFailed = true;
    mError = message;
    if (mXMLParser) {
        if (mXMLParser->GetLineNumber() > 0)
            mError += " on Line " + std::to_string(mXMLParser->GetLineNumber());
        if (!mXMLParser->GetFileName().empty())
            mError += " in File '" + mXMLParser->GetFileName() + "'";
    }
    return false;
}

// Uses the line and file saved with the record at parse time, because the parser's position says
// nothing about a record loaded later.
bool ResourceManager::FailRecord(const BaseRes& res, const std::string& message)
{
    std::string located = message;
    if (res.mManifestLine > 0)
        located += " on Line " + std::to_string(res.mManifestLine);
    if (!res.mManifestFile.empty())
        located += " in File '" + res.mManifestFile + "'";
    return Fail(located);
}

// Works on a copy, so the parsed settings stay as read and a later reload starts from them again.
// Compute is passed the larger of mRows and mCols: 8 for one row of 8 cols.
bool ResourceManager::ImageRes::CompleteAnimation(AnimInfo& anim) const
{
    anim = mAnimInfo;
    return anim.Compute(std::max(mRows, mCols), mBeginDelay, mEndDelay);
}

// ---- Manifest -------------------------------------------------------------------------------------------------

bool ResourceManager::ParseResourcesFile(const std::string& fileName)
{
    AutoCrit lock(mLock);
    // The parser lives only for this call, under the lock, so Fail appends a manifest place only
    // while parsing. mHasFailed is not cleared here, so an earlier failure also makes this return
    // false.
    mXMLParser = std::make_unique<XMLParser>();
    DoParseResourcesFile(fileName);
    if (mXMLParser->HasFailed())
        Fail(Narrow(mXMLParser->GetErrorText())); // ignored when an error of ours came first
    mXMLParser.reset();
    return !mHasFailed;
}

bool ResourceManager::DoParseResourcesFile(const std::string& fileName)
{
    if (!mXMLParser->Open(fileName))
        return Fail("Resource file not found: " + fileName);

    XMLItem item;
    // Items before the first start tag are skipped, and that first start tag must be
    // ResourceManifest.
    for (;;) {
        if (!mXMLParser->ReadItem(item)) {
            // A file that ends before any element would otherwise count as an empty manifest.
            return mXMLParser->HasFailed() ? false : Fail("Expecting ResourceManifest tag");
        }
        if (item.type == XMLItemType::Start)
            break;
    }
    if (item.value != L"ResourceManifest")
        return Fail("Expecting ResourceManifest tag");

    bool closed = false;
    // Only Resources sections may sit inside the manifest. End tags other than the manifest's own
    // are passed over, and items after the closing tag are still read by the same rules.
    while (mXMLParser->ReadItem(item)) {
        if (item.type == XMLItemType::Start) {
            if (item.value != L"Resources")
                return Fail("Invalid Section '" + Narrow(item.value) + "'");
            const std::wstring* id = FindAttribute(item, L"id");
            if (!id || id->empty())
                return Fail("No id specified.");
            mCurResGroup = Narrow(*id);
            mResGroupMap[mCurResGroup]; // a section without entries still names its group
            // A section cut off by the end of the file makes ParseResources return false without a
            // message; the check below then reports Unexpected End of File, unless the parser
            // failed.
            if (!ParseResources())
                break;
        } else if (item.type == XMLItemType::Text) {
            return Fail("Element Not Expected '" + Narrow(item.value) + "'");
        } else if (item.type == XMLItemType::End && item.value == L"ResourceManifest") {
            closed = true;
        }
    }
    // A truncated manifest must not pass for a complete one.
    if (!mHasFailed && !mXMLParser->HasFailed() && !closed)
        return Fail("Unexpected End of File");
    return !mHasFailed;
}

bool ResourceManager::ParseResources()
{
    XMLItem item;
    while (mXMLParser->ReadItem(item)) {
        if (item.type == XMLItemType::Start) {
            bool parsed = false;
            if (item.value == L"Image")
                parsed = ParseImageResource(item);
            else if (item.value == L"Sound")
                parsed = ParseSoundResource(item);
            else if (item.value == L"Font")
                parsed = ParseFontResource(item);
            else if (item.value == L"SetDefaults")
                parsed = ParseSetDefaults(item);
            else
                return Fail("Invalid Section '" + Narrow(item.value) + "'");
            if (!parsed)
                return false;
            // The item right after an entry must be an end tag, so any child element or text
            // inside an entry is refused. A reader failure here leaves the message to the parser.
            XMLItem end;
            if (!mXMLParser->ReadItem(end))
                return false;
            if (end.type != XMLItemType::End)
                return Fail("Unexpected element found.");
        } else if (item.type == XMLItemType::Text) {
            return Fail("Element Not Expected '" + Narrow(item.value) + "'");
        } else if (item.type == XMLItemType::End) {
            return true;
        }
    }
    // Reached when the file ends inside a section.
    return false;
}

// Defaults apply to every entry that follows, across sections, until another SetDefaults changes
// them; an absent attribute keeps its current default. The prefix is joined to ids with no
// separator.
bool ResourceManager::ParseSetDefaults(XMLItem& item)
{
    if (const std::wstring* path = FindAttribute(item, L"path")) {
        // An empty value clears the default path: a lone "/" would turn every relative path into an absolute one.
        mDefaultPath = RemoveTrailingSlash(Narrow(*path));
        if (!mDefaultPath.empty())
            mDefaultPath += '/';
    }
    if (const std::wstring* prefix = FindAttribute(item, L"idprefix"))
        mDefaultIdPrefix = RemoveTrailingSlash(Narrow(*prefix));
    return true;
}

bool ResourceManager::ParseCommonResource(XMLItem& item, std::unique_ptr<BaseRes> res, ResMap& map)
{
    const std::string path = NarrowAttribute(item, L"path");
    if (path.empty())
        return Fail("No path specified.");

    res->mXMLAttributes = item.attributes;
    // Paths that start with '!' skip the default path. Only "!program" marks a record that
    // LoadNextResource and LoadImage never load themselves.
    if (path[0] == '!') {
        res->mPath = path;
        res->mFromProgram = path == "!program";
    } else {
        res->mPath = mDefaultPath + path;
    }
    // Without an id, the stem of the full path serves: path "a.png" under default path "gfx/" with
    // prefix "ui_" gives id "ui_a".
    if (const std::wstring* id = FindAttribute(item, L"id"))
        res->mId = mDefaultIdPrefix + Narrow(*id);
    else
        res->mId = mDefaultIdPrefix + FileNameStem(res->mPath);
    res->mResGroup = mCurResGroup;
    if (mXMLParser) {
        res->mManifestLine = mXMLParser->GetLineNumber();
        res->mManifestFile = mXMLParser->GetFileName();
    }

    // try_emplace checks the id before the record moves in, so a duplicate fails without touching
    // the stored record; the new record is destroyed on return. The group list gets a raw pointer
    // the map owns.
    auto [it, inserted] = map.try_emplace(res->mId);
    if (!inserted)
        return Fail("Resource already defined.");
    it->second = std::move(res);
    mResGroupMap[mCurResGroup].push_back(it->second.get());
    return true;
}

bool ResourceManager::ParseImageResource(XMLItem& item)
{
    // The reference stays valid after ownership moves, because the map keeps the same heap object;
    // every field below is written on the stored record.
    auto owned = std::make_unique<ImageRes>();
    ImageRes& res = *owned;
    if (!ParseCommonResource(item, std::move(owned), mImageMap))
        return false;

    // Palettizing is on unless nopal is present; the other flags turn their option on by presence
    // alone.
    res.mPalletize = !HasAttribute(item, L"nopal");
    res.mA4R4G4B4 = HasAttribute(item, L"a4r4g4b4");
    res.mA8R8G8B8 = HasAttribute(item, L"a8r8g8b8");
    res.mMinimizeSubdivisions = HasAttribute(item, L"minsubdivide");
    res.mDDSurface = HasAttribute(item, L"ddsurface");
    // nobits3d and nobits2d apply only in the matching render mode, and without an app the mode
    // counts as 2D.
    const bool is3D = mApp && mApp->Is3DAccelerated();
    res.mPurgeBits = HasAttribute(item, L"nobits") || (HasAttribute(item, L"nobits3d") && is3D) ||
                     (HasAttribute(item, L"nobits2d") && !is3D);

    // Alpha file paths are joined to the default path with no '!' handling.
    if (const std::wstring* alpha = FindAttribute(item, L"alphaimage"))
        res.mAlphaImage = mDefaultPath + Narrow(*alpha);
    if (const std::wstring* grid = FindAttribute(item, L"alphagrid"))
        res.mAlphaGridImage = mDefaultPath + Narrow(*grid);
    const std::string place = ManifestPlace(mXMLParser.get(), item, res.mId);
    uint32_t alphaColor = res.mAlphaColor;
    if (ReadNumber(place, item, L"alphacolor", alphaColor))
        res.mAlphaColor = alphaColor;
    res.mVariant = NarrowAttribute(item, L"variant");
    ReadNumber(place, item, L"rows", res.mRows);
    ReadNumber(place, item, L"cols", res.mCols);
    // Every cel holds at least one pixel, so no picture the readers accept has more. The loaded image bounds them
    // again by its own pixels before the animation is completed.
    if (uint64_t(std::max(res.mRows, 1)) * uint64_t(std::max(res.mCols, 1)) > ImageLib::kMaxPixels)
        return Fail("Too many rows and cols.");

    AnimInfo& anim = res.mAnimInfo;
    anim.mAnimType = AnimInfo::AnimType_None;
    // An unknown anim value fails the whole manifest, while an absent one leaves AnimType_None.
    if (const std::wstring* type = FindAttribute(item, L"anim")) {
        if (EqualsNoCase(*type, L"none"))
            anim.mAnimType = AnimInfo::AnimType_None;
        else if (EqualsNoCase(*type, L"once"))
            anim.mAnimType = AnimInfo::AnimType_Once;
        else if (EqualsNoCase(*type, L"pingpong"))
            anim.mAnimType = AnimInfo::AnimType_PingPong;
        else if (EqualsNoCase(*type, L"loop"))
            anim.mAnimType = AnimInfo::AnimType_Loop;
        else
            return Fail("Invalid animation type.");
    }
    // Delays and frame lists are read only for animated images; a missing or refused value keeps
    // the record's default.
    if (anim.mAnimType != AnimInfo::AnimType_None) {
        ReadNumber(place, item, L"framedelay", anim.mFrameDelay);
        ReadNumber(place, item, L"begindelay", res.mBeginDelay);
        ReadNumber(place, item, L"enddelay", res.mEndDelay);
        ReadNumberList(place, item, L"perframedelay", anim.mPerFrameDelay);
        ReadNumberList(place, item, L"framemap", anim.mFrameMap);
        // Completed when the image is loaded: the frame lists grow with the cels, which only the image bounds.
    }
    return true;
}

bool ResourceManager::ParseSoundResource(XMLItem& item)
{
    auto owned = std::make_unique<SoundRes>();
    SoundRes& res = *owned;
    if (!ParseCommonResource(item, std::move(owned), mSoundMap))
        return false;

    const std::string place = ManifestPlace(mXMLParser.get(), item, res.mId);
    // Values that are missing or refused keep their defaults. DoLoadSound applies the volume only
    // when it is not negative and the pan only when it is not zero.
    ReadNumber(place, item, L"volume", res.mVolume);
    ReadNumber(place, item, L"pan", res.mPanning);
    return true;
}

bool ResourceManager::ParseFontResource(XMLItem& item)
{
    auto owned = std::make_unique<FontRes>();
    FontRes& res = *owned;
    if (!ParseCommonResource(item, std::move(owned), mFontMap))
        return false;

    // "!sys:Name" names a system font by the rest of the path, so mPath becomes "Name".
    if (res.mPath.compare(0, 5, "!sys:") == 0) {
        res.mSysFont = true;
        res.mPath.erase(0, 5);
        // The size is reset to 0 first, so a missing or refused size fails as needing a point
        // size.
        res.mSize = 0;
        ReadNumber(ManifestPlace(mXMLParser.get(), item, res.mId), item, L"size", res.mSize);
        if (res.mSize <= 0)
            return Fail("SysFont needs point size");
        // Text taller than any screen would only cost memory.
        if (res.mSize > SysFont::kMaxPointSize)
            return Fail("SysFont point size too large (at most " + std::to_string(SysFont::kMaxPointSize) + ")");
        res.mBold = HasAttribute(item, L"bold");
        res.mItalic = HasAttribute(item, L"italic");
        res.mShadow = HasAttribute(item, L"shadow");
        res.mUnderline = HasAttribute(item, L"underline");
    } else {
        // Other fonts keep image and tags for DoLoadFont, which refuses a record whose image is
        // not empty.
        res.mImagePath = NarrowAttribute(item, L"image");
        res.mTags = NarrowAttribute(item, L"tags");
    }
    return true;
}

// ---- Loading --------------------------------------------------------------------------------------------------

void ResourceManager::StartLoadResources(const std::string& group)
{
    // A name no manifest section used gets an empty list here, so loading it ends at once and
    // succeeds. The list pointer stays valid while the map keeps the key.
    AutoCrit lock(mLock);
    mError.clear();
    mHasFailed = false;
    mGroupFailed = false;
    mCurResGroup = group;
    mCurResList = &mResGroupMap[group];
    mCurResPos = 0;
}

bool ResourceManager::LoadNextResource()
{
    AutoCrit lock(mLock);
    if (mGroupFailed || !mCurResList)
        return false;
    while (mCurResPos < mCurResList->size()) {
        BaseRes* res = (*mCurResList)[mCurResPos++];
        // Records already loaded, or marked "!program", are skipped within this same call, so each
        // true return stands for one record actually loaded.
        if (res->mFromProgram)
            continue;
        bool loaded = false;
        switch (res->mType) {
        case ResType_Image: {
            auto& image = static_cast<ImageRes&>(*res);
            if (static_cast<MemoryImage*>(image.mImage) != nullptr)
                continue;
            loaded = DoLoadImage(image);
            break;
        }
        case ResType_Sound: {
            auto& sound = static_cast<SoundRes&>(*res);
            if (sound.mSoundId != -1)
                continue;
            loaded = DoLoadSound(sound);
            break;
        }
        case ResType_Font: {
            auto& font = static_cast<FontRes&>(*res);
            if (font.mFont)
                continue;
            loaded = DoLoadFont(font);
            break;
        }
        default:
            continue;
        }
        // Only the group's own records stop it: a lookup that fails on another thread meanwhile concerns its
        // caller alone.
        mGroupFailed = !loaded;
        return loaded;
    }
    return false;
}

bool ResourceManager::LoadResources(const std::string& group)
{
    {
        AutoCrit lock(mLock);
        mError.clear();
        mHasFailed = false;
    }
    StartLoadResources(group);
    // The lock is taken per record, so that other threads can look up resources while a group loads.
    while (LoadNextResource()) {
    }
    AutoCrit lock(mLock);
    // A failed group is left out of mLoadedGroups, so IsGroupLoaded stays false for it, while the
    // records it loaded before failing stay loaded.
    if (mGroupFailed)
        return false;
    mLoadedGroups.insert(group);
    return true;
}

bool ResourceManager::DoLoadImage(ImageRes& res)
{
    bool isNew = false;
    // The record's alpha color is in effect only during the pooled load, then set back to
    // 0xFFFFFF.
    ImageLib::gAlphaComposeColor = res.mAlphaColor;
    ImagePoolRef ref = mApp->GetPooledImage(res.mPath, res.mVariant, &isNew);
    ImageLib::gAlphaComposeColor = 0xFFFFFF;

    DDImage* image = ref;
    if (!image)
        return Fail(StrFormat("Failed to load image: %s", res.mPath.c_str()));
    // A cel holds at least one pixel.
    const uint64_t cels = uint64_t(std::max(res.mRows, 1)) * uint64_t(std::max(res.mCols, 1));
    // The real size bounds the cels: 4 rows by 4 cols need at least 16 pixels, so a 3×5 image (15
    // pixels) fails, while a single cel passes even for an empty image.
    if (cels > 1 && cels > uint64_t(std::max(image->mWidth, 0)) * uint64_t(std::max(image->mHeight, 0)))
        return FailRecord(res, "Too many rows and cols.");
    AnimInfo anim;
    // The completed animation goes into a local first, so a failing Compute leaves the image
    // untouched.
    if (res.mAnimInfo.mAnimType != AnimInfo::AnimType_None && !res.CompleteAnimation(anim))
        return FailRecord(res, "Animation too long.");

    // A shared image that was read before has its alpha merged already.
    if (isNew) {
        if (!res.mAlphaImage.empty() && !MergeAlphaImage(res, *image))
            return false;
        if (!res.mAlphaGridImage.empty() && !MergeAlphaGrid(res, *image))
            return false;
    }

    image->CommitBits();
    // The record takes the pool reference here; from now on LoadImage and GetImageThrow return it.
    res.mImage = ref;
    image->mPurgeBits = res.mPurgeBits;

    // ddsurface sets mWantDDSurface only on images without alpha, and those images then also purge
    // their bits.
    if (res.mDDSurface) {
        image->CommitBits();
        if (!image->mHasAlpha) {
            image->mWantDDSurface = true;
            image->mPurgeBits = true;
        }
    }
    // An image with no surface yet is palettized now; otherwise only mWantPal is set.
    if (res.mPalletize) {
        if (image->mSurface == nullptr)
            image->Palletize();
        else
            image->mWantPal = true;
    }
    // The options set separate bits of mD3DFlags: a4r4g4b4 sets 4, a8r8g8b8 sets 8 and
    // minsubdivide sets 1.
    if (res.mA4R4G4B4)
        image->mD3DFlags |= 4;
    if (res.mA8R8G8B8)
        image->mD3DFlags |= 8;
    if (res.mMinimizeSubdivisions)
        image->mD3DFlags |= 1;
    if (res.mAnimInfo.mAnimType != AnimInfo::AnimType_None)
        image->mAnimInfo = std::make_unique<AnimInfo>(std::move(anim));
    image->mNumRows = res.mRows;
    image->mNumCols = res.mCols;
    // mPurgeBits may come from the record or from ddsurface above; purging comes last, after every
    // step that uses the bits.
    if (image->mPurgeBits)
        image->PurgeBits();

    ResourceLoadedHook(&res);
    return true;
}

bool ResourceManager::MergeAlphaImage(const ImageRes& res, MemoryImage& image)
{
    // The alpha file is read through ImageLib, not the image pool, and must match the image's
    // width and height exactly.
    const std::unique_ptr<ImageLib::Image> alpha = ImageLib::GetImage(res.mAlphaImage, true);
    if (!alpha || !alpha->GetBits())
        return Fail(StrFormat("Failed to load image: %s", res.mAlphaImage.c_str()));
    if (alpha->GetWidth() != image.mWidth || alpha->GetHeight() != image.mHeight)
        return Fail(
            StrFormat("AlphaImage size mismatch between %s and %s", res.mPath.c_str(), res.mAlphaImage.c_str()));
    uint32_t* bits = image.GetBits();
    if (!bits)
        return Fail(StrFormat("Failed to load image: %s", res.mPath.c_str()));
    const uint32_t* alphaBits = alpha->GetBits();
    const size_t count = size_t(image.mWidth) * size_t(image.mHeight);
    // The low byte of each alpha pixel replaces the top byte: 0x00123456 with alpha pixel
    // 0xFF808080 becomes 0x80123456.
    for (size_t i = 0; i < count; ++i)
        bits[i] = (bits[i] & 0x00FFFFFF) | ((alphaBits[i] & 0xFF) << 24);
    image.BitsChanged();
    return true;
}

bool ResourceManager::MergeAlphaGrid(const ImageRes& res, MemoryImage& image)
{
    const std::unique_ptr<ImageLib::Image> grid = ImageLib::GetImage(res.mAlphaGridImage, true);
    if (!grid || !grid->GetBits())
        return Fail(StrFormat("Failed to load image: %s", res.mAlphaGridImage.c_str()));
    // Without at least one cel in each direction the grid cannot be one cel in size.
    const int celWidth = res.mCols > 0 ? image.mWidth / res.mCols : 0;
    const int celHeight = res.mRows > 0 ? image.mHeight / res.mRows : 0;
    // The grid must be exactly one cel: a 100×60 image with 4 cols and 3 rows needs a 25×20 grid.
    // A remainder in width or height lies outside every cel and keeps its alpha.
    if (res.mCols <= 0 || res.mRows <= 0 || grid->GetWidth() != celWidth || grid->GetHeight() != celHeight)
        return Fail(StrFormat("GridAlphaImage size mismatch between %s and %s", res.mPath.c_str(),
                              res.mAlphaGridImage.c_str()));
    uint32_t* bits = image.GetBits();
    if (!bits)
        return Fail(StrFormat("Failed to load image: %s", res.mPath.c_str()));
    const uint32_t* gridBits = grid->GetBits();
    // The same grid alpha is stamped into every cel; a cel's row y starts at (row*celHeight +
    // y)*width + col*celWidth.
    for (int row = 0; row < res.mRows; ++row) {
        for (int col = 0; col < res.mCols; ++col) {
            for (int y = 0; y < celHeight; ++y) {
                uint32_t* dest = bits + size_t(row * celHeight + y) * size_t(image.mWidth) + size_t(col * celWidth);
                const uint32_t* source = gridBits + size_t(y) * size_t(celWidth);
                for (int x = 0; x < celWidth; ++x)
                    dest[x] = (dest[x] & 0x00FFFFFF) | ((source[x] & 0xFF) << 24);
            }
        }
    }
    image.BitsChanged();
    return true;
}

bool ResourceManager::DoLoadSound(SoundRes& res)
{
    // Sounds need the app's sound manager; without one the record fails in the same way as a
    // missing file.
    SoundManager* sounds = mApp->mSoundManager.get();
    if (!sounds)
        return Fail(StrFormat("Failed to load sound: %s", res.mPath.c_str()));
    // Each load takes a fresh id. The id and the manager are stored only after a successful load,
    // so DeleteResource releases the sound where it was loaded.
    const int id = sounds->GetFreeSoundId();
    if (id < 0)
        return Fail("Out of free sound ids");
    if (!sounds->LoadSound(unsigned(id), res.mPath))
        return Fail(StrFormat("Failed to load sound: %s", res.mPath.c_str()));
    if (res.mVolume >= 0)
        sounds->SetBaseVolume(unsigned(id), res.mVolume);
    if (res.mPanning != 0)
        sounds->SetBasePan(unsigned(id), res.mPanning);
    res.mSoundId = id;
    res.mSoundManager = sounds;
    ResourceLoadedHook(&res);
    return true;
}

bool ResourceManager::DoLoadFont(FontRes& res)
{
    std::unique_ptr<Font> font;
    // When IsWin9x holds, bold is not requested from the system font, and mSimulateBold is set
    // instead.
    if (res.mSysFont) {
        bool bold = res.mBold;
        bool simulateBold = false;
        if (IsWin9x()) {
            simulateBold = bold;
            bold = false;
        }
        auto sysFont = std::make_unique<SysFont>(mApp, res.mPath, res.mSize, 0, bold, res.mItalic, res.mUnderline);
        sysFont->mDrawShadow = res.mShadow;
        sysFont->mSimulateBold = simulateBold;
        font = std::move(sysFont);
    } else if (!res.mImagePath.empty()) {
        return Fail(StrFormat("Failed to load font: %s", res.mPath.c_str()));
    } else if (res.mPath.compare(0, 5, "!ref:") == 0) {
        const std::string refId = res.mPath.substr(5);
        Font* original = FindFont(refId);
        if (!original)
            return Fail("Ref font not found: " + refId);
        font = original->Duplicate();
    } else {
        font = std::make_unique<ImageFont>(mApp, res.mPath);
    }

    // Image fonts, duplicates included, need initialized data. Tags are added, and Prepare called,
    // only when the manifest gave tags.
    if (auto* imageFont = dynamic_cast<ImageFont*>(font.get())) {
        if (!imageFont->mFontData || !imageFont->mFontData->mInitialized)
            return Fail(StrFormat("Failed to load font: %s", res.mPath.c_str()));
        if (!res.mTags.empty()) {
            for (const std::string& tag : SplitTags(res.mTags))
                imageFont->AddTag(tag);
            imageFont->Prepare();
        }
    }

    res.mFont = std::move(font);
    ResourceLoadedHook(&res);
    return true;
}

// ---- Lookups --------------------------------------------------------------------------------------------------

ImagePoolRef ResourceManager::LoadImage(const std::string& id)
{
    // Loads on demand: a record not loaded yet is loaded now, outside any group, unless it is
    // "!program". An unknown id or a failed load gives an empty reference, and a failed load also
    // sets the manager's error.
    AutoCrit lock(mLock);
    auto it = mImageMap.find(id);
    if (it == mImageMap.end())
        return {};
    auto& res = static_cast<ImageRes&>(*it->second);
    if (static_cast<MemoryImage*>(res.mImage) != nullptr)
        return res.mImage;
    if (!res.mFromProgram && DoLoadImage(res))
        return res.mImage;
    return {};
}

// Null for an unknown id, and also for a font that is not loaded yet.
Font* ResourceManager::FindFont(const std::string& id)
{
    AutoCrit lock(mLock);
    auto it = mFontMap.find(id);
    if (it == mFontMap.end())
        return nullptr;
    return static_cast<FontRes&>(*it->second).mFont.get();
}

bool ResourceManager::ReplaceImage(const std::string& id, MemoryImage* image)
{
    AutoCrit lock(mLock);
    auto it = mImageMap.find(id);
    if (it == mImageMap.end())
        return false;
    auto& res = static_cast<ImageRes&>(*it->second);
    // Releasing the image the record already holds would delete it before it is taken again.
    if (image != nullptr && static_cast<MemoryImage*>(res.mImage) == image)
        return true;
    // Whatever the record held is released before the new image is stored. Passing null just
    // empties the record, after which LoadNextResource would load it again unless it is
    // "!program".
    res.DeleteResource();
    res.mImage = image;
    return true;
}

ImagePoolRef ResourceManager::GetImageThrow(const std::string& id)
{
    // Unlike LoadImage, never loads: an unknown id and a record that is not yet loaded both throw.
    AutoCrit lock(mLock);
    auto it = mImageMap.find(id);
    if (it != mImageMap.end()) {
        auto& res = static_cast<ImageRes&>(*it->second);
        if (static_cast<MemoryImage*>(res.mImage) != nullptr)
            return res.mImage;
    }
    throw ResourceManagerException(StrFormat("Image resource not found: %s", id.c_str()));
}

int ResourceManager::GetSoundThrow(const std::string& id)
{
    // An unknown id and a sound not yet loaded (id -1) throw alike.
    AutoCrit lock(mLock);
    auto it = mSoundMap.find(id);
    if (it != mSoundMap.end()) {
        auto& res = static_cast<SoundRes&>(*it->second);
        if (res.mSoundId != -1)
            return res.mSoundId;
    }
    throw ResourceManagerException(StrFormat("Sound resource not found: %s", id.c_str()));
}

Font* ResourceManager::GetFontThrow(const std::string& id)
{
    AutoCrit lock(mLock);
    auto it = mFontMap.find(id);
    if (it != mFontMap.end()) {
        auto& res = static_cast<FontRes&>(*it->second);
        if (res.mFont)
            return res.mFont.get();
    }
    throw ResourceManagerException(StrFormat("Font resource not found: %s", id.c_str()));
}

// ---- Freeing --------------------------------------------------------------------------------------------------

void ResourceManager::DeleteMap(ResMap& map, const std::string& group)
{
    // An empty group name frees every record in the map. Records stay in the map and in their
    // group lists, so they can be loaded again.
    for (auto& [id, res] : map) {
        if (group.empty() || res->mResGroup == group)
            res->DeleteResource();
    }
}

void ResourceManager::DeleteResources(const std::string& group)
{
    AutoCrit lock(mLock);
    DeleteMap(mImageMap, group);
    DeleteMap(mSoundMap, group);
    DeleteMap(mFontMap, group);
    // Freeing every record leaves no group loaded.
    if (group.empty())
        mLoadedGroups.clear();
    else
        mLoadedGroups.erase(group);
}

} // namespace Pyxo
