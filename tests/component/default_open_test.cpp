/*
 * Checks that a defaults table gives the same answers however it is opened, and that saves merge
 * instead of overwriting. The first group feeds table bytes to the whole open, the open for one
 * component and the look-up cache, taking the whole open as the reference, then follows look-ups
 * by name through renames, assignments, deletions and merging saves. The second group starts from
 * a table of three components, lets one table object hold an older state while another saves, and
 * compares a summary of the file afterwards. Last comes the edit lock, taken by an open for
 * editing and given back by the save or the destructor.
 */
#include "common/test_env.h"
#include "component/default_cache.h"
#include "component/json_text.h"
#include "component_test_util.h"

#include <halvo/component.h>

#include <QJsonDocument>
#include <QSysInfo>

#include <functional>

namespace {

// Builds table bytes for the comparisons, either through the writer or as raw text that the writer
// would not produce.
class DefaultOpenTest : public CTestEnv {
protected:
    // The component R with a member nested levels deep.
    static QByteArray Nested(int levels) {
        // In a table file the member x lies inside three containers already, the root object, the
        // components array and the component, so the innermost bracket is levels + 3 deep.
        return "{\"name\":\"R\",\"parameters\":[],\"entries\":[],\"x\":" + QByteArray(levels, '[') + "1" +
               QByteArray(levels, ']') + "}";
    }

