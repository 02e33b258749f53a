#include "server/ServerLoop.h"

#include "supply/ControllerLoop.h"

#include <cerrno>
#include <poll.h>
#include <vector>

namespace ln::scpi {

void RunServer(ScpiServer& server, SupplyController& controller, int stopFd) {
    std::vector<pollfd> fds;
    while (true) {
        controller.Tick();
        server.Service();
        fds.clear();
        fds.push_back({stopFd, POLLIN, 0});
        fds.push_back({controller.EventFd(), POLLIN, 0});
        server.AppendPollFds(fds);
        const int ready = poll(fds.data(), fds.size(), PollTimeout(controller.NextDeadline()));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if ((fds[0].revents & POLLIN) != 0)
            return;
        if ((fds[1].revents & POLLIN) != 0)
            controller.Dispatch();
        server.HandleReady(fds, 2);
    }
}

} // namespace ln::scpi
