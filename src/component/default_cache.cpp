#include "component/default_cache.h"

#include "component/ascii_text.h"
#include "component/default_file.h"
#include "component/flat_hash.h"
#include "platform/file_stamp.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using halvo_text::EqualsNoCase;
using halvo_text::LowerCopy;

namespace {

constexpr uint32_t kNoLine = CFlatHash::kNone;

// What the standard containers take per element beyond the element itself.
constexpr std::size_t kNodeBytes = 48;

std::size_t TextBytes(const char* text) {
    const std::size_t n = std::char_traits<char>::length(text);
    return n < 16 ? 0 : n + 1;
}

// About what a parsed component takes.
std::size_t ComponentBytes(const CDroskComponent& c) {
    std::size_t bytes = sizeof(CDroskComponent) + kNodeBytes + TextBytes(c.GetName());
    for (int i = 0; i < c.GetParameterCount(); ++i)
        bytes += sizeof(std::string) + TextBytes(c.GetParameter(i));
    for (int i = 0; i < c.GetItemCount(); ++i) {
        const CDroskComponentItem* item = c.GetItem(i);
        bytes += sizeof(CDroskComponentItem) + 2 * sizeof(void*) + TextBytes(item->GetFile()) +
                 TextBytes(item->GetCondition()->GetCondition());
    }
    return bytes;
}

struct CLine {
    uint64_t offset = 0;
    uint64_t size = 0;
    // The case-folded name in the table's names.
    uint32_t nameAt = 0;
    uint32_t nameSize = 0;
};

// One version of one table file.
struct CTable {
    CFileStamp stamp;
    unsigned long long lastUse = 0;

    // A file laid out otherwise, read whole: the first component of each name.
    bool whole = false;
    std::unordered_map<std::string, std::shared_ptr<const CDroskComponent>> byName;

    // A file laid out as written: the first line of each name, made when a
    // second call asks (most tables of a process are asked once). A table
    // small enough keeps its bytes, so that a component asked for the first
    // time is parsed without reading; a larger one reads that line again.
    std::unique_ptr<char[]> bytes;
    std::size_t byteCount = 0;
    std::vector<CComponentLineRef> pending;
    std::once_flag indexOnce;
    std::vector<CLine> lines;
    std::string names;
    CFlatHash firstLine;
    // The hash and line of each name added, until they are filed.
    std::vector<std::pair<uint32_t, uint32_t>> hashes;
    // The first line whose escaped name does not parse: the scan finds no
    // component whose first line comes after it.
    uint32_t brokenAt = kNoLine;
    // What the table takes once the index is made (set by MakeIndex), and
    // what it is counted at (changed with the cache's mutex held only).
    std::size_t indexedBytes = 0;
    std::size_t countedBytes = 0;
    bool indexCounted = false;

    // Components of lines parsed so far.
    std::unordered_map<uint32_t, std::shared_ptr<const CDroskComponent>> parsed;
    std::size_t parsedBytes = 0;

    std::size_t Bytes() const { return countedBytes + parsedBytes; }

    std::string_view Line(const CLine& line) const {
        return std::string_view(bytes.get() + line.offset, static_cast<std::size_t>(line.size));
    }
    std::string_view NameOf(uint32_t at) const {
        return std::string_view(names).substr(lines[at].nameAt, lines[at].nameSize);
    }
    // The first line of the case-folded name; kNoLine when none.
    uint32_t Find(std::string_view folded) const {
        return firstLine.Find(CFlatHash::Hash(folded), [&](uint32_t at) { return NameOf(at) == folded; });
    }

