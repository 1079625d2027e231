// The one-component look-up against the whole open: for every input and
// every name asked for, the line scan gives the whole parse's answer.
#include "fuzz_support.h"

#include "component/ascii_text.h"
#include "component/default_file.h"

using namespace halvo_fuzz;

namespace {

std::string LineOf(const CDroskComponent* component) {
    std::string line;
    if (component)
        AppendComponentLine(*component, &line);
    return line;
}

// The component GetComponent of the whole open gives: the first of the name.
const CDroskComponent* FirstNamed(const CComponentList& list, std::string_view name) {
    for (const auto& c : list)
        if (halvo_text::EqualsNoCase(c->GetName(), name))
            return c.get();
    return nullptr;
}

void Compare(const char* data, size_t size, bool wholeOk, const CComponentList& whole,
             const std::string& name) {
    CDroskComponent found;
    const EComponentScan scan = ScanDefaultFile(data, size, name, &found);
    if (scan == EComponentScan::NoLayout)
        return; // the caller parses whole
    const CDroskComponent* expected = wholeOk ? FirstNamed(whole, name) : nullptr;
    switch (scan) {
    case EComponentScan::Found:
        Check(wholeOk && expected, "the scan found a component the whole open lacks", name);
        Check(LineOf(&found) == LineOf(expected), "the scan found another component", name);
        break;
    case EComponentScan::Absent:
        Check(wholeOk, "the scan opened a file the whole open refuses", name);
        Check(!expected, "the scan missed a component", name);
        break;
    case EComponentScan::Broken:
        Check(!wholeOk, "the scan refused a file the whole open reads", name);
        break;
    case EComponentScan::NoLayout:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CInput input(data, size);
    const std::string asked = input.CText(40);
    const std::string file = input.Rest();
    CComponentList whole;
    const bool wholeOk = LoadDefaultFile(file.data(), file.size(), &whole);
    if (!wholeOk)
        Check(!HasComponentLineLayout(file.data(), file.size()), "a file that does not parse has the layout");

    Compare(file.data(), file.size(), wholeOk, whole, asked);
    // Every name the file holds, as written and in other letters.
    for (size_t i = 0; i < whole.size() && i < 64; ++i) {
        const std::string name = whole[i]->GetName();
        Compare(file.data(), file.size(), wholeOk, whole, name);
        std::string upper = name;
        for (char& c : upper)
            c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        if (upper != name)
            Compare(file.data(), file.size(), wholeOk, whole, upper);
    }
    return 0;
}
