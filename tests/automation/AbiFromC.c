/* The library seen by a C client: only the public header and the shared
 * library. No supply is attached; these checks need none. */
#define _GNU_SOURCE
#include <SupplyLinkProj/supplylink.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int passed, failed;

#define CHECK(cond, ...)                                                                           \
    do {                                                                                           \
        if (cond) {                                                                                \
            ++passed;                                                                              \
        } else {                                                                                   \
            ++failed;                                                                              \
            printf("FAILED %s:%d: %s: ", __FILE__, __LINE__, #cond);                               \
            printf(__VA_ARGS__);                                                                   \
            printf("\n");                                                                          \
        }                                                                                          \
    } while (0)

static ISupplyLinkX* NewControl(void) {
    ISupplyLinkX* obj = NULL;
    HRESULT hr = SupplyLinkX_Create(&obj);
    if (hr != S_OK || !obj) {
        printf("cannot create a control: 0x%08X\n", (unsigned)hr);
        exit(1);
    }
    return obj;
}

/* Takes the thread's error text as plain ASCII; "" when there is none. */
static void TakeErrorText(char* out, size_t size) {
    BSTR text = NULL;
    out[0] = 0;
    if (SupplyLink_GetErrorInfo(&text) == S_OK && text) {
        uint32_t n = SupplyLink_StringLen(text), i;
        for (i = 0; i < n && i + 1 < size; ++i)
            out[i] = (char)text[i];
        out[i] = 0;
    }
    SupplyLink_FreeString(text);
}

static void TestInterfaces(void) {
    ISupplyLinkX* obj = NewControl();
    const SupplyLinkGUID* good[] = {&IID_IUnknown, &IID_IDispatch, &IID_ISupplyLinkX};
    size_t i;
    for (i = 0; i < sizeof good / sizeof good[0]; ++i) {
        void* out = NULL;
        CHECK(obj->lpVtbl->QueryInterface(obj, good[i], &out) == S_OK && out == obj, "iid %zu", i);
        if (out)
            obj->lpVtbl->Release(obj);
    }
    void* out = (void*)1;
    CHECK(obj->lpVtbl->QueryInterface(obj, &CLSID_SupplyLinkX, &out) == E_NOINTERFACE && !out,
          "foreign iid");
    CHECK(obj->lpVtbl->AddRef(obj) == 2, "AddRef counts");
    CHECK(obj->lpVtbl->Release(obj) == 1, "Release counts");
    uint32_t count = 9;
    CHECK(obj->lpVtbl->GetTypeInfoCount(obj, &count) == S_OK && count == 0, "no type info");
    CHECK(obj->lpVtbl->Release(obj) == 0, "last Release");
}

/* Before any reply every value is zero and every text empty (but present). */
static void TestValuesBeforeFirstReply(void) {
    ISupplyLinkX* obj = NewControl();
    HRESULT(*doubleGetters[])
    (ISupplyLinkX*, double*) = {obj->lpVtbl->GetPowerCurrent, obj->lpVtbl->GetPowerCurrentPreset,
                                obj->lpVtbl->GetPowerVoltage, obj->lpVtbl->GetPowerVoltagePreset,
                                obj->lpVtbl->GetPowerVoltageMax};
    HRESULT(*intGetters[])
    (ISupplyLinkX*, int32_t*) = {obj->lpVtbl->GetPowerNewDataFlag, obj->lpVtbl->GetPowerOutputState,
                                 obj->lpVtbl->GetPowerLocalKey,    obj->lpVtbl->GetPowerCtrlMode,
                                 obj->lpVtbl->GetPowerCtrlResult,  obj->lpVtbl->GetPowerAddress};
    HRESULT(*textGetters[])
    (ISupplyLinkX*, BSTR*) = {obj->lpVtbl->GetPowerModel, obj->lpVtbl->GetPowerVersion,
                              obj->lpVtbl->GetPowerBarCode};
    size_t i;
    for (i = 0; i < sizeof doubleGetters / sizeof doubleGetters[0]; ++i) {
        double v = -1;
        CHECK(doubleGetters[i](obj, &v) == S_OK && v == 0.0, "double getter %zu gave %g", i, v);
    }
    for (i = 0; i < sizeof intGetters / sizeof intGetters[0]; ++i) {
        int32_t v = -1;
        CHECK(intGetters[i](obj, &v) == S_OK && v == 0, "int getter %zu gave %d", i, (int)v);
    }
    for (i = 0; i < sizeof textGetters / sizeof textGetters[0]; ++i) {
        BSTR v = NULL;
        CHECK(textGetters[i](obj, &v) == S_OK && v && SupplyLink_StringLen(v) == 0 && v[0] == 0,
              "text getter %zu", i);
        SupplyLink_FreeString(v);
    }
    double d[5] = {-1, -1, -1, -1, -1};
    int32_t n[6] = {-1, 12345, -1, -1, -1, -1};
    CHECK(obj->lpVtbl->GetPowerDatas(obj, &d[0], &d[1], &d[2], &d[3], &d[4], &n[0], &n[1], &n[2],
                                     &n[3], &n[4], &n[5]) == S_OK,
          "GetPowerDatas");
    CHECK(d[0] == 0 && d[1] == 0 && d[2] == 0 && d[3] == 0 && d[4] == 0, "datas doubles");
    CHECK(n[0] == 0 && n[2] == 0 && n[3] == 0 && n[4] == 0 && n[5] == 0, "datas ints");
    CHECK(n[1] == 12345, "OutModel untouched, got %d", (int)n[1]);
    CHECK(obj->lpVtbl->GetPowerVoltage(obj, NULL) == E_POINTER, "null result pointer");
    obj->lpVtbl->Release(obj);
}

static void TestNames(void) {
    static const struct {
        const char* name;
        int32_t dispid;
    } names[] = {
        {"SetCommPort", 217},
        {"SetCommBaudRate", 218},
        {"SetCommStart", 219},
        {"SetCommStop", 220},
        {"SetPowerCtrlMode", 223},
        {"SetPowerCurrentPreset", 224},
        {"SetPowerOutputState", 225},
        {"SetPowerReadType", 226},
        {"SetPowerVoltageMax", 227},
        {"SetPowerVoltagePreset", 228},
        {"SetPowerReadData", 230},
        {"SetPowerAddress", 237},
        {"GetPowerDatas", 240},
        {"SetPowerLocalKey", 232},
        {"SetPowerStepCount", 234},
        {"SetPowerRunSteps", 238},
        {"SetPowerReadOutputData", 201},
        {"SetCommParity", 202},
        {"GetPowerCurrent", 203},
        {"GetPowerCurrentPreset", 204},
        {"GetPowerVoltage", 205},
        {"GetPowerVoltagePreset", 206},
        {"GetPowerVoltageMax", 207},
        {"GetPowerNewDataFlag", 208},
        {"GetPowerOutputState", 209},
        {"GetPowerLocalKey", 210},
        {"GetPowerCtrlMode", 211},
        {"GetPowerCtrlResult", 212},
        {"GetPowerModel", 213},
        {"GetPowerVersion", 214},
        {"GetPowerBarCode", 215},
        {"SetPowerIsSingle", 216},
        {"GetPowerAddress", 221},
        {"setpowerreadoutputdata", 201},
        {"GETPOWERDATAS", 240},
    };
    ISupplyLinkX* obj = NewControl();
    size_t i;
    for (i = 0; i < sizeof names / sizeof names[0]; ++i) {
        int32_t dispid = 0;
        HRESULT hr = obj->lpVtbl->GetIDsOfNames(obj, names[i].name, &dispid);
        CHECK(hr == S_OK && dispid == names[i].dispid, "%s -> %d (0x%08X)", names[i].name,
              (int)dispid, (unsigned)hr);
    }
    static const char* unknown[] = {"", "SetCommPor", "SetCommPortX", "OnReceiveData"};
    for (i = 0; i < sizeof unknown / sizeof unknown[0]; ++i) {
        int32_t dispid = 0;
        CHECK(obj->lpVtbl->GetIDsOfNames(obj, unknown[i], &dispid) == DISP_E_UNKNOWNNAME &&
                  dispid == DISPID_UNKNOWN,
              "'%s' is unknown", unknown[i]);
    }
    obj->lpVtbl->Release(obj);
}

static SupplyLinkArg I4(int32_t v) {
    SupplyLinkArg a;
    memset(&a, 0, sizeof a);
    a.vt = VT_I4;
    a.i4 = v;
    return a;
}
static SupplyLinkArg R8(double v) {
    SupplyLinkArg a;
    memset(&a, 0, sizeof a);
    a.vt = VT_R8;
    a.r8 = v;
    return a;
}

static void TestInvokeFailures(void) {
    static int32_t intOut;
    static double doubleOut;
    ISupplyLinkX* obj = NewControl();
    SupplyLinkArg text;
    memset(&text, 0, sizeof text);
    text.vt = VT_BSTR;
    text.bstr = SupplyLink_AllocString(u"1", 1);
    SupplyLinkArg byRefDouble;
    byRefDouble.vt = VT_BYREF | VT_R8;
    byRefDouble.pr8 = &doubleOut;
    SupplyLinkArg byRefInt;
    byRefInt.vt = VT_BYREF | VT_I4;
    byRefInt.pi4 = &intOut;
    SupplyLinkArg datasWrong[11];
    int k;
    for (k = 0; k < 11; ++k)
        datasWrong[k] = byRefDouble; /* the six int outs get doubles */

    const struct {
        const char* what;
        int32_t dispid;
        SupplyLinkArg args[2];
        uint32_t argc;
        HRESULT expected;
    } cases[] = {
        {"unknown DISPID", 999, {{0}}, 0, DISP_E_MEMBERNOTFOUND},
        {"DISPID in a gap", 222, {{0}}, 0, DISP_E_MEMBERNOTFOUND},
        {"too few", 228, {I4(0)}, 1, DISP_E_BADPARAMCOUNT},
        {"too many", 219, {I4(0)}, 1, DISP_E_BADPARAMCOUNT},
        {"result passed as argument", 205, {byRefDouble}, 1, DISP_E_BADPARAMCOUNT},
        {"text for int", 217, {text}, 1, DISP_E_TYPEMISMATCH},
        {"text for double", 228, {I4(0), text}, 2, DISP_E_TYPEMISMATCH},
        {"double too large for int", 217, {R8(3e9)}, 1, DISP_E_OVERFLOW},
        {"NaN for int", 217, {R8(NAN)}, 1, DISP_E_OVERFLOW},
        {"negative step count", 234, {I4(-1)}, 1, SUPPLYLINK_E_RANGE},
        {"store outside the list", 228, {I4(5), R8(1.0)}, 2, E_FAIL},
    };
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SupplyLinkArg result = I4(77);
        SupplyLinkArg args[2];
        memcpy(args, cases[i].args, sizeof args);
        HRESULT hr = obj->lpVtbl->Invoke(obj, cases[i].dispid, args, cases[i].argc, &result);
        char message[256];
        TakeErrorText(message, sizeof message);
        CHECK(hr == cases[i].expected, "%s: 0x%08X", cases[i].what, (unsigned)hr);
        CHECK(message[0] != 0, "%s: error information", cases[i].what);
        CHECK(result.vt == VT_EMPTY, "%s: no result", cases[i].what);
    }
    CHECK(obj->lpVtbl->Invoke(obj, 240, datasWrong, 11, NULL) == DISP_E_TYPEMISMATCH,
          "double out for an int out");
    for (k = 0; k < 11; ++k)
        datasWrong[k] = k < 5 ? byRefDouble : byRefInt;
    datasWrong[0] = byRefInt;
    CHECK(obj->lpVtbl->Invoke(obj, 240, datasWrong, 11, NULL) == DISP_E_TYPEMISMATCH,
          "int out for a double out");
    datasWrong[0] = I4(0);
    CHECK(obj->lpVtbl->Invoke(obj, 240, datasWrong, 11, NULL) == DISP_E_TYPEMISMATCH,
          "by-value for an out");
    datasWrong[0] = byRefDouble;
    CHECK(obj->lpVtbl->Invoke(obj, 240, datasWrong, 11, NULL) == S_OK, "well-typed outs");
    SupplyLink_FreeString(text.bstr);
    obj->lpVtbl->Release(obj);
}

