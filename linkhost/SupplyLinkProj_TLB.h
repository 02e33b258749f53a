// ln::linkhost::TSupplyLinkX: the desktop program's side of the supply link (the
// control class of the same name inside the library is supplylink::TSupplyLinkX).
// The client of the library is the core's (core/SupplyLinkClient.h), the same
// every front end uses; this class adds only what is Qt's: a socket notifier on
// the control's event descriptor that calls its dispatch, so the control's
// events and timers run on the thread that owns this object, and message boxes
// for the control's own messages.
//
// When the library cannot be loaded the constructor throws SupplyLinkError with
// a text for the user.
#pragma once

#include "core/SupplyLinkClient.h"

#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace ln::linkhost {

class TSupplyLinkX : public core::SupplyLinkClient {
public:
    // showMessage empty: a modal message box (standard error without a
    // QApplication). Throws SupplyLinkError when the library cannot be loaded or
    // the control cannot be created.
    explicit TSupplyLinkX(MessageHandler showMessage = {});
    // The same for a host that is told each message's kind (SUPPLYLINK_ERROR_*).
    explicit TSupplyLinkX(KindMessageHandler showMessage);
    ~TSupplyLinkX() override;

    // The socket notifier calls it; a host without a Qt event loop may call it
    // when EventFd() is readable.
    void Dispatch() override;

    // The library's loading, as the core does it (core/LinkLibrary.h).
    static void RegisterLibrary();
    static std::vector<std::string> LibraryCandidates();
    static void SetLibrarySearchPath(std::vector<std::string> candidates);
    static std::string LoadedLibraryPath();

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace ln::linkhost
