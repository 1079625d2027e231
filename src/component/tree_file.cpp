#include "component/json_text.h"
#include "component/tree_store.h"

#include <cstring>

namespace {

constexpr std::string_view kTreeFormat = "halvo-tree";
// Node levels a file may have; the parser's depth limit is above twice this.
constexpr int kMaxNodeDepth = 1500;

enumDroskNodeType TypeFromNumber(long long n) {
    return (n == DroskNodeCategory || n == DroskNodeFile) ? static_cast<enumDroskNodeType>(n) : DroskNodeNone;
}

bool LoadNode(simdjson::dom::element element, uint32_t parent, int depth, CTreeStore* store) {
    simdjson::dom::object object;
    if (depth > kMaxNodeDepth || element.get_object().get(object) != simdjson::SUCCESS)
        return false;
    // The node is filled where it is stored: no copies of its texts.
    const uint32_t index = store->Add(CDroskTreeNode(), parent);
    CDroskTreeNode& node = store->At(index).node;
    simdjson::dom::array children;
    bool hasChildren = false;
    std::string_view keyBytes;
    bool hasKeyBytes = false;
    for (auto field : object) {
        const std::string_view key = field.key;
        const char* text = nullptr;
        if (key == "type") {
            long long type = 0;
            if (!halvo_json::GetInt(field.value, &type))
                return false;
            node.SetNodeType(TypeFromNumber(type));
        } else if (key == "name" || key == "key" || key == "equip") {
            // The parser keeps every string terminated.
            if (field.value.get_c_str().get(text) != simdjson::SUCCESS)
                return false;
            if (key == "name")
                node.SetDisplayName(text);
            else if (key == "key")
                node.SetKey(text);
            else
                node.SetEquipCode(text);
        } else if (key == "keyBytes") {
            hasKeyBytes = field.value.get_string().get(keyBytes) == simdjson::SUCCESS;
        } else if (key == "children") {
            if (field.value.get_array().get(children) != simdjson::SUCCESS)
                return false;
            hasChildren = true;
        }
    }
    // A key whose bytes are no UTF-8 is kept exactly beside its readable form.
    std::string bytes;
    if (hasKeyBytes && halvo_json::FromHex(keyBytes, &bytes) && !bytes.empty() &&
        bytes.find('\0') == std::string::npos && !halvo_json::IsUtf8(bytes))
        node.SetKey(bytes.c_str());
    if (hasChildren) {
        for (simdjson::dom::element child : children) {
            if (!LoadNode(child, index, depth + 1, store))
                return false;
        }
    }
    return true;
}

void AppendNodeFields(const CDroskTreeNode& node, std::string* out) {
    *out += "{\"type\":";
    *out += std::to_string(static_cast<int>(node.GetNodeType()));
    *out += ",\"name\":";
    halvo_json::AppendString(*out, node.GetDisplayName());
    *out += ",\"key\":";
    halvo_json::AppendString(*out, node.GetKey());
    // A file name of bytes that are no UTF-8: the text above shows it, this
    // names it.
    if (!halvo_json::IsUtf8(node.GetKey())) {
        *out += ",\"keyBytes\":\"";
        *out += halvo_json::ToHex(node.GetKey());
        *out += '"';
    }
    *out += ",\"equip\":";
    halvo_json::AppendString(*out, node.GetEquipCode());
}

} // namespace

bool LoadTreeFile(const char* data, size_t size, CTreeStore* store) {
    halvo_json::CParserLease lease;
    simdjson::dom::object top;
    if (!halvo_json::ParseTableFile(lease, data, size, kTreeFormat, &top))
        return false;
    simdjson::dom::element root;
    if (top["root"].get(root) != simdjson::SUCCESS)
        return false;
    // One node per line: the line count is a close upper bound.
    size_t lines = 1;
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\n', size - (p - data)))); ++p)
        ++lines;
    store->Reserve(lines);
    if (!LoadNode(root, CTreeStore::kNone, 0, store)) {
        store->Clear();
        return false;
    }
    return true;
}

bool WriteTreeFile(const CTreeStore& store, std::string* out) {
    if (store.m_root == CTreeStore::kNone)
        return false;
    out->clear();
    *out += halvo_json::HeaderLine(kTreeFormat, "root");
    *out += '\n';

    // Pre-order walk with an explicit stack of open categories.
    std::vector<uint32_t> open;
    uint32_t index = store.m_root;
    for (;;) {
        const CTreeStore::Slot& slot = store.At(index);
        AppendNodeFields(slot.node, out);
        if (slot.firstChild != CTreeStore::kNone) {
            if (static_cast<int>(open.size()) >= kMaxNodeDepth)
                return false;
            *out += ",\"children\":[\n";
            open.push_back(index);
            index = slot.firstChild;
            continue;
        }
        *out += '}';
        // Close finished categories until one has a next sibling.
        uint32_t at = index;
        while (!open.empty() && store.At(at).next == CTreeStore::kNone) {
            at = open.back();
            open.pop_back();
            *out += "\n]}";
        }
        if (open.empty()) {
            *out += "\n}\n";
            return true;
        }
        *out += ",\n";
        index = store.At(at).next;
    }
}
