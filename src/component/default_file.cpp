#include "component/default_file.h"

#include "component/ascii_text.h"
#include "component/json_text.h"

#include "platform/file_system.h"

#include <climits>
#include <cstring>
#include <map>
#include <mutex>

namespace {

constexpr std::string_view kDefaultFormat = "halvo-defaults";
constexpr std::string_view kLinePrefix = "{\"name\":\"";

bool IsInt(simdjson::dom::element value, long long* out) {
    return halvo_json::GetInt(value, out) && *out >= INT_MIN && *out <= INT_MAX;
}

// Reads a component; without one, only tells whether it would read. names,
// when given, counts the members called "name".
bool ReadComponent(simdjson::dom::element element, CDroskComponent* component, int* names = nullptr) {
    simdjson::dom::object object;
    if (element.get_object().get(object) != simdjson::SUCCESS)
        return false;
    int named = 0;
    std::string text;
    for (auto field : object) {
        const std::string_view key = field.key;
        if (key == "name") {
            if (!field.value.is_string())
                return false;
            if (component) {
                halvo_json::GetString(field.value, &text);
                component->SetName(text.c_str());
            }
            ++named;
        } else if (key == "parameters") {
            simdjson::dom::array parameters;
            if (field.value.get_array().get(parameters) != simdjson::SUCCESS)
                return false;
            for (simdjson::dom::element p : parameters) {
                if (!p.is_string())
                    return false;
                if (component) {
                    halvo_json::GetString(p, &text);
                    component->AddParameter(text.c_str());
                }
            }
        } else if (key == "entries") {
            simdjson::dom::array entries;
            if (field.value.get_array().get(entries) != simdjson::SUCCESS)
                return false;
            for (simdjson::dom::element e : entries) {
                simdjson::dom::object entry;
                if (e.get_object().get(entry) != simdjson::SUCCESS)
                    return false;
                if (!component) {
                    long long data = 0;
                    for (auto f : entry) {
                        const std::string_view k = f.key;
                        if ((k == "file" || k == "condition") && !f.value.is_string())
                            return false;
                        if (k == "data" && !IsInt(f.value, &data))
                            return false;
                    }
                    continue;
                }
                std::string file;
                std::string fileBytes;
                std::string condition;
                long long data = 0;
                for (auto f : entry) {
                    const std::string_view k = f.key;
                    if (k == "file" && !halvo_json::GetString(f.value, &file))
                        return false;
                    if (k == "fileBytes")
                        halvo_json::GetString(f.value, &fileBytes);
                    if (k == "condition" && !halvo_json::GetString(f.value, &condition))
                        return false;
                    if (k == "data" && !IsInt(f.value, &data))
                        return false;
                }
                // A file name whose bytes are no UTF-8 is kept exactly beside its readable form.
                std::string bytes;
                if (!fileBytes.empty() && halvo_json::FromHex(fileBytes, &bytes) &&
                    bytes.find('\0') == std::string::npos && !halvo_json::IsUtf8(bytes))
                    file = std::move(bytes);
                CDroskComponentItem* item = component->InsertItem(file.c_str(), condition.c_str(), nullptr);
                item->SetData(static_cast<int>(data));
            }
        }
    }
    if (names)
        *names = named;
    return named > 0;
}

// The name's text as stored on the line (between the quotes, escapes kept);
// false when the line does not start as the writer starts it.
// Whether the line's component is named name (ignoring case), told by its
// bytes: 1 it is, 0 it is not, -1 the bytes do not tell (an escape before
// the names part, or no end of the name).
int NamesComponent(std::string_view line, std::string_view name) {
    const char* p = line.data() + kLinePrefix.size();
    const char* const end = line.data() + line.size();
    for (std::size_t k = 0; p != end; ++k, ++p) {
        const char c = *p;
        if (c == '\\')
            return -1;
        if (c == '"')
            return k == name.size() ? 1 : 0;
        // A byte as it stands, unlike the name's there: another name.
        if (k == name.size() || halvo_text::FoldCase(c) != halvo_text::FoldCase(name[k]))
            return 0;
    }
    return -1;
}

} // namespace

bool ComponentLineRawName(std::string_view line, std::string_view* raw) {
    if (line.substr(0, kLinePrefix.size()) != kLinePrefix)
        return false;
    size_t i = kLinePrefix.size();
    while (i < line.size() && line[i] != '"') {
        if (line[i] == '\\')
            ++i;
        ++i;
    }
    if (i >= line.size())
        return false;
    *raw = line.substr(kLinePrefix.size(), i - kLinePrefix.size());
    return true;
}