    // Files a line of the scan in the index while its bytes are at hand.
    void AddLine(const CComponentLineRef& ref) {
        const uint32_t at = static_cast<uint32_t>(lines.size());
        lines.push_back(CLine{ref.offset, ref.size, static_cast<uint32_t>(names.size()), 0});
        const std::size_t start = names.size();
        if (ref.rawName.find('\\') == std::string_view::npos) {
            names.append(ref.rawName.data(), ref.rawName.size());
        } else {
            // A name with escapes is compared as JSON reads it.
            CDroskComponent probe;
            if (!ParseComponentLine(std::string_view(bytes.get() + ref.offset, ref.size), &probe)) {
                if (brokenAt == kNoLine)
                    brokenAt = at;
                return;
            }
            names.append(probe.GetName());
        }
        char* folding = &names[start];
        for (char* end = folding + (names.size() - start); folding != end; ++folding)
            *folding = halvo_text::FoldCase(*folding);
        lines.back().nameSize = static_cast<uint32_t>(names.size() - start);
        hashes.emplace_back(CFlatHash::Hash(NameOf(at)), at);
    }

    // Files the lines added under their names, the first line of a name
    // winning. Done after the scan, so that the scan's stream of bytes does
    // not push the hash table out of the processor's cache meanwhile.
    void FileLines() {
        firstLine.Reserve(hashes.size());
        for (const auto& [hash, at] : hashes) {
            const std::string_view folded = NameOf(at);
            if (firstLine.Find(hash, [&](uint32_t other) { return NameOf(other) == folded; }) == kNoLine)
                firstLine.Insert(hash, at);
        }
        hashes = std::vector<std::pair<uint32_t, uint32_t>>();
    }

    // The index made of the lines the scan left pending; called once, before
    // the first look-up in the index, while the bytes are still there.
    void MakeIndex() {
        lines.reserve(pending.size());
        names.reserve(pending.size() * 16);
        firstLine.Reserve(pending.size());
        hashes.reserve(pending.size());
        for (const CComponentLineRef& ref : pending)
            AddLine(ref);
        FileLines();
        pending = std::vector<CComponentLineRef>();
        indexedBytes = byteCount + IndexBytes();
    }

    std::size_t IndexBytes() const {
        return lines.capacity() * sizeof(CLine) + names.capacity() +
               firstLine.GetCount() * 4 * sizeof(uint32_t);
    }
};

// What the scan of a table gives its index: the lines kept for later while
// the table and its lines fit the room a table may take, else filed at once.
class CLineCollector : public CComponentLineSink {
public:
    CLineCollector(CTable& table, std::size_t room) : m_table(table), m_room(room) {
        if (table.byteCount > room)
            FileFromNow();
    }
    void Add(const CComponentLineRef& line) override {
        if (!m_now && m_table.byteCount + (m_table.pending.size() + 1) * sizeof(CComponentLineRef) > m_room) {
            FileFromNow();
            for (const CComponentLineRef& kept : m_table.pending)
                m_table.AddLine(kept);
            m_table.pending = std::vector<CComponentLineRef>();
        }
        if (m_now)
            m_table.AddLine(line);
        else
            m_table.pending.push_back(line);
    }
    // True when the lines were filed as they came.
    bool Filed() const { return m_now; }

private:
    void FileFromNow() {
        m_now = true;
        // Room for lines of about 2 KB (20 entries); more lines grow it.
        const std::size_t size = m_table.byteCount;
        m_table.lines.reserve(size / 2048);
        m_table.names.reserve(size / 128);
        m_table.hashes.reserve(size / 2048);
    }

    CTable& m_table;
    std::size_t m_room;
    bool m_now = false;
};

} // namespace

struct CDefaultTableCache::Impl {
    Impl(std::size_t memoryLimit, std::size_t kept) : limit(memoryLimit), keptBytes(kept) {}

    mutable std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<CTable>> tables;
    std::atomic<std::size_t> limit;
    const std::size_t keptBytes;
    unsigned long long clock = 0;
    CStats stats;

