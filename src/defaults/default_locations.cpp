/*
 * Fills the six path buffers of CDefaultLocations, a table and a folder for each of the project,
 * user and system levels, with vm choosing between the VM and the PID family of location
 * functions. The member initialisers zero the buffers before the constructor body runs, and the
 * results of the calls are not looked at, so users of the struct have to cope with empty texts.
 */
#include "defaults/default_locations.h"

#include <halvo/halvo.h>

CDefaultLocations::CDefaultLocations(bool vm) {
    if (vm) {
        HalvoGetProjectDefaultVMFile(m_szProjectDefaultFile, sizeof m_szProjectDefaultFile);
        HalvoGetProjectVMPath(m_szProjectFolder, sizeof m_szProjectFolder);
        HalvoGetUserDefaultVMFile(m_szUserDefaultFile, sizeof m_szUserDefaultFile);
        HalvoGetUserVMPath(m_szUserFolder, sizeof m_szUserFolder);
        HalvoGetSysDefaultVMFile(m_szSystemDefaultFile, sizeof m_szSystemDefaultFile);
        HalvoGetSysVMPath(m_szSystemFolder, sizeof m_szSystemFolder);
    } else {
        HalvoGetProjectDefaultPIDFile(m_szProjectDefaultFile, sizeof m_szProjectDefaultFile);
        HalvoGetProjectPIDPath(m_szProjectFolder, sizeof m_szProjectFolder);
        HalvoGetUserDefaultPIDFile(m_szUserDefaultFile, sizeof m_szUserDefaultFile);
        HalvoGetUserPIDPath(m_szUserFolder, sizeof m_szUserFolder);
        HalvoGetSysDefaultPIDFile(m_szSystemDefaultFile, sizeof m_szSystemDefaultFile);
        HalvoGetSysPIDPath(m_szSystemFolder, sizeof m_szSystemFolder);
    }
}
