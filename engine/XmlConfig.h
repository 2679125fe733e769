#pragma once

#include "shell/ContentNumber.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

/// The one way the engine and the game read their configuration: UTF-16LE XML files read whole through the pack
/// layer into a DOM, queried with XPath, and typed attribute readers with the engine's own number rules (no locale,
/// no exponent). Every reader leaves its output untouched when it answers false, so callers preset defaults.
/// Narrow strings are bytes in ISO 8859-1 (shell/StringHelpers.h): a character beyond U+00FF reads as '?'.
/// Documents and nodes belong to the thread that opened them.

/// Buffer sizes of the readers, counted with the terminator the stored text never holds: a narrow value keeps at
/// most size - 1 bytes, a wide value fits in a capacity when its length + 1 is at most the capacity.
inline constexpr size_t kXmlNarrowSize = 128;
inline constexpr size_t kXmlFlagsSize = 1024;
inline constexpr size_t kXmlFormatSize = 1024;

// ---- Documents ---------------------------------------------------------------------------------------------------

/// A new, empty document owned by the caller.
[[nodiscard]] std::unique_ptr<pugi::xml_document> XmlCreateDocument();

/// Reads the file whole through the pack layer and parses it as UTF-16LE; a leading byte-order mark FF FE is
/// skipped, a file without one is read from its first byte. False, with the document emptied, when the file
/// cannot be read or does not parse (a file holding only the mark does not parse: it has no element). `why`, when
/// given, then says which, for a message after the file's name: "missing or cannot be opened", "cannot be read",
/// or "not well-formed XML at line L, column C: " and the reader's description.
[[nodiscard]] bool XmlLoadFromFile(const std::string& fileName, pugi::xml_document& document,
                                   std::string* why = nullptr);

/// A new document of the file, or null when XmlLoadFromFile fails (with `why` as there).
[[nodiscard]] std::unique_ptr<pugi::xml_document> XmlOpenDocument(const std::string& fileName,
                                                                  std::string* why = nullptr);

/// The file the node's document was read from by XmlLoadFromFile, for messages about its content;
/// "(an XML document)" for a document made otherwise, "" for an empty node. Any thread.
[[nodiscard]] std::string XmlFileOf(pugi::xml_node node);

// ---- Queries -----------------------------------------------------------------------------------------------------

/// A value for a $name of a query. Names of the content go in as variables, never formatted into the query text,
/// so that a quotation mark in a name stays part of the value.
struct XmlQueryVariable {
    const char* name;       // without the '$'
    std::string_view value; // narrow
};
using XmlQueryVariables = std::initializer_list<XmlQueryVariable>;

/// The nodes an XPath query selects under the node, in document order; ok (when given) is false when the query
/// does not compile, and the set is then empty.
[[nodiscard]] pugi::xpath_node_set XmlSelectNodes(pugi::xml_node node, const char* query,
                                                  XmlQueryVariables variables = {}, bool* ok = nullptr);
/// The first element the query selects, or an empty node.
[[nodiscard]] pugi::xml_node XmlSelectNode(pugi::xml_node node, const char* query, XmlQueryVariables variables = {});

/// Number of nodes the query selects; 0 when it fails.
[[nodiscard]] int XmlCount(pugi::xml_node node, const char* query, XmlQueryVariables variables = {});

/// Calls the callback for each selected node in order until it returns false. False only when the query fails.
bool XmlForEach(pugi::xml_node node, const char* query, const std::function<bool(pugi::xml_node)>& callback,
                XmlQueryVariables variables = {});
/// The same over the node's children of one type (pugi::node_element, pugi::node_pcdata, ...).
bool XmlForEachChild(pugi::xml_node node, pugi::xml_node_type type,
                     const std::function<bool(pugi::xml_node)>& callback);
[[nodiscard]] int XmlCountChildren(pugi::xml_node node, pugi::xml_node_type type);
/// The same over the node's attributes, in document order. False for an empty node.
bool XmlForEachAttribute(pugi::xml_node node, const std::function<bool(pugi::xml_attribute)>& callback);

// ---- Reading -----------------------------------------------------------------------------------------------------

enum class XmlNodeString { Name = 0, Text = 1, Value = 2 };

/// The node's name, its text (the text of every descendant, concatenated) or its value (text nodes only), narrow,
/// cut to size - 1 bytes. False for an empty node and for the value of a node that has none.
bool XmlGetNodeString(pugi::xml_node node, XmlNodeString kind, std::string& out, size_t size = kXmlNarrowSize);

/// The element as a content warning names it: its file (XmlFileOf), then its tag and "name" attribute after those
/// of its ancestors below the document element, as in cfg\ui.xml: <dialog name="menu">/<text name="hint">; at
/// most the last six levels, names cut short. Any thread.
[[nodiscard]] std::string XmlElementPath(pugi::xml_node node);

