/*
 * Checks how a project's default table changes when a default is set, removed by condition or
 * removed by file name. Each test starts from the system and user tables written by the fixture,
 * puts a project table of its own beside them, calls the library and reads the project table back.
 * Successful edits are compared as parsed entries. Calls that must change nothing are compared as
 * raw bytes, so even a rewrite with the same entries but another layout would show.
 */
#include "common/test_env.h"
#include "default_tables.h"

#include <halvo/component.h>
#include <halvo/halvo.h>

#include <QFile>

#include <optional>
#include <string>
#include <vector>

namespace {

using Entries = std::vector<CTableEntry>;

class DefaultEdit : public CTestEnv {
protected:
    void SetUp() override {
        CTestEnv::SetUp();
        WriteDefaultTable(Sys(), {{"P", {{"s1.pid", A()}, {"s2.pid", B()}, {"s3.pid", C()}}},
                                  {"Y", {{"sy.pid", A()}}},
                                  {"X", {{"sx.pid", A()}}}});
        // The condition U is in the user table only, once under Y and once under X. The tests rely
        // on that pair: Y may have conditions the system table lacks, X may not, so setting U
        // works for Y and is refused for X.
        WriteDefaultTable(User(), {{"Y", {{"*uy.pid", ClassIs("U")}}}, {"X", {{"*ux.pid", ClassIs("U")}}}});
    }
    std::string Sys() const { return Path("sys/PNIDCROS.tbl"); }
    std::string User() const { return Path("user/PNIDCROS.tbl"); }
    std::string Proj() const { return Path("proj/PNIDCROS.tbl"); }
    static std::string A() { return ClassIs("A"); }
    static std::string B() { return ClassIs("B"); }
    static std::string C() { return ClassIs("C"); }

