#include "component/default_file.h"

#include "component/ascii_text.h"
#include "component/json_text.h"

#include <climits>
#include <cstring>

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
                std::string condition;
                long long data = 0;
                for (auto f : entry) {
                    const std::string_view k = f.key;
                    if (k == "file" && !halvo_json::GetString(f.value, &file))
                        return false;
                    if (k == "condition" && !halvo_json::GetString(f.value, &condition))
                        return false;
                    if (k == "data" &&
                        (!halvo_json::GetInt(f.value, &data) || data < INT_MIN || data > INT_MAX))
                        return false;
                }
                CDroskComponentItem* item = component->InsertItem(file.c_str(), condition.c_str(), nullptr);
                item->SetData(static_cast<int>(data));
            }
        }
    }
    return named;
}

// The name's text as stored on the line (between the quotes, escapes kept);
// false when the line does not start as the writer starts it.
bool RawName(std::string_view line, std::string_view* raw) {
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

EComponentScan ScanDefaultFile(const char* data, size_t size, std::string_view name, CDroskComponent* result,
                               CComponentLineSink* lines) {
    const std::string_view text(data, size);
    const std::string header = halvo_json::HeaderLine(kDefaultFormat, "components") + "[\n";
    if (text.substr(0, header.size()) != header)
        return EComponentScan::NoLayout;
    // The end: "]}" on a line of its own, with or without a final line end.
    std::string_view body = text.substr(header.size());
    if (body.size() >= 1 && body.back() == '\n')
        body.remove_suffix(1);
    if (body == "]}")
        return EComponentScan::Absent;
    if (body.size() < 3 || body.substr(body.size() - 3) != "\n]}")
        return EComponentScan::NoLayout;
    body.remove_suffix(3);

    std::string_view found;
    std::string_view line;
    size_t pos = 0;
    while (pos <= body.size()) {
        const void* nl = std::memchr(body.data() + pos, '\n', body.size() - pos);
        const size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - body.data()) : body.size();
        line = body.substr(pos, end - pos);
        const bool last = !nl;
        // Every line but the last ends with "},", the last with "}".
        if (last ? (line.empty() || line.back() != '}')
                 : (line.size() < 2 || line.substr(line.size() - 2) != "},"))
            return EComponentScan::NoLayout;
        if (!last)
            line.remove_suffix(1);
        std::string_view raw;
        if (!RawName(line, &raw))
            return EComponentScan::NoLayout;
        if (lines)
            lines->Add(CComponentLineRef{raw, static_cast<size_t>(line.data() - data), line.size()});
        if (found.empty()) {
            if (raw.find('\\') == std::string_view::npos) {
                if (halvo_text::EqualsNoCase(raw, name))
                    found = line;
            } else {
                // A name with escapes is compared as JSON reads it.
                CDroskComponent probe;
                if (!ParseLine(line, &probe))
                    return EComponentScan::Broken;
                if (halvo_text::EqualsNoCase(probe.GetName(), name))
                    found = line;
            }
        }
        if (last)
            break;
        pos = end + 1;
    }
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
        halvo_json::AppendString(*out, item->GetFile());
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