namespace {

bool ParseLine(std::string_view line, CDroskComponent* component) {
    halvo_json::CParserLease lease;
    simdjson::dom::element element;
    if (lease.Get().parse(line.data(), line.size()).get(element) != simdjson::SUCCESS)
        return false;
    return ReadComponent(element, component);
}

} // namespace

bool LoadDefaultFile(const char* data, size_t size, CComponentList* components) {
    components->clear();
    halvo_json::CParserLease lease;
    simdjson::dom::object top;
    if (!halvo_json::ParseTableFile(lease, data, size, kDefaultFormat, &top))
        return false;
    simdjson::dom::array list;
    if (top["components"].get_array().get(list) != simdjson::SUCCESS)
        return false;
    for (simdjson::dom::element element : list) {
        auto component = std::make_unique<CDroskComponent>();
        if (!ReadComponent(element, component.get())) {
            components->clear();
            return false;
        }
        components->push_back(std::move(component));
    }
    return true;
}

bool ParseComponentLine(std::string_view line, CDroskComponent* component) {
    return ParseLine(line, component);
}

namespace {

// The component lines of a file framed as the writer frames it: the header
// line, then "]}" on a line of its own (with or without a final line end).
// False when the frame differs.
bool FramedBody(std::string_view text, std::string_view* body) {
    const std::string header = halvo_json::HeaderLine(kDefaultFormat, "components") + "[\n";
    if (text.substr(0, header.size()) != header)
        return false;
    *body = text.substr(header.size());
    if (body->size() >= 1 && body->back() == '\n')
        body->remove_suffix(1);
    if (*body == "]}") {
        *body = std::string_view();
        return true;
    }
    if (body->size() < 3 || body->substr(body->size() - 3) != "\n]}")
        return false;
    body->remove_suffix(3);
    return true;
}

// Calls take(line) for each line of a non-empty body, without the "," that
// ends every line but the last; false when a line does not end so or when
// take returns false.
template <typename Take> bool ForEachLine(std::string_view body, Take take) {
    for (size_t pos = 0;;) {
        const void* nl = std::memchr(body.data() + pos, '\n', body.size() - pos);
        const size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - body.data()) : body.size();
        std::string_view line = body.substr(pos, end - pos);
        if (nl) {
            if (line.size() < 2 || line.substr(line.size() - 2) != "},")
                return false;
            line.remove_suffix(1);
        } else if (line.empty() || line.back() != '}') {
            return false;
        }
        if (!take(line))
            return false;
        if (!nl)
            return true;
        pos = end + 1;
    }
}

// Lines parse as they would inside the whole file, two levels down (its
// object and the components' array); the parser is the thread's own.
thread_local std::unique_ptr<simdjson::dom::parser> t_lineParser;

simdjson::dom::parser* LineParser() {
    if (!t_lineParser) {
        t_lineParser = std::make_unique<simdjson::dom::parser>();
        if (t_lineParser->allocate(1 << 16, halvo_json::kMaxJsonDepth - 2) != simdjson::SUCCESS)
            t_lineParser.reset();
    }
    return t_lineParser.get();
}

// A large line's buffers go with the proof, as the thread's parser lets go of
// a large document's.
constexpr size_t kKeptLineCapacity = size_t{1} << 20;

// Whether each line of the body is one component as the whole parse reads
// it, named once, by its first member. Framed as FramedBody checks, the file
// then parses whole exactly when every line does, and the whole open reads
// just these components. end: the end of the readable bytes, so that a line
// far enough from it is parsed where it lies.
bool LinesAreComponents(std::string_view body, const char* end) {
    simdjson::dom::parser* parser = LineParser();
    if (!parser)
        return false;
    const bool proven = ForEachLine(body, [&](std::string_view line) {
        if (line.substr(0, kLinePrefix.size()) != kLinePrefix)
            return false;
        const bool padded =
            static_cast<size_t>(end - (line.data() + line.size())) >= simdjson::SIMDJSON_PADDING;
        simdjson::dom::element element;
        if (parser->parse(line.data(), line.size(), !padded).get(element) != simdjson::SUCCESS)
            return false;
        int names = 0;
        return ReadComponent(element, nullptr, &names) && names == 1;
    });
    if (parser->capacity() > kKeptLineCapacity)
        t_lineParser.reset();
    return proven;
}

// File versions proven to have the layout, by device and inode.
std::mutex g_provenMutex;
std::map<std::pair<unsigned long long, unsigned long long>, CFileStamp> g_proven;
constexpr size_t kMaxProven = 256;

