// The largest single allocation made through operator new while a probe is open,
// to show that a reader keeps what it reads bounded. Counts every thread's
// allocations; open one probe at a time.
#pragma once

#include <cstddef>

namespace ln::test {

class AllocationProbe {
public:
    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    std::size_t Largest() const;
};

} // namespace ln::test