/// The attribute, or an empty attribute when the node has none of that name.
[[nodiscard]] pugi::xml_attribute XmlGetAttrNode(pugi::xml_node node, const char* name);

/// The attribute's value, narrow, cut to size - 1 bytes. False when missing.
bool XmlGetAttrString(pugi::xml_node node, const char* name, std::string& out, size_t size = kXmlNarrowSize);
/// The attribute's value in UTF-16 units. False when missing, and false with out emptied when the value does not
/// fit the capacity (its length + 1 units), so that no reader goes on with a value it could not hold.
bool XmlGetAttrWString(pugi::xml_node node, const char* name, std::wstring& out, size_t capacity);

/// How a content number was read: missing (out untouched, no fault), read as written, held to the caller's nearer
/// bound, or refused (out untouched). The last two are content warnings naming the file, element and attribute.
enum class XmlNumber { Missing, Read, Clamped, Refused };
/// What a number outside the caller's bounds reads as: the nearer bound, or nothing (refused, the default stays).
enum class XmlOutside { Clamp, Refuse };
/// The one reader of content numbers. The whole text must be a number (ParseContentNumber) within the 32-bit whole
/// numbers, or it is refused and the caller's default stays ("1e300", "abc", "", "4294967396", "nan", "12abc"); a
/// number outside [low, high] reads as the nearer bound, or is refused as well when `outside` says so. `where` stands
/// for the element's file and place in the warning when not empty; `refusal` says what a refusal leaves in place of
/// "the value stays" (a caller that drops the whole element says so). A whole number takes the whole part of a
/// fraction; a float is the engine's integer part + fraction / scale.
XmlNumber XmlReadNumber(pugi::xml_node node, const char* name, int32_t& out,
                        double low = -std::numeric_limits<double>::infinity(),
                        double high = std::numeric_limits<double>::infinity(), std::string_view where = {},
                        XmlOutside outside = XmlOutside::Clamp, std::string_view refusal = {});
XmlNumber XmlReadNumber(pugi::xml_node node, const char* name, float& out,
                        double low = -std::numeric_limits<double>::infinity(),
                        double high = std::numeric_limits<double>::infinity(), std::string_view where = {},
                        XmlOutside outside = XmlOutside::Clamp, std::string_view refusal = {});
/// A list of whole numbers separated by blanks (a click region's corners), each read as XmlReadNumber reads one;
/// the value is cut to size - 1 bytes. One token that is not a number refuses the whole list with one warning
/// naming it and its place in the list (out untouched); Missing leaves out untouched too. An empty value is an
/// empty list.
XmlNumber XmlReadNumberList(pugi::xml_node node, const char* name, std::vector<int32_t>& out,
                            size_t size = kXmlNarrowSize, std::string_view where = {}, std::string_view refusal = {});

/// XmlReadNumber without bounds; true when read (false and out untouched when missing or refused).
bool XmlGetAttrInt(pugi::xml_node node, const char* name, int32_t& out);
/// The attribute's integer, the fallback when missing or refused.
inline int32_t XmlReadInt(pugi::xml_node node, const char* name, int32_t fallback = 0)
{
    int32_t value = fallback;
    XmlGetAttrInt(node, name, value);
    return value;
}
/// The attribute's text, empty when missing.
inline std::string XmlReadString(pugi::xml_node node, const char* name, size_t size = kXmlNarrowSize)
{
    std::string value;
    XmlGetAttrString(node, name, value, size);
    return value;
}
/// XmlReadNumber without bounds; true when read ("1.25" 1.25, "-0.5" -0.5, ".5" 0.5, "2." 2).
bool XmlGetAttrFloat(pugi::xml_node node, const char* name, float& out);
/// XmlReadNumber for a value that must lie within [low, high] for the game to go on (a time within a day, a place
/// on the scene): one outside reads as the nearer bound, one that is not a number keeps out; both are warned.
XmlNumber XmlGetAttrFloatWithin(pugi::xml_node node, const char* name, float& out, float low, float high);
/// The same for a whole number.
XmlNumber XmlGetAttrIntWithin(pugi::xml_node node, const char* name, int32_t& out, int32_t low, int32_t high);
/// True when the value and "true" agree up to the end of the shorter (so "t", "tru", "trueish" and an empty value
/// are true, "True" is not), and for any value of 16 units or more; "false" is false; otherwise a number read as
/// XmlReadNumber reads it, true when not 0. False, out untouched, when missing or when the value is none of these
/// (a content warning then).
bool XmlGetAttrBool(pugi::xml_node node, const char* name, bool& out);

/// One name of a flag list and the bits it stands for.
struct XmlFlag {
    const char* name;
    uint32_t value;
};
struct XmlFlagW {
    const wchar_t* name;
    uint32_t value;
};

