/*
 * Checks the rules by which three levels of default entries become one list, mostly on components
 * built in memory, so no table or folder has to exist. A table of cases gives the entries of each
 * level and the expected paths, conditions and level codes; helpers build the inputs and flatten
 * the merged component for comparison. Separate tests cover the names that may have conditions of
 * their own, null folders and missing arguments.
 */
#include "defaults/default_merge.h"

#include <halvo/component.h>
#include <halvo/halvo.h>

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

struct Entry {
    const char* file;
    const char* condition;
};

// One merged entry in comparable form: the full path after the folder is joined on, the condition
// text, and the code of the level that supplied the file (1 system, 2 user, 3 project).
struct Merged {
    std::string path;
    std::string condition;
    int code;
    bool operator==(const Merged& o) const {
        return std::tie(path, condition, code) == std::tie(o.path, o.condition, o.code);
    }
};

// GoogleTest uses this to print readable entries when a comparison of lists fails.
std::ostream& operator<<(std::ostream& out, const Merged& m) {
    return out << "{" << m.path << ", " << m.condition << ", " << m.code << "}";
}

// The levels are listed from system to project, the reverse of the order in which
// MergeDefaultLevels takes them.
struct MergeCase {
    const char* what;
    const char* component;
    std::vector<Entry> system, user, project;
    std::vector<Merged> expected;
};

const char* const kSys = "S:\\Sys";
const char* const kUser = "U:\\User";
const char* const kProj = "P:\\Proj";

// A component with the entries, or none for an empty list of the level.
std::unique_ptr<CDroskComponent> Level(const char* name, const std::vector<Entry>& entries) {
    // A null pointer is how a level without the component is handed to the merge, so an empty list
    // in a case means absent, not present without entries.
    if (entries.empty())
        return nullptr;
    auto c = std::make_unique<CDroskComponent>();
    c->SetName(name);
    for (const Entry& e : entries)
        c->InsertItem(e.file, e.condition, nullptr);
    return c;
}

// Copies the texts into strings, so the result no longer depends on the merged component.
std::vector<Merged> Entries(CDroskComponent& merged) {
    std::vector<Merged> out;
    for (int i = 0; i < merged.GetItemCount(); ++i) {
        CDroskComponentItem* item = merged.GetItem(i);
        out.push_back({item->GetFile(), item->GetCondition()->GetCondition(), item->GetData()});
    }
    return out;
}

const std::vector<Entry> kThree = {{"s1.pid", "c1"}, {"s2.pid", "c2"}, {"s3.pid", "c3"}};

