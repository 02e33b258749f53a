#include "supply/LinkHandle.h"

namespace ln::scpi {

LinkHandle::LinkHandle(std::function<void()> onReceiveData,
                       std::function<void(const std::string&)> onMessage)
    : onReceiveData_(std::move(onReceiveData)), onMessage_(std::move(onMessage)) {
    if (FAILED_HR(SupplyLinkX_Create(&link_)) || link_ == nullptr)
        throw LinkError(LastErrorText("the supply link could not be created"));
    SupplyLinkX_SetEventSink(link_, &LinkHandle::Sink, this);
    SupplyLinkX_SetMessageHook(link_, &LinkHandle::Hook, this);
}

LinkHandle::~LinkHandle() {
    link_->SetCommStop();
    SupplyLinkX_SetEventSink(link_, nullptr, nullptr);
    SupplyLinkX_SetMessageHook(link_, nullptr, nullptr);
    link_->Release();
}

void LinkHandle::Sink(void* context, int32_t dispid, uint16_t*) {
    auto* self = static_cast<LinkHandle*>(context);
    if (dispid == DISPID_SupplyLinkX_OnReceiveData && self->onReceiveData_)
        self->onReceiveData_();
}

void LinkHandle::Hook(void* context, const char* text) {
    auto* self = static_cast<LinkHandle*>(context);
    if (self->onMessage_)
        self->onMessage_(text != nullptr ? text : "");
}

std::string LinkHandle::TakeText(BSTR text) {
    std::string bytes;
    const uint32_t length = SupplyLink_StringLen(text);
    bytes.reserve(length);
    for (uint32_t i = 0; i < length; ++i)
        bytes += static_cast<char>(text[i] & 0xFF);
    SupplyLink_FreeString(text);
    return bytes;
}

std::string LinkHandle::LastErrorText(const std::string& fallback) {
    BSTR description = nullptr;
    if (SupplyLink_GetErrorInfo(&description) == S_OK && description != nullptr) {
        std::string text = TakeText(description);
        if (!text.empty())
            return text;
    }
    return fallback;
}

} // namespace ln::scpi
