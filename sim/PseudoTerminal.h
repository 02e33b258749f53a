// The master side of a pseudo-terminal pair: the simulator holds it, the program
// under test opens the slave as if it were a serial port. Optionally a symlink
// gives the slave a stable name.
#pragma once

#include "sim/LinkClaim.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace ln::sim {

class PseudoTerminalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PseudoTerminal {
public:
    // Opens a raw (no echo, no line editing, no translation) non-blocking master.
    // linkPath: refused while another running simulator serves it; otherwise an
    // existing symlink there is replaced (a leftover of an earlier run) and any
    // other existing file is an error rather than being overwritten.
    explicit PseudoTerminal(const std::string& linkPath = {});
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int MasterFd() const { return master_; }
    const std::string& SlavePath() const { return slavePath_; }
    const std::string& LinkPath() const { return linkPath_; }

    // True while no process holds the slave open after one had it (a hang-up).
    bool HungUp() const;

    // Removes the symlink if it still points at this terminal. Idempotent.
    void RemoveLink();

private:
    int master_ = -1;
    std::string slavePath_;
    std::string linkPath_;
    std::unique_ptr<LinkClaim> claim_; // held while linkPath_ is ours
};

} // namespace ln::sim