    // With mutex held: the tables used least recently go until the rest
    // fits the limit; keep stays.
    void Account(const CTable* keep) {
        std::size_t bytes = 0;
        for (const auto& [path, table] : tables)
            bytes += table->Bytes();
        while (bytes > limit) {
            auto oldest = tables.end();
            for (auto it = tables.begin(); it != tables.end(); ++it) {
                if (it->second.get() != keep &&
                    (oldest == tables.end() || it->second->lastUse < oldest->second->lastUse))
                    oldest = it;
            }
            if (oldest == tables.end())
                break;
            bytes -= oldest->second->Bytes();
            tables.erase(oldest);
        }
    }

    std::shared_ptr<const CDroskComponent> Read(CStampedFile& file, const char* name,
                                                const std::string& folded);
    std::shared_ptr<const CDroskComponent> FromIndex(CTable& table, CStampedFile& file, const char* name,
                                                     const std::string& folded, bool* stale);
};

std::shared_ptr<const CDroskComponent> CDefaultTableCache::Impl::Read(CStampedFile& file, const char* name,
                                                                      const std::string& folded) {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    bool complete = false;
    const bool read = file.Open() && file.ReadAll(&data, &size, &complete);
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++stats.reads;
        tables.erase(file.GetNativePath());
    }
    // A file that is not read or is empty does not open.
    if (!read || size == 0)
        return nullptr;

    auto table = std::make_shared<CTable>();
    table->stamp = file.GetStamp();
    table->bytes = std::move(data);
    table->byteCount = size;
    // A table small enough keeps its bytes and makes its index when asked
    // again; a larger one makes it during the scan, while each line is at hand.
    const std::size_t share = limit.load() / 4;
    CLineCollector collector(*table, std::min(share, keptBytes));
    std::shared_ptr<const CDroskComponent> answer;
    auto found = std::make_shared<CDroskComponent>();
    // What was read with a stamp that cannot tell it from a later version is
    // not kept: the next call reads again.
    bool keep = complete && !table->stamp.IsRacy(CFileStamp::NowNs());
    switch (ScanDefaultFile(table->bytes.get(), size, name, found.get(), keep ? &collector : nullptr,
                            &table->stamp)) {
    case EComponentScan::Found:
        answer = found;
        break;
    case EComponentScan::Absent:
        break;
    case EComponentScan::Broken:
        // The answer depends on where the broken line is; not kept.
        keep = false;
        break;
    case EComponentScan::NoLayout: {
        // Not laid out as written after all: what the scan filed goes.
        table->pending = std::vector<CComponentLineRef>();
        table->lines = std::vector<CLine>();
        table->names = std::string();
        table->hashes = std::vector<std::pair<uint32_t, uint32_t>>();
        CComponentList list;
        table->whole = true;
        if (LoadDefaultFile(table->bytes.get(), size, &list)) {
            for (auto& component : list) {
                const std::size_t bytes = ComponentBytes(*component);
                std::shared_ptr<const CDroskComponent> shared(std::move(component));
                if (table->byName.emplace(LowerCopy(shared->GetName()), shared).second)
                    table->countedBytes += bytes + kNodeBytes;
            }
        }
        const auto it = table->byName.find(folded);
        answer = it == table->byName.end() ? nullptr : it->second;
        break;
    }
    }
    if (!keep)
        return answer;
    if (table->whole) {
        table->bytes.reset();
    } else if (!collector.Filed()) {
        table->countedBytes = size + table->pending.capacity() * sizeof(CComponentLineRef);
    } else {
        // The index is made; the component found is the one it gives.
        std::call_once(table->indexOnce, [&] { table->FileLines(); });
        table->bytes.reset();
        table->byteCount = 0;
        table->countedBytes = table->indexedBytes = table->IndexBytes();
        table->indexCounted = true;
        const uint32_t at = table->Find(folded);
        if (answer && at != kNoLine) {
            table->parsed.emplace(at, answer);
            table->parsedBytes += ComponentBytes(*answer) + kNodeBytes;
        }
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (table->Bytes() <= share) {
        table->lastUse = ++clock;
        tables[file.GetNativePath()] = table;
        Account(table.get());
    }
    return answer;
}

