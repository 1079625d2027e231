#include "component/ascii_text.h"
#include "component/json_text.h"
#include "component/tree_store.h"

#include <algorithm>
#include <cstring>
#include <string>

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
    // The parser keeps every string terminated; the node takes them at once.
    const char* texts[3] = {nullptr, nullptr, nullptr};
    for (auto field : object) {
        const std::string_view key = field.key;
        if (key == "type") {
            long long type = 0;
            if (!halvo_json::GetInt(field.value, &type))
                return false;
            node.SetNodeType(TypeFromNumber(type));
        } else if (key == "name" || key == "key" || key == "equip") {
            const int which = key == "name" ? 0 : key == "key" ? 1 : 2;
            if (field.value.get_c_str().get(texts[which]) != simdjson::SUCCESS)
                return false;
        } else if (key == "keyBytes") {
            hasKeyBytes = field.value.get_string().get(keyBytes) == simdjson::SUCCESS;
        } else if (key == "children") {
            if (field.value.get_array().get(children) != simdjson::SUCCESS)
                return false;
            hasChildren = true;
        }
    }
    node.SetTexts(texts[0], texts[1], texts[2]);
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

// Where each node's object lies in the bytes a tree was loaded from, found
// from the offsets of their structural characters in the parser's first
// pass (document order), so that the first save can take the text of what
// has not changed since. Only a file the walk can map without doubt is
// mapped: no key with an escape, one "root", one "children" per node, and
// nodes as many as the tree holds.
class CSpanScan {
public:
    CSpanScan(const char* data, size_t size, const uint32_t* at, uint32_t count)
        : m_data(data), m_size(size), m_at(at), m_count(count) {}

    bool Scan(const CTreeStore& store, std::vector<CTreeStore::CTextSpan>* spans) const {
        constexpr uint32_t kNone = CTreeStore::kNone;
        if (m_count == 0 || m_size > UINT32_MAX || store.m_root == kNone)
            return false;
        for (uint32_t b = 0; b < m_at[0] && b < m_size; ++b) {
            if (!halvo_text::IsSpace(m_data[b]))
                return false;
        }
        uint32_t k = 0;
        if (Char(k++) != '{')
            return false;
        bool root = false;
        spans->assign(store.GetCount(), CTreeStore::CTextSpan());
        for (;;) {
            std::string_view key;
            if (!Key(k, &key))
                return false;
            if (key == "root") {
                if (root || !Walk(store, k + 2, spans, &k))
                    return false;
                root = true;
            } else {
                k = Skip(k + 2);
            }
            if (Char(k) == '}')
                break;
            if (Char(k++) != ',')
                return false;
        }
        return root;
    }

private:
    // The open nodes: where each starts, and the child it waits for next.
    struct CFrame {
        uint32_t node;
        uint32_t start;
        uint32_t child;
        bool hasChildren;
    };

    char Char(uint32_t k) const { return k < m_count && m_at[k] < m_size ? m_data[m_at[k]] : '\0'; }

    // The key whose string is at k, followed by its colon; false for a key
    // with an escape (its letters could mean another key).
    bool Key(uint32_t k, std::string_view* key) const {
        if (Char(k) != '"' || Char(k + 1) != ':')
            return false;
        uint32_t end = m_at[k + 1];
        while (end > m_at[k] + 1 && m_data[end - 1] != '"')
            --end;
        if (end <= m_at[k] + 1)
            return false;
        *key = std::string_view(m_data + m_at[k] + 1, end - 1 - (m_at[k] + 1));
        return key->find('\\') == std::string_view::npos;
    }

    // The structural after the value at k.
    uint32_t Skip(uint32_t k) const {
        const char c = Char(k);
        if (c != '{' && c != '[')
            return k + 1;
        int depth = 0;
        for (; k < m_count; ++k) {
            const char d = Char(k);
            depth += (d == '{' || d == '[') ? 1 : (d == '}' || d == ']') ? -1 : 0;
            if (depth == 0)
                return k + 1;
        }
        return m_count;
    }

