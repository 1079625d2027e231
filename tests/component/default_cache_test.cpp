#include "common/test_env.h"
#include "component/default_cache.h"
#include "component_test_util.h"
#include "platform/file_stamp.h"

#include <halvo/component.h>

#include <QFile>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

class DefaultCacheTest : public CTestEnv {
protected:
    void SetUp() override {
        CTestEnv::SetUp();
        m_path = Path("PNIDCROS.tbl");
    }

    // A table of components named name0, name1, ... whose one entry names
    // the file "<file><index>.xml".
    void WriteTable(const std::string& path, const std::string& name, int count, const std::string& file) {
        QFile::remove(QString::fromStdString(path));
        CDroskDefault table;
        for (int i = 0; i < count; ++i) {
            CDroskComponent* c = table.AddComponent((name + std::to_string(i)).c_str());
            c->AddParameter("CpEquipmentClass");
            c->InsertItem((file + std::to_string(i) + ".xml").c_str(), "[CpEquipmentClass] == \"A\"",
                          nullptr);
        }
        ASSERT_EQ(table.SaveDefault(path.c_str()), 1);
    }

    // The file of the component's first entry, "" when there is none.
    static std::string FileOf(const std::shared_ptr<const CDroskComponent>& component) {
        return component && component->GetItemCount() > 0 ? component->GetItem(0)->GetFile() : "";
    }

    std::string m_path;
};

// Lines broken by hand: the cache answers as the one-component open does,
// whichever component is asked first and whether it reads the file or its index.
TEST_F(DefaultCacheTest, BrokenLinesAnswerAsTheOneComponentOpen) {
    const QByteArray header = "{\"format\":\"halvo-defaults\",\"version\":1,\"components\":[\n";
    const QByteArray p =
        "{\"name\":\"P\",\"parameters\":[],\"entries\":[{\"file\":\"p.xml\",\"condition\":\"\",\"data\":0}]}";
    const QByteArray q =
        "{\"name\":\"Q\",\"parameters\":[],\"entries\":[{\"file\":\"q.xml\",\"condition\":\"\",\"data\":0}]}";
    const QByteArray brokenR = "{\"name\":\"R\",\"parameters\":[,\"entries\":[]}";
    const QByteArray badEscape = "{\"name\":\"\\x\",\"parameters\":[],\"entries\":[]}";
    const QByteArray escapedS = "{\"name\":\"\\u0053\",\"parameters\":[\"s\"],\"entries\":[]}";
    const QByteArray files[] = {
        header + p + ",\n" + brokenR + ",\n" + q + "\n]}\n",
        header + p + ",\n" + badEscape + ",\n" + q + "\n]}\n",
        header + escapedS + ",\n" + p + ",\n" + badEscape + ",\n" + q + "\n]}\n",
        header + brokenR + "\n]}\n",
    };
    const std::vector<std::vector<const char*>> orders = {
        {"P", "Q", "R", "S", "X"}, {"Q", "R", "P", "X", "S"}, {"R", "S", "Q", "P", "X"}};
    for (const QByteArray& bytes : files) {
        WriteText("PNIDCROS.tbl", bytes);
        WaitUntilSettled(m_path);
        for (const auto& order : orders) {
            CDefaultTableCache keeping;
            CDefaultTableCache reading(std::size_t{64} << 20, 0);
            for (int round = 0; round < 2; ++round) {
                for (const char* name : order) {
                    CDroskDefault one;
                    one.OpenDefault(m_path.c_str(), name);
                    const std::string answer = DescribeComponent(one.GetComponent(name));
                    EXPECT_EQ(DescribeComponent(keeping.GetComponent(m_path.c_str(), name).get()), answer)
                        << bytes.constData() << name;
                    EXPECT_EQ(DescribeComponent(reading.GetComponent(m_path.c_str(), name).get()), answer)
                        << bytes.constData() << name;
                }
            }
        }
    }
}