// The system entries set the order, and a higher level replaces an entry in place when the
// condition text is the same. Take the Y case: the user table has c9, c1 and c8, so c1 replaces
// the system entry and c9 and c8 follow in user order; the project's c8 then replaces the user's.
// In a user entry leading stars are dropped and choose the user folder, while a name without a
// star belongs to the system folder. A project entry can only replace, so c7 of D1 vanishes.
const MergeCase kCases[] = {
    {"system only",
     "P",
     kThree,
     {},
     {},
     {{"S:\\Sys\\s1.pid", "c1", 1}, {"S:\\Sys\\s2.pid", "c2", 1}, {"S:\\Sys\\s3.pid", "c3", 1}}},
    {"project entry replaces the system entry in its place",
     "P",
     kThree,
     {},
     {{"p2.pid", "c2"}},
     {{"S:\\Sys\\s1.pid", "c1", 1}, {"P:\\Proj\\p2.pid", "c2", 3}, {"S:\\Sys\\s3.pid", "c3", 1}}},
    {"user entries: one star, none, two stars",
     "P",
     kThree,
     {{"*a.pid", "c1"}, {"b.pid", "c2"}, {"**a.pid", "c3"}},
     {},
     {{"U:\\User\\a.pid", "c1", 2}, {"S:\\Sys\\b.pid", "c2", 2}, {"U:\\User\\a.pid", "c3", 2}}},
    {"a condition at all three levels is listed once with the project code",
     "P",
     kThree,
     {{"*u2.pid", "c2"}},
     {{"p2.pid", "c2"}},
     {{"S:\\Sys\\s1.pid", "c1", 1}, {"P:\\Proj\\p2.pid", "c2", 3}, {"S:\\Sys\\s3.pid", "c3", 1}}},
    {"user-only conditions follow the system ones for Y",
     "Y",
     {{"s1.pid", "c1"}},
     {{"*u9.pid", "c9"}, {"u1.pid", "c1"}, {"u8.pid", "c8"}},
     {{"p8.pid", "c8"}},
     {{"S:\\Sys\\u1.pid", "c1", 2}, {"U:\\User\\u9.pid", "c9", 2}, {"P:\\Proj\\p8.pid", "c8", 3}}},
    {"user-only conditions are left out for X",
     "X",
     {{"s1.pid", "c1"}},
     {{"*u9.pid", "c9"}},
     {{"p9.pid", "c9"}},
     {{"S:\\Sys\\s1.pid", "c1", 1}}},
    {"a project condition found at no counted level is left out",
     "D1",
     {{"s1.pid", "c1"}},
     {{"*u9.pid", "c9"}},
     {{"p7.pid", "c7"}, {"p1.pid", "c1"}},
     {{"P:\\Proj\\p1.pid", "c1", 3}, {"U:\\User\\u9.pid", "c9", 2}}},
    {"without a system component only user-only conditions remain",
     "C",
     {},
     {{"*u1.pid", "c1"}, {"u2.pid", "c2"}},
     {},
     {{"U:\\User\\u1.pid", "c1", 2}, {"S:\\Sys\\u2.pid", "c2", 2}}},
    {"file texts are trimmed, empty ones stay empty",
     "P",
     {{"  s1.pid ", "c1"}, {"", "c2"}, {"s3.pid", "c3"}},
     {{"*", "c3"}},
     {},
     {{"S:\\Sys\\s1.pid", "c1", 1}, {"", "c2", 1}, {"", "c3", 2}}},
    {"file texts that are not plain file names give no path",
     "E1",
     {{"..\\..\\x.pid", "c1"}, {"/etc/passwd", "c2"}, {"..", "c3"}, {"a/b.pid", "c4"}},
     {{"*..", "c2"}, {"*sub\\u.pid", "c9"}},
     {{"../p.pid", "c4"}},
     {{"", "c1", 1}, {"", "c2", 2}, {"", "c3", 1}, {"", "c4", 3}, {"", "c9", 2}}},
};

TEST(DefaultMerge, LevelsCombineAsTheRulesSay) {
    for (const MergeCase& c : kCases) {
        SCOPED_TRACE(c.what);
        auto system = Level(c.component, c.system);
        auto user = Level(c.component, c.user);
        auto project = Level(c.component, c.project);
        CDroskComponent merged;
        // The target starts with an unrelated entry and no name, so the checks below also prove
        // that the merge replaces old contents instead of adding to them.
        merged.InsertItem("left.pid", "old", nullptr);
        MergeDefaultLevels(&merged, project.get(), kProj, user.get(), kUser, system.get(), kSys, c.component);
        EXPECT_STREQ(merged.GetName(), c.component);
        EXPECT_EQ(Entries(merged), c.expected);
    }
}