    // A table as the writer lays it out.
    QByteArray Written(const std::vector<std::string>& names) {
        CDroskDefault d;
        // Names are matched without regard to case, so AddComponent returns the existing component
        // for a second spelling. With "P" and later "p" in the list, P collects the entries of
        // both, and six names make five components.
        for (const std::string& name : names) {
            CDroskComponent* c = d.AddComponent(name.c_str());
            c->AddParameter(("param of " + name).c_str());
            c->InsertItem((name + ".xml").c_str(), ("[Name] == \"" + name + "\"").c_str(), nullptr)
                ->SetData(1);
            c->InsertItem("default.xml", "", nullptr);
        }
        const std::string path = Path("written.tbl");
        // A save merges with the file it finds, so without the removal the components of an
        // earlier call would turn up in this result.
        QFile::remove(QString::fromStdString(path));
        // EXPECT, not ASSERT, because the ASSERT macros return without a value and this method has
        // one to return.
        EXPECT_EQ(d.SaveDefault(path.c_str()), 1);
        return ReadText("written.tbl");
    }
};

// No result is written down per file. The open for one component has to return the same code and
// the same component as the whole open, also where the file is refused, so a new case needs only
// its bytes.
TEST_F(DefaultOpenTest, OneComponentOpenEqualsWholeOpen) {
    const QByteArray plain = Written({"P", "PU", "Odd \"x\" \\ y", "p", "E12", "Q"});
    // Hand-made tables are this header, the components separated by ",\n", and "\n]}\n" to close
    // the array and the root object.
    const QByteArray header = "{\"format\":\"halvo-defaults\",\"version\":1,\"components\":[\n";
    // An intact component that many cases put beside a damaged or unusual one, to show whether
    // trouble elsewhere in the file changes the answer for R.
    const QByteArray line =
        "{\"name\":\"R\",\"parameters\":[],\"entries\":[{\"file\":\"r.xml\",\"condition\":\"\",\"data\":4}]}";
    // The text in what names the case in failure messages, and its first four letters also select
    // the extra check for "deep" below. In the case with data out of range, 2147483648 is one more
    // than a signed 32-bit number can hold.
    struct File {
        const char* what;
        QByteArray bytes;
    } files[] = {
        {"as written", plain},
        {"without final line end", plain.left(plain.size() - 1)},
        {"no components", Written({})},
        {"one component", Written({"R"})},
        {"indented", QJsonDocument::fromJson(plain).toJson(QJsonDocument::Indented)},
        {"compact, other order", QJsonDocument::fromJson(plain).toJson(QJsonDocument::Compact)},
        {"CR LF", QByteArray(plain).replace("\n", "\r\n")},
        {"escaped names", header + "{\"name\":\"\\u0052\",\"parameters\":[],\"entries\":[]},\n" + line +
                              ",\n" + "{\"name\":\"\\\"q\\\"\",\"parameters\":[\"x\"],\"entries\":[]}\n]}\n"},
        {"the same name twice", header + "{\"name\":\"p\",\"parameters\":[],\"entries\":[]},\n" + line +
                                    ",\n{\"name\":\"P\",\"parameters\":[\"second\"],\"entries\":[]}\n]}\n"},
        {"name not first", header + "{\"parameters\":[],\"name\":\"R\",\"entries\":[]}\n]}\n"},
        {"two components on one line",
         header +
             "{\"name\":\"Q\",\"parameters\":[],\"entries\":[]},{\"name\":\"P\",\"parameters\":[],"
             "\"entries\":[{\"file\":\"p.xml\",\"condition\":\"\",\"data\":0}]},\n" +
             line + "\n]}\n"},
        // An entry of R spread over lines, beginning like a component P.
        {"nested text like a component",
         header + "{\"name\":\"R\",\"parameters\":[],\"entries\":[{\"file\":\"r.xml\",\"x\":[]},\n"
                  "{\"name\":\"P\",\"file\":\"wrong.xml\",\"condition\":\"\",\"data\":0},\n"
                  "{\"name\":\"Q\",\"file\":\"q.xml\",\"x\":[]}]}\n]}\n"},
        {"named twice", header + "{\"name\":\"Q\",\"parameters\":[],\"name\":\"P\",\"entries\":[]}\n]}\n"},
        {"named twice, escaped",
         header + "{\"name\":\"Q\",\"parameters\":[],\"n\\u0061me\":\"P\",\"entries\":[]}\n]}\n"},
        // The limit of nesting is the whole file's, two levels above a line's.
        {"deep, within the limit", header + Nested(halvo_json::kMaxJsonDepth - 4) + "\n]}\n"},
        {"too deep", header + line + ",\n" + Nested(halvo_json::kMaxJsonDepth - 3) + "\n]}\n"},
        {"data out of range",
         header + line + ",\n{\"name\":\"Q\",\"entries\":[{\"file\":\"q\",\"data\":2147483648}]}\n]}\n"},
        {"file no text", header + "{\"name\":\"Q\",\"entries\":[{\"file\":1}]},\n" + line + "\n]}\n"},
        {"parameter no text", header + line + ",\n{\"name\":\"Q\",\"parameters\":[null]}\n]}\n"},
        {"name no text", header + line + ",\n{\"name\":\"Q\",\"entries\":[]},\n{\"name\":[]}\n]}\n"},
        {"no UTF-8", header + line + ",\n{\"name\":\"Q\xff\",\"entries\":[]}\n]}\n"},
        {"braces in texts",
         header + "{\"name\":\"Q\",\"parameters\":[\"}]{\\\"\"],\"entries\":[]},\n" + line + "\n]}\n"},
        {"extra member", header + line + "\n],\"note\":1}\n"},
        {"truncated", plain.left(plain.size() - 4)},
        {"later version", QByteArray(plain).replace("\"version\":1", "\"version\":2")},
        {"other format", QByteArray(plain).replace("halvo-defaults", "halvo-tables")},
        {"empty", QByteArray("")},
        {"not JSON", QByteArray("hello\n")},
    };
    // Other spellings in upper and lower case, names that are escaped in the file, an absent name
    // and an empty one. The last is text that looks like the start of a component line and still
    // has to be taken as a plain name.
    const char* names[] = {"P", "p",     "PU",      "pu", "Odd \"x\" \\ y",  "ODD \"X\" \\ Y", "E12", "Q",
                           "R", "\"q\"", "missing", "",   "{\"name\":\"P\"}"};
    for (const File& f : files) {
        WriteText("PNIDCROS.tbl", f.bytes);
        // Equal answers alone would also hold if both opens refused the file, so the case just
        // within the limit must be shown to open. "too deep" does not begin with "deep" and is not
        // checked here.
        if (std::string_view(f.what).substr(0, 4) == "deep") {
            CDroskDefault within;
            EXPECT_EQ(within.OpenDefault(WinPath("PNIDCROS.tbl").c_str()), 1) << f.what;
        }
        const std::string path = WinPath("PNIDCROS.tbl");
        // The look-up cache gives the same answers, from the scan, from the
        // index it makes of a table holding its bytes, and from the index of
        // a table whose lines it reads again.
        WaitUntilSettled(Path("PNIDCROS.tbl"));
        // Both caches are made anew for each file, so the first name of round 0 meets an empty
        // cache and later ones can be answered from what it kept.
        CDefaultTableCache keeping;
        // 64 << 20 is a memory limit of 67108864 bytes. The 0 after it is what makes this the
        // cache that reads lines again instead of holding the bytes.
        CDefaultTableCache reading(std::size_t{64} << 20, 0);
        CDroskDefault whole;
        // The reference for all names and both rounds. It may be a failure, which the opens below
        // then have to report too.
        const int wholeResult = whole.OpenDefault(path.c_str());
        for (int round = 0; round < 2; ++round) {
            for (const char* name : names) {
                // A new object for each name, so that nothing from an earlier open can answer for
                // this one.
                CDroskDefault one;
                EXPECT_EQ(one.OpenDefault(path.c_str(), name), wholeResult) << f.what << " / " << name;
                const std::string answer = DescribeComponent(one.GetComponent(name));
                // For an absent name both look-ups give null, so this also compares the answers
                // for components that are not there.
                EXPECT_EQ(answer, DescribeComponent(whole.GetComponent(name))) << f.what << " / " << name;
                EXPECT_EQ(DescribeComponent(keeping.GetComponent(path.c_str(), name).get()), answer)
                    << f.what << " / " << name << " / " << round;
                EXPECT_EQ(DescribeComponent(reading.GetComponent(path.c_str(), name).get()), answer)
                    << f.what << " / " << name << " / " << round;
            }
        }
        // Opening and looking up must not write. A file that is indented or has CR LF line ends
        // keeps its bytes and is not brought into the writer's layout.
        EXPECT_EQ(ReadText("PNIDCROS.tbl"), f.bytes) << f.what;
    }

    // A line broken by hand breaks the file for both opens alike, whichever
    // component is asked for.
    const QByteArray brokenR = "{\"name\":\"R\",\"parameters\":[,\"entries\":[]}";
    const QByteArray okP = "{\"name\":\"P\",\"parameters\":[],\"entries\":[]}";
    // The damage comes after P in the first file and before it in the second, where \x is no JSON
    // escape. P itself is intact in both, yet asking for it must fail, so an open may not stop
    // with success at the first match.
    for (const QByteArray& bytes :
         {header + okP + ",\n" + brokenR + "\n]}\n",
          header + "{\"name\":\"\\x\",\"parameters\":[],\"entries\":[]},\n" + okP + "\n]}\n"}) {
        WriteText("PNIDCROS.tbl", bytes);
        CDroskDefault whole;
        EXPECT_EQ(whole.OpenDefault(WinPath("PNIDCROS.tbl").c_str()), 0);
        // A refused file leaves the object empty; components read before the damage are not kept.
        EXPECT_EQ(whole.GetComponentCount(), 0);
        for (const char* name : {"r", "P"}) {
            CDroskDefault one;
            EXPECT_EQ(one.OpenDefault(WinPath("PNIDCROS.tbl").c_str(), name), 0) << name;
            EXPECT_EQ(one.GetComponentCount(), 0) << name;
        }
    }
    // The cases above include found components, not only absent ones.
    WriteText("PNIDCROS.tbl", plain);
    CDroskDefault one;
    // "pu" must find PU and not P, whose name is only its beginning.
    ASSERT_EQ(one.OpenDefault(WinPath("PNIDCROS.tbl").c_str(), "pu"), 1);
    ASSERT_NE(one.GetComponent("PU"), nullptr);
    EXPECT_STREQ(one.GetComponent("PU")->GetItem(0)->GetFile(), "PU.xml");
    // The open for one component loads that component alone, though the table holds five.
    EXPECT_EQ(one.GetComponentCount(), 1);
    CDroskDefault missing;
    EXPECT_EQ(missing.OpenDefault(Path("none.tbl").c_str(), "P"), 0);
    // A null path fails like a missing file, while a null name below means no selection and opens
    // the whole table.
    EXPECT_EQ(missing.OpenDefault(nullptr, "P"), 0);
    EXPECT_EQ(missing.OpenDefault(Path("PNIDCROS.tbl").c_str(), nullptr), 1);
    EXPECT_EQ(missing.GetComponentCount(), 5); // "p" is "P"
}

// Components are found by the names they have now, the first of a name
// winning, whatever happened to them since the table was read.
TEST_F(DefaultOpenTest, FindsComponentsByTheirCurrentNames) {
    CDroskDefault d;
    CDroskComponent* a = d.AddComponent("A");
    CDroskComponent* b = d.AddComponent("b");
    // The name exists in another case, so no component is added and the existing one comes back.
    EXPECT_EQ(d.AddComponent("a"), a);
    EXPECT_EQ(d.GetComponent("B"), b);
    // Renaming through the component's own pointer has to reach the table's look-up: the old name
    // stops matching at once and the new one finds the same object.
    b->SetName("C");
    EXPECT_EQ(d.GetComponent("b"), nullptr);
    EXPECT_EQ(d.GetComponent("c"), b);
    // The component first named "b" is now C, so the name B is free and a third component is made.
    CDroskComponent* newB = d.AddComponent("B");
    EXPECT_NE(newB, b);
    // Assignment carries the name along without a call of SetName on the table's component. The
    // look-up has to notice that too: a keeps its address but answers to Z from then on.
    CDroskComponent z;
    z.SetName("Z");
    *a = z;
    EXPECT_EQ(d.GetComponent("A"), nullptr);
    EXPECT_EQ(d.GetComponent("z"), a);
    // A copy is not the table's: renaming it changes nothing there.
    CDroskComponent copy(*d.GetComponent("C"));
    copy.SetName("D");
    EXPECT_EQ(d.GetComponent("D"), nullptr);
    // The three are a, now Z, then b, now C, and the new B. Neither z nor the copy was added.
    EXPECT_EQ(d.GetComponentCount(), 3);

    // Two components of one name in a file: the first is found until it goes.
    const QByteArray header = "{\"format\":\"halvo-defaults\",\"version\":1,\"components\":[\n";
    WriteText("twice.tbl", header + "{\"name\":\"E\",\"parameters\":[\"first\"],\"entries\":[]},\n" +
                               "{\"name\":\"e\",\"parameters\":[\"second\"],\"entries\":[]}\n]}\n");
    CDroskDefault twice;
    ASSERT_EQ(twice.OpenDefault(Path("twice.tbl").c_str()), 1);
    ASSERT_NE(twice.GetComponent("e"), nullptr);
    EXPECT_STREQ(twice.GetComponent("e")->GetParameter(0), "first");
    // Deletes one component, the first of that name, and so uncovers the second, which was hidden
    // until now.
    twice.DeleteComponent("E");
    ASSERT_NE(twice.GetComponent("E"), nullptr);
    EXPECT_STREQ(twice.GetComponent("E")->GetParameter(0), "second");
    // With the second one renamed as well, no component of that name is left, and AddComponent
    // below has to make a new one instead of returning the renamed one.
    twice.GetComponent("e")->SetName("F");
    EXPECT_EQ(twice.GetComponent("e"), nullptr);
    EXPECT_NE(twice.AddComponent("e"), twice.GetComponent("f"));

    // Components a merging save brings in from the file are found too.
    WriteText("merge.tbl", header + "{\"name\":\"G\",\"parameters\":[],\"entries\":[]}\n]}\n");
    CDroskDefault first;
    CDroskDefault second;
    ASSERT_EQ(first.OpenDefault(Path("merge.tbl").c_str()), 1);
    ASSERT_EQ(second.OpenDefault(Path("merge.tbl").c_str()), 1);
    // Asked before the save on purpose: a look-up that found nothing must not hide the H that the
    // merge brings in later.
    EXPECT_EQ(second.GetComponent("H"), nullptr);
    first.AddComponent("H");
    ASSERT_EQ(first.SaveDefault(Path("merge.tbl").c_str()), 1);
    second.AddComponent("I");
    ASSERT_EQ(second.SaveDefault(Path("merge.tbl").c_str()), 1);
    EXPECT_NE(second.GetComponent("h"), nullptr);
    EXPECT_NE(second.GetComponent("G"), nullptr);
}

// Each test starts from a file with the components A, B and C, whose only entries name A0.xml,
// B0.xml and C0.xml. The digit in a file name tells which edit an entry comes from.
class DefaultMergeTest : public CTestEnv {
protected:
    // m_path must be set before WriteBase, which saves to it.
    void SetUp() override {
        CTestEnv::SetUp();
        m_path = WinPath("PNIDCROS.tbl");
        WriteBase();
    }

