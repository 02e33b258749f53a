// ISupplyLinkX driven through the public header against a supply played on a
// pseudo-terminal with the frame codec: each slot and each late-bound name
// must reach its method, replies must reach the getters unchanged, and the
// failures must come back as the documented codes with error information.
#include "AbiTestSupport.h"
#include "MappedPty.h"

#include "SupplyLinkProj/supplylink.h"
#include "link/SupplyFrame.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace ln::test;
using ln::test::Bytes;
using namespace std::chrono_literals;
namespace sl = supplylink;

namespace {

constexpr int kPort = 1;

class AutomationLink : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SupplyLinkX_Create(&control_), S_OK);
        SupplyLinkX_SetEventSink(control_, &CountEvent, this);
        ASSERT_EQ(control_->SetCommPort(kPort), S_OK);
        ASSERT_EQ(control_->SetCommStart(), S_OK);
    }
    void TearDown() override {
        if (control_)
            control_->Release();
    }

    static void CountEvent(void* context, std::int32_t dispid, std::uint16_t* key) {
        auto* self = static_cast<AutomationLink*>(context);
        self->events_.push_back(dispid);
        self->keyWasNull_ = self->keyWasNull_ && key == nullptr;
    }

    // Sends a reply as the supply and waits for the control's report of it.
    void Reply(const sl::Frame& frame) {
        const std::size_t before = events_.size();
        supply_.Write(frame.data(), frame.size());
        ASSERT_TRUE(PumpUntil(control_, [&] { return events_.size() > before; }));
    }

    Bytes Sent() { return supply_.Read(sl::kFrameSize, 1000ms); }
    static Bytes Of(const sl::Frame& frame) { return Bytes(frame.begin(), frame.end()); }

    ln::test::MappedPty supply_{kPort};
    ISupplyLinkX* control_ = nullptr;
    std::vector<std::int32_t> events_;
    bool keyWasNull_ = true;
};

SupplyLinkArg I4(std::int32_t v) {
    SupplyLinkArg a{};
    a.vt = VT_I4;
    a.i4 = v;
    return a;
}
SupplyLinkArg R8(double v) {
    SupplyLinkArg a{};
    a.vt = VT_R8;
    a.r8 = v;
    return a;
}

// One prepare method: called once through its slot and once by name.
struct PrepareCase {
    const char* name;
    std::function<HRESULT(ISupplyLinkX*)> bySlot;
    std::vector<SupplyLinkArg> lateArgs;
    sl::Frame expected;
};

