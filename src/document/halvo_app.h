// The module object: makes the module a framework module; it adds nothing.
#pragma once

#include <halvo/framework.h>

class CHalvoApp : public CWinApp {
public:
    CHalvoApp();
};

// The module's one object, constructed when the module is loaded.
CHalvoApp& HalvoModuleApp();