    void WriteBase() {
        // An object that never read the file adds to what it finds there. Without the removal, the
        // component n of one case in WholeComponentsDecide would still be in the summary of the
        // next.
        QFile::remove(QString::fromStdString(Path("PNIDCROS.tbl")));
        CDroskDefault d;
        for (const char* name : {"A", "B", "C"})
            d.AddComponent(name)->InsertItem((std::string(name) + "0.xml").c_str(), "", nullptr);
        ASSERT_EQ(d.SaveDefault(m_path.c_str()), 1);
    }

    // "A:A0.xml B:B1.xml" of the file as it is now.
    std::string Summary() {
        // A new object reads the table again, so the summary shows what is on disk and not what an
        // editor holds in memory. Components come in file order, which the expected texts rely on.
        CDroskDefault d;
        d.OpenDefault(m_path.c_str());
        std::string out;
        for (int i = 0; i < d.GetComponentCount(); ++i) {
            CDroskComponent* c = d.GetComponentAt(i);
            out += out.empty() ? "" : " ";
            // A component without entries is shown as "-", as in "D:-".
            out += std::string(c->GetName()) + ":" + (c->GetItemCount() ? c->GetItem(0)->GetFile() : "-");
        }
        return out;
    }

    // Changes the first entry only, so the component must have one. When the component is missing,
    // the ASSERT leaves this helper but not the test that called it.
    static void SetFile(CDroskDefault& d, const char* component, const char* file) {
        CDroskComponent* c = d.GetComponent(component);
        ASSERT_NE(c, nullptr) << component;
        c->GetItem(0)->SetFile(file);
    }

