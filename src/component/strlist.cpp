/*
 * Keeps an ordered list of text and number pairs behind a base class that knows only a length,
 * which appending, copying and emptying through the OnRemoveAll hook keep equal to the number of
 * entries.
 */
#include <halvo/strlist.h>

CDLList::CDLList() = default;
CDLList::~CDLList() = default;

void CDLList::RemoveAll()
{
    OnRemoveAll();
    m_nLength = 0;
}

int CDLList::GetLength() const { return m_nLength; }

void CDLList::OnRemoveAll() {}

CStrList::CStrList() = default;
CStrList::~CStrList() = default;
CStrList::CStrList(const CStrList& other) : CDLList(), m_entries(other.m_entries)
{
    m_nLength = other.m_nLength;
}

CStrList& CStrList::operator=(const CStrList& other)
{
    if (this != &other) {
        m_entries = other.m_entries;
        m_nLength = other.m_nLength;
    }
    return *this;
}

// An index out of range gives null and leaves *value untouched; the returned text lasts only until
// the list changes.
const char* CStrList::GetTextAt(int index, unsigned long long* value) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_entries.size())
        return nullptr;
    if (value)
        *value = m_entries[static_cast<size_t>(index)].second;
    return m_entries[static_cast<size_t>(index)].first.c_str();
}

void CStrList::Append(const char* text, unsigned long long value)
{
    m_entries.emplace_back(text ? text : "", value);
    m_nLength = static_cast<int>(m_entries.size());
}

void CStrList::OnRemoveAll() { m_entries.clear(); }