/* In arguments convert as automation converts; results come back typed. */
static void TestInvokeConversions(void) {
    ISupplyLinkX* obj = NewControl();
    int32_t byRefValue = 9;
    uint16_t small = 7;
    SupplyLinkArg byRef;
    byRef.vt = VT_BYREF | VT_I4;
    byRef.pi4 = &byRefValue;
    SupplyLinkArg ui2;
    memset(&ui2, 0, sizeof ui2);
    ui2.vt = VT_UI2;
    ui2.ui2 = small;
    const struct {
        SupplyLinkArg arg;
        int32_t address;
    } cases[] = {
        {R8(2.5), 2}, {R8(3.5), 4}, {R8(-0.4), 0}, {I4(300), 44}, {ui2, 7}, {byRef, 9},
    };
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SupplyLinkArg arg = cases[i].arg;
        SupplyLinkArg result;
        CHECK(obj->lpVtbl->Invoke(obj, 237, &arg, 1, NULL) == S_OK, "SetPowerAddress %zu", i);
        CHECK(obj->lpVtbl->Invoke(obj, 221, NULL, 0, &result) == S_OK && result.vt == VT_I4 &&
                  result.i4 == cases[i].address,
              "case %zu: address %d", i, (int)result.i4);
    }
    SupplyLinkArg result;
    CHECK(obj->lpVtbl->Invoke(obj, 205, NULL, 0, &result) == S_OK && result.vt == VT_R8 &&
              result.r8 == 0.0,
          "double result");
    CHECK(obj->lpVtbl->Invoke(obj, 215, NULL, 0, &result) == S_OK && result.vt == VT_BSTR &&
              SupplyLink_StringLen(result.bstr) == 0,
          "text result");
    SupplyLink_FreeString(result.bstr);
    CHECK(obj->lpVtbl->Invoke(obj, 213, NULL, 0, NULL) == S_OK, "result not wanted");
    obj->lpVtbl->Release(obj);
}