// Every way the file can change is seen by the next call; as long as it does
// not change, the cache answers without reading it.
TEST_F(DefaultCacheTest, EveryChangeOfTheFileIsSeenByTheNextCall) {
    struct Change {
        const char* what;
        std::function<void()> change;
        std::string expected; // the file of component P0 afterwards
    };
    const std::vector<Change> changes = {
        {"saved by the component (a new file in its place)",
         [&] {
             CDroskDefault table;
             table.OpenDefaultForEdit(m_path.c_str());
             table.GetComponent("P0")->GetItem(0)->SetFile("saved.xml");
             ASSERT_EQ(table.SaveDefault(m_path.c_str()), 1);
         },
         "saved.xml"},
        {"rewritten in place, same size and modification time",
         [&] { RewriteKeepingSizeAndTime("PNIDCROS.tbl", "old0.xml", "new0.xml"); }, "new0.xml"},
        {"removed", [&] { QFile::remove(QString::fromStdString(m_path)); }, ""},
        {"a pipe in its place",
         [&] {
             QFile::remove(QString::fromStdString(m_path));
             ASSERT_EQ(::mkfifo(m_path.c_str(), 0644), 0);
         },
         ""},
    };
    for (const Change& c : changes) {
        CDefaultTableCache cache;
        WriteTable(m_path, "P", 3, "old");
        WaitUntilSettled(m_path);
        ASSERT_EQ(FileOf(cache.GetComponent(m_path.c_str(), "P0")), "old0.xml");
        const auto before = cache.GetStats();
        ASSERT_EQ(FileOf(cache.GetComponent(m_path.c_str(), "p0")), "old0.xml");
        ASSERT_EQ(FileOf(cache.GetComponent(m_path.c_str(), "P2")), "old2.xml");
        EXPECT_EQ(cache.GetStats().hits, before.hits + 2) << c.what;
        EXPECT_EQ(cache.GetStats().reads, before.reads) << c.what;
        c.change();
        EXPECT_EQ(FileOf(cache.GetComponent(m_path.c_str(), "P0")), c.expected) << c.what;
        QFile::remove(QString::fromStdString(m_path));
    }

    // A table that appears where there was none, and one changed right after
    // it was read, maybe within the same tick of the clock.
    CDefaultTableCache cache;
    EXPECT_EQ(cache.GetComponent(m_path.c_str(), "P0"), nullptr);
    WriteTable(m_path, "P", 3, "old");
    EXPECT_EQ(FileOf(cache.GetComponent(m_path.c_str(), "P0")), "old0.xml");
    CStampedFile file;
    ASSERT_TRUE(file.Stat(m_path.c_str()));
    if (file.GetStamp().IsRacy(CFileStamp::NowNs())) {
        // Read so soon after it was written that it was not kept.
        const auto before = cache.GetStats();
        EXPECT_EQ(FileOf(cache.GetComponent(m_path.c_str(), "P1")), "old1.xml");
        EXPECT_EQ(cache.GetStats().reads, before.reads + 1);
    }
    RewriteKeepingSizeAndTime("PNIDCROS.tbl", "old0.xml", "now0.xml");
    EXPECT_EQ(FileOf(cache.GetComponent(m_path.c_str(), "P0")), "now0.xml");
}

TEST_F(DefaultCacheTest, StaysWithinItsMemoryLimit) {
    const std::size_t limit = 256 * 1024;
    CDefaultTableCache cache(limit);
    std::vector<std::string> paths;
    for (int t = 0; t < 12; ++t) {
        paths.push_back(Path("T" + std::to_string(t) + ".tbl"));
        WriteTable(paths.back(), "C", 400, "t" + std::to_string(t) + "_");
    }
    for (const std::string& path : paths)
        WaitUntilSettled(path);
    for (int round = 0; round < 3; ++round) {
        for (size_t t = 0; t < paths.size(); ++t) {
            for (int c = 0; c < 400; c += 7) {
                const std::string name = "C" + std::to_string(c);
                ASSERT_EQ(FileOf(cache.GetComponent(paths[t].c_str(), name.c_str())),
                          "t" + std::to_string(t) + "_" + std::to_string(c) + ".xml");
                ASSERT_LE(cache.GetStats().bytes, limit);
            }
        }
    }
    // The tables used last are the ones kept.
    const auto before = cache.GetStats();
    EXPECT_GT(before.tables, 0u);
    EXPECT_LT(before.tables, paths.size());
    cache.GetComponent(paths.back().c_str(), "C0");
    EXPECT_EQ(cache.GetStats().reads, before.reads);
    cache.GetComponent(paths.front().c_str(), "C0");
    EXPECT_EQ(cache.GetStats().reads, before.reads + 1);

    // A smaller limit lets go of tables at once; none is kept with none.
    cache.SetMemoryLimit(0);
    EXPECT_EQ(cache.GetStats().bytes, 0u);
    EXPECT_EQ(FileOf(cache.GetComponent(paths[3].c_str(), "C5")), "t3_5.xml");
    EXPECT_EQ(cache.GetStats().tables, 0u);
}

// Threads asking at once while another process replaces the table: every
// answer is one version or the other, and the last version wins in the end.
TEST_F(DefaultCacheTest, ThreadsSeeOneVersionOrTheOther) {
    CDefaultTableCache cache(std::size_t{64} << 20, 4096);
    const std::string versions[2] = {Path("a.tbl"), Path("b.tbl")};
    WriteTable(versions[0], "P", 50, "a");
    WriteTable(versions[1], "P", 50, "b");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(versions[0]), QString::fromStdString(m_path)));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; !stop; ++i) {
                const int c = (i * 7 + t) % 50;
                const std::string name = "P" + std::to_string(c);
                const std::string file = FileOf(cache.GetComponent(m_path.c_str(), name.c_str()));
                if (file != "a" + std::to_string(c) + ".xml" && file != "b" + std::to_string(c) + ".xml")
                    ++wrong;
            }
        });
    }
    // Each version put in place in one step, as every save does it; some
    // stay long enough to be kept.
    const std::string next = Path("next.tbl");
    for (int swap = 1; swap <= 40; ++swap) {
        QFile::remove(QString::fromStdString(next));
        ASSERT_TRUE(QFile::copy(QString::fromStdString(versions[swap % 2]), QString::fromStdString(next)));
        ASSERT_EQ(::rename(next.c_str(), m_path.c_str()), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(swap % 3 == 0 ? 60 : 5));
    }
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    // The last one put the first version back.
    EXPECT_EQ(FileOf(cache.GetComponent(m_path.c_str(), "P7")), "a7.xml");
}

} // namespace
