/// \file strlist.h
/// \brief The ordered text list that crosses the exported interface: each entry is a
/// text and an unsigned 64-bit value.
#pragma once

#include <halvo/export.h>

#include <string>
#include <utility>
#include <vector>

/// The list base of the string and list library: a length and RemoveAll().
class HALVO_COMPONENT_API CDLList {
public:
    CDLList();
    virtual ~CDLList();
    /// Empties the list.
    void RemoveAll();
    /// The number of entries.
    int GetLength() const;

protected:
    /// Called by RemoveAll() for a derived list to drop its entries.
    virtual void OnRemoveAll();
    /// The number of entries, kept by the derived list.
    int m_nLength = 0;
};

/// An ordered list of texts, each with an unsigned 64-bit value. It carries
/// parameter names and values into the default functions and their results
/// out (see HalvoGetDefaultPID(), HalvoGetAllConditionsAndPIDs()).
class HALVO_COMPONENT_API CStrList : public CDLList {
public:
    CStrList();
    ~CStrList() override;
    /// Copies every entry.
    CStrList(const CStrList&);
    /// Replaces the entries by copies of the other list's.
    CStrList& operator=(const CStrList&);

    /// Null past the end. The text stays valid until the list changes.
    const char* GetTextAt(int index, unsigned long long* value = nullptr) const;
    /// Copies the text; a null text is stored as empty.
    virtual void Append(const char* text, unsigned long long value = 0);

protected:
    /// Drops the entries.
    void OnRemoveAll() override;

private:
    std::vector<std::pair<std::string, unsigned long long>> m_entries;
};
