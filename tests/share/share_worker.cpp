// One machine's editor in the share tests. Each acknowledged edit is
// printed on standard output ("ack NAME") only once it is saved and
// unlocked; counts of refused locks and failed saves go to standard error.
//   share_worker tree FILE PREFIX COUNT       adds categories PREFIX-1.. to the tree
//   share_worker defaults FILE PREFIX COUNT   adds components PREFIX-1.. to the table
//   share_worker system FILE N...             a system table: component M with an
//                                             entry for CpEquipmentClass == K<n>
//   share_worker read-tree FILE               the categories below the root, a line each
//   share_worker read-defaults FILE           the components, a line each; "M=" lines
//                                             give M's entries as CONDITION|FILE
#include <halvo/component.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// An edit is tried until it is saved or this long has passed (a dead share).
constexpr auto kGiveUp = std::chrono::seconds(240);

// A share that went away (its client dropped off) answers nothing again.
bool ShareGone(const char* file) {
    std::string folder = file;
    folder.resize(folder.rfind('/') == std::string::npos ? 0 : folder.rfind('/'));
    struct stat st;
    return !folder.empty() && ::stat(folder.c_str(), &st) != 0 && (errno == ENOTCONN || errno == EIO);
}

struct CStats {
    int refused = 0;
    int failedSaves = 0;
    int unread = 0;
};

void Ack(const std::string& name) {
    const std::string line = "ack " + name + "\n";
    if (::write(1, line.data(), line.size()) < 0)
        std::_Exit(3);
}

// Tries an edit until it is saved, or the share is gone, or it is time to
// give up; attempt returns whether it saved.
template <typename Attempt> bool UntilSaved(const char* file, Attempt attempt) {
    const auto start = Clock::now();
    while (Clock::now() - start < kGiveUp) {
        if (attempt())
            return true;
        if (ShareGone(file))
            return false;
        ::usleep(20 * 1000);
    }
    return false;
}

bool TreeEdit(const char* file, const std::string& name, CStats& stats) {
    return UntilSaved(file, [&] {
        CDroskTree tree;
        if (!tree.LockTree(file)) {
            ++stats.refused;
            return false;
        }
        // A tree that did not load from a file that is there is never saved over it.
        struct stat st;
        if (tree.CreateTree(file) != 1 && ::stat(file, &st) == 0 && st.st_size > 0) {
            ++stats.unread;
            return false;
        }
        unsigned long long root = tree.GetRoot();
        if (!root) {
            CDroskTreeNode top;
            top.SetNodeType(DroskNodeCategory);
            top.SetDisplayName("Library");
            root = tree.Insert(top, 0, 0);
        }
        CDroskTreeNode node;
        node.SetNodeType(DroskNodeCategory);
        node.SetDisplayName(name.c_str());
        tree.Insert(node, root, 0);
        if (tree.SaveTree(file) == 1)
            return true;
        ++stats.failedSaves;
        return false;
    });
}

bool DefaultsEdit(const char* file, const std::string& name, CStats& stats) {
    return UntilSaved(file, [&] {
        CDroskDefault table;
        table.OpenDefaultForEdit(file);
        CDroskComponent* component = table.AddComponent(name.c_str());
        component->InsertItem((name + ".pid").c_str(), "", nullptr);
        if (table.SaveDefault(file) == 1)
            return true;
        ++stats.failedSaves;
        return false;
    });
}

int Edits(bool tree, const char* file, const char* prefix, int count) {
    CStats stats;
    int failed = 0;
    for (int i = 1; i <= count; ++i) {
        const std::string name = std::string(prefix) + "-" + std::to_string(i);
        if (tree ? TreeEdit(file, name, stats) : DefaultsEdit(file, name, stats))
            Ack(name);
        else
            ++failed;
    }
    std::fprintf(stderr, "stats %s refused=%d failed_saves=%d unread=%d given_up=%d\n", prefix, stats.refused,
                 stats.failedSaves, stats.unread, failed);
    return failed ? 1 : 0;
}

int System(const char* file, int argc, char** argv) {
    CDroskDefault table;
    CDroskComponent* m = table.AddComponent("M");
    m->AddParameter("CpEquipmentClass");
    for (int i = 0; i < argc; ++i) {
        const std::string n = argv[i];
        m->InsertItem(("s" + n + ".pid").c_str(), ("[CpEquipmentClass] == \"K" + n + "\"").c_str(), nullptr);
    }
    return table.SaveDefault(file) == 1 ? 0 : 1;
}

int ReadTree(const char* file) {
    CDroskTree tree;
    if (tree.CreateTree(file) != 1)
        return 1;
    for (auto h = tree.GetFirstChild(tree.GetRoot()); h; h = tree.GetNextSibling(h))
        std::printf("%s\n", tree.GetNodeItem(h).GetDisplayName());
    return 0;
}

int ReadDefaults(const char* file) {
    CDroskDefault table;
    if (table.OpenDefault(file) != 1)
        return 1;
    for (int i = 0; i < table.GetComponentCount(); ++i) {
        CDroskComponent* c = table.GetComponentAt(i);
        std::printf("%s\n", c->GetName());
        if (std::strcmp(c->GetName(), "M") == 0)
            for (int e = 0; e < c->GetItemCount(); ++e)
                std::printf("M=%s|%s\n", c->GetItem(e)->GetCondition()->GetCondition(),
                            c->GetItem(e)->GetFile());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if ((mode == "tree" || mode == "defaults") && argc == 5)
        return Edits(mode == "tree", argv[2], argv[3], std::atoi(argv[4]));
    if (mode == "system" && argc >= 3)
        return System(argv[2], argc - 3, argv + 3);
    if (mode == "read-tree" && argc == 3)
        return ReadTree(argv[2]);
    if (mode == "read-defaults" && argc == 3)
        return ReadDefaults(argv[2]);
    std::fprintf(stderr, "usage: share_worker tree|defaults FILE PREFIX COUNT | system FILE N... | "
                         "read-tree FILE | read-defaults FILE\n");
    return 2;
}
