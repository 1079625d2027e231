// The condition language and the condition-text helpers: fuzzed expressions
// against fuzzed condition texts, the entry selection of a component, and
// the parameter-text split into fixed buffers.
#include "fuzz_support.h"

#include "component/condition_eval.h"
#include "locations/path_helpers.h"

#include <halvo/component.h>
#include <halvo/halvo.h>

#include <cstring>
#include <vector>

using namespace halvo_fuzz;

namespace {

// Copies the pairs in their order, so that == compares count, order, names and values at once.
std::vector<std::pair<std::string, std::string>> Pairs(const CConditionValues& values) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < values.GetCount(); ++i)
        pairs.emplace_back(values.GetName(i), values.GetValue(i));
    return pairs;
}

// Splits the text once into large buffers, then again into tiny ones, and holds the tiny results
// against the large. Filling with 'x' first makes a missing terminator visible, since no zero byte
// is there by chance.
void CheckParamSplit(const std::string& text) {
    char name[300];
    char units[300];
    std::memset(name, 'x', sizeof name);
    std::memset(units, 'x', sizeof units);
    HalvoGetParamNameAndUnits(text.c_str(), name, sizeof name, units, sizeof units);
    Check(std::memchr(name, 0, sizeof name) && std::memchr(units, 0, sizeof units), "an unterminated split");
    const std::string fullName = name;
    const std::string fullUnits = units;
    // Size 1 has room for the terminator alone, so both parts must come out empty; size 8 uses the
    // whole array.
    for (int n : {1, 2, 3, 8}) {
        char small[8];
        char smallUnits[8];
        std::memset(small, 'x', sizeof small);
        std::memset(smallUnits, 'x', sizeof smallUnits);
        HalvoGetParamNameAndUnits(text.c_str(), small, n, smallUnits, n);
        // With n = 3 at most two characters may be stored, and they must be the first ones of the
        // full name.
        Check(std::strlen(small) < static_cast<size_t>(n) &&
                  fullName.compare(0, std::strlen(small), small) == 0,
              "a cut name is no prefix of the whole one");
        Check(std::strlen(smallUnits) < static_cast<size_t>(n) &&
                  fullUnits.compare(0, std::strlen(smallUnits), smallUnits) == 0,
              "cut units are no prefix of the whole ones");
    }
}

} // namespace

// The input holds a condition text first and expressions after it. The text is tested alone, then
// each expression against it, and last a component filled with all the expressions has to select
// and delete by it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CInput input(data, size);
    // The interfaces take NUL-terminated texts.
    const std::string conditionText = input.CText(200);
    const std::string rest = input.Rest();
    // The rest: one expression per line.
    std::vector<std::string> expressions;
    // With "a\nb" pos goes 0, 2, 4 and yields "a" and "b". The <= lets an empty rest still give
    // one empty expression, and a final line break one more.
    for (size_t pos = 0; pos <= rest.size() && expressions.size() < 16;) {
        const size_t end = std::min(rest.find('\n', pos), rest.size());
        const std::string line = rest.substr(pos, end - pos);
        // Cut at the first NUL, because the expressions are later passed on as C strings.
        expressions.push_back(line.substr(0, line.find('\0')));
        pos = end + 1;
    }

    const CConditionValues values(conditionText);
    // Compares addresses, not texts: a name held twice would fail here even if both values were
    // equal.
    for (int i = 0; i < values.GetCount(); ++i)
        Check(values.Find(values.GetName(i)) == &values.GetValue(i), "a name is found at another pair");
    // The values formed into a condition text read back as the same pairs,
    // unless a value itself begins like a pair ("a = b"), which the text
    // cannot tell from two.
    CStrList names, texts;
    bool plainValues = true;
    for (int i = 0; i < values.GetCount(); ++i) {
        names.Append(values.GetName(i).c_str());
        texts.Append(values.GetValue(i).c_str());
        // One value that itself parses into pairs is enough to skip the comparison below.
        plainValues = plainValues && CConditionValues(values.GetValue(i)).GetCount() == 0;
    }
    const std::string formed = FormatConditionText(names, texts);
    if (plainValues)
        Check(Pairs(CConditionValues(formed)) == Pairs(values), "formed pairs read back otherwise", formed);

    CDroskComponent component;
    component.SetName("P");
    for (size_t i = 0; i < expressions.size(); ++i) {
        const std::string& e = expressions[i];
        // Both checks run one way only: an expression that does not hold may be malformed, empty
        // or simply false.
        const bool holds = ConditionHolds(e, values);
        Check(!holds || IsConditionWellFormed(e), "a malformed expression holds", e);
        Check(!holds || !IsCatchAllCondition(e), "an empty expression holds", e);
        // The file names f0, f1 and so on differ even where expressions repeat, so a file name
        // identifies its entry in the checks below.
        component.InsertItem(("f" + std::to_string(i)).c_str(), e.c_str(), nullptr);
        CheckParamSplit(e);
    }
    // GetFile and GetCondition select the same entry, and DeleteItem removes it.
    int fileStatus = 0;
    // Status 0 means an entry was selected; the two calls must agree on any other status as well.
    int conditionStatus = 0;
    const char* file = component.GetFile(conditionText.c_str(), &fileStatus);
    const char* condition = component.GetCondition(conditionText.c_str(), &conditionStatus);
    Check(fileStatus == conditionStatus, "GetFile and GetCondition disagree");
    const int before = component.GetItemCount();
    if (fileStatus == 0) {
        Check(file && condition, "a selection without texts");
        // Copied, because the name is still compared after DeleteItem has taken the entry away.
        const std::string selected = file;
        // Finds the entry by its file name, to prove that the condition returned comes from the
        // same entry and not from another that also holds.
        int index = -1;
        for (int i = 0; i < before && index < 0; ++i)
            if (selected == component.GetItem(i)->GetFile())
                index = i;
        Check(index >= 0 &&
                  std::string(condition) == component.GetItem(index)->GetCondition()->GetCondition(),
              "the selected condition is not the selected entry's");
        component.DeleteItem(conditionText.c_str());
        Check(component.GetItemCount() == before - 1, "DeleteItem removed no entry or several");
        // The count alone would not show which entry went; the selected name must be absent from
        // those left.
        for (int i = 0; i < component.GetItemCount(); ++i)
            Check(selected != component.GetItem(i)->GetFile(), "DeleteItem removed another entry");
    } else {
        // With nothing selected, the same call must leave the component at its old size.
        component.DeleteItem(conditionText.c_str());
        Check(component.GetItemCount() == before, "DeleteItem removed an entry none selects");
    }
    return 0;
}
