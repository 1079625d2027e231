// Merging the project, user and system levels of one component's default
// assignments into a single list of entries with their level codes.
#pragma once

class CDroskComponent;

// Level codes kept as the data value of each merged entry.
enum { DefaultLevelSystem = 1, DefaultLevelUser = 2, DefaultLevelProject = 3 };

// Fills merged (emptied first) from the three tables. 0 when merged,
// systemDefaultFile or component is null; merged is then untouched.
int MergeDefaultComponent(CDroskComponent* merged, const char* projectDefaultFile, const char* projectFolder,
                          const char* userDefaultFile, const char* userFolder, const char* systemDefaultFile,
                          const char* systemFolder, const char* component);

// The merge over components already looked up (any of P, U, S may be null).
void MergeDefaultLevels(CDroskComponent* merged, const CDroskComponent* project, const char* projectFolder,
                        const CDroskComponent* user, const char* userFolder, const CDroskComponent* system,
                        const char* systemFolder, const char* component);