TEST(DefaultMerge, UserOnlyConditionsCountForTheNamedGroupsOnly) {
    struct GroupCase {
        const char* component;
        bool counted;
    };
    // Y and C count as whole names, which is why YC does not. D and E count as first letters and
    // only in upper case, so D1 is in and d1 is out, although y is accepted.
    const GroupCase cases[] = {{"Y", true},  {"y", true},   {"C", true},   {"D1", true},  {"E7", true},
                               {"X", false}, {"d1", false}, {"e7", false}, {"YC", false}, {"", false}};
    for (const GroupCase& c : cases) {
        auto system = Level(c.component, {{"s1.pid", "c1"}});
        auto user = Level(c.component, {{"*u9.pid", "c9"}});
        CDroskComponent merged;
        MergeDefaultLevels(&merged, nullptr, kProj, user.get(), kUser, system.get(), kSys, c.component);
        // The system entry is expected either way; only the user's c9 depends on the group.
        std::vector<Merged> expected = {{"S:\\Sys\\s1.pid", "c1", 1}};
        if (c.counted)
            expected.push_back({"U:\\User\\u9.pid", "c9", 2});
        EXPECT_EQ(Entries(merged), expected) << c.component;
    }
}

TEST(DefaultMerge, NullFoldersLeaveTheFileNameAlone) {
    auto system = Level("P", {{"s1.pid", "c1"}, {"s2.pid", "c2"}});
    auto user = Level("P", {{"*u.pid", "c1"}});
    CDroskComponent merged;
    // Without a folder the result is the bare name with no separator in front, but the star is
    // still removed: *u.pid becomes u.pid.
    MergeDefaultLevels(&merged, nullptr, nullptr, user.get(), nullptr, system.get(), nullptr, "P");
    EXPECT_EQ(Entries(merged), (std::vector<Merged>{{"u.pid", "c1", 2}, {"s2.pid", "c2", 1}}));
}

TEST(DefaultMerge, RequiredArgumentsMissingLeaveTheTargetUntouched) {
    CDroskComponent merged;
    merged.SetName("keep");
    merged.InsertItem("k.pid", "k", nullptr);
    EXPECT_EQ(MergeDefaultComponent(nullptr, "", "", "", "", "", "", "P"), 0);
    // A null system path is refused, while an empty one is accepted further down as a table that
    // adds nothing. Null is allowed for the project and user paths and for the folders.
    EXPECT_EQ(MergeDefaultComponent(&merged, "", "", "", "", nullptr, "", "P"), 0);
    EXPECT_EQ(MergeDefaultComponent(&merged, "", "", "", "", "", "", nullptr), 0);
    // The refused calls must return before the target is renamed or emptied.
    EXPECT_STREQ(merged.GetName(), "keep");
    ASSERT_EQ(merged.GetItemCount(), 1);
    // Tables that are missing or unnamed contribute nothing.
    EXPECT_EQ(MergeDefaultComponent(&merged, nullptr, nullptr, nullptr, nullptr, "", nullptr, "P"), 1);
    // Success says that the merge ran, not that it found something: the old entry is gone, the
    // name is set and the list is empty.
    EXPECT_STREQ(merged.GetName(), "P");
    EXPECT_EQ(merged.GetItemCount(), 0);
}

TEST(DefaultMerge, NameTestsDecideWhoMayHaveConditionsOfItsOwn) {
    struct NameCase {
        const char* name;
        int newItem;
        int newDefaultItem;
    };
    // The two tests accept different names. The first takes only the single letters Y and C in
    // either case, so YY fails. The second looks at an upper-case D or E in front and ignores what
    // follows, so Dy passes while d1 and CD do not. No name here passes both.
    const NameCase cases[] = {
        {"Y", 1, 0},  {"y", 1, 0},  {"C", 1, 0},  {"c", 1, 0},  {"YY", 0, 0}, {"X", 0, 0},  {"", 0, 0},
        {"D1", 0, 1}, {"E5", 0, 1}, {"d1", 0, 0}, {"e7", 0, 0}, {"Dy", 0, 1}, {"CD", 0, 0},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(HalvoCanAddNewItem(c.name), c.newItem) << c.name;
        EXPECT_EQ(HalvoCanAddNewDefaultItem(c.name), c.newDefaultItem) << c.name;
    }
    EXPECT_EQ(HalvoCanAddNewItem(nullptr), 0);
    EXPECT_EQ(HalvoCanAddNewDefaultItem(nullptr), 0);
}

} // namespace
