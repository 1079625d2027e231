// Another program editing a library's tree file while windows have it open:
// tree_edit_worker TREE_FILE PREFIX COUNT adds the categories PREFIX0 ...
// under the root, each as its own locked read-modify-write of the file.
// It starts when a line arrives on standard input.
#include <halvo/component.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s TREE_FILE PREFIX COUNT\n", argv[0]);
        return 2;
    }
    std::getchar();
    const char* file = argv[1];
    const int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
        CDroskTree tree;
        if (!tree.LockTree(file)) {
            std::fprintf(stderr, "no lock for %d\n", i);
            return 1;
        }
        tree.CreateTree(file);
        CDroskTreeNode node;
        node.SetNodeType(DroskNodeCategory);
        node.SetDisplayName((argv[2] + std::to_string(i)).c_str());
        tree.Insert(node, tree.GetRoot(), 0);
        if (!tree.SaveTree(file)) {
            std::fprintf(stderr, "saving %d failed\n", i);
            return 1;
        }
        tree.UnlockTree();
        // Some room between edits, so that the window's edits fall in between.
        ::usleep(2000);
    }
    return 0;
}