    // Sets the file for a single parameter, CpEquipmentClass = value, and passes on the library's
    // result. The project path is an argument so that a test can name a folder that does not
    // exist, or no table; component and file may be null for the same reason.
    int Set(const char* component, const char* value, const char* file, const std::string& project) {
        CStrList names, values;
        names.Append("CpEquipmentClass");
        values.Append(value);
        return HalvoSetDefaultPID(project.c_str(), User().c_str(), Sys().c_str(), component, names, values,
                                  file);
    }
};

TEST_F(DefaultEdit, SettingKeepsProjectEntriesInMergedOrder) {
    struct Case {
        const char* what;
        // An empty list is a different start from none: the table then exists and has the
        // component, but without entries.
        std::optional<Entries> before; // none: no project table yet
        const char* component;
        const char* value;
        const char* file;
        int result;
        Entries after;
    };
    // The merged order of P is A, B, C, taken from the system table. A new entry goes after the
    // last project entry whose condition comes earlier in that order, or to the front when there
    // is none. With p3 (C) and p1 (A) stored in that order, setting B finds A at index 1 and
    // inserts at index 2, behind C as well; the stored entries are not sorted again.
    const Case cases[] = {
        {"an existing entry gets the new file only",
         Entries{{"old.pid", B()}, {"p3.pid", C()}},
         "P",
         "B",
         "new.pid",
         1,
         {{"new.pid", B()}, {"p3.pid", C()}}},
        {"inserted at the front when only a later condition is set",
         Entries{{"p3.pid", C()}},
         "P",
         "B",
         "new.pid",
         1,
         {{"new.pid", B()}, {"p3.pid", C()}}},
        {"inserted right after the preceding project entry",
         Entries{{"p1.pid", A()}},
         "P",
         "B",
         "new.pid",
         1,
         {{"p1.pid", A()}, {"new.pid", B()}}},
        {"inserted between the project entries before and after it",
         Entries{{"p1.pid", A()}, {"p3.pid", C()}},
         "P",
         "B",
         "new.pid",
         1,
         {{"p1.pid", A()}, {"new.pid", B()}, {"p3.pid", C()}}},
        {"after the last preceding entry even out of merged order",
         Entries{{"p3.pid", C()}, {"p1.pid", A()}},
         "P",
         "B",
         "new.pid",
         1,
         {{"p3.pid", C()}, {"p1.pid", A()}, {"new.pid", B()}}},
        {"a path stores only its file name", Entries{}, "P", "A", "C:\\Lib\\sub\\x.pid", 1, {{"x.pid", A()}}},
        {"a forward-slash path too", std::nullopt, "P", "C", "/home/lib/y.pid", 1, {{"y.pid", C()}}},
        {"a user-only condition of a counted component",
         std::nullopt,
         "Y",
         "U",
         "yu.pid",
         1,
         {{"yu.pid", ClassIs("U")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case leaves its table behind, so without this a case that starts with no
        // table would find one.
        QFile::remove(QString::fromStdString(Proj()));
        if (c.before)
            WriteDefaultTable(Proj(), {{"Other", {{"o.pid", A()}}}, {"P", *c.before}});
        EXPECT_EQ(Set(c.component, c.value, c.file, Proj()), c.result);
        EXPECT_EQ(ReadDefaultComponent(Proj(), c.component), std::optional<Entries>(c.after));
        if (c.before) { // other components survive the save
            EXPECT_EQ(ReadDefaultComponent(Proj(), "Other"), std::optional<Entries>(Entries{{"o.pid", A()}}));
        }
    }
}

TEST_F(DefaultEdit, SettingWritesNothingWhenItCannotSet) {
    struct Case {
        const char* what;
        const char* component;
        const char* value;
        const char* file;
    };
    const Case cases[] = {
        {"no merged entry satisfies the condition", "P", "Z", "z.pid"},
        {"a user-only condition that is not counted for X", "X", "U", "z.pid"},
        {"a component no table has", "Q", "A", "z.pid"},
        {"a path that names no file", "P", "A", "C:\\Lib\\.."},
        {"a folder without a file name", "P", "A", "C:\\Lib\\"},
        {"an empty file text", "P", "A", ""},
        {"a file text of blanks", "P", "A", "  "},
        {"no component", nullptr, "A", "z.pid"},
        {"no file", "P", "A", nullptr},
    };
    // P already has an entry, but for C, which no case sets. A wrongly accepted call would
    // therefore add an entry and change the bytes.
    WriteDefaultTable(Proj(), {{"P", {{"p3.pid", C()}}}});
    const QByteArray before = ReadText("proj/PNIDCROS.tbl");
    for (const Case& c : cases) {
        EXPECT_EQ(Set(c.component, c.value, c.file, Proj()), 0) << c.what;
        EXPECT_EQ(ReadText("proj/PNIDCROS.tbl"), before) << c.what;
    }
    // A project table that cannot be saved is a failure, not a set default.
    EXPECT_EQ(Set("P", "A", "z.pid", Path("missing/PNIDCROS.tbl")), 0);
    // The failed save must not create the folder either.
    EXPECT_FALSE(FileExists("missing"));
    EXPECT_EQ(Set("P", "A", "z.pid", ""), 0);
}

TEST_F(DefaultEdit, RemovingByConditionTakesTheSelectedEntryOnly) {
    // B is the middle entry, so the result shows that the entries on both sides stay and keep
    // their order.
    WriteDefaultTable(Proj(), {{"P", {{"p1.pid", A()}, {"p2.pid", B()}, {"p3.pid", C()}}}});
    CStrList names, values;
    names.Append("CpEquipmentClass");
    values.Append("B");
    HalvoRemoveDefaultPID(Proj().c_str(), "P", names, values);
    EXPECT_EQ(ReadDefaultComponent(Proj(), "P"),
              std::optional<Entries>(Entries{{"p1.pid", A()}, {"p3.pid", C()}}));

    // The bytes are taken after the successful removal, so they are the state that the three calls
    // without a usable target must leave alone.
    const QByteArray before = ReadText("proj/PNIDCROS.tbl");
    HalvoRemoveDefaultPID(Proj().c_str(), "Absent", names, values);
    HalvoRemoveDefaultPID(Proj().c_str(), nullptr, names, values);
    HalvoRemoveDefaultPID(nullptr, "P", names, values);
    EXPECT_EQ(ReadText("proj/PNIDCROS.tbl"), before);
}

TEST_F(DefaultEdit, RemovingByFileMatchesTheFileNameIgnoringCaseAndSpace) {
    struct Case {
        const char* what;
        const char* file;
        Entries after;
    };
    // Removing A.PID takes indexes 0, 1, 4 and 5. Both pairs are neighbours, so a loop that steps
    // on after deleting index 0 would skip the entry that moved into its place. Index 2 stays
    // because its star is part of the compared name.
    const Entries stored = {{"a.pid", A()}, {" A.PID ", B()}, {"*a.pid", C()},
                            {"b.pid", "x"}, {"a.pid", "y"},   {"a.pid", "z"}};
    const Case cases[] = {
        {"a path, neighbouring duplicates included, starred entries kept",
         "C:\\Lib\\A.PID",
         {{"*a.pid", C()}, {"b.pid", "x"}}},
        {"the file's own white space is ignored",
         "  b.pid\t",
         {{"a.pid", A()}, {" A.PID ", B()}, {"*a.pid", C()}, {"a.pid", "y"}, {"a.pid", "z"}}},
        {"a file no entry names", "c.pid", stored},
        {"no file removes every entry but keeps the component", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Q holds the same file name as P, so a removal that reached beyond the named component
        // would empty it.
        WriteDefaultTable(Proj(), {{"P", stored}, {"Q", {{"a.pid", A()}}}});
        HalvoRemoveDefaultPIDByFile(Proj().c_str(), "P", c.file);
        // Comparing optionals keeps two outcomes apart: an empty list means that the component is
        // still in the table, no value that it is gone.
        EXPECT_EQ(ReadDefaultComponent(Proj(), "P"), std::optional<Entries>(c.after));
        EXPECT_EQ(ReadDefaultComponent(Proj(), "Q"), std::optional<Entries>(Entries{{"a.pid", A()}}));
    }
    const QByteArray before = ReadText("proj/PNIDCROS.tbl");
    // A null file means every entry, so these calls would do the most damage if the component or
    // table were resolved wrongly.
    HalvoRemoveDefaultPIDByFile(Proj().c_str(), "Absent", nullptr);
    HalvoRemoveDefaultPIDByFile(Proj().c_str(), nullptr, nullptr);
    HalvoRemoveDefaultPIDByFile(nullptr, "P", nullptr);
    EXPECT_EQ(ReadText("proj/PNIDCROS.tbl"), before);
}

} // namespace