    // The root's object at k; after: the structural that follows it.
    bool Walk(const CTreeStore& store, uint32_t k, std::vector<CTreeStore::CTextSpan>* spans,
              uint32_t* after) const {
        constexpr uint32_t kNone = CTreeStore::kNone;
        std::vector<CFrame> open;
        uint32_t node = store.m_root;
        uint32_t parentStart = 0;
        for (;;) {
            // At a node's object: its fields, up to its children or its end.
            if (Char(k) != '{')
                return false;
            (*spans)[node].start = m_at[k] - parentStart;
            open.push_back(CFrame{node, m_at[k], store.At(node).firstChild, false});
            ++k;
            bool entered = false;
            // An element of a children array: the child its node waits for.
            const auto enter = [&](const CFrame& parent) {
                node = parent.child;
                parentStart = parent.start;
                entered = true;
                return node != kNone;
            };
            while (!entered) {
                CFrame& frame = open.back();
                std::string_view key;
                if (Char(k) == '}') {
                    // The node ends; its parent's next element follows.
                    if (frame.child != kNone)
                        return false;
                    (*spans)[frame.node].length = m_at[k] + 1 - frame.start;
                    open.pop_back();
                    ++k;
                    if (open.empty()) {
                        *after = k;
                        return true;
                    }
                    CFrame& parent = open.back();
                    parent.child = store.At(parent.child).next;
                    if (Char(k) == ',') {
                        ++k;
                        if (!enter(parent))
                            return false;
                        continue;
                    }
                    if (Char(k++) != ']' || parent.child != kNone)
                        return false;
                } else if (!Key(k, &key)) {
                    return false;
                } else if (key == "children") {
                    if (frame.hasChildren || Char(k + 2) != '[')
                        return false;
                    frame.hasChildren = true;
                    k += 3;
                    if (Char(k) != ']') {
                        if (!enter(frame))
                            return false;
                        continue;
                    }
                    ++k;
                } else {
                    k = Skip(k + 2);
                }
                // After a field: the next one or the node's end.
                if (Char(k) == ',')
                    ++k;
                else if (Char(k) != '}')
                    return false;
            }
        }
    }

    const char* m_data;
    size_t m_size;
    const uint32_t* m_at;
    uint32_t m_count;
};

// The file's text as it is written: room is made ahead of each node, so
// that its fields go in place without a check per byte.
class CTextOut {
public:
    CTextOut(QByteArray* out, size_t sizeHint) : m_out(out) {
        m_out->clear();
        m_out->reserve(static_cast<qsizetype>(sizeHint));
    }
    char* Room(size_t size) {
        const size_t have = static_cast<size_t>(m_out->size());
        if (m_used + size > have)
            m_out->resize(static_cast<qsizetype>(std::max(m_used + size, 2 * have)));
        return m_out->data() + m_used;
    }
    void Used(const char* end) { m_used = static_cast<size_t>(end - m_out->constData()); }
    void Put(std::string_view text) {
        char* at = Room(text.size());
        std::memcpy(at, text.data(), text.size());
        Used(at + text.size());
    }
    void Finish() { m_out->resize(static_cast<qsizetype>(m_used)); }
    size_t Size() const { return m_used; }
    const char* Data() const { return m_out->constData(); }
    void Truncate(size_t size) { m_used = size; }

private:
    QByteArray* m_out;
    size_t m_used = 0;
};

// The pieces of a new version that takes ranges of the old one where it can.
class CPieceOut {
public:
    CPieceOut(CTextOut& text, std::vector<CFilePiece>* pieces) : m_text(text), m_pieces(pieces) {}
    // Where the next byte goes in the new version.
    uint64_t Offset() const { return m_text.Size() + m_copied; }
    void Copy(uint64_t at, uint64_t size) {
        // A sibling that followed the one copied last in the old version
        // too: one range for both and the separator between them.
        const size_t pending = m_text.Size() - m_textStart;
        if (pending == 2 && std::memcmp(m_text.Data() + m_textStart, ",\n", 2) == 0 && !m_pieces->empty() &&
            m_pieces->back().fromOld && m_pieces->back().at + m_pieces->back().size + 2 == at) {
            m_text.Truncate(m_textStart);
            m_pieces->back().size += 2 + size;
            m_copied += 2 + size;
            return;
        }
        FlushText();
        m_pieces->push_back(CFilePiece{true, at, size});
        m_copied += size;
    }
    // Ends the pieces; none when nothing came from the old version.
    void Finish() {
        if (m_copied == 0) {
            m_pieces->clear();
            return;
        }
        FlushText();
    }

private:
    void FlushText() {
        if (m_text.Size() > m_textStart)
            m_pieces->push_back(CFilePiece{false, m_textStart, m_text.Size() - m_textStart});
        m_textStart = m_text.Size();
    }

    CTextOut& m_text;
    std::vector<CFilePiece>* m_pieces;
    size_t m_textStart = 0;
    uint64_t m_copied = 0;
};

