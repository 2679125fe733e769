/*
 * Loads UTF-16LE XML configuration files through the pak file layer into pugixml documents and
 * reads them for the engine. XmlLoadFromFile parses a file and records, in a shared mutex-guarded
 * table, which file each document came from, so XmlFileOf and XmlElementPath can name it in
 * content warnings. XPath helpers run queries with narrow-text variables, and attribute getters
 * return narrow bytes, wide strings, numbers, bools or flag sets. The number readers share one
 * check that warns through EngineContentWarning with the element's path and reports whether a
 * value was missing, read, clamped or refused.
 */
#include "engine/XmlConfig.h"

#include "engine/EngineLog.h"
#include "graphics/PakFile.h"
#include "platform/window/Utf16Conversion.h"
#include "shell/ContentNumber.h"
#include "shell/StringHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Wide units of the buffer a bool is read into, terminator included, so 15 units fit.
constexpr size_t kBoolCapacity = 16;
constexpr long kMaxFileSize = 1L << 30;
constexpr std::wstring_view kTrue = L"true";

/// UTF-8 from the DOM to narrow bytes: units up to U+00FF as they are, anything else '?', as a conversion to a
/// single-byte code page replaces what it cannot hold.
std::string NarrowFromUtf8(std::string_view utf8, size_t size)
{
    const std::wstring wide = Platform::Utf8ToUtf16(utf8);
    std::string narrow;
    // size counts a terminator, so the text keeps size - 1 units, and a size of 0 or 1 gives an
    // empty string. Example: size 4 on "abcdef" gives "abc", and "é" keeps its one byte 0xE9.
    const size_t limit = size > 0 ? size - 1 : 0;
    narrow.reserve(std::min(wide.size(), limit));
    for (const wchar_t unit : wide) {
        if (narrow.size() >= limit)
            break;
        narrow.push_back(unit <= 0xFF ? static_cast<char>(unit) : '?');
    }
    return narrow;
}

std::string Utf8FromNarrow(std::string_view narrow)
{
    // The narrow text goes to wide through Pyxo::StringToWString, then to the UTF-8 that pugixml
    // stores.
    return Platform::Utf16ToUtf8(Pyxo::StringToWString(std::string(narrow)));
}