static void TestPreparedList(void) {
    ISupplyLinkX* obj = NewControl();
    char message[256];
    CHECK(obj->lpVtbl->SetPowerStepCount(obj, 2) == S_OK, "count 2");
    CHECK(obj->lpVtbl->SetPowerStepCount(obj, -1) == SUPPLYLINK_E_RANGE, "negative count");
    TakeErrorText(message, sizeof message);
    CHECK(message[0] != 0, "negative count has error information");
    CHECK(obj->lpVtbl->SetPowerVoltagePreset(obj, 1, 5.0) == S_OK, "list kept its two entries");
    CHECK(obj->lpVtbl->SetPowerVoltagePreset(obj, 2, 5.0) == E_FAIL, "and did not grow");
    TakeErrorText(message, sizeof message);
    /* No port: nothing to send, and nothing fails. */
    CHECK(obj->lpVtbl->SetPowerStepCount(obj, 0) == S_OK, "count 0");
    CHECK(obj->lpVtbl->SetPowerRunSteps(obj, 0) == S_OK, "run step 0 of none");
    obj->lpVtbl->Release(obj);
}

static void TestPortZero(void) {
    ISupplyLinkX* obj = NewControl();
    int32_t flag = -5;
    CHECK(obj->lpVtbl->SetCommPort(obj, 0) == S_OK, "port 0");
    CHECK(obj->lpVtbl->SetCommStart(obj) == S_OK, "start after a failed probe does nothing");
    CHECK(obj->lpVtbl->GetPowerNewDataFlag(obj, &flag) == S_OK && flag == 0, "flag %d", (int)flag);
    CHECK(obj->lpVtbl->SetCommStop(obj) == S_OK, "stop");
    obj->lpVtbl->Release(obj);
}