TEST_F(AutomationLink, EveryPrepareMethodStoresItsFrameBySlotAndByName) {
    const std::vector<PrepareCase> cases = {
        {"SetPowerCtrlMode",
         [](ISupplyLinkX* c) { return c->Vtbl()->SetPowerCtrlMode(c, 0, 1); },
         {I4(0), I4(1)},
         sl::BuildByteCommand(0, sl::cmdCtrlMode, 1)},
        {"SetPowerCurrentPreset",
         [](ISupplyLinkX* c) { return c->Vtbl()->SetPowerCurrentPreset(c, 0, 1.5); },
         {I4(0), R8(1.5)},
         sl::BuildValueCommand(0, sl::cmdCurrentPreset, 1.5)},
        {"SetPowerOutputState",
         [](ISupplyLinkX* c) { return c->Vtbl()->SetPowerOutputState(c, 0, 1); },
         {I4(0), I4(1)},
         sl::BuildByteCommand(0, sl::cmdOutputState, 1)},
        {"SetPowerReadType",
         [](ISupplyLinkX* c) { return c->Vtbl()->SetPowerReadType(c, 0); },
         {I4(0)},
         sl::BuildQuery(0, sl::cmdReadModel)},
        {"SetPowerVoltageMax",
         [](ISupplyLinkX* c) { return c->Vtbl()->SetPowerVoltageMax(c, 0, 30.0); },
         {I4(0), I4(30)},
         sl::BuildValueCommand(0, sl::cmdVoltageMax, 30.0)},
        {"SetPowerVoltagePreset",
         [](ISupplyLinkX* c) { return c->Vtbl()->SetPowerVoltagePreset(c, 0, 12.345); },
         {I4(0), R8(12.345)},
         sl::BuildValueCommand(0, sl::cmdVoltagePreset, 12.345)},
        {"SetPowerReadData",
         [](ISupplyLinkX* c) { return c->Vtbl()->SetPowerReadData(c, 0); },
         {I4(0)},
         sl::BuildQuery(0, sl::cmdReadStatus)},
        {"SetPowerLocalKey",
         [](ISupplyLinkX* c) { return c->Vtbl()->SetPowerLocalKey(c, 0, 1); },
         {I4(0), I4(1)},
         sl::BuildByteCommand(0, sl::cmdLocalKey, 1)},
    };
    for (const PrepareCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(control_->Vtbl()->SetPowerStepCount(control_, 1), S_OK);
        ASSERT_EQ(c.bySlot(control_), S_OK);
        ASSERT_EQ(control_->Vtbl()->SetPowerRunSteps(control_, 0), S_OK);
        EXPECT_EQ(sl::ToHex(Sent().data(), sl::kFrameSize), sl::ToHex(c.expected.data(), 26));

        ASSERT_EQ(control_->SetPowerStepCount(0), S_OK);
        ASSERT_EQ(control_->SetPowerStepCount(1), S_OK); // a fresh, zero entry
        std::int32_t dispid = 0;
        ASSERT_EQ(control_->GetIDsOfNames(c.name, &dispid), S_OK);
        std::vector<SupplyLinkArg> args = c.lateArgs;
        ASSERT_EQ(
            control_->Invoke(dispid, args.data(), static_cast<std::uint32_t>(args.size()), nullptr),
            S_OK);
        ASSERT_EQ(control_->SetPowerRunSteps(0), S_OK);
        const Bytes late = Sent();
        EXPECT_EQ(sl::ToHex(late.data(), late.size()), sl::ToHex(c.expected.data(), 26));
    }
}

TEST_F(AutomationLink, StatusQueryByNameReachesDispid201AndIsSentAtOnce) {
    std::int32_t dispid = 0;
    ASSERT_EQ(control_->GetIDsOfNames("SetPowerReadOutputData", &dispid), S_OK);
    EXPECT_EQ(dispid, 201);
    ASSERT_EQ(control_->Invoke(dispid, nullptr, 0, nullptr), S_OK);
    EXPECT_EQ(Sent(), Of(sl::BuildQuery(0, sl::cmdReadStatus)));
    ASSERT_EQ(control_->Vtbl()->SetPowerReadOutputData(control_), S_OK);
    EXPECT_EQ(Sent(), Of(sl::BuildQuery(0, sl::cmdReadStatus)));
}

TEST_F(AutomationLink, FramesKeepTheAddressTheyWereBuiltWith) {
    ASSERT_EQ(control_->SetPowerStepCount(2), S_OK);
    ASSERT_EQ(control_->SetPowerReadData(0), S_OK);
    ASSERT_EQ(control_->SetPowerAddress(0x105), S_OK);
    ASSERT_EQ(control_->SetPowerReadData(1), S_OK);
    std::int32_t address = 0;
    ASSERT_EQ(control_->GetPowerAddress(&address), S_OK);
    EXPECT_EQ(address, 5);
    ASSERT_EQ(control_->SetPowerRunSteps(0), S_OK);
    EXPECT_EQ(Sent(), Of(sl::BuildQuery(0, sl::cmdReadStatus)));
    ASSERT_EQ(control_->SetPowerRunSteps(1), S_OK);
    EXPECT_EQ(Sent(), Of(sl::BuildQuery(5, sl::cmdReadStatus)));
}

