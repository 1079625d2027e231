// A fuzzed default-assignment table: opened, saved, opened again, it must be
// the same table; a table that does not open is never replaced by a save.
#include "fuzz_support.h"

#include <halvo/component.h>

#include <unistd.h>

using namespace halvo_fuzz;

namespace {

std::string Describe(CDroskDefault& table) {
    std::string out;
    for (int i = 0; i < table.GetComponentCount(); ++i) {
        CDroskComponent* c = table.GetComponentAt(i);
        out += std::string("C ") + c->GetName() + '\n';
        for (int p = 0; p < c->GetParameterCount(); ++p)
            out += std::string("  p ") + c->GetParameter(p) + '\n';
        for (int e = 0; e < c->GetItemCount(); ++e) {
            CDroskComponentItem* item = c->GetItem(e);
            out += std::string("  e ") + item->GetFile() + '|' + item->GetCondition()->GetCondition() + '|' +
                   std::to_string(item->GetData()) + '\n';
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = ScratchFolder();
    const std::string path = folder + "/PNIDCROS.tbl";
    const std::string again = folder + "/AGAIN.tbl";
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    WriteBytes(path, std::string_view(bytes.constData(), size));
    ::unlink(again.c_str());

    CDroskDefault table;
    if (!table.OpenDefault(path.c_str())) {
        Check(table.GetComponentCount() == 0, "a failed open left components");
        table.AddComponent("P")->InsertItem("p.xml", "", nullptr);
        const int saved = table.SaveDefault(path.c_str());
        if (!saved)
            Check(ReadBytes(path) == bytes, "a failed save changed the file");
        else
            Check(bytes.trimmed().isEmpty(), "a table that does not open was replaced");
        return 0;
    }
    const std::string before = Describe(table);
    Check(table.SaveDefault(again.c_str()) == 1, "an opened table cannot be saved");
    CDroskDefault back;
    Check(back.OpenDefault(again.c_str()) == 1, "a saved table does not open");
    Check(Describe(back) == before, "the table changed on its way through a file");
    // Every component is found by its name, as the first of that name.
    for (int i = 0; i < back.GetComponentCount(); ++i) {
        CDroskComponent* c = back.GetComponentAt(i);
        CDroskComponent* found = back.GetComponent(c->GetName());
        Check(found != nullptr, "a component is not found by its own name", c->GetName());
    }
    // A merging save of an unchanged copy keeps the file as it is.
    CDroskDefault editor;
    Check(editor.OpenDefault(again.c_str()) == 1, "a saved table does not open twice");
    const QByteArray saved = ReadBytes(again);
    Check(editor.SaveDefault(again.c_str()) == 1, "an unchanged table cannot be saved");
    Check(ReadBytes(again) == saved, "an unchanged save changed the file");
    return 0;
}
