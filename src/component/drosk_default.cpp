#include <halvo/component.h>

#include "component/ascii_text.h"
#include "component/default_cache.h"
#include "component/default_file.h"
#include "component/default_merge.h"
#include "component/json_text.h"
#include "component/table_lock.h"
#include "platform/file_system.h"

#include <unordered_map>

using halvo_text::LowerCopy;
using halvo_text::View;

struct CDroskDefault::Impl {
    CComponentList components;
    // What was read, to tell this editor's changes from other editors'.
    QString basePath;
    QByteArray baseBytes;
    // After a one-component open, that component as read; after a whole
    // open it is worked out from baseBytes when a save needs it.
    std::vector<CComponentLine> partialBase;
    bool partial = false;
    std::unique_ptr<CTableLock> editLock;
    // The first component of each case-folded name, so that finding and
    // adding components stays constant-time in large tables. Made again
    // when the list was replaced or a component held here was renamed.
    std::unordered_map<std::string, CDroskComponent*> byName;
    unsigned long long renames = 0;
    unsigned long long indexedRenames = 0;
    bool indexed = false;

    void Reset() {
        components.clear();
        indexed = false;
        basePath.clear();
        baseBytes.clear();
        partialBase.clear();
        partial = false;
    }

    static std::vector<CComponentLine> LinesOf(const CComponentList& list) {
        std::vector<CComponentLine> lines(list.size());
        // Names that differ only in case ("E", "e") are still two components:
        // the n-th of a name is keyed as such, so a merge keeps them all.
        std::unordered_map<std::string, int> seen;
        for (size_t i = 0; i < list.size(); ++i) {
            lines[i].key = LowerCopy(list[i]->GetName());
            if (const int n = seen[lines[i].key]++)
                lines[i].key += '\0' + std::to_string(n);
            AppendComponentLine(*list[i], &lines[i].line);
        }
        return lines;
    }

    int Open(const char* path, const char* onlyComponent);
    int Save(const char* path);

    CDroskComponent* Find(std::string_view name) {
        if (!indexed || indexedRenames != renames) {
            byName.clear();
            byName.reserve(components.size());
            for (const auto& component : components) {
                component->m_pRenames = &renames;
                byName.emplace(LowerCopy(component->GetName()), component.get());
            }
            indexed = true;
            indexedRenames = renames;
        }
        const auto found = byName.find(LowerCopy(name));
        return found == byName.end() ? nullptr : found->second;
    }
};

int CDroskDefault::Impl::Open(const char* path, const char* onlyComponent) {
    Reset();
    bool ok = false;
    CFileStamp stamp;
    const QByteArray bytes = CFileSystem::ReadFile(path, &ok, &stamp);
    if (!ok || bytes.isEmpty())
        return 0;
    basePath = CFileSystem::NativePath(path);
    baseBytes = bytes;
    const char* data = bytes.constData();
    const auto size = static_cast<size_t>(bytes.size());
    int result = 0;
    if (onlyComponent) {
        auto component = std::make_unique<CDroskComponent>();
        switch (ScanDefaultFile(data, size, onlyComponent, component.get(), nullptr, &stamp)) {
        case EComponentScan::Found:
            components.push_back(std::move(component));
            partial = true;
            result = 1;
            break;
        case EComponentScan::Absent:
            partial = true;
            result = 1;
            break;
        case EComponentScan::Broken:
            result = 0;
            break;
        case EComponentScan::NoLayout:
            result = LoadDefaultFile(data, size, &components) ? 1 : 0;
            break;
        }
    } else {
        result = LoadDefaultFile(data, size, &components) ? 1 : 0;
    }
    if (!result)
        Reset();
    else if (partial)
        partialBase = LinesOf(components);
    return result;
}

