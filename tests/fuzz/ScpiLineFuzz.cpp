// SCPI input from a client: whatever bytes arrive, the line cutter keeps no more
// than its limit, the parser either names commands with the arguments they need
// or reports one error, and running the line over a supply that accepts
// everything answers in one line and keeps the error queue within its bounds.
#include "FuzzCheck.h"
#include "parser/LineAssembler.h"
#include "parser/ScpiParser.h"
#include "server/ScpiSession.h"

#include <deque>
#include <functional>

namespace {

using namespace ln::scpi;

class AcceptingSupply : public ISupplyAccess {
public:
    SupplySnapshot Snapshot() const override {
        SupplySnapshot s;
        s.connected = s.statusFresh = true;
        s.model = "4303A";
        s.limits = ModelLimits{"4303A", 30, 5};
        return s;
    }
    void Submit(std::vector<SettingStep> steps, std::function<void(SettingOutcome)> done) override {
        LN_FUZZ_CHECK(!steps.empty());
        for (const SettingStep& step : steps)
            LN_FUZZ_CHECK(step.value >= 0 && step.value <= 2147483.647);
        pending.push_back(std::move(done));
    }
    void WhenStatusAfter(std::chrono::steady_clock::time_point,
                         std::function<void()> ready) override {
        pending.push_back([ready = std::move(ready)](SettingOutcome) { ready(); });
    }
    std::deque<std::function<void(SettingOutcome)>> pending;
};

void CheckParsed(const std::string& line, const ParsedLine& parsed) {
    LN_FUZZ_CHECK(parsed.commands.size() <= line.size());
    for (const Command& command : parsed.commands) {
        const bool needsNumber = !command.query && (command.id == CommandId::Voltage ||
                                                    command.id == CommandId::Current ||
                                                    command.id == CommandId::VoltageProtection);
        LN_FUZZ_CHECK(!needsNumber || command.number.has_value());
        LN_FUZZ_CHECK(command.query || command.id != CommandId::Output ||
                      command.state.has_value());
        if (command.query && command.number)
            LN_FUZZ_CHECK(command.number->kind != NumericArgument::Kind::Value);
    }
    if (parsed.error)
        LN_FUZZ_CHECK(parsed.error->code < 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = ln::test::Bytes(data, size);
    LineAssembler assembler;
    std::vector<InputLine> lines;
    // Fed in two pieces, so that a line may be cut anywhere.
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    assembler.Feed(std::string_view(bytes).substr(0, cut), lines);
    assembler.Feed(std::string_view(bytes).substr(cut), lines);
    LN_FUZZ_CHECK(assembler.Pending() <= kMaxLineLength + 1);

    AcceptingSupply supply;
    auto session = std::make_shared<ScpiSession>(supply, Identity{});
    for (const InputLine& line : lines) {
        LN_FUZZ_CHECK(line.text.size() <= kMaxLineLength);
        LN_FUZZ_CHECK(!line.overrun || line.text.empty());
        if (line.overrun) {
            session->ReportOverrun();
            continue;
        }
        const ParsedLine parsed = ParseLine(line.text);
        CheckParsed(line.text, parsed);
        bool finished = false;
        session->Run(parsed, [&](const std::string& answer) {
            LN_FUZZ_CHECK(answer.find('\n') == std::string::npos);
            LN_FUZZ_CHECK(answer.find('\r') == std::string::npos);
            finished = true;
        });
        while (!supply.pending.empty()) {
            auto done = std::move(supply.pending.front());
            supply.pending.pop_front();
            done(SettingOutcome::Done);
        }
        LN_FUZZ_CHECK(finished);
        LN_FUZZ_CHECK(session->Errors().Size() <= ErrorQueue::kCapacity);
    }
    return 0;
}
