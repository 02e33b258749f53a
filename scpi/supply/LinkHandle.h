// One control of libSupplyLinkProj.so, owned: created on construction, its
// event sink and message hook pointed at std::functions, and on destruction
// the port closed and the control released. Only the library's public header
// is used.
#pragma once

#include <SupplyLinkProj/supplylink.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace ln::scpi {

class LinkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LinkHandle {
public:
    // Throws LinkError when the control cannot be created.
    LinkHandle(std::function<void()> onReceiveData,
               std::function<void(const std::string&)> onMessage);
    ~LinkHandle();
    LinkHandle(const LinkHandle&) = delete;
    LinkHandle& operator=(const LinkHandle&) = delete;

    ISupplyLinkX& operator*() const { return *link_; }
    ISupplyLinkX* operator->() const { return link_; }

    int EventFd() const { return SupplyLinkX_EventFd(link_); }
    void Dispatch() { SupplyLinkX_Dispatch(link_); }
    // SUPPLYLINK_STATE_* flags: a port is open, the port search runs.
    int State() const {
        int32_t state = 0;
        SupplyLinkX_GetLinkState(link_, &state);
        return state;
    }

    // A text of the control as a byte string: each character is one byte.
    static std::string TakeText(BSTR text);
    // The text of the last failure on this thread, or `fallback`.
    static std::string LastErrorText(const std::string& fallback);

private:
    static void Sink(void* context, int32_t dispid, uint16_t* key);
    static void Hook(void* context, const char* text);

    ISupplyLinkX* link_ = nullptr;
    std::function<void()> onReceiveData_;
    std::function<void(const std::string&)> onMessage_;
};

} // namespace ln::scpi
