// The selection step of the default look-ups, over any way of merging the
// levels of a component.
#pragma once

#include <functional>

class CDroskComponent;
class CStrList;

// The file that the merged levels of the component give for the parameter
// values, copied into file as the look-ups copy it; 1 when it was written.
// merge fills a fresh merged component for a component name; a component
// named E... without a file is asked again as D...
int SelectDefaultFile(const char* component, CStrList& names, CStrList& values, char* file, int length,
                      const std::function<void(const char* component, CDroskComponent* merged)>& merge);
