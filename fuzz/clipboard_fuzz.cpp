// The clipboard between two library controls: fuzzed sequences of copy,
// cut, paste, duplicate, remove and drops, and fuzzed blocks offered as
// drag data. After every step each control's model, view and tree file
// agree, and no file outside the two library folders changes.
#include "fuzz_support.h"
#include "library_fixture.h"

#include "common/read_only_folder.h"
#include "tree/clipboard_block.h"

#include <halvo/tree.h>

#include <QMimeData>

#include <memory>
#include <vector>

using namespace halvo_fuzz;

namespace {

class CFuzzCtrl : public CHalvoCtrl {
public:
    static QMimeData*& Shared() { return m_pOleDataSource; }
};

QTreeWidgetItem* Pick(const CHalvoCtrl& control, uint8_t byte) {
    const std::vector<QTreeWidgetItem*> items = Items(control);
    if (items.empty() || byte == 255)
        return nullptr;
    return items[byte % items.size()];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InitWidgets();
    const std::string root = ScratchFolder() + "/clip";
    ResetFolder(root);
    WriteBytes(root + "/sentinel.txt", "outside");
    LayLibrary(root + "/libA", "Drawings");
    LayLibrary(root + "/libB", "Other");
    auto a = std::make_unique<CFuzzCtrl>();
    auto b = std::make_unique<CFuzzCtrl>();
    const std::string treeA = root + "/libA/MASTER.tbl";
    const std::string treeB = root + "/libB/MASTER.tbl";
    a->CreateTree(treeA.c_str(), (root + "/libA").c_str(), "User", 0, nullptr, 0);
    b->CreateTree(treeB.c_str(), (root + "/libB").c_str(), "System", 0, nullptr, 0);
    CHalvoCtrl* controls[] = {a.get(), b.get()};

    CInput input(data, size);
    for (int step = 0; step < 24 && !input.Empty(); ++step) {
        const uint8_t op = input.Byte();
        CHalvoCtrl* control = controls[op >> 7];
        QTreeWidgetItem* item = Pick(*control, input.Byte());
        switch (op % 9) {
        case 0: {
            // One item, or two together (the same twice, or one below the other, too).
            QTreeWidgetItem* other = Pick(*control, input.Byte());
            if (op & 0x40)
                control->DoCopyItems({item, other}, (op & 0x20) ? HALVO_CLIP_CUT : HALVO_CLIP_COPY);
            else
                control->DoCopy(item, HALVO_CLIP_COPY);
            break;
        }
        case 1:
            if (control->CanCut(item))
                control->DoCut(item);
            break;
        case 2:
            if (control->CanPaste(item))
                control->DoPaste(item);
            break;
        case 3:
            // A paste the rules would refuse must still leave everything whole.
            control->DoPaste(item);
            break;
        case 4:
            if (op & 0x40)
                control->DoDuplicateItems({item, Pick(*control, input.Byte())});
            else if (control->CanDuplicate(item))
                control->DoDuplicate(item);
            break;
        case 5:
            if (control->CanRemove(item))
                control->DoRemove(item);
            break;
        case 6: {
            // A block of fuzzed bytes offered as drag data, then dropped.
            const std::string bytes = input.Text(30);
            QMimeData offered;
            offered.setData(HalvoClipboardFormat(), QByteArray(bytes.data(), static_cast<int>(bytes.size())));
            if (op & 0x40) {
                const std::string items = input.Text(20);
                offered.setData(HalvoClipboardItemsFormat(),
                                QByteArray(items.data(), static_cast<int>(items.size())));
            }
            control->IsValidDropTarget(item, &offered);
            control->SetOperation(input.Byte() & 1);
            if (item && control->IsValidDropTarget(item, CFuzzCtrl::Shared()))
                control->DoPaste(item);
            break;
        }
        case 7: {
            // A block naming fuzzed handles in the shared clipboard.
            CClipboardBlock block;
            block.m_sourceControl = input.Byte() % 4;
            block.m_sourceItem = input.Byte() % 64;
            block.m_nOperation = static_cast<int8_t>(input.Byte()) % 4;
            std::vector<std::uint64_t> more;
            if (op & 0x40)
                more = {input.Byte() % 64u, input.Byte() % 64u};
            ClipboardStore(CFuzzCtrl::Shared(), block, more);
            control->DoPaste(item);
            break;
        }
        case 8: {
            // A paste into a library whose folder takes nothing: it fails
            // and leaves both libraries as they were.
            const std::string before = DescribeModel(*control);
            CReadOnlyFolder readOnly(control == a.get() ? root + "/libA" : root + "/libB");
            if (readOnly.IsReadOnly() && control->CanPaste(item) && control->DoPaste(item) == 0)
                Check(DescribeModel(*control) == before, "a failed paste changed its target");
            break;
        }
        }
        CheckControl(*a);
        CheckControl(*b);
    }
    Check(ReadBytes(root + "/sentinel.txt") == "outside", "a file outside the libraries changed");
    return 0;
}
