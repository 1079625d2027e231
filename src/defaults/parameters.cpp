// The parameters on which a component's conditions are written.
#include "component/ascii_text.h"
#include "defaults/default_locations.h"

#include <halvo/component.h>
#include <halvo/halvo.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// At most length - 1 characters and a terminator; nothing for no capacity.
void CopyTerminated(char* buffer, int length, std::string_view text) {
    // A longer text is cut: with length 5, "Units" is stored as "Unit" and the terminator.
    if (!buffer || length <= 0)
        return;
    const size_t count = std::min(text.size(), static_cast<size_t>(length - 1));
    // An empty string_view can have a null data pointer, which memcpy must not be given even for
    // zero bytes.
    if (count > 0)
        std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
}

} // namespace

int HalvoGetParameterList(const char* defaultFile, const char* component, CStrList& list) {
    // The list is emptied before the checks, so a result of 0 leaves it empty.
    list.RemoveAll();
    if (!component)
        return 0;
    const auto found = CDroskDefault::LookUpComponent(defaultFile ? defaultFile : "", component);
    if (found) {
        for (int i = 0; i < found->GetParameterCount(); ++i)
            list.Append(found->GetParameter(i), 0);
        return 1;
    }
    // Reached only when the table gave no component, so parameters from a table take precedence
    // over this built-in pair.
    if (HalvoCanAddNewItem(component)) {
        // The two parameters the set-default dialog writes its conditions on.
        list.Append("CpEquipmentClass", 0);
        list.Append("CpEquipmentType", 0);
        return 1;
    }
    return 0;
}

int HalvoGetParameterList(const char* component, CStrList& list, int vm) {
    const CDefaultLocations at(vm != 0);
    // The system table is asked first and the user table only if that gives 0. The second call
    // empties the list again, so the two results never mix.
    if (int result = HalvoGetParameterList(at.m_szSystemDefaultFile, component, list))
        return result;
    return HalvoGetParameterList(at.m_szUserDefaultFile, component, list);
}

// Splits at the first bar and trims both halves: "Flow | m3/h" gives "Flow" and "m3/h", while
// "a|b|c" gives "a" and "b|c". Either buffer may be null if that half is not wanted; a null text
// leaves both untouched.
void HalvoGetParamNameAndUnits(const char* text, char* name, int nameLength, char* units, int unitsLength) {
    if (!text)
        return;
    const char* bar = std::strchr(text, '|');
    if (!bar) {
        if (name)
            CopyTerminated(name, nameLength, halvo_text::Trim(text));
        // Without a bar the whole text is the name, and units is set to an empty text so that no
        // old content remains.
        if (units)
            CopyTerminated(units, unitsLength, std::string_view());
        return;
    }
    if (name)
        CopyTerminated(name, nameLength, halvo_text::Trim(std::string_view(text, bar - text)));
    if (units)
        CopyTerminated(units, unitsLength, halvo_text::Trim(bar + 1));
}