int CDroskDefault::Impl::Save(const char* path) {
    // The edit lock, if any, ends with this save whatever its outcome.
    std::unique_ptr<CTableLock> held = std::move(editLock);
    if (!path || !*path)
        return 0;
    const QString native = CFileSystem::NativePath(path);
    std::unique_ptr<CTableLock> lock;
    if (held && held->IsLocked() && held->TablePath() == native)
        lock = std::move(held);
    held.reset();
    if (!lock) {
        lock = std::make_unique<CTableLock>(native);
        if (!lock->Acquire())
            return 0;
    }

    bool exists = false;
    const QByteArray current = CFileSystem::ReadFile(path, &exists);
    // A file there that cannot be read holds what nobody here knows.
    if (!exists && CFileSystem::IsFile(path))
        return 0;
    const std::vector<CComponentLine> mine = LinesOf(components);
    const bool sameFile = native == basePath;

    std::vector<CComponentLine> theirs;
    CComponentList theirComponents;
    const bool untouched = sameFile && !partial && exists && current == baseBytes;
    if (exists && !untouched && !halvo_json::IsBlank(current)) {
        // Never replace what cannot be read: another format, a later
        // version or a hand-broken file stays for its owner.
        if (!LoadDefaultFile(current.constData(), static_cast<size_t>(current.size()), &theirComponents))
            return 0;
        theirs = LinesOf(theirComponents);
    }
    std::vector<CMergePick> picks;
    if (untouched || !exists || halvo_json::IsBlank(current)) {
        for (size_t i = 0; i < mine.size(); ++i)
            picks.push_back(CMergePick{true, i});
    } else {
        std::vector<CComponentLine> base;
        if (sameFile && partial) {
            base = partialBase;
        } else if (sameFile) {
            CComponentList read;
            LoadDefaultFile(baseBytes.constData(), static_cast<size_t>(baseBytes.size()), &read);
            base = LinesOf(read);
        }
        picks = MergeComponents(base, mine, theirs);
    }

    std::vector<const std::string*> lines;
    lines.reserve(picks.size());
    for (const CMergePick& pick : picks)
        lines.push_back(pick.mine ? &mine[pick.index].line : &theirs[pick.index].line);
    const std::string text = ComposeDefaultFile(lines);
    const QByteArray bytes = QByteArray::fromStdString(text);
    if (!CFileSystem::WriteFileAtomic(path, bytes))
        return 0;

    // Hold what the file now holds; components kept from this editor keep
    // their addresses.
    CComponentList merged;
    merged.reserve(picks.size());
    for (const CMergePick& pick : picks)
        merged.push_back(std::move(pick.mine ? components[pick.index] : theirComponents[pick.index]));
    components = std::move(merged);
    indexed = false;
    partialBase.clear();
    basePath = native;
    baseBytes = bytes;
    partial = false;
    return 1;
}

CDroskDefault::CDroskDefault() : m_impl(std::make_unique<Impl>()) {}
CDroskDefault::~CDroskDefault() = default;

int CDroskDefault::OpenDefault(const char* path) {
    m_impl->editLock.reset();
    return m_impl->Open(path, nullptr);
}

int CDroskDefault::OpenDefault(const char* path, const char* componentName) {
    m_impl->editLock.reset();
    // Without a name there is nothing to single out: the whole table opens.
    return m_impl->Open(path, componentName);
}

int CDroskDefault::OpenDefaultForEdit(const char* path) {
    m_impl->editLock.reset();
    if (path && *path) {
        auto lock = std::make_unique<CTableLock>(CFileSystem::NativePath(path));
        // Without the lock the open still reads; the save then locks and merges.
        if (lock->Acquire())
            m_impl->editLock = std::move(lock);
    }
    return m_impl->Open(path, nullptr);
}

int CDroskDefault::SaveDefault(const char* path) {
    return m_impl->Save(path);
}

CDroskComponent* CDroskDefault::GetComponent(const char* name) {
    return m_impl->Find(View(name));
}

CDroskComponent* CDroskDefault::AddComponent(const char* name) {
    if (CDroskComponent* existing = GetComponent(name))
        return existing;
    auto component = std::make_unique<CDroskComponent>();
    component->SetName(name);
    component->m_pRenames = &m_impl->renames;
    // GetComponent left the index current, and the name is new to it.
    m_impl->byName.emplace(LowerCopy(component->GetName()), component.get());
    m_impl->components.push_back(std::move(component));
    return m_impl->components.back().get();
}

void CDroskDefault::DeleteComponent(const char* name) {
    CDroskComponent* found = GetComponent(name);
    if (!found)
        return;
    auto& list = m_impl->components;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == found) {
            list.erase(it);
            break;
        }
    }
    // Another component of the same name may now be the first.
    m_impl->indexed = false;
}

int CDroskDefault::GetComponentCount() const {
    return static_cast<int>(m_impl->components.size());
}

CDroskComponent* CDroskDefault::GetComponentAt(int index) {
    if (index < 0 || index >= GetComponentCount())
        return nullptr;
    return m_impl->components[static_cast<size_t>(index)].get();
}

std::shared_ptr<const CDroskComponent> CDroskDefault::LookUpComponent(const char* path, const char* name) {
    return CDefaultTableCache::Instance().GetComponent(path, name);
}