static void TestTexts(void) {
    const char16_t withNul[] = {u'A', 0, u'B', 0, 0x00FF};
    BSTR t = SupplyLink_AllocString(withNul, 5);
    CHECK(t && SupplyLink_StringLen(t) == 5 && memcmp(t, withNul, sizeof withNul) == 0 && t[5] == 0,
          "NULs survive");
    SupplyLink_FreeString(t);
    t = SupplyLink_AllocString(NULL, 3);
    CHECK(t && SupplyLink_StringLen(t) == 3 && t[0] == 0 && t[2] == 0, "zero-filled");
    SupplyLink_FreeString(t);
    CHECK(SupplyLink_StringLen(NULL) == 0, "NULL is empty");
    SupplyLink_FreeString(NULL);
    CHECK(SupplyLink_AllocString(NULL, 0xFFFFFFFFu) == NULL, "impossible length");
    BSTR none = (BSTR)1;
    (void)SupplyLink_GetErrorInfo(&none);
    SupplyLink_FreeString(none);
    CHECK(SupplyLink_GetErrorInfo(&none) == S_FALSE && none == NULL,
          "error info is handed over once");
}

static int destroyed;
static void CountDestroy(void* context, int32_t dispid, uint16_t* key) {
    CHECK(context == &destroyed && key == NULL, "sink arguments");
    if (dispid == DISPID_SupplyLinkX_OnDestroy)
        ++destroyed;
}