TEST_F(AutomationLink, StatusReplyReachesEveryGetter) {
    sl::StatusFields status;
    status.Current = 1.234;
    status.Voltage = 5.678;
    status.CurrentPreset = 2.5;
    status.VoltageMax = 31.0;
    status.VoltagePreset = 6.0;
    status.State = sl::stateOutputOn | sl::stateOverTemperature | 0x08 | sl::statePcControl;
    status.LocalKey = 0xC8;
    const sl::Frame frame = sl::BuildStatusReply(0, status);
    const sl::StatusFields sent = sl::DecodeFrame(frame).status; // as the line carries it
    Reply(frame);
    EXPECT_EQ(events_.back(), DISPID_SupplyLinkX_OnReceiveData);
    EXPECT_TRUE(keyWasNull_);

    const ISupplyLinkXVtbl* v = control_->Vtbl();
    const struct {
        const char* name;
        HRESULT (*slot)(ISupplyLinkX*, double*);
        double expected;
    } doubles[] = {
        {"GetPowerCurrent", v->GetPowerCurrent, sent.Current},
        {"GetPowerCurrentPreset", v->GetPowerCurrentPreset, sent.CurrentPreset},
        {"GetPowerVoltage", v->GetPowerVoltage, sent.Voltage},
        {"GetPowerVoltagePreset", v->GetPowerVoltagePreset, sent.VoltagePreset},
        {"GetPowerVoltageMax", v->GetPowerVoltageMax, sent.VoltageMax},
    };
    for (const auto& d : doubles) {
        SCOPED_TRACE(d.name);
        double value = -1;
        ASSERT_EQ(d.slot(control_, &value), S_OK);
        EXPECT_EQ(value, d.expected);
        std::int32_t dispid = 0;
        SupplyLinkArg result{};
        ASSERT_EQ(control_->GetIDsOfNames(d.name, &dispid), S_OK);
        ASSERT_EQ(control_->Invoke(dispid, nullptr, 0, &result), S_OK);
        EXPECT_EQ(result.vt, VT_R8);
        EXPECT_EQ(result.r8, d.expected);
    }
    const struct {
        const char* name;
        HRESULT (*slot)(ISupplyLinkX*, std::int32_t*);
        std::int32_t expected;
    } ints[] = {
        {"GetPowerNewDataFlag", v->GetPowerNewDataFlag, sl::cmdReadStatus},
        {"GetPowerOutputState", v->GetPowerOutputState, 1},
        {"GetPowerLocalKey", v->GetPowerLocalKey, 0xC8},
        {"GetPowerCtrlMode", v->GetPowerCtrlMode, 1},
        {"GetPowerCtrlResult", v->GetPowerCtrlResult, 0},
        {"GetPowerAddress", v->GetPowerAddress, 0},
    };
    for (const auto& i : ints) {
        SCOPED_TRACE(i.name);
        std::int32_t value = -1;
        ASSERT_EQ(i.slot(control_, &value), S_OK);
        EXPECT_EQ(value, i.expected);
        std::int32_t dispid = 0;
        SupplyLinkArg result{};
        ASSERT_EQ(control_->GetIDsOfNames(i.name, &dispid), S_OK);
        ASSERT_EQ(control_->Invoke(dispid, nullptr, 0, &result), S_OK);
        EXPECT_EQ(result.vt, VT_I4);
        EXPECT_EQ(result.i4, i.expected);
    }

    // GetPowerDatas, by slot and by name: LocalKey comes out signed, OutModel
    // keeps what the caller had in it.
    double d[5] = {};
    std::int32_t n[6] = {-1, 4242, -1, -1, -1, -1};
    ASSERT_EQ(v->GetPowerDatas(control_, &d[0], &d[1], &d[2], &d[3], &d[4], &n[0], &n[1], &n[2],
                               &n[3], &n[4], &n[5]),
              S_OK);
    SupplyLinkArg args[11];
    double ld[5] = {};
    std::int32_t ln[6] = {-1, 4242, -1, -1, -1, -1};
    for (int k = 0; k < 11; ++k) {
        args[k].vt = VT_BYREF | (k < 5 ? VT_R8 : VT_I4);
        if (k < 5)
            args[k].pr8 = &ld[k];
        else
            args[k].pi4 = &ln[k - 5];
    }
    ASSERT_EQ(control_->Invoke(240, args, 11, nullptr), S_OK);
    for (const auto* values : {d, ld}) {
        EXPECT_EQ(values[0], sent.Current);
        EXPECT_EQ(values[1], sent.CurrentPreset);
        EXPECT_EQ(values[2], sent.Voltage);
        EXPECT_EQ(values[3], sent.VoltagePreset);
        EXPECT_EQ(values[4], sent.VoltageMax);
    }
    for (const auto* values : {n, ln}) {
        EXPECT_EQ(values[0], 1);    // OutState
        EXPECT_EQ(values[1], 4242); // OutModel untouched
        EXPECT_EQ(values[2], 1);    // CtrlModel
        EXPECT_EQ(values[3], 1);    // HighTemp
        EXPECT_EQ(values[4], -56);  // LocalKey 0xC8 as signed 8-bit
        EXPECT_EQ(values[5], 8);    // RegModel
    }
}