    // The lock shows as a file beside the table, with the same base name and the ending .lck.
    bool LockExists() const { return FileExists("PNIDCROS.lck"); }

    std::string m_path;
};

// A save compares three states: the table as this object last read or saved it, the object now,
// and the file now. What changed here is written; for the rest the file decides.
TEST_F(DefaultMergeTest, ChangesOfOtherEditorsToOtherComponentsSurvive) {
    CDroskDefault first;
    CDroskDefault second;
    ASSERT_EQ(first.OpenDefault(m_path.c_str()), 1);
    ASSERT_EQ(second.OpenDefault(m_path.c_str()), 1);
    SetFile(first, "A", "A1.xml");
    first.AddComponent("D")->InsertItem("D1.xml", "", nullptr);
    first.DeleteComponent("C");
    SetFile(second, "B", "B2.xml");
    second.AddComponent("E")->InsertItem("E2.xml", "", nullptr);
    // Callers may hold pointers to components across a save, so the address is compared after the
    // merge.
    CDroskComponent* kept = second.GetComponent("B");

    ASSERT_EQ(first.SaveDefault(m_path.c_str()), 1);
    EXPECT_EQ(Summary(), "A:A1.xml B:B0.xml D:D1.xml");
    // This object still holds A0.xml and C as it read them. Both are unchanged here, so the file
    // wins: A1.xml stays, C stays deleted and D is taken in, while B2.xml and E come from this
    // object.
    ASSERT_EQ(second.SaveDefault(m_path.c_str()), 1);
    EXPECT_EQ(Summary(), "A:A1.xml B:B2.xml D:D1.xml E:E2.xml");

    // The saver now holds what the file holds; its own components kept their addresses.
    CDroskDefault reread;
    reread.OpenDefault(m_path.c_str());
    EXPECT_EQ(DescribeDefaults(second), DescribeDefaults(reread));
    EXPECT_EQ(second.GetComponent("B"), kept);
    EXPECT_EQ(second.GetComponent("C"), nullptr);

    // A second save of the same object merges against what it saved.
    SetFile(first, "D", "D3.xml");
    // The first object still has B0.xml in memory and has never seen E. Measured against its own
    // last save only D differs, so B2.xml and E survive.
    ASSERT_EQ(first.SaveDefault(m_path.c_str()), 1);
    EXPECT_EQ(Summary(), "A:A1.xml B:B2.xml D:D3.xml E:E2.xml");

    // A file removed or emptied meanwhile gets all this object holds.
    for (const QByteArray& meanwhile : {QByteArray(), QByteArray("\n")}) {
        CDroskDefault again;
        ASSERT_EQ(again.OpenDefault(m_path.c_str()), 1);
        QFile::remove(QString::fromStdString(Path("PNIDCROS.tbl")));
        // The null array stands for a file that stays removed; the other one puts a file with
        // nothing but a line end in its place.
        if (!meanwhile.isNull())
            WriteText("PNIDCROS.tbl", meanwhile);
        // Nothing was changed in this object, so by the usual rule the components missing from the
        // file would count as deleted by another editor. A missing or empty file is the exception,
        // or the whole table would be lost.
        ASSERT_EQ(again.SaveDefault(m_path.c_str()), 1);
        EXPECT_EQ(Summary(), "A:A1.xml B:B2.xml D:D3.xml E:E2.xml");
    }
}

// The unit of a merge is the component, not its entries. Kept components stay in file order, and
// those the file lacks go to the end, which is why B comes after C when it returns. In the rename
// case B is gone from the second object and Z is new to it, so the file loses B and gains
// Z:B0.xml.
TEST_F(DefaultMergeTest, WholeComponentsDecide) {
    using Edit = std::function<void(CDroskDefault&)>;
    struct Case {
        const char* what;
        Edit first; // saves first
        Edit second;
        const char* expected;
    } cases[] = {
        {"both change one component: the later save wins it",
         [](CDroskDefault& d) { SetFile(d, "A", "A1.xml"); },
         [](CDroskDefault& d) { SetFile(d, "A", "A2.xml"); }, "A:A2.xml B:B0.xml C:C0.xml"},
        {"a stale copy never overwrites another's change",
         [](CDroskDefault& d) { SetFile(d, "A", "A1.xml"); },
         [](CDroskDefault& d) { SetFile(d, "B", "B2.xml"); }, "A:A1.xml B:B2.xml C:C0.xml"},
        {"a deletion by another stays", [](CDroskDefault& d) { d.DeleteComponent("B"); },
         [](CDroskDefault& d) { SetFile(d, "C", "C2.xml"); }, "A:A0.xml C:C2.xml"},
        {"a component changed here comes back after another deleted it",
         [](CDroskDefault& d) { d.DeleteComponent("B"); },
         [](CDroskDefault& d) { SetFile(d, "B", "B2.xml"); }, "A:A0.xml C:C0.xml B:B2.xml"},
        {"a deletion here wins over another's change", [](CDroskDefault& d) { SetFile(d, "B", "B1.xml"); },
         [](CDroskDefault& d) { d.DeleteComponent("b"); }, "A:A0.xml C:C0.xml"},
        {"both add the same name: the later save wins",
         [](CDroskDefault& d) { d.AddComponent("N")->InsertItem("N1.xml", "", nullptr); },
         [](CDroskDefault& d) { d.AddComponent("n")->InsertItem("N2.xml", "", nullptr); },
         "A:A0.xml B:B0.xml C:C0.xml n:N2.xml"},
        {"an unchanged save keeps everything", [](CDroskDefault& d) { SetFile(d, "C", "C1.xml"); },
         [](CDroskDefault&) {}, "A:A0.xml B:B0.xml C:C1.xml"},
        {"a renamed component is a deletion and an addition",
         [](CDroskDefault& d) { SetFile(d, "A", "A1.xml"); },
         [](CDroskDefault& d) { d.GetComponent("B")->SetName("Z"); }, "A:A1.xml C:C0.xml Z:B0.xml"},
    };
    for (const Case& c : cases) {
        WriteBase();
        CDroskDefault first;
        CDroskDefault second;
        // Both objects read the table before either one saves, so the second always saves from a
        // state that is out of date.
        ASSERT_EQ(first.OpenDefault(m_path.c_str()), 1);
        ASSERT_EQ(second.OpenDefault(m_path.c_str()), 1);
        c.first(first);
        c.second(second);
        ASSERT_EQ(first.SaveDefault(m_path.c_str()), 1) << c.what;
        ASSERT_EQ(second.SaveDefault(m_path.c_str()), 1) << c.what;
        EXPECT_EQ(Summary(), c.expected) << c.what;
    }
}

// When merging, a component has to be paired with the one of exactly the same spelling first, or
// the change to e would land on E or one of the two would vanish.
TEST_F(DefaultMergeTest, NamesThatDifferOnlyInCaseStayTwoComponents) {
    // Only a hand-made file holds both; a merging save keeps every one.
    const QByteArray header = "{\"format\":\"halvo-defaults\",\"version\":1,\"components\":[\n";
    const auto component = [](const char* name, const char* file) {
        // Starting with a QByteArray makes each + join text; two plain character pointers cannot
        // be added.
        return QByteArray("{\"name\":\"") + name + "\",\"parameters\":[],\"entries\":[{\"file\":\"" + file +
               "\",\"condition\":\"\",\"data\":0}]}";
    };
    WriteText("PNIDCROS.tbl", header + component("A", "A0.xml") + ",\n" + component("E", "E0.xml") + ",\n" +
                                  component("e", "e0.xml") + "\n]}\n");
    CDroskDefault first;
    CDroskDefault second;
    ASSERT_EQ(first.OpenDefault(m_path.c_str()), 1);
    ASSERT_EQ(second.OpenDefault(m_path.c_str()), 1);
    SetFile(first, "A", "A1.xml");
    // Checked before index 2 is used. The index is needed because a look-up of "e" finds E, the
    // first of the two.
    ASSERT_EQ(second.GetComponentCount(), 3);
    second.GetComponentAt(2)->GetItem(0)->SetFile("e2.xml");
    ASSERT_EQ(first.SaveDefault(m_path.c_str()), 1);
    EXPECT_EQ(Summary(), "A:A1.xml E:E0.xml e:e0.xml");
    ASSERT_EQ(second.SaveDefault(m_path.c_str()), 1);
    EXPECT_EQ(Summary(), "A:A1.xml E:E0.xml e:e2.xml");

    // The same when the first of the two changes and another editor saved meanwhile.
    CDroskDefault third;
    ASSERT_EQ(third.OpenDefault(m_path.c_str()), 1);
    // The look-up by name reaches E, the first of the pair. The save of the other editor below
    // makes this object's state old, so its own save has to merge.
    SetFile(third, "E", "E3.xml");
    CDroskDefault other;
    ASSERT_EQ(other.OpenDefault(m_path.c_str()), 1);
    SetFile(other, "A", "A4.xml");
    ASSERT_EQ(other.SaveDefault(m_path.c_str()), 1);
    ASSERT_EQ(third.SaveDefault(m_path.c_str()), 1);
    EXPECT_EQ(Summary(), "A:A4.xml E:E3.xml e:e2.xml");
}

// Components that were not loaded must not be taken for deleted ones. Only what the object has
// read and no longer holds counts as a deletion.
TEST_F(DefaultMergeTest, OneComponentOpenSavesWithoutLosingTheRest) {
    CDroskDefault one;
    ASSERT_EQ(one.OpenDefault(m_path.c_str(), "b"), 1);
    SetFile(one, "B", "B5.xml");
    one.AddComponent("F")->InsertItem("F5.xml", "", nullptr);
    ASSERT_EQ(one.SaveDefault(m_path.c_str()), 1);
    EXPECT_EQ(Summary(), "A:A0.xml B:B5.xml C:C0.xml F:F5.xml");

    CDroskDefault drop;
    ASSERT_EQ(drop.OpenDefault(m_path.c_str(), "C"), 1);
    // C was loaded and then removed, so the save deletes it from the file; A, B and F were not
    // loaded and stay.
    drop.DeleteComponent("C");
    ASSERT_EQ(drop.SaveDefault(m_path.c_str()), 1);
    EXPECT_EQ(Summary(), "A:A0.xml B:B5.xml F:F5.xml");

    // An object that never read the file adds to it.
    CDroskDefault fresh;
    // "a" matches the A in the file. It replaces the whole component in its old place and brings
    // its own spelling, hence "a:A9.xml" at the front.
    fresh.AddComponent("a")->InsertItem("A9.xml", "", nullptr);
    ASSERT_EQ(fresh.SaveDefault(m_path.c_str()), 1);
    EXPECT_EQ(Summary(), "a:A9.xml B:B5.xml F:F5.xml");
}

TEST_F(DefaultMergeTest, EditLockLastsFromOpenToSave) {
    EXPECT_FALSE(LockExists());
    {
        CDroskDefault edit;
        ASSERT_EQ(edit.OpenDefaultForEdit(m_path.c_str()), 1);
        EXPECT_TRUE(LockExists());
        SetFile(edit, "A", "A1.xml");
        // The save ends the edit and gives the lock back, although the object lives on.
        ASSERT_EQ(edit.SaveDefault(m_path.c_str()), 1);
        EXPECT_FALSE(LockExists());
        // A later save locks only while it saves.
        SetFile(edit, "A", "A2.xml");
        ASSERT_EQ(edit.SaveDefault(m_path.c_str()), 1);
        EXPECT_FALSE(LockExists());
        // Locked again and not saved this time, so it is the destructor at the end of the block
        // that must remove the lock file.
        ASSERT_EQ(edit.OpenDefaultForEdit(m_path.c_str()), 1);
        EXPECT_TRUE(LockExists());
        // Readers never wait for it.
        CDroskDefault reader;
        EXPECT_EQ(reader.OpenDefault(m_path.c_str()), 1);
        EXPECT_EQ(reader.OpenDefault(m_path.c_str(), "A"), 1);
    }
    EXPECT_FALSE(LockExists());
    // A2.xml is from the last save; the open for editing that followed wrote nothing.
    EXPECT_EQ(Summary(), "A:A2.xml B:B0.xml C:C0.xml");

    // Two editors of one table in this process share the lock: neither
    // waits for the other, and their saves merge.
    {
        CDroskDefault one;
        CDroskDefault two;
        ASSERT_EQ(one.OpenDefaultForEdit(m_path.c_str()), 1);
        ASSERT_EQ(two.OpenDefaultForEdit(m_path.c_str()), 1);
        one.AddComponent("X")->InsertItem("X1.xml", "", nullptr);
        two.AddComponent("Y")->InsertItem("Y1.xml", "", nullptr);
        // Gives back only this editor's share of the lock. The file must stay until the second
        // editor has saved too.
        EXPECT_EQ(one.SaveDefault(m_path.c_str()), 1);
        EXPECT_TRUE(LockExists()); // still held by the other editor
        // This object read the table before X was saved, so X reaches the final file by merging.
        EXPECT_EQ(two.SaveDefault(m_path.c_str()), 1);
        EXPECT_FALSE(LockExists());
    }
    EXPECT_EQ(Summary(), "A:A2.xml B:B0.xml C:C0.xml X:X1.xml Y:Y1.xml");

    // A lock file left behind by a process that died is taken over.
    WriteText("PNIDCROS.lck", "999999999\nghost\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    // The name of this machine in the lock file matters: whether a process still runs can only be
    // judged on its own host. The open must then succeed instead of failing on the file it finds.
    CDroskDefault edit;
    ASSERT_EQ(edit.OpenDefaultForEdit(m_path.c_str()), 1);
    SetFile(edit, "C", "C1.xml");
    ASSERT_EQ(edit.SaveDefault(m_path.c_str()), 1);
    EXPECT_EQ(Summary(), "A:A2.xml B:B0.xml C:C1.xml X:X1.xml Y:Y1.xml");
    // The lock that was taken over is given back like one's own, so no file is left behind.
    EXPECT_FALSE(LockExists());
}

} // namespace
