/*
 * Defines the module's one application object and the accessor returning it.
 */
#include "document/halvo_app.h"

CHalvoApp::CHalvoApp() : CWinApp(nullptr) {}

namespace {
CHalvoApp theApp;
}

CHalvoApp& HalvoModuleApp() {
    return theApp;
}
