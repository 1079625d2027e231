// A library control loaded from a fuzzed tree file: every item has its node,
// the commands' rules answer for every item, and a removal and a new
// category are saved so that the file holds the model.
#include "fuzz_support.h"
#include "library_fixture.h"

#include <halvo/tree.h>

#include <memory>

using namespace halvo_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InitWidgets();
    if (size < 1)
        return 0;
    const std::string folder = ScratchFolder() + "/tree";
    LayLibrary(folder, "Root");
    const std::string tree = folder + "/MASTER.tbl";
    WriteBytes(tree, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const QByteArray given = ReadBytes(tree);
    const bool loads = !DescribeFile(tree).empty();

    auto control = std::make_unique<CHalvoCtrl>();
    const int readOnly = data[0] & 1;
    control->CreateTree(tree.c_str(), folder.c_str(), data[0] & 2 ? "Title" : nullptr, readOnly, nullptr,
                        (data[0] >> 2) & 1);
    Check(ReadBytes(tree) == given, "loading changed the tree file");
    const std::vector<QTreeWidgetItem*> items = Items(*control);
    // The all-files folder follows the root, when there is one.
    Check(!loads || control->GetFilesFolder() != nullptr, "no all-files folder");
    for (QTreeWidgetItem* item : items) {
        control->CanCut(item);
        control->CanCopy(item);
        control->CanPaste(item);
        control->CanDelete(item);
        control->CanRename(item);
        control->CanRemove(item);
        control->CanNewFile(item);
        control->CanNewCategory(item);
        control->CanDuplicate(item);
        control->CanModify(item);
        control->CanProperties(item);
        std::string path, description, symbol, type;
        control->GetProperties(item, path, description, symbol, type);
    }
    // A tree file that does not load is left alone: nothing is saved over it.
    CheckControl(*control, loads);
    if (readOnly || items.empty())
        return 0;
    // A change is saved: the file then holds the model.
    QTreeWidgetItem* chosen = items[static_cast<size_t>(data[0] >> 3) % items.size()];
    if (control->CanRemove(chosen))
        control->DoRemove(chosen);
    else if (control->CanNewCategory(chosen))
        control->DoNewCategory(chosen);
    const QByteArray now = ReadBytes(tree);
    CheckControl(*control, loads || now != given);
    if (!loads && !given.trimmed().isEmpty())
        Check(now == given, "a tree file that does not load was replaced", now.left(200).toStdString());
    // A library without a tree gets a root of its own, never its all-files folder.
    if (!loads && now != given)
        Check(DescribeFile(tree).find("List of All") == std::string::npos, "the all-files folder was saved",
              DescribeFile(tree));
    return 0;
}