TEST_F(AutomationLink, CommandResultAndModelTextsWithNulsSurvive) {
    Reply(sl::BuildResultReply(0, sl::resErrorParam));
    std::int32_t value = 0;
    ASSERT_EQ(control_->GetPowerCtrlResult(&value), S_OK);
    EXPECT_EQ(value, sl::resErrorParam);
    ASSERT_EQ(control_->GetPowerNewDataFlag(&value), S_OK);
    EXPECT_EQ(value, sl::rplCtrlResult);

    const std::string model("L\0N\0\xC5", 5);
    const std::string version("1\0", 2);
    Reply(sl::BuildModelReply(0, model, version));
    BSTR text = nullptr;
    ASSERT_EQ(control_->GetPowerModel(&text), S_OK);
    EXPECT_EQ(SupplyLink_StringLen(text), 5u);
    EXPECT_EQ(text[4], u'\u00C5'); // one character per byte, not a code page guess
    EXPECT_EQ(TakeText(text), model);
    ASSERT_EQ(control_->GetPowerVersion(&text), S_OK);
    EXPECT_EQ(TakeText(text), version);
    SupplyLinkArg result{};
    ASSERT_EQ(control_->Invoke(213, nullptr, 0, &result), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(TakeText(result.bstr), model);
    ASSERT_EQ(control_->GetPowerBarCode(&text), S_OK);
    EXPECT_EQ(TakeText(text), "");
}

TEST_F(AutomationLink, CommStartClearsTheNewDataFlag) {
    Reply(sl::BuildResultReply(0, sl::resOperationCorrect));
    std::int32_t flag = 0;
    ASSERT_EQ(control_->GetPowerNewDataFlag(&flag), S_OK);
    ASSERT_EQ(flag, sl::rplCtrlResult);
    ASSERT_EQ(control_->SetCommStart(), S_OK);
    ASSERT_EQ(control_->GetPowerNewDataFlag(&flag), S_OK);
    EXPECT_EQ(flag, 0);
}

TEST_F(AutomationLink, EmptyOrMissingStepsSendNothing) {
    ASSERT_EQ(control_->SetPowerStepCount(0), S_OK);
    ASSERT_EQ(control_->SetPowerRunSteps(0), S_OK);
    ASSERT_EQ(control_->SetPowerStepCount(1), S_OK);
    ASSERT_EQ(control_->SetPowerRunSteps(1), S_OK);
    ASSERT_EQ(control_->SetPowerRunSteps(-1), S_OK);
    EXPECT_TRUE(supply_.Read(1, 300ms).empty());
}

TEST_F(AutomationLink, NegativeStepCountFailsAndKeepsTheList) {
    ASSERT_EQ(control_->SetPowerStepCount(2), S_OK);
    ASSERT_EQ(control_->SetPowerReadData(0), S_OK);
    ASSERT_EQ(control_->SetPowerReadType(1), S_OK);
    TakeErrorText();
    EXPECT_EQ(control_->SetPowerStepCount(-3), SUPPLYLINK_E_RANGE);
    EXPECT_FALSE(TakeErrorText().empty());
    ASSERT_EQ(control_->SetPowerRunSteps(1), S_OK);
    EXPECT_EQ(Sent(), Of(sl::BuildQuery(0, sl::cmdReadModel)));
}

TEST_F(AutomationLink, FailedOpenInCommStartCarriesTheSerialText) {
    ASSERT_EQ(control_->SetCommStop(), S_OK);
    ISupplyLinkX* second = nullptr;
    ASSERT_EQ(SupplyLinkX_Create(&second), S_OK);
    ASSERT_EQ(second->SetCommPort(kPort), S_OK); // probe passes: nobody holds the port
    ASSERT_EQ(control_->SetCommStart(), S_OK);   // now the first control holds it
    TakeErrorText();
    EXPECT_EQ(second->SetCommStart(), SUPPLYLINK_E_PORT_BUSY);
    const std::string text = TakeErrorText();
    EXPECT_TRUE(text == "Error opening serial port" || text == "This serial port already opened")
        << text;
    std::int32_t kind = -1, error = -1;
    ASSERT_EQ(SupplyLink_GetErrorKind(&kind, &error), S_OK);
    EXPECT_EQ(kind, SUPPLYLINK_ERROR_PORT_BUSY);
    EXPECT_EQ(error, EBUSY);
    second->Release();
}

TEST_F(AutomationLink, EachFailureKindHasItsOwnCodeAndKeepsItsText) {
    const struct {
        const char* name;
        std::function<HRESULT(ISupplyLinkX*)> call;
        HRESULT code;
        std::int32_t kind;
    } cases[] = {
        {"send without a port",
         [](ISupplyLinkX* c) {
             c->SetCommStop();
             return c->SetPowerReadOutputData();
         },
         SUPPLYLINK_E_PORT_NOT_OPEN, SUPPLYLINK_ERROR_PORT_NOT_OPEN},
        {"negative step count", [](ISupplyLinkX* c) { return c->SetPowerStepCount(-1); },
         SUPPLYLINK_E_RANGE, SUPPLYLINK_ERROR_RANGE},
        {"store outside the list",
         [](ISupplyLinkX* c) {
             c->SetPowerStepCount(1);
             return c->SetPowerReadData(3);
         },
         E_FAIL, SUPPLYLINK_ERROR_FAILED},
        {"no place for a result", [](ISupplyLinkX* c) { return c->GetPowerVoltage(nullptr); },
         E_POINTER, SUPPLYLINK_ERROR_FAILED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(control_), c.code);
        std::int32_t kind = -1, error = -1;
        ASSERT_EQ(SupplyLink_GetErrorKind(&kind, nullptr), S_OK);
        EXPECT_EQ(kind, c.kind);
        ASSERT_EQ(SupplyLink_GetErrorKind(nullptr, &error), S_OK);
        EXPECT_EQ(error, 0);
        EXPECT_FALSE(TakeErrorText().empty());
        // The kind outlives the text it came with, until the next failure.
        ASSERT_EQ(SupplyLink_GetErrorKind(&kind, nullptr), S_OK);
        EXPECT_EQ(kind, c.kind);
    }
}

TEST_F(AutomationLink, StatusInOneCallHoldsWhatTheGettersHandOut) {
    sl::StatusFields fields;
    fields.Current = 1.5;
    fields.Voltage = 12.25;
    fields.CurrentPreset = 2.0;
    fields.VoltageMax = 30.0;
    fields.VoltagePreset = 12.5;
    fields.State = sl::stateOutputOn | sl::statePcControl | SUPPLYLINK_REGULATION_CC;
    fields.LocalKey = 0xC8;
    Reply(sl::BuildStatusReply(0, fields));
    Reply(sl::BuildResultReply(0, sl::resErrorParam));
    Reply(sl::BuildStatusReply(0, fields));

    SupplyLinkStatus status{};
    status.Size = sizeof status;
    ASSERT_EQ(SupplyLinkX_GetStatus(control_, &status), S_OK);
    double d[5] = {};
    std::int32_t n[6] = {};
    ASSERT_EQ(control_->GetPowerDatas(&d[0], &d[1], &d[2], &d[3], &d[4], &n[0], &n[1], &n[2], &n[3],
                                      &n[4], &n[5]),
              S_OK);
    EXPECT_EQ(status.Size, sizeof status);
    EXPECT_EQ(status.NewDataFlag, SUPPLYLINK_REPLY_STATUS);
    EXPECT_EQ(status.Current, d[0]);
    EXPECT_EQ(status.CurrentPreset, d[1]);
    EXPECT_EQ(status.Voltage, d[2]);
    EXPECT_EQ(status.VoltagePreset, d[3]);
    EXPECT_EQ(status.VoltageMax, d[4]);
    EXPECT_EQ(status.OutState, 1);
    EXPECT_EQ(status.CtrlModel, 1);
    EXPECT_EQ(status.HighTemp, 0);
    EXPECT_EQ(status.LocalKey, 0xC8); // as GetPowerLocalKey, not signed
    EXPECT_EQ(status.RegModel, SUPPLYLINK_REGULATION_CC);
    EXPECT_EQ(status.CtrlResult, SUPPLYLINK_RESULT_ERROR_PARAM);

    // A caller with a longer struct (a newer header) gets what this library has.
    struct {
        SupplyLinkStatus known;
        std::int32_t later;
    } longer{};
    longer.known.Size = sizeof longer;
    longer.later = 77;
    ASSERT_EQ(SupplyLinkX_GetStatus(control_, &longer.known), S_OK);
    EXPECT_EQ(longer.known.Size, sizeof(SupplyLinkStatus));
    EXPECT_EQ(longer.later, 77);
    EXPECT_EQ(longer.known.Voltage, d[2]);

    status.Size = 8;
    EXPECT_EQ(SupplyLinkX_GetStatus(control_, &status), E_INVALIDARG);
    EXPECT_FALSE(TakeErrorText().empty());
    EXPECT_EQ(SupplyLinkX_GetStatus(control_, nullptr), E_POINTER);
    EXPECT_EQ(SupplyLinkX_GetStatus(nullptr, &status), E_POINTER);
}

struct Collected {
    std::vector<std::string> texts;
    std::vector<std::int32_t> kinds;
    std::vector<std::string> trace;
    static void Text(void* context, const char* text) {
        static_cast<Collected*>(context)->texts.emplace_back(text);
    }
    static void Kind(void* context, const char* text, std::int32_t kind, std::int32_t) {
        static_cast<Collected*>(context)->texts.emplace_back(text);
        static_cast<Collected*>(context)->kinds.push_back(kind);
    }
    static void Trace(void* context, const char* line) {
        static_cast<Collected*>(context)->trace.emplace_back(line);
    }
};

TEST_F(AutomationLink, MessagesCarryTheirKindThroughTheSecondHook) {
    char folder[] = "/tmp/linkhookXXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    ::setenv("SUPPLYLINK_COM2", folder, 1);
    Collected plain, kinded;
    ASSERT_EQ(SupplyLinkX_SetMessageHook(control_, &Collected::Text, &plain), S_OK);
    ASSERT_EQ(SupplyLinkX_SetMessageKindHook(control_, &Collected::Kind, &kinded), S_OK);
    ASSERT_EQ(control_->SetCommPort(2), S_OK);
    ASSERT_EQ(SupplyLinkX_SetMessageKindHook(control_, nullptr, nullptr), S_OK);
    ::unsetenv("SUPPLYLINK_COM2");
    ::rmdir(folder);

    EXPECT_TRUE(plain.texts.empty()); // one hook: the second replaced the first
    ASSERT_EQ(kinded.kinds, std::vector<std::int32_t>{SUPPLYLINK_ERROR_PORT_IS_DIRECTORY});
    EXPECT_NE(kinded.texts[0].find("is a directory"), std::string::npos) << kinded.texts[0];
    EXPECT_EQ(SupplyLinkX_SetMessageKindHook(nullptr, nullptr, nullptr), E_POINTER);
}

TEST_F(AutomationLink, SearchKeepsWhatItFoundOnEachPort) {
    // COM1: the test's supply, silent; COM2: nothing there; COM3: held by another
    // control; COM4..COM10: hidden.
    ASSERT_EQ(control_->SetCommStop(), S_OK);
    ::setenv("SUPPLYLINK_COM2", "/nonexistent/ttyUSB9", 1);
    ln::test::MappedPty held(3);
    ISupplyLinkX* holder = nullptr;
    ASSERT_EQ(SupplyLinkX_Create(&holder), S_OK);
    ASSERT_EQ(holder->SetCommPort(3), S_OK);
    ASSERT_EQ(holder->SetCommStart(), S_OK);
    for (int port = 4; port <= 10; ++port)
        ::setenv(("SUPPLYLINK_COM" + std::to_string(port)).c_str(), "", 1);

    Collected quiet; // the search's messages, kept off standard error
    ASSERT_EQ(SupplyLinkX_SetMessageKindHook(control_, &Collected::Kind, &quiet), S_OK);
    ASSERT_EQ(control_->SetPowerIsSingle(2), S_OK);
    ASSERT_EQ(control_->SetPowerAddress(0), S_OK);
    std::int32_t flag = 0;
    EXPECT_TRUE(PumpUntil(
        control_,
        [&] {
            return control_->GetPowerNewDataFlag(&flag) == S_OK && flag == SUPPLYLINK_REPLY_TIMEOUT;
        },
        15000ms));

    std::int32_t count = -1;
    ASSERT_EQ(SupplyLinkX_GetPortFindings(control_, nullptr, 0, &count), S_OK);
    ASSERT_EQ(count, 10);
    std::vector<SupplyLinkPortFinding> found(static_cast<std::size_t>(count));
    ASSERT_EQ(SupplyLinkX_GetPortFindings(control_, found.data(), count, &count), S_OK);
    const std::int32_t expected[] = {SUPPLYLINK_ERROR_NO_DEVICE, SUPPLYLINK_ERROR_PORT_NOT_FOUND,
                                     SUPPLYLINK_ERROR_PORT_BUSY};
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(found[i].Port, i + 1);
        EXPECT_EQ(found[i].Kind, i < 3 ? expected[i] : SUPPLYLINK_ERROR_PORT_NOT_FOUND);
    }
    EXPECT_EQ(std::string(found[0].Device), supply_.SlavePath());
    EXPECT_EQ(std::string(found[1].Device), "/nonexistent/ttyUSB9");
    EXPECT_EQ(found[1].SystemErrno, ENOENT);
    EXPECT_EQ(std::string(found[3].Device), "");

    // A port chosen by the host is the one finding; bad arguments are refused.
    ASSERT_EQ(control_->SetCommPort(3), S_OK);
    ASSERT_EQ(SupplyLinkX_GetPortFindings(control_, found.data(), count, &count), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(found[0].Kind, SUPPLYLINK_ERROR_PORT_BUSY);
    EXPECT_EQ(SupplyLinkX_GetPortFindings(control_, nullptr, 1, &count), E_POINTER);
    EXPECT_EQ(SupplyLinkX_GetPortFindings(control_, found.data(), -1, &count), E_INVALIDARG);
    EXPECT_EQ(SupplyLinkX_GetPortFindings(nullptr, found.data(), 1, &count), E_POINTER);

    SupplyLinkX_SetMessageKindHook(control_, nullptr, nullptr);
    holder->Release();
    for (int port = 2; port <= 10; ++port)
        if (port != 3)
            ::unsetenv(("SUPPLYLINK_COM" + std::to_string(port)).c_str());
}

TEST_F(AutomationLink, TraceHandlerSeesTheFramesOfAnExchange) {
    Collected collected;
    ASSERT_EQ(SupplyLink_SetTraceHandler(&Collected::Trace, &collected), S_OK);
    ASSERT_EQ(control_->SetPowerReadOutputData(), S_OK);
    Sent();
    Reply(sl::BuildResultReply(0, sl::resOperationCorrect));
    ASSERT_EQ(SupplyLink_SetTraceHandler(nullptr, nullptr), S_OK);
    ASSERT_EQ(control_->SetPowerReadOutputData(), S_OK); // no longer traced

    const sl::Frame query = sl::BuildQuery(0, sl::cmdReadStatus);
    const sl::Frame reply = sl::BuildResultReply(0, sl::resOperationCorrect);
    ASSERT_EQ(collected.trace.size(), 2u);
    EXPECT_EQ(collected.trace[0].substr(collected.trace[0].find(' ') + 1),
              "tx " + sl::ToHex(query.data(), query.size()));
    EXPECT_EQ(collected.trace[1].substr(collected.trace[1].find(' ') + 1),
              "rx " + sl::ToHex(reply.data(), reply.size()));
}

TEST_F(AutomationLink, EventsStopWhenTheSinkIsDisconnected) {
    Reply(sl::BuildResultReply(0, sl::resOperationCorrect));
    ASSERT_EQ(events_.size(), 1u);
    SupplyLinkX_SetEventSink(control_, nullptr, nullptr);
    const sl::Frame frame = sl::BuildModelReply(0, "LN300", "10");
    supply_.Write(frame.data(), frame.size());
    std::int32_t flag = 0;
    ASSERT_TRUE(PumpUntil(control_, [&] {
        control_->GetPowerNewDataFlag(&flag);
        return flag == sl::cmdReadModel;
    }));
    EXPECT_EQ(events_.size(), 1u);
}

TEST_F(AutomationLink, DispatchEventHandsEachEventOverWithItsReplyCodeInsteadOfTheSink) {
    // Two replies wait when the host comes: each is handed over on its own,
    // with the code it brought, in the order they came.
    const sl::Frame result = sl::BuildResultReply(0, sl::resOperationCorrect);
    const sl::Frame model = sl::BuildModelReply(0, "LN300", "10");
    supply_.Write(result.data(), result.size());
    std::this_thread::sleep_for(250ms);
    supply_.Write(model.data(), model.size());
    std::this_thread::sleep_for(250ms);

    SupplyLinkEvent event{};
    event.Size = sizeof event;
    ASSERT_EQ(SupplyLinkX_DispatchEvent(control_, &event), S_OK);
    EXPECT_EQ(event.Dispid, DISPID_SupplyLinkX_OnReceiveData);
    EXPECT_EQ(event.NewDataFlag, SUPPLYLINK_REPLY_CTRL_RESULT);
    EXPECT_EQ(event.More, 1);
    pollfd readable{SupplyLinkX_EventFd(control_), POLLIN, 0};
    EXPECT_EQ(::poll(&readable, 1, 0), 1); // the rest waits on the descriptor too

    ASSERT_EQ(SupplyLinkX_DispatchEvent(control_, &event), S_OK);
    EXPECT_EQ(event.NewDataFlag, SUPPLYLINK_REPLY_MODEL);
    ASSERT_EQ(SupplyLinkX_DispatchEvent(control_, &event), S_FALSE);
    EXPECT_EQ(event.Dispid, 0);
    EXPECT_EQ(event.More, 0);
    EXPECT_TRUE(events_.empty());

    // The sink still hears what SupplyLinkX_Dispatch raises.
    Reply(result);
    EXPECT_EQ(events_, std::vector<std::int32_t>{DISPID_SupplyLinkX_OnReceiveData});

    event.Size = 8;
    EXPECT_EQ(SupplyLinkX_DispatchEvent(control_, &event), E_INVALIDARG);
    EXPECT_EQ(SupplyLinkX_DispatchEvent(control_, nullptr), E_POINTER);
    EXPECT_EQ(SupplyLinkX_DispatchEvent(nullptr, &event), E_POINTER);
}

} // namespace
