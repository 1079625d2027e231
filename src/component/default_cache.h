// Default-assignment tables as look-ups read them (CDroskDefault::
// LookUpComponent), kept for the whole process, so that the thousands of look-ups of one cost estimate read
// and parse an unchanged table once. Every call checks the table's stamp (device, inode, size, modification
// and status-change times), so a change saved by this or another process or made by hand is seen by the next
// call; each answer is the one OpenDefault(path, name) and GetComponent(name) give.
#pragma once

#include <halvo/component.h>

#include <cstddef>
#include <memory>

class CDefaultTableCache {
public:
    // The process's cache; safe to use from any thread.
    static CDefaultTableCache& Instance();

    // memoryLimit: see SetMemoryLimit. A table of at most keptBytes bytes
    // keeps them, so that components asked for the first time are parsed
    // without reading the file again; a larger one reads their lines again.
    explicit CDefaultTableCache(std::size_t memoryLimit = std::size_t{64} << 20,
                                std::size_t keptBytes = std::size_t{16} << 20);
    ~CDefaultTableCache();
    CDefaultTableCache(const CDefaultTableCache&) = delete;
    CDefaultTableCache& operator=(const CDefaultTableCache&) = delete;

    // The component of that name (ignoring case) in the table, or null when
    // the table lacks it or cannot be read. It never changes; a later change
    // of the file gives a new object on a later call.
    std::shared_ptr<const CDroskComponent> GetComponent(const char* path, const char* name);

    // The most memory that kept tables may take; tables used least recently
    // go first. A table whose index takes more than a quarter of it is read
    // on every call.
    void SetMemoryLimit(std::size_t bytes);
    std::size_t GetMemoryLimit() const;
    void Clear();

    struct CStats {
        unsigned long long hits = 0;  // answered from a kept table
        unsigned long long reads = 0; // tables read whole
        std::size_t bytes = 0;        // memory the kept tables take
        std::size_t tables = 0;
    };
    CStats GetStats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
