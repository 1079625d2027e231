// The ordered text list that crosses the exported interface: each entry is a
// text and an unsigned 64-bit value.
#pragma once

#include <halvo/export.h>

#include <string>
#include <utility>
#include <vector>

class HALVO_COMPONENT_API CDLList {
public:
    CDLList();
    virtual ~CDLList();
    void RemoveAll();
    int GetLength() const;

protected:
    virtual void OnRemoveAll();
    int m_nLength = 0;
};

class HALVO_COMPONENT_API CStrList : public CDLList {
public:
    CStrList();
    ~CStrList() override;
    CStrList(const CStrList&);
    CStrList& operator=(const CStrList&);

    // Null past the end. The text stays valid until the list changes.
    const char* GetTextAt(int index, unsigned long long* value = nullptr) const;
    // Copies the text; a null text is stored as empty.
    virtual void Append(const char* text, unsigned long long value = 0);

protected:
    void OnRemoveAll() override;

private:
    std::vector<std::pair<std::string, unsigned long long>> m_entries;
};
