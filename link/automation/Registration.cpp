// Registration: a small "key=value" file in the user's data folder that tells
// other clients where the library is and what it holds. It is written to a
// temporary name and renamed, so a reader never sees half a file.
#include "ErrorInfo.h"
#include "InterfaceText.h"

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

namespace supplylink::automation {
namespace {

std::string DataHome() {
    // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || !*home)
        throw std::runtime_error("The user's home folder is unknown");
    return std::string(home) + "/.local/share";
}

void MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            throw std::runtime_error("Cannot create the folder " + part + ": " +
                                     std::strerror(errno));
        if (slash == std::string::npos)
            return;
    }
}

std::string RegistrationFolder() {
    return DataHome() + "/SupplyLinkProj";
}
std::string RegistrationFile() {
    return RegistrationFolder() + "/SupplyLinkX.reg";
}

std::string LibraryPath() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) || !info.dli_fname)
        throw std::runtime_error("The library cannot find its own file");
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved))
        return resolved;
    return info.dli_fname;
}

} // namespace
} // namespace supplylink::automation

using namespace supplylink::automation;

extern "C" HRESULT DllRegisterServer(void) {
    return Guarded(SELFREG_E_CLASS, [] {
        const std::string folder = RegistrationFolder();
        MakeFolders(folder);
        const std::string file = RegistrationFile();
        const std::string temporary = file + ".tmp" + std::to_string(getpid());
        {
            std::ofstream out(temporary, std::ios::trunc);
            out << "[SupplyLinkX]\n"
                << "CLSID=" << GuidText(CLSID_SupplyLinkX) << "\n"
                << "ProgID=" << SUPPLYLINK_PROGID << "\n"
                << "Library=" << LibraryPath() << "\n"
                << "Version=" << SUPPLYLINK_FILE_VERSION << "\n"
                << "ThreadingModel=Apartment\n"
                << "TypeLib=" << GuidText(LIBID_SupplyLinkProj) << "\n"
                << "Interface=" << GuidText(IID_ISupplyLinkX) << "\n"
                << "Events=" << GuidText(DIID_ISupplyLinkXEvents) << "\n";
            out.close();
            if (!out)
                throw std::runtime_error("Cannot write " + temporary);
        }
        if (std::rename(temporary.c_str(), file.c_str()) != 0) {
            const std::string reason = std::strerror(errno);
            std::remove(temporary.c_str());
            throw std::runtime_error("Cannot write " + file + ": " + reason);
        }
        return S_OK;
    });
}

extern "C" HRESULT DllUnregisterServer(void) {
    return Guarded(SELFREG_E_CLASS, [] {
        const std::string file = RegistrationFile();
        if (std::remove(file.c_str()) != 0 && errno != ENOENT)
            throw std::runtime_error("Cannot remove " + file + ": " + std::strerror(errno));
        // The folder goes too when nothing else lives in it.
        rmdir(RegistrationFolder().c_str());
        return S_OK;
    });
}