char* PutLiteral(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

void PutNodeFields(const CDroskTreeNode& node, CTextOut& out) {
    const std::string_view name = node.GetDisplayName();
    const std::string_view key = node.GetKey();
    const std::string_view equip = node.GetEquipCode();
    // The literals and the type take less than 80 bytes; a key that is no
    // UTF-8 is written twice more as hexadecimal digits.
    char* at = out.Room(80 + halvo_json::MaxStringSize(name.size()) + halvo_json::MaxStringSize(key.size()) +
                        2 * key.size() + halvo_json::MaxStringSize(equip.size()));
    at = PutLiteral(at, "{\"type\":");
    const int type = static_cast<int>(node.GetNodeType());
    if (type >= 0 && type <= 9)
        *at++ = static_cast<char>('0' + type);
    else
        at = PutLiteral(at, std::to_string(type));
    at = PutLiteral(at, ",\"name\":");
    at = halvo_json::PutString(at, name);
    at = PutLiteral(at, ",\"key\":");
    bool utf8 = true;
    at = halvo_json::PutString(at, key, &utf8);
    // A file name of bytes that are no UTF-8: the text above shows it, this
    // names it.
    if (!utf8) {
        at = PutLiteral(at, ",\"keyBytes\":\"");
        at = PutLiteral(at, halvo_json::ToHex(key));
        *at++ = '"';
    }
    at = PutLiteral(at, ",\"equip\":");
    at = halvo_json::PutString(at, equip);
    out.Used(at);
}

} // namespace

bool LoadTreeFile(const char* data, size_t size, CTreeStore* store, bool withSpans, size_t room) {
    halvo_json::CParserLease lease;
    simdjson::dom::object top;
    if (!halvo_json::ParseTableFile(lease, data, size, kTreeFormat, &top, room))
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
    if (withSpans) {
        // The offsets of the parse just made (the parser's own, kept public).
        const auto& pass = *lease.Get().implementation;
        const CSpanScan scan(data, size, pass.structural_indexes.get(), pass.n_structural_indexes);
        if (!scan.Scan(*store, &store->m_spans))
            store->m_spans.clear();
    }
    return true;
}

bool WriteTreeFile(CTreeStore& store, CTreeFileText* out, bool fromOld, size_t sizeHint) {
    constexpr uint32_t kNone = CTreeStore::kNone;
    constexpr uint64_t kUnknown = UINT64_MAX;
    std::vector<CTreeStore::CTextSpan>& spans = store.m_spans;
    if (!fromOld)
        spans.clear();
    if (store.m_root == kNone)
        return false;
    spans.resize(store.GetCount());
    out->pieces.clear();
    // Mostly a few lines of text of its own between ranges of the old version.
    CTextOut text(&out->bytes, fromOld ? 64 * 1024 : sizeHint);
    CPieceOut pieces(text, &out->pieces);
    text.Put(halvo_json::HeaderLine(kTreeFormat, "root"));
    text.Put("\n");

    // Pre-order walk with an explicit stack of open categories, each with
    // where its text starts in the new version and did in the old.
    struct COpen {
        uint32_t index;
        uint64_t newStart;
        uint64_t oldStart;
    };
    std::vector<COpen> open;
    uint32_t index = store.m_root;
    uint64_t parentNew = 0;
    uint64_t parentOld = 0;
    for (;;) {
        const CTreeStore::Slot& slot = store.At(index);
        CTreeStore::CTextSpan& span = spans[index];
        const uint64_t newStart = pieces.Offset();
        const uint64_t oldStart =
            fromOld && span.start != kNone && parentOld != kUnknown ? parentOld + span.start : kUnknown;
        span.start = static_cast<uint32_t>(newStart - parentNew);
        if (oldStart != kUnknown && span.length != 0) {
            // Unchanged since: its text, children and all, as it was.
            pieces.Copy(oldStart, span.length);
        } else {
            PutNodeFields(slot.node, text);
            if (slot.firstChild != kNone) {
                if (static_cast<int>(open.size()) >= kMaxNodeDepth) {
                    spans.clear();
                    return false;
                }
                text.Put(",\"children\":[\n");
                open.push_back(COpen{index, newStart, oldStart});
                parentNew = newStart;
                parentOld = oldStart;
                index = slot.firstChild;
                continue;
            }
            text.Put("}");
            span.length = static_cast<uint32_t>(pieces.Offset() - newStart);
        }
        // Close finished categories until one has a next sibling.
        uint32_t at = index;
        while (!open.empty() && store.At(at).next == kNone) {
            const COpen closed = open.back();
            open.pop_back();
            at = closed.index;
            text.Put("\n]}");
            spans[at].length = static_cast<uint32_t>(pieces.Offset() - closed.newStart);
        }
        if (open.empty()) {
            text.Put("\n}\n");
            text.Finish();
            pieces.Finish();
            // Spans count in 32 bits.
            if (pieces.Offset() > UINT32_MAX)
                spans.clear();
            return true;
        }
        parentNew = open.back().newStart;
        parentOld = open.back().oldStart;
        text.Put(",\n");
        index = store.At(at).next;
    }
}
