// The condition language of default entries. A condition text, as
// FormatConditionText forms it, names parameter values
// ("CpEquipmentClass = PUMP CpEquipmentType = CENTRIF"); an entry's
// condition is an expression over them:
//   [Name]  "quoted text"  BLANK  numbers  bare words
//   == != < <= > >=  &&  ||  !  ( )
// Comparisons are numeric when both sides are numbers, otherwise text
// compared ignoring case. An expression that cannot be parsed holds for
// nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CConditionValues {
public:
    CConditionValues() = default;
    // Splits "Name = Value Name2 = Value2": a value runs to the next
    // " Identifier =" or to the end, trimmed. The first of repeated names counts.
    explicit CConditionValues(std::string_view conditionText);

    // The value of a parameter (name ignoring case), null when not given.
    const std::string* Find(std::string_view name) const;
    int GetCount() const { return static_cast<int>(m_pairs.size()); }
    const std::string& GetName(int index) const { return m_pairs[static_cast<size_t>(index)].first; }
    const std::string& GetValue(int index) const { return m_pairs[static_cast<size_t>(index)].second; }

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
};

// True when the expression parses and holds for the values. An empty (or
// white-space) expression holds for nothing here; the selection rule treats
// such an entry as the catch-all.
bool ConditionHolds(std::string_view expression, const CConditionValues& values);

// True when the expression parses.
bool IsConditionWellFormed(std::string_view expression);

// True when the condition is empty apart from white space.
bool IsCatchAllCondition(std::string_view expression);
