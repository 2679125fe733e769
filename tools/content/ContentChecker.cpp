/*
 * Checks a folder of built data files. Each XML file is loaded once on first use, must be UTF-16LE
 * with a byte-order mark, and gets a map from each element to its index in document order. When an
 * origins folder is given, that index picks the element's source file and line from the file's
 * .origins list, which Report then prints. The Require methods run XPath queries, test names,
 * counts, ranges, references, data files and animation sequences, and append each problem as a
 * line for ReportText. Animation files are read through AnmTool::ReadAnm and cached the same way.
 */
#include "tools/content/ContentChecker.h"

#include "platform/files/FileSystem.h"
#include "tools/anm/AnmFile.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

struct ContentChecker::Loaded {
    pugi::xml_document document;
    bool ok = false;
    // One entry per element of the built file, in document order; left empty when no origins
    // folder is given.
    std::vector<XmlConvert::Origin> origins;
    std::map<const void*, size_t> order; // element -> index in document order
};

struct ContentChecker::Animation {
    bool ok = false;
    // Sequence names, for the existence test in RequireAnmSequence.
    std::set<std::string> names;
    std::vector<std::string> sheets; // each once, in file order
};

ContentChecker::ContentChecker(fs::path dataFolder, fs::path originsFolder)
    : mData(std::move(dataFolder)), mOrigins(std::move(originsFolder))
{
}

ContentChecker::~ContentChecker() = default;

ContentChecker::Loaded* ContentChecker::Load(const std::string& file)
{
    // The slot is created before any check, so failures are cached too: a file that failed is
    // reported once, and later calls return nullptr without reading it again.
    auto& slot = mFiles[file];
    if (slot)
        return slot->ok ? slot.get() : nullptr;
    slot = std::make_unique<Loaded>();
    std::vector<uint8_t> bytes;
    if (!Platform::ReadWholeFile((mData / file).string(), bytes)) {
        mProblems.push_back(file + ": missing from the data folder");
        return nullptr;
    }
    // The byte-order mark is required and then skipped, since the parse is told the encoding.
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE) {
        mProblems.push_back(file + ": not UTF-16LE with a byte-order mark");
        return nullptr;
    }
    const pugi::xml_parse_result result =
        slot->document.load_buffer(bytes.data() + 2, bytes.size() - 2, pugi::parse_default, pugi::encoding_utf16_le);
    if (!result) {
        mProblems.push_back(file + ": does not parse: " + result.description());
        return nullptr;
    }
    if (!mOrigins.empty())
        slot->origins = XmlConvert::ReadOrigins(mOrigins / (file + ".origins"));
    // Numbers every element in document order. The index is the map's size before the insert, so
    // the first element gets 0, which lines up with the origins list entry by entry.
    struct Walker : pugi::xml_tree_walker {
        std::map<const void*, size_t>* order;
        bool for_each(pugi::xml_node& node) override
        {
            if (node.type() == pugi::node_element)
                order->emplace(node.internal_object(), order->size());
            return true;
        }
    } walker;
    walker.order = &slot->order;
    slot->document.traverse(walker);
    // ok is set only once every step has succeeded; an earlier return leaves the cached slot
    // marked as failed.
    slot->ok = true;
    return slot.get();
}

const pugi::xml_document* ContentChecker::Document(const std::string& file)
{
    Loaded* loaded = Load(file);
    return loaded != nullptr ? &loaded->document : nullptr;
}

XmlConvert::Origin ContentChecker::OriginOf(const std::string& file, const pugi::xml_node& node) const
{
    const auto it = mFiles.find(file);
    if (it == mFiles.end() || !it->second)
        return {file, 0};
    const auto index = it->second->order.find(node.internal_object());
    if (index == it->second->order.end() || index->second >= it->second->origins.size() ||
        it->second->origins[index->second].file.empty())
        return {file, 0}; // without origins the built file is named
    return it->second->origins[index->second];
}

void ContentChecker::Report(const std::string& file, const pugi::xml_node& node, const std::string& message)
{
    const XmlConvert::Origin origin = OriginOf(file, node);
    // Problems read "file:line: message"; the line is 0 when no origin is known.
    mProblems.push_back(origin.file + ":" + std::to_string(origin.line) + ": " + message);
}