bool Trusted(const CFileStamp* stamp, size_t size) {
    return stamp && stamp->exists && !stamp->racy && stamp->size == static_cast<long long>(size);
}

bool IsProvenVersion(const CFileStamp* stamp, size_t size) {
    if (!Trusted(stamp, size))
        return false;
    std::lock_guard<std::mutex> lock(g_provenMutex);
    const auto found = g_proven.find({stamp->device, stamp->inode});
    return found != g_proven.end() && found->second.SameAs(*stamp);
}

void RememberProvenVersion(const CFileStamp* stamp, size_t size) {
    if (!Trusted(stamp, size))
        return;
    std::lock_guard<std::mutex> lock(g_provenMutex);
    if (g_proven.size() >= kMaxProven)
        g_proven.clear();
    g_proven[{stamp->device, stamp->inode}] = *stamp;
}

} // namespace

bool HasComponentLineLayout(const char* data, size_t size) {
    std::string_view body;
    if (!FramedBody(std::string_view(data, size), &body))
        return false;
    return body.empty() || LinesAreComponents(body, data + size);
}

EComponentScan ScanDefaultFile(const char* data, size_t size, std::string_view name, CDroskComponent* result,
                               CComponentLineSink* lines, const CFileStamp* stamp) {
    std::string_view body;
    if (!FramedBody(std::string_view(data, size), &body))
        return EComponentScan::NoLayout;
    if (body.empty())
        return EComponentScan::Absent;
    if (!IsProvenVersion(stamp, size)) {
        if (!HasComponentLineLayout(data, size))
            return EComponentScan::NoLayout;
        RememberProvenVersion(stamp, size);
    }

    std::string_view found;
    bool broken = false;
    ForEachLine(body, [&](std::string_view line) {
        if (line.substr(0, kLinePrefix.size()) != kLinePrefix)
            return false;
        if (lines)
            lines->Add(CComponentLineRef{static_cast<size_t>(line.data() - data), line.size()});
        if (!found.empty())
            return true;
        // Mostly the first bytes of the name tell it from the one asked for.
        const int named = NamesComponent(line, name);
        if (named == 1) {
            found = line;
        } else if (named < 0) {
            // A name with escapes is compared as JSON reads it.
            CDroskComponent probe;
            if (!ParseLine(line, &probe)) {
                broken = true;
                return false;
            }
            if (halvo_text::EqualsNoCase(probe.GetName(), name))
                found = line;
        }
        // With a sink every line is wanted; without one the scan ends here.
        return found.empty() || lines != nullptr;
    });
    if (broken)
        return EComponentScan::Broken;
    if (found.empty())
        return EComponentScan::Absent;
    return ParseLine(found, result) ? EComponentScan::Found : EComponentScan::Broken;
}

void AppendComponentLine(const CDroskComponent& component, std::string* out) {
    auto& c = const_cast<CDroskComponent&>(component);
    *out += "{\"name\":";
    halvo_json::AppendString(*out, c.GetName());
    *out += ",\"parameters\":[";
    for (int i = 0; i < c.GetParameterCount(); ++i) {
        if (i > 0)
            *out += ',';
        halvo_json::AppendString(*out, c.GetParameter(i));
    }
    *out += "],\"entries\":[";
    for (int i = 0; i < c.GetItemCount(); ++i) {
        const CDroskComponentItem* item = c.GetItem(i);
        if (i > 0)
            *out += ',';
        *out += "{\"file\":";
        const std::string_view file = item->GetFile();
        halvo_json::AppendString(*out, file);
        // A file name of bytes that are no UTF-8: the text above shows it, this names it.
        if (!halvo_json::IsUtf8(file)) {
            *out += ",\"fileBytes\":\"";
            *out += halvo_json::ToHex(file);
            *out += '"';
        }
        *out += ",\"condition\":";
        halvo_json::AppendString(*out, item->GetCondition()->GetCondition());
        *out += ",\"data\":";
        *out += std::to_string(item->GetData());
        *out += '}';
    }
    *out += "]}";
}

std::string ComposeDefaultFile(const std::vector<const std::string*>& lines) {
    std::string out = halvo_json::HeaderLine(kDefaultFormat, "components") + "[\n";
    size_t total = out.size() + 4;
    for (const std::string* line : lines)
        total += line->size() + 2;
    out.reserve(total);
    for (size_t i = 0; i < lines.size(); ++i) {
        out += *lines[i];
        out += i + 1 < lines.size() ? ",\n" : "\n";
    }
    out += "]}\n";
    return out;
}