std::shared_ptr<const CDroskComponent> CDefaultTableCache::Impl::FromIndex(CTable& table, CStampedFile& file,
                                                                           const char* name,
                                                                           const std::string& folded,
                                                                           bool* stale) {
    *stale = false;
    std::call_once(table.indexOnce, [&] { table.MakeIndex(); });
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!table.indexCounted) {
            table.countedBytes = table.indexedBytes;
            table.indexCounted = true;
            Account(&table);
        }
    }
    const uint32_t at = table.Find(folded);
    if (at == kNoLine)
        return nullptr;
    if (table.brokenAt != kNoLine && at > table.brokenAt)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto done = table.parsed.find(at);
        if (done != table.parsed.end())
            return done->second;
    }
    const CLine& line = table.lines[at];
    std::string text;
    std::string_view bytes;
    if (table.bytes) {
        bytes = table.Line(line);
    } else {
        // Read from the version the index was made of, or not at all.
        if (!file.Open() || file.GetStamp() != table.stamp ||
            !file.ReadAt(line.offset, static_cast<std::size_t>(line.size), &text)) {
            *stale = true;
            return nullptr;
        }
        bytes = text;
    }
    auto component = std::make_shared<CDroskComponent>();
    if (!ParseComponentLine(bytes, component.get()) || !EqualsNoCase(component->GetName(), name)) {
        // The line does not hold the component: the file was changed in place
        // after it was opened (or the line is broken); the scan decides.
        *stale = true;
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex);
    const auto [slot, added] = table.parsed.emplace(at, component);
    if (added) {
        table.parsedBytes += ComponentBytes(*component) + kNodeBytes;
        // Parsed components of one table never take more than their share.
        if (table.parsedBytes > limit / 4) {
            table.parsed.clear();
            table.parsedBytes = 0;
        }
        Account(&table);
    }
    return added ? component : slot->second;
}

CDefaultTableCache& CDefaultTableCache::Instance() {
    static CDefaultTableCache cache;
    return cache;
}

CDefaultTableCache::CDefaultTableCache(std::size_t memoryLimit, std::size_t keptBytes)
    : m_impl(std::make_unique<Impl>(memoryLimit, keptBytes)) {}
CDefaultTableCache::~CDefaultTableCache() = default;

std::shared_ptr<const CDroskComponent> CDefaultTableCache::GetComponent(const char* path, const char* name) {
    if (!name)
        return nullptr;
    CStampedFile file;
    if (!file.Stat(path))
        return nullptr;
    const std::string folded = LowerCopy(name);
    std::shared_ptr<CTable> table;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        const auto it = m_impl->tables.find(file.GetNativePath());
        if (it != m_impl->tables.end() && it->second->stamp == file.GetStamp()) {
            table = it->second;
            table->lastUse = ++m_impl->clock;
        }
    }
    if (table) {
        std::shared_ptr<const CDroskComponent> answer;
        bool stale = false;
        if (table->whole) {
            const auto it = table->byName.find(folded);
            answer = it == table->byName.end() ? nullptr : it->second;
        } else {
            answer = m_impl->FromIndex(*table, file, name, folded, &stale);
        }
        if (!stale) {
            std::lock_guard<std::mutex> lock(m_impl->mutex);
            ++m_impl->stats.hits;
            return answer;
        }
    }
    return m_impl->Read(file, name, folded);
}

void CDefaultTableCache::SetMemoryLimit(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->limit = bytes;
    m_impl->Account(nullptr);
}

std::size_t CDefaultTableCache::GetMemoryLimit() const {
    return m_impl->limit;
}

void CDefaultTableCache::Clear() {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->tables.clear();
}

CDefaultTableCache::CStats CDefaultTableCache::GetStats() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    CStats stats = m_impl->stats;
    stats.bytes = 0;
    for (const auto& [path, table] : m_impl->tables)
        stats.bytes += table->Bytes();
    stats.tables = m_impl->tables.size();
    return stats;
}
