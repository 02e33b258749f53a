#include "LinkTestSupport.h"

#include "EventPump.h"

namespace ln::test {

bool PumpUntil(supplylink::TSupplyLinkX& link, const std::function<bool()>& done,
               std::chrono::milliseconds timeout) {
    return ln::test::DispatchUntil([&link] { return link.EventFd(); }, [&link] { link.Dispatch(); },
                                   done, std::chrono::steady_clock::now() + timeout);
}

void PumpFor(supplylink::TSupplyLinkX& link, std::chrono::milliseconds window) {
    PumpUntil(
        link, [] { return false; }, window);
}

LinkUnderTest::LinkUnderTest(std::map<int, std::string> portMap,
                             std::function<bool(int, supplylink::LineCounters&)> readLineCounters)
    : ports(std::make_shared<std::map<int, std::string>>(std::move(portMap))) {
    supplylink::LinkEnvironment environment;
    environment.readLineCounters = std::move(readLineCounters);
    environment.clock = clock;
    environment.resolvePort = [table = ports](int port) {
        const auto found = table->find(port);
        return found == table->end() ? std::string() : found->second;
    };
    link = std::make_unique<supplylink::TSupplyLinkX>(environment);
    link->SetReportHandler([this] { reports.push_back(link->GetPowerNewDataFlag()); });
    link->SetMessageHook([this](const std::string& text) { messages.push_back(text); });
}

void LinkUnderTest::Advance(std::chrono::milliseconds total, std::chrono::milliseconds step) {
    for (auto passed = 0ms; passed < total; passed += step) {
        clock->Advance(step);
        link->Dispatch();
    }
}

} // namespace ln::test