static void TestFactoryAndEvents(void) {
    ISupplyLinkClassFactory* factory = NULL;
    CHECK(DllGetClassObject(&IID_ISupplyLinkX, &IID_IClassFactory, (void**)&factory) ==
              CLASS_E_CLASSNOTAVAILABLE,
          "foreign class");
    CHECK(DllGetClassObject(&CLSID_SupplyLinkX, &IID_IClassFactory, (void**)&factory) == S_OK &&
              factory,
          "factory");
    if (!factory)
        return;
    void* out = NULL;
    CHECK(factory->lpVtbl->CreateInstance(factory, (void*)factory, &IID_ISupplyLinkX, &out) ==
              CLASS_E_NOAGGREGATION,
          "no aggregation");
    CHECK(factory->lpVtbl->CreateInstance(factory, NULL, &CLSID_SupplyLinkX, &out) ==
                  E_NOINTERFACE &&
              !out,
          "foreign interface");
    CHECK(factory->lpVtbl->CreateInstance(factory, NULL, &IID_ISupplyLinkX, &out) == S_OK && out,
          "created");
    CHECK(DllCanUnloadNow() == S_FALSE, "in use");
    ISupplyLinkX* obj = (ISupplyLinkX*)out;
    factory->lpVtbl->Release(factory);
    CHECK(DllCanUnloadNow() == S_FALSE, "object still alive");

    CHECK(SupplyLinkX_SetEventSink(obj, CountDestroy, &destroyed) == S_OK, "sink");
    CHECK(SupplyLinkX_EventFd(obj) >= 0, "event descriptor");
    CHECK(SupplyLinkX_Dispatch(obj) == S_OK, "dispatch with nothing to do");
    obj->lpVtbl->Release(obj);
    CHECK(destroyed == 1, "OnDestroy at the last Release");
    CHECK(DllCanUnloadNow() == S_OK, "unused");

    obj = NewControl();
    SupplyLinkX_SetEventSink(obj, CountDestroy, &destroyed);
    SupplyLinkX_SetEventSink(obj, NULL, NULL);
    obj->lpVtbl->Release(obj);
    CHECK(destroyed == 1, "no event after disconnecting");
    CHECK(SupplyLinkX_EventFd(NULL) == -1 && SupplyLinkX_Dispatch(NULL) == E_POINTER,
          "null object");
}

static int FileHas(const char* path, const char* text) {
    char buffer[4096];
    FILE* f = fopen(path, "r");
    if (!f)
        return 0;
    size_t n = fread(buffer, 1, sizeof buffer - 1, f);
    fclose(f);
    buffer[n] = 0;
    return strstr(buffer, text) != NULL;
}

static void TestRegistration(void) {
    char folder[] = "/tmp/supplylink-reg-XXXXXX";
    if (!mkdtemp(folder)) {
        CHECK(0, "mkdtemp");
        return;
    }
    char data[300], file[400];
    snprintf(data, sizeof data, "%s/deeper/share", folder);
    snprintf(file, sizeof file, "%s/SupplyLinkProj/SupplyLinkX.reg", data);
    setenv("XDG_DATA_HOME", data, 1);
    CHECK(DllRegisterServer() == S_OK, "register");
    CHECK(FileHas(file, "ProgID=" SUPPLYLINK_PROGID "\n"), "ProgID");
    CHECK(FileHas(file, "CLSID={CD0D3960-6EDB-4A36-ACBB-2F8CB7898B28}\n"), "CLSID");
    CHECK(FileHas(file, "Version=" SUPPLYLINK_FILE_VERSION "\n"), "version");
    CHECK(FileHas(file, "Library=/"), "absolute library path");
    CHECK(DllRegisterServer() == S_OK, "register again");
    CHECK(DllUnregisterServer() == S_OK && access(file, F_OK) != 0, "unregister");
    CHECK(DllUnregisterServer() == S_OK, "unregister twice");

    /* A data folder that cannot be made is reported, not ignored. */
    char blocked[400];
    snprintf(blocked, sizeof blocked, "%s/plainfile", folder);
    FILE* f = fopen(blocked, "w");
    if (f)
        fclose(f);
    setenv("XDG_DATA_HOME", blocked, 1);
    char message[256];
    CHECK(DllRegisterServer() == SELFREG_E_CLASS, "unwritable data folder");
    TakeErrorText(message, sizeof message);
    CHECK(strstr(message, "plainfile") != NULL, "names the folder: %s", message);
    unlink(blocked);
    snprintf(blocked, sizeof blocked, "rm -rf '%s'", folder);
    CHECK(system(blocked) == 0, "cleanup");
}

static void TestDescription(void) {
    const char* text = SupplyLink_InterfaceDescription();
    CHECK(text &&
              strstr(text, "{\"name\": \"SetPowerReadOutputData\", \"dispid\": 201, \"slot\": 23"),
          "late-bound name reaches DISPID 201");
    CHECK(strstr(text, "\"SupplyLinkProj.SupplyLinkX\""), "ProgID");
    CHECK(strcmp(SupplyLink_Version(), SUPPLYLINK_FILE_VERSION) == 0, "version");
}

int main(void) {
    TestInterfaces();
    TestValuesBeforeFirstReply();
    TestNames();
    TestInvokeFailures();
    TestInvokeConversions();
    TestPreparedList();
    TestPortZero();
    TestTexts();
    TestFactoryAndEvents();
    TestRegistration();
    TestDescription();
    printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
