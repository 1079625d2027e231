// A fuzzed tree file: loaded, saved, loaded again, it must be the same tree,
// and a file that does not load must never be replaced by a save. Loaded
// once more when its stamp tells any change, changed and saved in place
// (taking the text of what did not change from the file), it is that tree.
#include "fuzz_support.h"
#include "library_fixture.h"

#include <halvo/component.h>

#include "platform/file_stamp.h"

#include <unistd.h>

using namespace halvo_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = ScratchFolder();
    const std::string path = folder + "/MASTER.tbl";
    const std::string again = folder + "/AGAIN.tbl";
    const std::string third = folder + "/THIRD.tbl";
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    WriteBytes(path, bytes);
    ::unlink(again.c_str());
    ::unlink(third.c_str());

    CDroskTree tree;
    if (!tree.CreateTree(path.c_str())) {
        Check(tree.GetRoot() == 0, "a failed load left nodes");
        // Saving over a file that does not load leaves it, unless it is blank.
        CDroskTreeNode root;
        root.SetNodeType(DroskNodeCategory);
        tree.Insert(root, 0, 0);
        const int saved = tree.SaveTree(path.c_str());
        const QByteArray now = ReadBytes(path);
        if (!saved)
            Check(now == QByteArray(bytes.data(), static_cast<int>(bytes.size())),
                  "a failed save changed the file");
        else
            Check(QByteArray(bytes.data(), static_cast<int>(bytes.size())).trimmed().isEmpty(),
                  "a file that does not load was replaced");
        return 0;
    }
    Check(tree.GetRoot() != 0, "a loaded tree has no root");
    const std::string before = DescribeTree(tree);
    Check(tree.SaveTree(again.c_str()) == 1, "a loaded tree cannot be saved");
    CDroskTree back;
    Check(back.CreateTree(again.c_str()) == 1, "a saved tree does not load");
    Check(DescribeTree(back) == before, "the tree changed on its way through a file");
    Check(back.SaveTree(third.c_str()) == 1, "a reloaded tree cannot be saved");
    Check(ReadBytes(third) == ReadBytes(again), "saving the same tree twice gives two files");

    for (int wait = 0; wait < 2000 && CFileStamp::Of(path.c_str()).racy; ++wait)
        ::usleep(500);
    CDroskTree edited;
    Check(edited.CreateTree(path.c_str()) == 1, "a file that loaded once does not load again");
    // The last node renamed: every node before it keeps its text.
    unsigned long long last = edited.GetRoot();
    for (unsigned long long next = last; next;) {
        last = next;
        next = edited.GetFirstChild(last);
        while (next && edited.GetNextSibling(next))
            next = edited.GetNextSibling(next);
    }
    CDroskTreeNode node = edited.GetNodeItem(last);
    node.SetDisplayName("renamed");
    edited.SetNodeItem(last, node);
    Check(edited.SaveTree(path.c_str()) == 1, "a loaded tree cannot be saved in place");
    CDroskTree reread;
    Check(reread.CreateTree(path.c_str()) == 1, "a tree saved in place does not load");
    Check(DescribeTree(reread) == DescribeTree(edited), "a save in place changed the tree");
    return 0;
}
