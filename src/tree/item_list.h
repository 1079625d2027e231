// The items that show one file, in order: mostly one or two (a category
// and the all-files folder), so two are kept in place and only a file
// shown in more places takes an allocation.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

class QTreeWidgetItem;

class CItemList {
public:
    CItemList() = default;
    CItemList(const CItemList&) = delete;
    CItemList& operator=(const CItemList&) = delete;

    QTreeWidgetItem** begin() { return Data(); }
    QTreeWidgetItem** end() { return Data() + m_size; }
    QTreeWidgetItem* const* begin() const { return Data(); }
    QTreeWidgetItem* const* end() const { return Data() + m_size; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    QTreeWidgetItem* front() const { return Data()[0]; }
    QTreeWidgetItem* back() const { return Data()[m_size - 1]; }

    void push_back(QTreeWidgetItem* item) {
        if (m_size == m_capacity)
            Grow(m_size + 1);
        Data()[m_size++] = item;
    }
    void Append(const CItemList& other) {
        if (&other == this)
            return;
        if (m_size + other.m_size > m_capacity)
            Grow(m_size + other.m_size);
        std::copy(other.begin(), other.end(), end());
        m_size += other.m_size;
    }
    void erase(QTreeWidgetItem** at) {
        std::copy(at + 1, end(), at);
        --m_size;
    }
    // Empties the list and gives back what it allocated.
    void clear() {
        if (m_capacity > kInline)
            delete[] m_heap;
        m_capacity = kInline;
        m_size = 0;
    }
    ~CItemList() { clear(); }

private:
    static constexpr uint32_t kInline = 2;
    QTreeWidgetItem** Data() { return m_capacity > kInline ? m_heap : m_inline; }
    QTreeWidgetItem* const* Data() const { return m_capacity > kInline ? m_heap : m_inline; }
    void Grow(std::size_t needed) {
        std::size_t capacity = m_capacity * 2;
        while (capacity < needed)
            capacity *= 2;
        auto* heap = new QTreeWidgetItem*[capacity];
        std::copy(begin(), end(), heap);
        if (m_capacity > kInline)
            delete[] m_heap;
        m_heap = heap;
        m_capacity = static_cast<uint32_t>(capacity);
    }

    // The items in place while they fit, else on the heap.
    union {
        QTreeWidgetItem* m_inline[kInline] = {};
        QTreeWidgetItem** m_heap;
    };
    uint32_t m_size = 0;
    uint32_t m_capacity = kInline;
};
