#include "PortNames.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <fstream>

namespace supplylink {

namespace {

// Port order of the families; USB adapters come first.
constexpr const char* kFamilies[] = {"ttyUSB", "ttyACM", "ttyS"};
constexpr int kFamilyCount = 3;

// Family rank and number of a device name, or false for names that are not
// serial devices of a known family ("ttyS1x", "ttyUSB", "tty0").
bool ParseDeviceName(const std::string& name, int& family, unsigned long& number) {
    for (int i = 0; i < kFamilyCount; ++i) {
        const std::string prefix = kFamilies[i];
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(),
                                              [](unsigned char c) { return std::isdigit(c) != 0; }))
            return false;
        family = i;
        number = std::stoul(digits);
        return true;
    }
    return false;
}

bool UartPresent(const std::string& sysTtyDir, const std::string& name) {
    std::ifstream type(sysTtyDir + "/" + name + "/type");
    int value = -1;
    if (!(type >> value))
        return true; // the kernel does not say: assume it is there
    return value != 0;
}

} // namespace

int PortNumberOf(const std::string& portName) {
    std::size_t start = portName.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(portName[start - 1])))
        --start;
    const std::string digits = portName.substr(start);
    if (digits.empty() || digits.size() > 9)
        return -1;
    return std::stoi(digits);
}

void SortSerialDeviceNames(std::vector<std::string>& names) {
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        int familyA = kFamilyCount, familyB = kFamilyCount;
        unsigned long numberA = 0, numberB = 0;
        const bool knownA = ParseDeviceName(a, familyA, numberA);
        const bool knownB = ParseDeviceName(b, familyB, numberB);
        if (knownA != knownB)
            return knownA;
        if (!knownA)
            return a < b;
        if (familyA != familyB)
            return familyA < familyB;
        return numberA < numberB;
    });
}

std::vector<std::string> ListSerialDevices(const std::string& devDir,
                                           const std::string& sysTtyDir) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(devDir.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            int family = 0;
            unsigned long number = 0;
            if (!ParseDeviceName(name, family, number))
                continue;
            if (kFamilies[family] == std::string("ttyS") && !UartPresent(sysTtyDir, name))
                continue;
            names.push_back(name);
        }
        ::closedir(dir);
    }
    SortSerialDeviceNames(names);
    for (std::string& name : names)
        name = devDir + "/" + name;
    return names;
}

std::string ResolvePortDevice(int port) {
    if (port < 1)
        return {};
    const std::string variable = "SUPPLYLINK_COM" + std::to_string(port);
    if (const char* mapped = std::getenv(variable.c_str()))
        return mapped;
    const std::vector<std::string> devices = ListSerialDevices();
    if (static_cast<std::size_t>(port) > devices.size())
        return {};
    return devices[static_cast<std::size_t>(port) - 1];
}

} // namespace supplylink