/// flags = 0, then ParseFlagList of the value (at most 1023 bytes or units). False for an empty table or a
/// missing attribute (and, wide, a value of 1023 units or more); flags untouched then.
bool XmlGetAttrFlags(pugi::xml_node node, const char* name, std::span<const XmlFlag> table, uint32_t& flags);
bool XmlGetAttrFlagsW(pugi::xml_node node, const char* name, std::span<const XmlFlagW> table, uint32_t& flags);

// ---- Checked records ---------------------------------------------------------------------------------------------

/// Whether a record's key must be written: a required key that is missing is a content warning; an optional one
/// leaves its member at the default the record was given.
enum class XmlKeyUse { Optional, Required };

/// One key of a configuration record and the member it is read into. A number must be written whole (an optional
/// '-', digits with at most one '.', at least one digit) within [low, high] and 32 bits: one that is not keeps the
/// member, the content's default, with a content warning. A whole number
/// member takes the whole part of a fraction. A bool reads as XmlGetAttrBool does, a string is cut to
/// kXmlNarrowSize - 1 bytes; neither can be at fault once written.
template <class Record>
struct XmlRecordKey {
    using Member = std::variant<int32_t Record::*, float Record::*, bool Record::*, std::string Record::*>;

    const char* key;
    Member member;
    XmlKeyUse use = XmlKeyUse::Optional;
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
};

/// How one key of a record is checked, apart from its record type.
struct XmlKeyCheck {
    const char* key;
    XmlKeyUse use;
    double low;
    double high;
    /// What a content warning names before the key; XmlElementPath of the element when empty.
    std::string_view where;
};

/// Read one checked key into out; false after a content warning (out then kept, or held to a bound).
bool XmlReadCheckedKey(pugi::xml_node node, const XmlKeyCheck& check, int32_t& out);
bool XmlReadCheckedKey(pugi::xml_node node, const XmlKeyCheck& check, float& out);
bool XmlReadCheckedKey(pugi::xml_node node, const XmlKeyCheck& check, bool& out);
bool XmlReadCheckedKey(pugi::xml_node node, const XmlKeyCheck& check, std::string& out);

/// Reads every key of the table from the element into the record, each as XmlRecordKey says; the faults are
/// content warnings naming `where` (the element's file and place when empty) and the key. True when there was
/// none. An empty node reads nothing and warns of nothing: whether the element may be absent is the caller's call.
template <class Record>
bool XmlReadRecord(pugi::xml_node node, std::span<const XmlRecordKey<std::type_identity_t<Record>>> keys,
                   Record& record, std::string_view where = {})
{
    if (!node)
        return true;
    bool clean = true;
    for (const XmlRecordKey<Record>& entry : keys) {
        const XmlKeyCheck check{entry.key, entry.use, entry.low, entry.high, where};
        std::visit([&](auto member) { clean = XmlReadCheckedKey(node, check, record.*member) && clean; }, entry.member);
    }
    return clean;
}

// ---- Writing -----------------------------------------------------------------------------------------------------

/// Formats the arguments (cut to 1023 bytes) and stores the text as the attribute's value, adding the attribute
/// when missing. False for an empty node or a null name or format.
bool XmlSetAttrF(pugi::xml_node node, const char* name, const char* format, ...) __attribute__((format(printf, 3, 4)));

/// A new element of that name inserted into the node before `before`, or appended when `before` is empty; an
/// empty node when it cannot be inserted (an empty node, or `before` not a child of it).
pugi::xml_node XmlInsertChildElement(pugi::xml_node node, const std::wstring& name, pugi::xml_node before);

// ---- Parsing -----------------------------------------------------------------------------------------------------

/// The content's one number syntax (shell/ContentNumber.h): the whole text, an optional '-', digits with at most
/// one '.'.
using Pyxo::ParseContentNumber;

/// An optional leading '-', then decimal digits up to the first other character ("12abc" 12, "abc" 0, " 5" 0).
/// Wraps as 32-bit arithmetic does when the digits do not fit. scale, when given, receives 10 to the number of
/// digits read (1 for none), wrapping the same way.
[[nodiscard]] int32_t ParseInt(std::string_view text, uint32_t* scale = nullptr);

/// ORs into flags the value of the first table entry that matches each comma-separated token, in order, up to
/// the first empty token ("a,,b" stops after a); unmatched tokens are ignored, blanks are not trimmed. Narrow
/// names match without regard to ASCII case; wide names match as XmlGetAttrBool's rule does (agreement up to
/// the end of the shorter, case kept). False only for a null text.
bool ParseFlagList(const char* text, std::span<const XmlFlag> table, uint32_t& flags);
bool ParseFlagList(const wchar_t* text, std::span<const XmlFlagW> table, uint32_t& flags);
