/*
 * Checks where a component's parameter names come from and how one parameter text splits into a
 * name and units. The list tests write a small table and then ask for components that are in it,
 * known without it, or unknown. The splitting tests need no table and work on caller-owned
 * buffers, with attention to their lengths and to null pointers.
 */
#include "common/test_env.h"
#include "default_tables.h"

#include <halvo/halvo.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Texts(const CStrList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetLength(); ++i)
        out.push_back(list.GetTextAt(i));
    return out;
}

using Parameters = CTestEnv;

TEST_F(Parameters, ListComesFromTheTableOrTheBuiltInNames) {
    WriteDefaultTable(Path("PNIDCROS.tbl"),
                      {{"P", {}, {"CpEquipmentClass", "Flow | kg/h"}}, {"Bare", {{"b.pid", ""}}}});
    struct Case {
        const char* component;
        int result;
        std::vector<std::string> list;
    };
    // Names match without regard to case. Bare is in the table, so its empty list counts as an
    // answer; y and C are not, and get the built-in names.
    const Case cases[] = {
        {"P", 1, {"CpEquipmentClass", "Flow | kg/h"}},
        {"p", 1, {"CpEquipmentClass", "Flow | kg/h"}},
        {"Bare", 1, {}},
        {"y", 1, {"CpEquipmentClass", "CpEquipmentType"}},
        {"C", 1, {"CpEquipmentClass", "CpEquipmentType"}},
        {"X", 0, {}},
        {nullptr, 0, {}},
    };
    for (const Case& c : cases) {
        CStrList list;
        // The old text must be gone after the call, even when the result is 0.
        list.Append("stale");
        EXPECT_EQ(HalvoGetParameterList(WinPath("PNIDCROS.tbl").c_str(), c.component, list), c.result)
            << (c.component ? c.component : "null");
        EXPECT_EQ(Texts(list), c.list) << (c.component ? c.component : "null");
    }
    CStrList list;
    EXPECT_EQ(HalvoGetParameterList(WinPath("missing.tbl").c_str(), "X", list), 0);
    // Without a table path the built-in names of Y still answer.
    EXPECT_EQ(HalvoGetParameterList(nullptr, "Y", list), 1);
}

TEST(ParamNameAndUnits, SplitsAtTheFirstBarAndTrims) {
    struct Case {
        const char* text;
        int nameLength;
        const char* name;
        const char* units;
    };
    // The length includes the terminator: with 4, "Pressure" is cut to "Pre", and with 1 only the
    // empty string fits. Only the first bar splits, so "a|b|c" leaves "b|c" as units.
    const Case cases[] = {
        {"Flow | kg/h", 32, "Flow", "kg/h"},
        {"a|b|c", 32, "a", "b|c"},
        {"  Pressure \t", 32, "Pressure", ""},
        {"Pressure|bar", 4, "Pre", "bar"},
        {"|bar", 32, "", "bar"},
        {"Temp|", 32, "Temp", ""},
        {"Pressure", 1, "", ""},
        {" x \n|\r y z ", 32, "x", "y z"},
    };
    for (const Case& c : cases) {
        char name[32];
        char units[32];
        // The filler makes an output that was left unwritten or unterminated show up in the
        // comparison.
        std::memset(name, '#', sizeof name);
        std::memset(units, '#', sizeof units);
        HalvoGetParamNameAndUnits(c.text, name, c.nameLength, units, sizeof units);
        EXPECT_STREQ(name, c.name) << c.text;
        EXPECT_STREQ(units, c.units) << c.text;
    }

    // A null text leaves both buffers as they were, and a null buffer for one part does not stop
    // the other from being filled.
    char name[8] = "keep";
    char units[8] = "keep";
    HalvoGetParamNameAndUnits(nullptr, name, sizeof name, units, sizeof units);
    EXPECT_STREQ(name, "keep");
    EXPECT_STREQ(units, "keep");
    HalvoGetParamNameAndUnits("Flow|kg/h", nullptr, 0, units, sizeof units);
    EXPECT_STREQ(units, "kg/h");
    HalvoGetParamNameAndUnits("Flow|kg/h", name, sizeof name, nullptr, 0);
    EXPECT_STREQ(name, "Flow");
}

} // namespace