namespace {

// An invalid query throws in pugixml; this turns the exception into error text and an empty set.
pugi::xpath_node_set SelectNodes(const pugi::xml_document& document, const std::string& query, std::string& error)
{
    try {
        return document.select_nodes(query.c_str());
    } catch (const pugi::xpath_exception& exception) {
        error = std::string("query \"") + query + "\": " + exception.what();
        return {};
    }
}

} // namespace

// Returns nothing both when the file cannot be loaded, already reported by Load, and when the
// query is invalid, reported here.
std::optional<pugi::xpath_node_set> ContentChecker::Select(const std::string& file, const std::string& query)
{
    Loaded* loaded = Load(file);
    if (loaded == nullptr)
        return std::nullopt;
    std::string error;
    pugi::xpath_node_set nodes = SelectNodes(loaded->document, query, error);
    if (!error.empty()) {
        mProblems.push_back(file + ": " + error);
        return std::nullopt;
    }
    return nodes;
}

void ContentChecker::RequireNamed(const std::string& file, const std::string& query, const std::string& attribute,
                                  const std::vector<std::string>& names)
{
    const std::optional<pugi::xpath_node_set> nodes = Select(file, query);
    if (!nodes)
        return;
    std::set<std::string> present;
    // A node without the attribute adds an empty string.
    for (const pugi::xpath_node& node : *nodes)
        present.insert(node.node().attribute(attribute.c_str()).value());
    for (const std::string& name : names) {
        // Missing names are reported against the document element, since no single node is at
        // fault. Load only hits the cache here, because Select succeeded.
        if (present.count(name) == 0)
            Report(file, Load(file)->document.document_element(),
                   "no " + query + " with " + attribute + "=\"" + name + "\"");
    }
}

void ContentChecker::RequireCount(const std::string& file, const std::string& query, size_t minimum)
{
    const std::optional<pugi::xpath_node_set> nodes = Select(file, query);
    if (!nodes)
        return;
    if (nodes->size() < minimum)
        Report(file, Load(file)->document.document_element(),
               query + ": " + std::to_string(nodes->size()) + " found, at least " + std::to_string(minimum) +
                   " needed");
}

void ContentChecker::RequireRange(const std::string& file, const std::string& query, const std::string& attribute,
                                  double minimum, double maximum)
{
    const std::optional<pugi::xpath_node_set> nodes = Select(file, query);
    if (!nodes)
        return;
    for (const pugi::xpath_node& selected : *nodes) {
        const pugi::xml_node node = selected.node();
        const pugi::xml_attribute value = node.attribute(attribute.c_str());
        if (!value) {
            Report(file, node, "<" + std::string(node.name()) + "> has no " + attribute);
            continue;
        }
        // The classic locale keeps the decimal point a dot whatever the global locale. The whole
        // value must be one number: "12px" fails the eof test, and a non-finite result fails
        // isfinite.
        std::istringstream stream(value.value());
        stream.imbue(std::locale::classic());
        double number = 0;
        if (!(stream >> number) || !(stream >> std::ws).eof() || !std::isfinite(number) || number < minimum ||
            number > maximum) {
            std::ostringstream range;
            range.imbue(std::locale::classic());
            range << minimum << " to " << maximum;
            Report(file, node, attribute + "=\"" + value.value() + "\" is outside " + range.str());
        }
    }
}

void ContentChecker::RequireReferences(const std::string& file, const std::string& query, const std::string& attribute,
                                       const std::string& targetFile, const std::string& targetQuery,
                                       const std::string& targetAttribute)
{
    Loaded* loaded = Load(file);
    Loaded* target = Load(targetFile);
    if (loaded == nullptr || target == nullptr)
        return;
    // Both queries write to the same error string, so a failure of either stops the check, and a
    // second error replaces the first.
    std::string error;
    const pugi::xpath_node_set nodes = SelectNodes(loaded->document, query, error);
    const pugi::xpath_node_set declared = SelectNodes(target->document, targetQuery, error);
    if (!error.empty()) {
        mProblems.push_back(file + ": " + error);
        return;
    }
    std::set<std::string> names;
    for (const pugi::xpath_node& node : declared)
        names.insert(node.node().attribute(targetAttribute.c_str()).value());
    for (const pugi::xpath_node& selected : nodes) {
        const pugi::xml_attribute value = selected.node().attribute(attribute.c_str());
        // An absent attribute is not reported here; only values that name nothing in the target
        // are.
        if (value && names.count(value.value()) == 0)
            Report(file, selected.node(),
                   attribute + "=\"" + value.value() + "\" is not declared in " + targetFile + " (" + targetQuery +
                       "/@" + targetAttribute + ")");
    }
}

