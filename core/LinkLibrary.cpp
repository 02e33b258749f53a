#include "core/LinkLibrary.h"

#include "linkhost/SupplyLinkHost.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

namespace ln::core {
namespace {

std::mutex gLoadMutex;
LinkLibrary gLibrary;                 // filled once, under gLoadMutex
std::vector<std::string> gSearchPath; // replaces the default list when not empty

bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

template <typename F> bool Resolve(void* handle, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(handle, name));
    return function != nullptr;
}

// The folder of the running program, "" when the system does not say.
std::string ProgramFolder() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    const std::string program(path, static_cast<std::size_t>(length));
    const std::size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

// Where the library is looked for; the caller holds gLoadMutex.
std::vector<std::string> CandidatesLocked() {
    if (!gSearchPath.empty())
        return gSearchPath;
    std::vector<std::string> folders;
    const std::string programFolder = ProgramFolder();
    if (!programFolder.empty())
        folders.push_back(programFolder);
#ifdef LN_SUPPLYLINK_BUILD_LIBDIR
    folders.push_back(LN_SUPPLYLINK_BUILD_LIBDIR);
#endif
#ifdef LN_SUPPLYLINK_INSTALL_LIBDIR
    folders.push_back(LN_SUPPLYLINK_INSTALL_LIBDIR);
#endif
    std::vector<std::string> candidates;
    for (const std::string& folder : folders) {
        candidates.push_back(folder + "/" SUPPLYLINK_LIBRARY_NAME);
        candidates.push_back(folder + "/libSupplyLinkProj.so");
    }
    return candidates;
}

} // namespace

const LinkLibrary& LoadLinkLibrary() {
    std::lock_guard<std::mutex> lock(gLoadMutex);
    if (!gLibrary.path.empty())
        return gLibrary;
    std::string reasons;
    const std::vector<std::string> candidates = CandidatesLocked();
    for (const std::string& candidate : candidates) {
        if (!FileExists(candidate))
            continue;
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            reasons += std::string("\n") + dlerror();
            continue;
        }
        LinkLibrary library;
        library.path = candidate;
        if (!Resolve(handle, "SupplyLinkX_Create", library.create) ||
            !Resolve(handle, "SupplyLinkX_SetEventSink", library.setEventSink) ||
            !Resolve(handle, "SupplyLinkX_EventFd", library.eventFd) ||
            !Resolve(handle, "SupplyLinkX_Dispatch", library.dispatch) ||
            !Resolve(handle, "SupplyLinkX_SetMessageKindHook", library.setMessageHook) ||
            !Resolve(handle, "SupplyLinkX_GetLinkState", library.getLinkState) ||
            !Resolve(handle, "SupplyLink_GetErrorInfo", library.getErrorInfo) ||
            !Resolve(handle, "SupplyLink_FreeString", library.freeString) ||
            !Resolve(handle, "SupplyLink_StringLen", library.stringLen) ||
            !Resolve(handle, "DllRegisterServer", library.registerServer)) {
            reasons += "\n" + candidate + " is not a supply link library (" + dlerror() + ")";
            dlclose(handle);
            continue;
        }
        Resolve(handle, "SupplyLinkX_GetPortFindings", library.getPortFindings);
        gLibrary = library;
        return gLibrary;
    }
    if (reasons.empty()) {
        reasons = "\nIt was looked for in:";
        for (const std::string& candidate : candidates)
            reasons += "\n" + candidate;
    }
    throw SupplyLinkError(
        "The supply link library " SUPPLYLINK_LIBRARY_NAME " could not be loaded." + reasons);
}

void SetLinkLibrarySearchPath(std::vector<std::string> candidates) {
    std::lock_guard<std::mutex> lock(gLoadMutex);
    gSearchPath = std::move(candidates);
}

std::vector<std::string> LinkLibraryCandidates() {
    // The path may be replaced from another thread while a load reads it.
    std::lock_guard<std::mutex> lock(gLoadMutex);
    return CandidatesLocked();
}

std::string LoadedLinkLibraryPath() {
    std::lock_guard<std::mutex> lock(gLoadMutex);
    return gLibrary.path;
}

void RegisterLinkLibrary() {
    try {
        LoadLinkLibrary().registerServer();
    } catch (const SupplyLinkError&) {
        // Creation will say what is wrong.
    }
}

std::string NarrowText(const LinkLibrary& library, BSTR text) {
    std::string bytes;
    const std::uint32_t length = library.stringLen(text);
    bytes.reserve(length);
    for (std::uint32_t i = 0; i < length; ++i)
        bytes.push_back(text[i] <= 0xFF ? static_cast<char>(text[i]) : '?');
    return bytes;
}

} // namespace ln::core
