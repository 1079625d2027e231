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

bool ReadComponent(simdjson::dom::element element, CDroskComponent* component) {
    simdjson::dom::object object;
    if (element.get_object().get(object) != simdjson::SUCCESS)
        return false;
    bool named = false;
    std::string text;
    for (auto field : object) {
        const std::string_view key = field.key;
        if (key == "name") {
            if (!halvo_json::GetString(field.value, &text))
                return false;
            component->SetName(text.c_str());
            named = true;
        } else if (key == "parameters") {
            simdjson::dom::array parameters;
            if (field.value.get_array().get(parameters) != simdjson::SUCCESS)
                return false;
            for (simdjson::dom::element p : parameters) {
                if (!halvo_json::GetString(p, &text))
                    return false;
                component->AddParameter(text.c_str());
            }
        } else if (key == "entries") {
            simdjson::dom::array entries;
            if (field.value.get_array().get(entries) != simdjson::SUCCESS)
                return false;
            for (simdjson::dom::element e : entries) {
                simdjson::dom::object entry;
                if (e.get_object().get(entry) != simdjson::SUCCESS)
                    return false;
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
                    if (k == "data" &&
                        (!halvo_json::GetInt(f.value, &data) || data < INT_MIN || data > INT_MAX))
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
    return named;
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

// Whether the line is one JSON object that closes at its last byte, whose
// first member is "name" and no other member is (or could be, escaped).
// Strings are followed with their escapes; brackets count outside them.
bool IsOneNamedObject(std::string_view line) {
    if (line.substr(0, kLinePrefix.size()) != kLinePrefix)
        return false;
    const char* p = line.data();
    const char* const end = p + line.size();
    int depth = 0;
    bool keyNext = false;
    int names = 0;
    while (p < end) {
        const char c = *p;
        if (c == '"') {
            const char* const start = p + 1;
            const char* q = start;
            for (;;) {
                q = static_cast<const char*>(std::memchr(q, '"', static_cast<size_t>(end - q)));
                if (!q)
                    return false;
                const char* b = q;
                while (b > start && b[-1] == '\\')
                    --b;
                if ((q - b) % 2 == 0)
                    break;
                ++q;
            }
            if (depth == 1 && keyNext) {
                const std::string_view key(start, static_cast<size_t>(q - start));
                if ((key == "name" || key.find('\\') != std::string_view::npos) && ++names > 1)
                    return false;
                keyNext = false;
            }
            p = q + 1;
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
            keyNext = c == '{' && depth == 1;
        } else if (c == '}' || c == ']') {
            if (--depth <= 0)
                return depth == 0 && p + 1 == end;
        } else if (c == ',' && depth == 1) {
            keyNext = true;
        }
        ++p;
    }
    return false;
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
    if (!body.empty() && !ForEachLine(body, IsOneNamedObject))
        return false;
    CComponentList whole;
    return LoadDefaultFile(data, size, &whole);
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
