// libSupplyLinkProj.so, loaded at run time rather than linked: a front end
// starts (and can say what is wrong) even where the library is missing, and
// the library can be replaced without rebuilding its clients.
//
// The library is looked for next to the program first, then in the folder the
// build wrote it to, then in the installed library folder. It is loaded once
// per process and stays loaded: controls may be created again after a
// configuration change, and unloading buys nothing.
#pragma once

#include "SupplyLinkProj/supplylink.h"

#include <string>
#include <vector>

namespace ln::core {

// The entry points beside the object that a client needs.
struct LinkLibrary {
    std::string path;
    decltype(&SupplyLinkX_Create) create = nullptr;
    decltype(&SupplyLinkX_SetEventSink) setEventSink = nullptr;
    decltype(&SupplyLinkX_EventFd) eventFd = nullptr;
    decltype(&SupplyLinkX_Dispatch) dispatch = nullptr;
    decltype(&SupplyLinkX_SetMessageKindHook) setMessageHook = nullptr;
    // Optional: a library from before port findings still drives the supply.
    decltype(&SupplyLinkX_GetPortFindings) getPortFindings = nullptr;
    decltype(&SupplyLinkX_GetLinkState) getLinkState = nullptr;
    decltype(&SupplyLink_GetErrorInfo) getErrorInfo = nullptr;
    decltype(&SupplyLink_FreeString) freeString = nullptr;
    decltype(&SupplyLink_StringLen) stringLen = nullptr;
    decltype(&DllRegisterServer) registerServer = nullptr;
};

// Loads the library when needed. Throws SupplyLinkError with a text for the
// user (what was tried) when it cannot be loaded. Thread-safe.
const LinkLibrary& LoadLinkLibrary();

// Where the library is looked for, in order.
std::vector<std::string> LinkLibraryCandidates();
// Replaces that list (empty: back to the default); it counts until a library
// has been loaded.
void SetLinkLibrarySearchPath(std::vector<std::string> candidates);
// The file that was loaded, "" before a load.
std::string LoadedLinkLibraryPath();
// Loads the library when needed and runs its registration entry point. The
// result is not examined and nothing is thrown: a registration that fails
// shows up at creation.
void RegisterLinkLibrary();

// A text of the control as a byte string: its texts are single-byte, one
// character per byte.
std::string NarrowText(const LinkLibrary& library, BSTR text);

} // namespace ln::core