bool AgreeUpToShorter(std::wstring_view a, std::wstring_view b)
{
    // Only the shorter length is compared, so "", "t" and "tru" agree with "true", and so does
    // "trueness".
    const size_t length = std::min(a.size(), b.size());
    return a.substr(0, length) == b.substr(0, length);
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

/// Calls visit(token) for each comma-separated token up to the first empty one.
template <class Char, class Visit>
void ForEachToken(std::basic_string_view<Char> text, Visit visit)
{
    // Each pass takes the text before the next comma. Example: "a,b,,c" visits "a" and "b" and
    // stops at the empty third token, "a," stops after "a", and a text starting with a comma
    // visits nothing.
    while (true) {
        const size_t comma = text.find(Char(','));
        const std::basic_string_view<Char> token = text.substr(0, comma);
        if (token.empty())
            return;
        visit(token);
        if (comma == std::basic_string_view<Char>::npos)
            return;
        text.remove_prefix(comma + 1);
    }
}

// The file each document was read from, for messages about its content. A document that goes away leaves its
// entry, which a document made later at the same address may inherit until it is read from a file itself: the
// table is kept small, and a stale name can only mislabel a message.
class DocumentFiles {
public:
    void Set(const void* document, const std::string& fileName)
    {
        const std::lock_guard lock(mMutex);
        // A full table drops the entry with the lowest document address to make room; updating a
        // document already present never evicts.
        if (mFiles.size() >= kMaxEntries && !mFiles.contains(document))
            mFiles.erase(mFiles.begin());
        mFiles[document] = fileName;
    }
    void Forget(const void* document)
    {
        const std::lock_guard lock(mMutex);
        mFiles.erase(document);
    }
    std::string Get(const void* document)
    {
        const std::lock_guard lock(mMutex);
        const auto it = mFiles.find(document);
        return it == mFiles.end() ? std::string() : it->second;
    }

private:
    static constexpr size_t kMaxEntries = 256;
    std::mutex mMutex;
    std::map<const void*, std::string> mFiles;
};

DocumentFiles& Files()
{
    // Built on first use, so the table exists before any caller reaches it.
    static DocumentFiles files;
    return files;
}

// Line and column (both from 1) of a parse error: the reader counts its offset in the UTF-8 it converted the
// UTF-16LE text to.
std::pair<size_t, size_t> ErrorPosition(const uint8_t* text, size_t bytes, ptrdiff_t utf8Offset)
{
    size_t line = 1;
    size_t column = 1;
    ptrdiff_t at = 0;
    for (size_t i = 0; i + 1 < bytes && at < utf8Offset; i += 2) {
        const unsigned unit = text[i] | unsigned(text[i + 1]) << 8;
        // A high surrogate followed by a low one is one character of four UTF-8 bytes and one
        // column; a lone surrogate counts as three bytes.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes) {
            const unsigned next = text[i + 2] | unsigned(text[i + 3]) << 8;
            if (next >= 0xDC00 && next < 0xE000) {
                at += 4;
                i += 2;
                ++column;
                continue;
            }
        }
        at += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        if (unit == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

void SetWhy(std::string* why, std::string text)
{
    // why is optional: callers that need no reason pass null.
    if (why)
        *why = std::move(text);
}

} // namespace

std::unique_ptr<pugi::xml_document> XmlCreateDocument()
{
    return std::make_unique<pugi::xml_document>();
}

bool XmlLoadFromFile(const std::string& fileName, pugi::xml_document& document, std::string* why)
{
    // The document is cleared and its file name forgotten first, so a failed load leaves neither
    // old content nor an old name behind.
    document.reset();
    Files().Forget(document.internal_object());
    PakFileHandle* file = PakFOpen(fileName.c_str(), "rb");
    if (!file) {
        SetWhy(why, "missing or cannot be opened");
        return false;
    }
    std::vector<uint8_t> bytes;
    // The size comes from seeking to the end. A failed seek or tell, a negative size, or a size
    // over kMaxFileSize counts as unreadable.
    bool read = PakFSeek(file, 0, kPakSeekEnd) == 0;
    const long size = read ? PakFTell(file) : -1;
    // A folder in the file's place opens, and tells an end far beyond any file.
    read = size >= 0 && size <= kMaxFileSize && PakFSeek(file, 0, kPakSeekSet) == 0;
    if (read) {
        // On the heap: a configuration file may be larger than a thread's stack would hold.
        bytes.resize(static_cast<size_t>(size));
        // A short read counts as failure; the handle is closed on every path past the open.
        read = PakFRead(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    PakFClose(file);
    if (!read) {
        SetWhy(why, "cannot be read");
        return false;
    }

    size_t start = 0;
    // A UTF-16LE byte order mark is skipped, and the text is parsed as UTF-16LE whether or not it
    // carries one.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        start = 2;
    const pugi::xml_parse_result result =
        document.load_buffer(bytes.data() + start, bytes.size() - start, pugi::parse_default, pugi::encoding_utf16_le);
    if (!result) {
        // A document that failed to load is empty: no query finds the part that did parse.
        document.reset();
        if (why) {
            // result.offset counts bytes in the UTF-8 that pugixml converts to, so ErrorPosition
            // maps it back onto the UTF-16 text.
            const auto [line, column] = ErrorPosition(bytes.data() + start, bytes.size() - start, result.offset);
            *why = "not well-formed XML at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                   result.description();
        }
        return false;
    }
    // Only a successful load records the file name.
    Files().Set(document.internal_object(), fileName);
    return true;
}

std::unique_ptr<pugi::xml_document> XmlOpenDocument(const std::string& fileName, std::string* why)
{
    auto document = XmlCreateDocument();
    // Null on any failure, with why filled as XmlLoadFromFile fills it.
    if (!XmlLoadFromFile(fileName, *document, why))
        return nullptr;
    return document;
}

std::string XmlFileOf(pugi::xml_node node)
{
    const pugi::xml_node root = node.root();
    // A null node has no root and gives an empty string; a document not loaded from a file gives
    // the placeholder.
    if (!root)
        return {};
    std::string name = Files().Get(root.internal_object());
    return name.empty() ? std::string("(an XML document)") : name;
}

pugi::xpath_node_set XmlSelectNodes(pugi::xml_node node, const char* query, XmlQueryVariables variables, bool* ok)
{
    // ok turns true only after the query compiled and ran. A null query, or one that throws
    // pugi::xpath_exception, gives an empty set with ok still false.
    if (ok)
        *ok = false;
    if (!query)
        return {};
    try {
        pugi::xpath_variable_set set;
        // Each variable is set as a string, with its narrow value converted to UTF-8.
        for (const XmlQueryVariable& variable : variables)
            set.set(variable.name, Utf8FromNarrow(variable.value).c_str());
        const pugi::xpath_query compiled(query, &set);
        pugi::xpath_node_set nodes = node.select_nodes(compiled);
        if (ok)
            *ok = true;
        return nodes;
    } catch (const pugi::xpath_exception&) {
        return {};
    }
}

pugi::xml_node XmlSelectNode(pugi::xml_node node, const char* query, XmlQueryVariables variables)
{
    const pugi::xpath_node_set nodes = XmlSelectNodes(node, query, variables);
    // A failed query and an empty result both give the null node.
    return nodes.empty() ? pugi::xml_node() : nodes.first().node();
}

int XmlCount(pugi::xml_node node, const char* query, XmlQueryVariables variables)
{
    // A failed query counts 0, like one that matches nothing.
    return static_cast<int>(XmlSelectNodes(node, query, variables).size());
}

bool XmlForEach(pugi::xml_node node, const char* query, const std::function<bool(pugi::xml_node)>& callback,
                XmlQueryVariables variables)
{
    bool ok = false;
    const pugi::xpath_node_set nodes = XmlSelectNodes(node, query, variables, &ok);
    // False only when the query failed; a callback that returns false stops the walk, but the call
    // still returns true.
    if (!ok)
        return false;
    for (const pugi::xpath_node& found : nodes) {
        if (!callback(found.node()))
            break;
    }
    return true;
}

bool XmlForEachChild(pugi::xml_node node, pugi::xml_node_type type, const std::function<bool(pugi::xml_node)>& callback)
{
    if (!node)
        return false;
    for (pugi::xml_node child : node.children()) {
        // Only children of the given type reach the callback, and false from it stops the walk.
        if (child.type() == type && !callback(child))
            break;
    }
    return true;
}

int XmlCountChildren(pugi::xml_node node, pugi::xml_node_type type)
{
    int count = 0;
    for (pugi::xml_node child : node.children())
        count += child.type() == type ? 1 : 0;
    return count;
}

bool XmlForEachAttribute(pugi::xml_node node, const std::function<bool(pugi::xml_attribute)>& callback)
{
    if (!node)
        return false;
    for (pugi::xml_attribute attribute : node.attributes()) {
        if (!callback(attribute))
            break;
    }
    return true;
}

bool XmlGetNodeString(pugi::xml_node node, XmlNodeString kind, std::string& out, size_t size)
{
    if (!node)
        return false;
    // Each kind truncates to size - 1 narrow bytes, as NarrowFromUtf8 does.
    switch (kind) {
    case XmlNodeString::Name:
        out = NarrowFromUtf8(node.name(), size);
        return true;
    case XmlNodeString::Text: {
        // The string value of a node is the text of all its descendants, as a DOM's text property gives it.
        static const pugi::xpath_query kStringValue("string(.)");
        out = NarrowFromUtf8(kStringValue.evaluate_string(pugi::xpath_node(node)), size);
        return true;
    }
    case XmlNodeString::Value:
        // Element and document nodes hold no value of their own, so Value refuses them and leaves
        // out untouched.
        if (node.type() == pugi::node_element || node.type() == pugi::node_document)
            return false;
        out = NarrowFromUtf8(node.value(), size);
        return true;
    }
    return false;
}

pugi::xml_attribute XmlGetAttrNode(pugi::xml_node node, const char* name)
{
    if (!node || !name)
        return {};
    return node.attribute(name);
}

std::string XmlElementPath(pugi::xml_node node)
{
    constexpr int kMaxLevels = 6;
    constexpr size_t kMaxNameBytes = 64;
    std::vector<std::string> levels;
    // Climbs at most six levels and stops below the document element: an element whose parent is
    // not an element is never listed. Example: for <button> inside <dialog name="a"> inside the
    // root <ui>, the path is "file: <dialog name="a">/<button>".
    for (pugi::xml_node at = node;
         at.type() == pugi::node_element && at.parent().type() == pugi::node_element && int(levels.size()) < kMaxLevels;
         at = at.parent()) {
        std::string level = "<" + NarrowFromUtf8(at.name(), kMaxNameBytes);
        std::string name;
        if (XmlGetAttrString(at, "name", name, kMaxNameBytes))
            level += " name=\"" + name + "\"";
        levels.push_back(level + ">");
    }
    // The root element, or a node that is not an element, still shows its own name.
    if (levels.empty())
        levels.push_back("<" + NarrowFromUtf8(node.name(), kMaxNameBytes) + ">");
    // Levels were collected innermost first, so they are written in reverse. The first follows the
    // colon after a space, and the rest are joined by slashes.
    std::string path = XmlFileOf(node) + ":";
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
        path += (level == levels.rbegin() ? " " : "/") + *level;
    return path;
}

bool XmlGetAttrString(pugi::xml_node node, const char* name, std::string& out, size_t size)
{
    const pugi::xml_attribute attribute = XmlGetAttrNode(node, name);
    // A missing attribute returns false and leaves out as it was.
    if (!attribute)
        return false;
    out = NarrowFromUtf8(attribute.value(), size);
    return true;
}

bool XmlGetAttrWString(pugi::xml_node node, const char* name, std::wstring& out, size_t capacity)
{
    const pugi::xml_attribute attribute = XmlGetAttrNode(node, name);
    if (!attribute)
        return false;
    std::wstring value = Platform::Utf8ToUtf16(attribute.value());
    // A value that does not fit capacity with its terminator clears out and returns false, unlike
    // a missing attribute, which leaves out alone.
    if (value.size() + 1 > capacity) {
        out.clear();
        return false;
    }
    out = std::move(value);
    return true;
}

namespace {

constexpr size_t kShownSize = 64;

std::string WhereOf(pugi::xml_node node, std::string_view where)
{
    // An empty where falls back to the element's path for the warning.
    return where.empty() ? XmlElementPath(node) : std::string(where);
}

/// The engine's float of a checked text: integer part + fraction / scale, in float arithmetic (the values the
/// content was tuned with); fraction digits beyond nine add nothing a float holds.
float FloatOf(std::string_view text)
{
    // Example: "-1.25" gives whole -1 and fraction 25, which the leading sign turns into -25, with
    // scale 100, so the result is -1.25. "-0.5" needs that sign test because its whole part is 0.
    // "3." has no fraction digits: scale 1, fraction 0.
    const size_t dot = text.find('.');
    const float whole = static_cast<float>(ParseInt(text.substr(0, dot)));
    if (dot == std::string_view::npos)
        return whole;
    constexpr size_t kMostFractionDigits = 9;
    uint32_t scale = 0;
    int32_t fraction = ParseInt(text.substr(dot + 1, kMostFractionDigits), &scale);
    if (!text.empty() && text[0] == '-')
        fraction = -fraction;
    return whole + static_cast<float>(fraction) / static_cast<float>(scale);
}

/// The one check of a content number: ParseContentNumber, then the 32-bit whole numbers the engine holds (else
/// refused, out kept), then the caller's bounds on the value as the engine holds it (else the nearer bound).
template <class Value>
XmlNumber ReadValue(pugi::xml_node node, const char* name, Value& out, double low, double high, std::string_view where,
                    XmlOutside outside, std::string_view refusal)
{
    // The text that ends a refusal warning, telling what happens to out.
    const std::string kept = refusal.empty() ? std::string("the value stays") : std::string(refusal);
    std::string text;
    if (!XmlGetAttrString(node, name, text))
        return XmlNumber::Missing;
    double number = 0.0;
    const Pyxo::ContentNumberFault fault = Pyxo::CheckContentNumber(text, number);
    // A text that CheckContentNumber rejects is refused with out unchanged.
    if (fault != Pyxo::ContentNumberFault::None) {
        EngineContentWarning("%s: %s=\"%s\" %s; %s", WhereOf(node, where).c_str(), name,
                             XmlReadString(node, name, kShownSize).c_str(), Pyxo::ContentNumberFaultText(fault),
                             kept.c_str());
        return XmlNumber::Refused;
    }
    Value value{};
    // Floats are rebuilt from the text by FloatOf; whole numbers are taken from the checked
    // double.
    if constexpr (std::is_same_v<Value, float>)
        value = FloatOf(text);
    else
        value = static_cast<Value>(std::trunc(number)); // a whole number takes the whole part of a fraction
    // Bounds are tested on the held value, after truncation or float rounding: "2.7" read as an
    // integer with bounds 0 to 2 becomes 2 and counts as read.
    if (double(value) >= low && double(value) <= high) {
        out = value;
        return XmlNumber::Read;
    }
    // Refuse leaves out unchanged and warns with the kept text.
    if (outside == XmlOutside::Refuse) {
        EngineContentWarning("%s: %s=\"%s\" is outside %g to %g; %s", WhereOf(node, where).c_str(), name,
                             XmlReadString(node, name, kShownSize).c_str(), low, high, kept.c_str());
        return XmlNumber::Refused;
    }
    // Otherwise out takes the nearer bound: with bounds 0 to 100, "250" becomes 100 and "-3"
    // becomes 0, both reported as Clamped.
    out = static_cast<Value>(double(value) < low ? low : high);
    EngineContentWarning("%s: %s=\"%s\" is outside %g to %g; read as %g", WhereOf(node, where).c_str(), name,
                         XmlReadString(node, name, kShownSize).c_str(), low, high, double(out));
    return XmlNumber::Clamped;
}

} // namespace

XmlNumber XmlReadNumber(pugi::xml_node node, const char* name, int32_t& out, double low, double high,
                        std::string_view where, XmlOutside outside, std::string_view refusal)
{
    return ReadValue(node, name, out, low, high, where, outside, refusal);
}

XmlNumber XmlReadNumber(pugi::xml_node node, const char* name, float& out, double low, double high,
                        std::string_view where, XmlOutside outside, std::string_view refusal)
{
    return ReadValue(node, name, out, low, high, where, outside, refusal);
}

XmlNumber XmlReadNumberList(pugi::xml_node node, const char* name, std::vector<int32_t>& out, size_t size,
                            std::string_view where, std::string_view refusal)
{
    std::string text;
    // The list is cut to size - 1 bytes before it is split, so a longer attribute loses its tail.
    if (!XmlGetAttrString(node, name, text, size))
        return XmlNumber::Missing;
    std::vector<int32_t> numbers;
    size_t at = 0;
    for (;;) {
        // Tokens are runs between spaces, tabs, carriage returns and newlines; a blank or empty
        // text reads as an empty list.
        at = text.find_first_not_of(" \t\r\n", at);
        if (at == std::string::npos)
            break;
        const size_t end = std::min(text.find_first_of(" \t\r\n", at), text.size());
        const std::string_view token = std::string_view(text).substr(at, end - at);
        int32_t number = 0;
        const Pyxo::ContentNumberFault fault = Pyxo::CheckContentInt(token, number);
        // The first token that CheckContentInt rejects refuses the whole list, leaves out
        // unchanged and names the token's 1-based position.
        if (fault != Pyxo::ContentNumberFault::None) {
            const std::string shown(token.substr(0, kShownSize));
            EngineContentWarning("%s: %s: \"%s\" (number %zu) %s; %s", WhereOf(node, where).c_str(), name,
                                 shown.c_str(), numbers.size() + 1, Pyxo::ContentNumberFaultText(fault),
                                 refusal.empty() ? "the value stays" : std::string(refusal).c_str());
            return XmlNumber::Refused;
        }
        numbers.push_back(number);
        at = end;
    }
    // out is replaced only after every token has passed.
    out = std::move(numbers);
    return XmlNumber::Read;
}

bool XmlGetAttrInt(pugi::xml_node node, const char* name, int32_t& out)
{
    // Only Read counts as success; a Missing, Refused or Clamped outcome gives false.
    return XmlReadNumber(node, name, out) == XmlNumber::Read;
}

bool XmlGetAttrFloat(pugi::xml_node node, const char* name, float& out)
{
    return XmlReadNumber(node, name, out) == XmlNumber::Read;
}

XmlNumber XmlGetAttrFloatWithin(pugi::xml_node node, const char* name, float& out, float low, float high)
{
    // Unlike XmlGetAttrFloat, this hands the caller the whole outcome, including a clamp.
    return XmlReadNumber(node, name, out, low, high);
}

XmlNumber XmlGetAttrIntWithin(pugi::xml_node node, const char* name, int32_t& out, int32_t low, int32_t high)
{
    return XmlReadNumber(node, name, out, low, high);
}

namespace {

/// The key is missing: a fault, and so false, only when it is required.
bool AbsenceAllowed(pugi::xml_node node, const XmlKeyCheck& check)
{
    // Optional keys may be missing; a required one warns and fails.
    if (check.use == XmlKeyUse::Optional)
        return true;
    EngineContentWarning("%s: \"%s\" is missing; the value stays", WhereOf(node, check.where).c_str(), check.key);
    return false;
}

template <class Value>
bool ReadCheckedNumber(pugi::xml_node node, const XmlKeyCheck& check, Value& out)
{
    // Bounds are enforced with Refuse, so an out-of-range value never changes out and ReadValue
    // does not report Clamped.
    switch (XmlReadNumber(node, check.key, out, check.low, check.high, check.where, XmlOutside::Refuse)) {
    case XmlNumber::Missing:
        return AbsenceAllowed(node, check);
    case XmlNumber::Read:
        return true;
    case XmlNumber::Clamped:
    case XmlNumber::Refused:
        break;
    }
    return false;
}

} // namespace

bool XmlReadCheckedKey(pugi::xml_node node, const XmlKeyCheck& check, int32_t& out)
{
    return ReadCheckedNumber(node, check, out);
}

bool XmlReadCheckedKey(pugi::xml_node node, const XmlKeyCheck& check, float& out)
{
    return ReadCheckedNumber(node, check, out);
}

bool XmlReadCheckedKey(pugi::xml_node node, const XmlKeyCheck& check, bool& out)
{
    return XmlGetAttrBool(node, check.key, out) || AbsenceAllowed(node, check);
}

bool XmlReadCheckedKey(pugi::xml_node node, const XmlKeyCheck& check, std::string& out)
{
    // Any present string succeeds, including an empty one.
    return XmlGetAttrString(node, check.key, out) || AbsenceAllowed(node, check);
}

bool XmlGetAttrBool(pugi::xml_node node, const char* name, bool& out)
{
    const pugi::xml_attribute attribute = XmlGetAttrNode(node, name);
    if (!attribute)
        return false;
    std::wstring value = Platform::Utf8ToUtf16(attribute.value());
    // The value is read into a small cleared buffer; one that does not fit leaves it empty, and the empty text
    // agrees with "true".
    if (value.size() + 1 > kBoolCapacity)
        value.clear();
    // Case matters: "t" and "" read as true, while "True" does not agree and goes on to the tests
    // below.
    if (AgreeUpToShorter(value, kTrue)) {
        out = true;
        return true;
    }
    // Otherwise a word the content writes for no, or a number: 0 is false, any other true. Anything else is a
    // fault, told, and the default stays.
    if (std::string_view(attribute.value()) == "false") {
        out = false;
        return true;
    }
    int32_t number = 0;
    // "0" gives false and "2" gives true; a text that is not read leaves out as it was and returns
    // false.
    if (XmlReadNumber(node, name, number) != XmlNumber::Read)
        return false;
    out = number != 0;
    return true;
}

bool XmlGetAttrFlags(pugi::xml_node node, const char* name, std::span<const XmlFlag> table, uint32_t& flags)
{
    std::string text;
    // An empty table fails without reading the attribute. flags is reset to 0 only once the text
    // is in hand, so a text of unknown tokens leaves it 0.
    if (table.empty() || !XmlGetAttrString(node, name, text, kXmlFlagsSize))
        return false;
    flags = 0;
    return ParseFlagList(text.c_str(), table, flags);
}

bool XmlGetAttrFlagsW(pugi::xml_node node, const char* name, std::span<const XmlFlagW> table, uint32_t& flags)
{
    std::wstring text;
    // Wide text is read with capacity kXmlFlagsSize - 1, and its tokens match entries by shared
    // prefix rather than by whole name.
    if (table.empty() || !XmlGetAttrWString(node, name, text, kXmlFlagsSize - 1))
        return false;
    flags = 0;
    return ParseFlagList(text.c_str(), table, flags);
}

bool XmlSetAttrF(pugi::xml_node node, const char* name, const char* format, ...)
{
    if (!node || !name || !format)
        return false;
    char buffer[kXmlFormatSize];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf truncates output longer than kXmlFormatSize - 1 bytes.
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        attribute = node.append_attribute(name);
    return attribute && attribute.set_value(Utf8FromNarrow(buffer).c_str());
}

pugi::xml_node XmlInsertChildElement(pugi::xml_node node, const std::wstring& name, pugi::xml_node before)
{
    if (!node)
        return {};
    // A null before appends at the end; when insertion fails, the null node comes back and no name
    // is set.
    pugi::xml_node inserted =
        before ? node.insert_child_before(pugi::node_element, before) : node.append_child(pugi::node_element);
    if (inserted)
        inserted.set_name(Platform::Utf16ToUtf8(name).c_str());
    return inserted;
}

int32_t ParseInt(std::string_view text, uint32_t* scale)
{
    // Reads an optional leading '-', then decimal digits up to the first other character; scale
    // gets 10 raised to the number of digits. Example: "-42x" gives -42 with scale 100, while ""
    // and "-" give 0 with scale 1.
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        i = 1;
    // Unsigned, so that too many digits wrap as 32-bit arithmetic does instead of overflowing.
    uint32_t value = 0;
    uint32_t power = 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
        power *= 10u;
    }
    if (scale)
        *scale = power;
    // Negation is done on the unsigned value, so "-2147483648" yields the lowest int32_t without
    // signed overflow.
    return static_cast<int32_t>(negative ? 0u - value : value);
}

bool ParseFlagList(const char* text, std::span<const XmlFlag> table, uint32_t& flags)
{
    if (!text)
        return false;
    // Tokens match by exact length with ASCII case folded. The first matching entry adds its bits,
    // entries with a null name are skipped, unknown tokens are ignored, and bits are ORed into
    // what the caller passes.
    ForEachToken(std::string_view(text), [&](std::string_view token) {
        for (const XmlFlag& entry : table) {
            if (entry.name && EqualIgnoringAsciiCase(token, entry.name)) {
                flags |= entry.value;
                break;
            }
        }
    });
    // True for any non-null text, even when no token matched.
    return true;
}

bool ParseFlagList(const wchar_t* text, std::span<const XmlFlagW> table, uint32_t& flags)
{
    if (!text)
        return false;
    ForEachToken(std::wstring_view(text), [&](std::wstring_view token) {
        for (const XmlFlagW& entry : table) {
            // Wide tokens match by shared prefix and case matters: "vis" matches an entry
            // "visible", so table order decides between entries that share a prefix.
            if (entry.name && AgreeUpToShorter(token, entry.name)) {
                flags |= entry.value;
                break;
            }
        }
    });
    return true;
}