void ContentChecker::RequireFiles(const std::string& file, const std::string& query, const std::string& attribute)
{
    const std::optional<pugi::xpath_node_set> nodes = Select(file, query);
    if (!nodes)
        return;
    for (const pugi::xpath_node& selected : *nodes) {
        const pugi::xml_node node = selected.node();
        const pugi::xml_attribute value = node.attribute(attribute.c_str());
        // An empty value counts as missing, the same as an absent attribute.
        if (!value || *value.value() == '\0') {
            Report(file, node, "<" + std::string(node.name()) + "> has no " + attribute);
            continue;
        }
        const std::string problem = DataFileProblem(value.value());
        if (!problem.empty())
            Report(file, node, attribute + "=\"" + value.value() + "\" " + problem);
    }
}

std::string ContentChecker::DataFileProblem(const std::string& name) const
{
    const std::string path = Platform::ToNativeSeparators(name);
    // Framing the path with slashes also catches ".." as its first, last or only part: "../a"
    // becomes "/../a/". Paths starting with '/' are refused as well.
    if (path.empty() || path.front() == '/' || ("/" + path + "/").find("/../") != std::string::npos)
        return "is not a path inside the data folder";
    if (!Platform::FileExists((mData / path).string()))
        return "is not a file of the data folder";
    return {};
}

ContentChecker::Animation* ContentChecker::LoadAnimation(const std::string& anmFile, const std::string& file,
                                                         const pugi::xml_node& askedBy)
{
    // Cached by file name like Load: a failed animation file is reported once, against the file
    // and node that first asked, and gives nullptr silently afterwards.
    auto& slot = mAnimations[anmFile];
    if (slot)
        return slot->ok ? slot.get() : nullptr;
    slot = std::make_unique<Animation>();
    std::vector<uint8_t> bytes;
    std::vector<AnmTool::AnmSequence> sequences;
    std::string error;
    if (!Platform::ReadWholeFile((mData / anmFile).string(), bytes))
        error = "missing from the data folder";
    else if (AnmTool::ReadAnm(bytes, sequences, error))
        slot->ok = true;
    if (!slot->ok) {
        Report(file, askedBy, anmFile + ": " + error);
        return nullptr;
    }
    for (const AnmTool::AnmSequence& entry : sequences) {
        slot->names.insert(entry.name);
        // A linear search keeps each sheet once, in the order first met.
        if (std::find(slot->sheets.begin(), slot->sheets.end(), entry.sheet) == slot->sheets.end())
            slot->sheets.push_back(entry.sheet);
    }
    return slot.get();
}

void ContentChecker::RequireAnmSequence(const std::string& anmFile, const std::string& sequence,
                                        const std::string& file, const pugi::xml_node& askedBy)
{
    const Animation* animation = LoadAnimation(anmFile, file, askedBy);
    // A sequence also counts as present under its name followed by "01".
    if (animation && animation->names.count(sequence) == 0 && animation->names.count(sequence + "01") == 0)
        Report(file, askedBy, anmFile + " has no sequence \"" + sequence + "\" (nor \"" + sequence + "01\")");
}

std::vector<std::string> ContentChecker::AnmSheets(const std::string& anmFile, const std::string& file,
                                                   const pugi::xml_node& askedBy)
{
    const Animation* animation = LoadAnimation(anmFile, file, askedBy);
    // Empty when the animation file cannot be read, which LoadAnimation has already reported.
    return animation ? animation->sheets : std::vector<std::string>();
}

void ContentChecker::RequireAnmSheets(const std::string& anmFile, const std::string& file,
                                      const pugi::xml_node& askedBy)
{
    // Each distinct sheet the animation file names must be a file inside the data folder.
    for (const std::string& sheet : AnmSheets(anmFile, file, askedBy)) {
        const std::string problem = DataFileProblem(sheet);
        if (!problem.empty())
            Report(file, askedBy, anmFile + ": sheet \"" + sheet + "\" " + problem);
    }
}

std::string ContentChecker::ReportText() const
{
    std::string text;
    // One problem per line, in the order they were found.
    for (const std::string& problem : mProblems)
        text += problem + "\n";
    return text;
}
