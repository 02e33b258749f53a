/*
 * supplylink.h - the public contract of libSupplyLinkProj.so.
 *
 * The library holds one control class, SupplyLinkX: the link to one bench supply
 * of the LN4300 family over a serial line. Clients reach it through the
 * interface ISupplyLinkX (33 methods, early bound through a vtable or late bound
 * by name through GetIDsOfNames/Invoke) and receive its notifications through
 * one event sink (the events of ISupplyLinkXEvents). This header is usable from
 * C (C11) and C++.
 *
 * ---------------------------------------------------------------------------
 * Results
 *   Every call returns an HRESULT: S_OK (0) on success, S_FALSE (1) for a
 *   success that found nothing, a negative code on failure. After a failure the
 *   calling thread's error information holds a text for the user; fetch it with
 *   SupplyLink_GetErrorInfo (which hands it over and clears it).
 *
 * Texts (BSTR)
 *   UTF-16 code units, preceded by a 32-bit byte count stored just before the
 *   first unit and followed by a NUL unit. The count is authoritative: a text may
 *   contain NUL characters (a supply's model text can). The control's own texts
 *   are single-byte; each byte becomes one character of the same value. Every
 *   text a caller receives is the caller's to free with SupplyLink_FreeString.
 *   A NULL BSTR is accepted anywhere as the empty text.
 *
 * The object
 *   An ISupplyLinkX* points to a struct whose first member points to the vtable.
 *   Slots 0-2 are QueryInterface, AddRef and Release, slots 3-6 GetTypeInfoCount,
 *   GetTypeInfo, GetIDsOfNames and Invoke, slots 7-39 the 33 methods below in
 *   that order. Each takes the object pointer first and returns an HRESULT.
 *   From C:   obj->lpVtbl->SetCommPort(obj, 1);
 *   From C++: obj->SetCommPort(1);   (same layout: an abstract class, no
 *             virtual destructor; free the object with Release)
 *
 *   Parameter types: int -> int32_t, double -> double, out int -> int32_t*,
 *   out double -> double*, out text -> BSTR*. Methods whose last parameter is
 *   marked "result" below hand it back in Invoke's result argument.
 *
 * Threads
 *   The object is apartment-threaded: create it, call it and dispatch its events
 *   on one thread. Events are delivered synchronously from inside
 *   SupplyLinkX_Dispatch, so an event handler may call the object again.
 *   The library's own serial threads never call into the client.
 *
 * Event loop integration
 *   SupplyLinkX_EventFd returns a descriptor that becomes readable whenever the
 *   object has work (received data, timer ticks); call SupplyLinkX_Dispatch when
 *   it is. With poll(): wait for POLLIN on the descriptor, then dispatch.
 *   SupplyLinkX_DispatchEvent does the same work but hands each event back to
 *   the caller instead of calling the sink, for hosts to which a call back costs
 *   more than a call (interpreters).
 *
 * Late binding
 *   GetIDsOfNames maps one UTF-8 method name (compared without regard to case)
 *   to its DISPID; Invoke calls a method by DISPID with its arguments in the
 *   method's parameter order (not reversed). In arguments convert between int
 *   and double as automation does (double to int rounds to nearest, ties to
 *   even; out of range is DISP_E_OVERFLOW); a VT_BYREF in argument is read
 *   through its pointer. Out arguments must be VT_BYREF of their exact type. The
 *   "result" parameter is not passed; it comes back in *result (which may be
 *   NULL when the caller does not want it). Wrong counts fail with
 *   DISP_E_BADPARAMCOUNT, wrong types with DISP_E_TYPEMISMATCH, an unknown
 *   DISPID with DISP_E_MEMBERNOTFOUND.
 *
 *   SupplyLink_InterfaceDescription returns the machine-readable description of
 *   the interfaces (names, DISPIDs, slots, parameter names and types, GUIDs) as
 *   JSON; the same text is installed beside this header as
 *   SupplyLinkProj/SupplyLinkProj.json.
 *
 * Methods of ISupplyLinkX (slot, DISPID, name, parameters)
 *    7 217 SetCommPort            (int Value)  port := "Com"+Value, probe it
 *    8 218 SetCommBaudRate        (int Value)
 *    9 219 SetCommStart           ()           reopen the port if the last probe succeeded
 *   10 220 SetCommStop            ()
 *   11 223 SetPowerCtrlMode       (int Index, int Value)        prepare 0x20 at Index
 *   12 224 SetPowerCurrentPreset  (int Index, double Value)     prepare 0x24, amperes
 *   13 225 SetPowerOutputState    (int Index, int Value)        prepare 0x21
 *   14 226 SetPowerReadType       (int Index)                   prepare 0x31
 *   15 227 SetPowerVoltageMax     (int Index, double Value)     prepare 0x22, volts
 *   16 228 SetPowerVoltagePreset  (int Index, double Value)     prepare 0x23, volts
 *   17 230 SetPowerReadData       (int Index)                   prepare 0x26
 *   18 237 SetPowerAddress        (int Value)  address := low byte; may start a port search
 *   19 240 GetPowerDatas          (out double Current, CurrentPreset, Voltage,
 *                                  VoltagePreset, VoltageMax; out int OutState,
 *                                  OutModel, CtrlModel, HighTemp, LocalKey, RegModel)
 *                                  OutModel is not written; LocalKey is signed 8-bit
 *   20 232 SetPowerLocalKey       (int Index, int State)        prepare 0x37
 *   21 234 SetPowerStepCount      (int Count)  resize the prepared list; negative
 *                                  Count fails with SUPPLYLINK_E_RANGE, list unchanged
 *   22 238 SetPowerRunSteps       (int Index)  send prepared entry Index
 *   23 201 SetPowerReadOutputData ()           send a status query now
 *   24 202 SetCommParity          (int Value)  0 none,1 odd,2 even,3 mark,4 space; next open
 *   25 203 GetPowerCurrent        (out result double Value)
 *   26 204 GetPowerCurrentPreset  (out result double Value)
 *   27 205 GetPowerVoltage        (out result double Value)
 *   28 206 GetPowerVoltagePreset  (out result double Value)
 *   29 207 GetPowerVoltageMax     (out result double Value)
 *   30 208 GetPowerNewDataFlag    (out result int Value)  last reply code 0-255, 0, or -1
 *                                  (SUPPLYLINK_REPLY_*)
 *   31 209 GetPowerOutputState    (out result int Value)
 *   32 210 GetPowerLocalKey       (out result int Value)  0-255
 *   33 211 GetPowerCtrlMode       (out result int Value)
 *   34 212 GetPowerCtrlResult     (out result int Value)  SUPPLYLINK_RESULT_*
 *   35 213 GetPowerModel          (out result text Value)
 *   36 214 GetPowerVersion        (out result text Value)
 *   37 215 GetPowerBarCode        (out result text Value) always empty
 *   38 216 SetPowerIsSingle       (int Value)  search mode; > 1 lets SetPowerAddress search
 *   39 221 GetPowerAddress        (out result int Address)
 *
 * Events of ISupplyLinkXEvents, delivered to the one sink set with
 * SupplyLinkX_SetEventSink as sink(context, dispid, key):
 *   201 OnActivate, 202 OnClick, 203 OnCreate, 204 OnDblClick, 205 OnDestroy,
 *   206 OnDeactivate, 207 OnKeyPress (key points to the 16-bit character, which
 *   the sink may replace; key is NULL for every other event), 208 OnPaint,
 *   209 OnReceiveData (after each 26-byte reply, each reply time-out and a port
 *   search that found nothing; read GetPowerNewDataFlag).
 *   The library has no visible face, so of these only OnReceiveData, and
 *   OnDestroy on the final Release while a sink is still set, are raised.
 *
 * Messages for the user that the control shows by itself ("No device was
 * found!", an open failure during a port search, a port that is no serial
 * device) go to the hook set with SupplyLinkX_SetMessageHook, or to standard
 * error without one. A search says each of them once until the supply answers
 * again, the host chooses a port (SetCommPort) or the host starts a search
 * after stopping the port itself (SetCommStop, then SetPowerAddress: a user
 * asking for the supply anew), so a host that keeps searching while the supply
 * is away is not repeated at.
 *
 * A send (SetPowerReadOutputData, SetPowerRunSteps with an index in the list)
 * fails when the port is not open, when the line does not drain and the
 * writer's queue is full, or when an earlier write failed; the error text
 * names the port, e.g. "The serial port COM1 (/dev/ttyUSB0) is not open".
 *
 * Registration
 *   DllRegisterServer writes $XDG_DATA_HOME/SupplyLinkProj/SupplyLinkX.reg
 *   (default ~/.local/share/...), a small "key=value" file naming the CLSID, the
 *   ProgID "SupplyLinkProj.SupplyLinkX", the library's path and its version
 *   (SUPPLYLINK_FILE_VERSION), so that other clients can find the library.
 *   DllUnregisterServer removes it. DllGetClassObject hands out the class factory of SupplyLinkX;
 *   DllCanUnloadNow says S_OK when no object and no factory lock is alive.
 * ---------------------------------------------------------------------------
 */
#ifndef SUPPLYLINKPROJ_SUPPLYLINK_H
#define SUPPLYLINKPROJ_SUPPLYLINK_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#if defined(__GNUC__)
#define SUPPLYLINK_API __attribute__((visibility("default")))
#else
#define SUPPLYLINK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- results ------------------------------------------------------------ */
typedef int32_t HRESULT;
#define SUPPLYLINK_HRESULT(x) ((HRESULT)(uint32_t)(x))
#ifndef S_OK
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#endif
#ifndef E_FAIL
#define E_NOTIMPL SUPPLYLINK_HRESULT(0x80004001u)
#define E_NOINTERFACE SUPPLYLINK_HRESULT(0x80004002u)
#define E_POINTER SUPPLYLINK_HRESULT(0x80004003u)
#define E_FAIL SUPPLYLINK_HRESULT(0x80004005u)
#define E_OUTOFMEMORY SUPPLYLINK_HRESULT(0x8007000Eu)
#define E_INVALIDARG SUPPLYLINK_HRESULT(0x80070057u)
#define E_BOUNDS SUPPLYLINK_HRESULT(0x8000000Bu)
#define DISP_E_MEMBERNOTFOUND SUPPLYLINK_HRESULT(0x80020003u)
#define DISP_E_TYPEMISMATCH SUPPLYLINK_HRESULT(0x80020005u)
#define DISP_E_UNKNOWNNAME SUPPLYLINK_HRESULT(0x80020006u)
#define DISP_E_OVERFLOW SUPPLYLINK_HRESULT(0x8002000Au)
#define DISP_E_BADINDEX SUPPLYLINK_HRESULT(0x8002000Bu)
#define DISP_E_BADPARAMCOUNT SUPPLYLINK_HRESULT(0x8002000Eu)
#define CLASS_E_NOAGGREGATION SUPPLYLINK_HRESULT(0x80040110u)
#define CLASS_E_CLASSNOTAVAILABLE SUPPLYLINK_HRESULT(0x80040111u)
#define SELFREG_E_CLASS SUPPLYLINK_HRESULT(0x80040201u)
#endif
/* SetPowerStepCount with a negative Count: the value is out of range. */
#define SUPPLYLINK_E_RANGE E_BOUNDS
/* Failures of the serial line, one code for each SUPPLYLINK_ERROR_* kind below
 * that has one (0x80040300 + the kind). The error information keeps the text
 * for the user; SupplyLink_GetErrorKind adds the system's errno. */
#define SUPPLYLINK_E_PORT_NOT_FOUND SUPPLYLINK_HRESULT(0x80040302u)
#define SUPPLYLINK_E_PORT_IS_DIRECTORY SUPPLYLINK_HRESULT(0x80040303u)
#define SUPPLYLINK_E_PORT_BUSY SUPPLYLINK_HRESULT(0x80040304u)
#define SUPPLYLINK_E_PORT_ACCESS_DENIED SUPPLYLINK_HRESULT(0x80040305u)
#define SUPPLYLINK_E_PORT_NOT_SERIAL SUPPLYLINK_HRESULT(0x80040306u)
#define SUPPLYLINK_E_PORT_OPEN_FAILED SUPPLYLINK_HRESULT(0x80040307u)
#define SUPPLYLINK_E_PORT_SETTINGS SUPPLYLINK_HRESULT(0x80040308u)
#define SUPPLYLINK_E_PORT_NOT_OPEN SUPPLYLINK_HRESULT(0x80040309u)
#define SUPPLYLINK_E_WRITE_QUEUE_FULL SUPPLYLINK_HRESULT(0x8004030Au)
#define SUPPLYLINK_E_WRITE_FAILED SUPPLYLINK_HRESULT(0x8004030Bu)
#define SUPPLYLINK_E_NO_RESOURCES SUPPLYLINK_HRESULT(0x8004030Cu)
#define SUCCEEDED_HR(hr) ((HRESULT)(hr) >= 0)
#define FAILED_HR(hr) ((HRESULT)(hr) < 0)

/* ---- the supply's protocol codes ------------------------------------------ */
/* GetPowerNewDataFlag: the code of the last reply the control decoded, or one of
 * the two values below it. */
#define SUPPLYLINK_REPLY_TIMEOUT (-1)     /* reply time-out, or a port search that found nothing */
#define SUPPLYLINK_REPLY_NONE 0           /* the last block held no valid frame */
#define SUPPLYLINK_REPLY_CTRL_RESULT 0x12 /* command result: read GetPowerCtrlResult */
#define SUPPLYLINK_REPLY_STATUS 0x26      /* status and measurements: read GetPowerDatas */
#define SUPPLYLINK_REPLY_MODEL 0x31       /* model and version: read GetPowerModel/Version */

/* GetPowerCtrlResult: the supply's answer to a setting command. The texts in
 * quotes are what the control program shows for them. */
/* "Operation Correct": done. */
#define SUPPLYLINK_RESULT_OPERATION_CORRECT 0x80
/* "Check error!": the frame arrived with a wrong checksum and was not acted on;
 * sending it again is worthwhile. */
#define SUPPLYLINK_RESULT_CHECK_ERROR 0x90
/* "Error Param": refused, a value out of range (a voltage set-point above the
 * upper limit, a current above the model's maximum, a negative value, a switch
 * value other than 0 or 1). */
#define SUPPLYLINK_RESULT_ERROR_PARAM 0xA0
/* "Error Command": refused, the supply does not know the command code. */
#define SUPPLYLINK_RESULT_ERROR_COMMAND 0xB0
/* "Error Inefficacy Command": refused, the supply is under panel control and
 * takes no setting but PC control on/off (SetPowerCtrlMode) until it is under PC
 * control. */
#define SUPPLYLINK_RESULT_ERROR_INEFFICACY_COMMAND 0xC0

/* GetPowerDatas' RegModel: how the output regulates. Any other value (0 while
 * the output is off) is none of the three. */
#define SUPPLYLINK_REGULATION_CV 4           /* constant voltage */
#define SUPPLYLINK_REGULATION_CC 8           /* constant current */
#define SUPPLYLINK_REGULATION_UNREGULATED 12 /* neither holds */

/* ---- failure kinds ---------------------------------------------------------- */
/* What went wrong, for callers that decide by it: the kind of a failing call
 * (SupplyLink_GetErrorKind) and of a message for the user (the hook set with
 * SupplyLinkX_SetMessageKindHook). The texts stay what the user reads; decide by
 * the kind, never by comparing texts. */
#define SUPPLYLINK_ERROR_NONE 0
#define SUPPLYLINK_ERROR_FAILED 1             /* no kind of its own (E_FAIL) */
#define SUPPLYLINK_ERROR_PORT_NOT_FOUND 2     /* no such device (ENOENT, ENOTDIR, ENXIO, ENODEV) */
#define SUPPLYLINK_ERROR_PORT_IS_DIRECTORY 3  /* the path is a folder (EISDIR) */
#define SUPPLYLINK_ERROR_PORT_BUSY 4          /* held by this or another program (EBUSY) */
#define SUPPLYLINK_ERROR_PORT_ACCESS_DENIED 5 /* this user may not open it (EACCES, EPERM) */
#define SUPPLYLINK_ERROR_PORT_NOT_SERIAL 6    /* opens, but is no serial line (ENOTTY) */
#define SUPPLYLINK_ERROR_PORT_OPEN_FAILED 7   /* opening failed otherwise; see the errno */
#define SUPPLYLINK_ERROR_PORT_SETTINGS 8      /* the line refuses a setting (baud rate) */
#define SUPPLYLINK_ERROR_PORT_NOT_OPEN 9      /* a send while no port is open */
#define SUPPLYLINK_ERROR_WRITE_QUEUE_FULL 10  /* a send while the line does not drain */
#define SUPPLYLINK_ERROR_WRITE_FAILED 11      /* an earlier write failed; see the errno */
#define SUPPLYLINK_ERROR_NO_RESOURCES 12      /* no thread or descriptor could be made */
#define SUPPLYLINK_ERROR_RANGE 13             /* a value out of range (SUPPLYLINK_E_RANGE) */
#define SUPPLYLINK_ERROR_NO_DEVICE 14         /* a port search found no supply (messages only) */

/* ---- texts ---------------------------------------------------------------- */
typedef char16_t* BSTR;

/* A new text of len characters copied from text (or zero-filled when text is
 * NULL). Returns NULL when out of memory. */
SUPPLYLINK_API BSTR SupplyLink_AllocString(const char16_t* text, uint32_t len);
/* Length in characters (NUL characters inside count); 0 for NULL. */
SUPPLYLINK_API uint32_t SupplyLink_StringLen(BSTR text);
/* Frees a text from this library; NULL is ignored. */
SUPPLYLINK_API void SupplyLink_FreeString(BSTR text);

/* ---- identifiers ------------------------------------------------------------ */
typedef struct SupplyLinkGUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} SupplyLinkGUID;

/* {00000000-0000-0000-C000-000000000046} and friends: the usual well-known values. */
static const SupplyLinkGUID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
static const SupplyLinkGUID IID_IDispatch = {
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
static const SupplyLinkGUID IID_IClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
/* {C2962114-369A-443E-892C-D0946ED1D4F3} the library (type library) */
static const SupplyLinkGUID LIBID_SupplyLinkProj = {
    0xC2962114, 0x369A, 0x443E, {0x89, 0x2C, 0xD0, 0x94, 0x6E, 0xD1, 0xD4, 0xF3}};
/* {90C20A9D-268F-4F9B-860E-F700AD4712C8} */
static const SupplyLinkGUID IID_ISupplyLinkX = {
    0x90C20A9D, 0x268F, 0x4F9B, {0x86, 0x0E, 0xF7, 0x00, 0xAD, 0x47, 0x12, 0xC8}};
/* {8F2E1E64-6101-40CD-BEED-83B24BD21B9F} */
static const SupplyLinkGUID DIID_ISupplyLinkXEvents = {
    0x8F2E1E64, 0x6101, 0x40CD, {0xBE, 0xED, 0x83, 0xB2, 0x4B, 0xD2, 0x1B, 0x9F}};
/* {CD0D3960-6EDB-4A36-ACBB-2F8CB7898B28} */
static const SupplyLinkGUID CLSID_SupplyLinkX = {
    0xCD0D3960, 0x6EDB, 0x4A36, {0xAC, 0xBB, 0x2F, 0x8C, 0xB7, 0x89, 0x8B, 0x28}};

#define SUPPLYLINK_PROGID "SupplyLinkProj.SupplyLinkX"
/* SUPPLYLINK_FILE_VERSION ("major.minor.patch.build") and SUPPLYLINK_LIBRARY_NAME
 * (the file name a client loads), written by the build. */
#include "SupplyLinkProj/supplylink_version.h"

/* ---- late-binding arguments ----------------------------------------------- */
enum { VT_EMPTY = 0, VT_I4 = 3, VT_R8 = 5, VT_BSTR = 8, VT_UI2 = 18, VT_BYREF = 0x4000 };

typedef struct SupplyLinkArg {
    uint16_t vt;
    union {
        int32_t i4;
        double r8;
        BSTR bstr;
        uint16_t ui2;
        int32_t* pi4;
        double* pr8;
        BSTR* pbstr;
        uint16_t* pui2;
    };
} SupplyLinkArg;

/* DISPIDs of ISupplyLinkXEvents. */
enum {
    DISPID_SupplyLinkX_OnActivate = 201,
    DISPID_SupplyLinkX_OnClick = 202,
    DISPID_SupplyLinkX_OnCreate = 203,
    DISPID_SupplyLinkX_OnDblClick = 204,
    DISPID_SupplyLinkX_OnDestroy = 205,
    DISPID_SupplyLinkX_OnDeactivate = 206,
    DISPID_SupplyLinkX_OnKeyPress = 207,
    DISPID_SupplyLinkX_OnPaint = 208,
    DISPID_SupplyLinkX_OnReceiveData = 209
};
#define DISPID_UNKNOWN (-1)

/* ---- the interface ---------------------------------------------------------- */
#ifdef __cplusplus
struct ISupplyLinkX;
struct ISupplyLinkClassFactory;
#else
typedef struct ISupplyLinkX ISupplyLinkX;
typedef struct ISupplyLinkClassFactory ISupplyLinkClassFactory;
#endif

/* The vtable, slot by slot, as a C struct. */
typedef struct ISupplyLinkXVtbl {
    /* 0-2 */
    HRESULT (*QueryInterface)(ISupplyLinkX* self, const SupplyLinkGUID* iid, void** out);
    uint32_t (*AddRef)(ISupplyLinkX* self);
    uint32_t (*Release)(ISupplyLinkX* self);
    /* 3-6 */
    HRESULT (*GetTypeInfoCount)(ISupplyLinkX* self, uint32_t* count);
    HRESULT (*GetTypeInfo)(ISupplyLinkX* self, uint32_t index, uint32_t locale, void** info);
    HRESULT (*GetIDsOfNames)(ISupplyLinkX* self, const char* name, int32_t* dispid);
    HRESULT(*Invoke)
    (ISupplyLinkX* self, int32_t dispid, SupplyLinkArg* args, uint32_t argc, SupplyLinkArg* result);
    /* 7-39 */
    HRESULT (*SetCommPort)(ISupplyLinkX* self, int32_t Value);
    HRESULT (*SetCommBaudRate)(ISupplyLinkX* self, int32_t Value);
    HRESULT (*SetCommStart)(ISupplyLinkX* self);
    HRESULT (*SetCommStop)(ISupplyLinkX* self);
    HRESULT (*SetPowerCtrlMode)(ISupplyLinkX* self, int32_t Index, int32_t Value);
    HRESULT (*SetPowerCurrentPreset)(ISupplyLinkX* self, int32_t Index, double Value);
    HRESULT (*SetPowerOutputState)(ISupplyLinkX* self, int32_t Index, int32_t Value);
    HRESULT (*SetPowerReadType)(ISupplyLinkX* self, int32_t Index);
    HRESULT (*SetPowerVoltageMax)(ISupplyLinkX* self, int32_t Index, double Value);
    HRESULT (*SetPowerVoltagePreset)(ISupplyLinkX* self, int32_t Index, double Value);
    HRESULT (*SetPowerReadData)(ISupplyLinkX* self, int32_t Index);
    HRESULT (*SetPowerAddress)(ISupplyLinkX* self, int32_t Value);
    HRESULT(*GetPowerDatas)
    (ISupplyLinkX* self, double* Current, double* CurrentPreset, double* Voltage,
     double* VoltagePreset, double* VoltageMax, int32_t* OutState, int32_t* OutModel,
     int32_t* CtrlModel, int32_t* HighTemp, int32_t* LocalKey, int32_t* RegModel);
    HRESULT (*SetPowerLocalKey)(ISupplyLinkX* self, int32_t Index, int32_t State);
    HRESULT (*SetPowerStepCount)(ISupplyLinkX* self, int32_t Count);
    HRESULT (*SetPowerRunSteps)(ISupplyLinkX* self, int32_t Index);
    HRESULT (*SetPowerReadOutputData)(ISupplyLinkX* self);
    HRESULT (*SetCommParity)(ISupplyLinkX* self, int32_t Value);
    HRESULT (*GetPowerCurrent)(ISupplyLinkX* self, double* Value);
    HRESULT (*GetPowerCurrentPreset)(ISupplyLinkX* self, double* Value);
    HRESULT (*GetPowerVoltage)(ISupplyLinkX* self, double* Value);
    HRESULT (*GetPowerVoltagePreset)(ISupplyLinkX* self, double* Value);
    HRESULT (*GetPowerVoltageMax)(ISupplyLinkX* self, double* Value);
    HRESULT (*GetPowerNewDataFlag)(ISupplyLinkX* self, int32_t* Value);
    HRESULT (*GetPowerOutputState)(ISupplyLinkX* self, int32_t* Value);
    HRESULT (*GetPowerLocalKey)(ISupplyLinkX* self, int32_t* Value);
    HRESULT (*GetPowerCtrlMode)(ISupplyLinkX* self, int32_t* Value);
    HRESULT (*GetPowerCtrlResult)(ISupplyLinkX* self, int32_t* Value);
    HRESULT (*GetPowerModel)(ISupplyLinkX* self, BSTR* Value);
    HRESULT (*GetPowerVersion)(ISupplyLinkX* self, BSTR* Value);
    HRESULT (*GetPowerBarCode)(ISupplyLinkX* self, BSTR* Value);
    HRESULT (*SetPowerIsSingle)(ISupplyLinkX* self, int32_t Value);
    HRESULT (*GetPowerAddress)(ISupplyLinkX* self, int32_t* Address);
} ISupplyLinkXVtbl;

#define SUPPLYLINK_SLOT_COUNT 40

/* Class factory handed out by DllGetClassObject. */
typedef struct ISupplyLinkClassFactoryVtbl {
    HRESULT (*QueryInterface)(ISupplyLinkClassFactory* self, const SupplyLinkGUID* iid, void** out);
    uint32_t (*AddRef)(ISupplyLinkClassFactory* self);
    uint32_t (*Release)(ISupplyLinkClassFactory* self);
    /* outer must be NULL (no aggregation); iid: IUnknown, IDispatch or ISupplyLinkX */
    HRESULT(*CreateInstance)
    (ISupplyLinkClassFactory* self, void* outer, const SupplyLinkGUID* iid, void** out);
    HRESULT (*LockServer)(ISupplyLinkClassFactory* self, int32_t lock);
} ISupplyLinkClassFactoryVtbl;

#ifndef __cplusplus
struct ISupplyLinkX {
    const ISupplyLinkXVtbl* lpVtbl;
};
struct ISupplyLinkClassFactory {
    const ISupplyLinkClassFactoryVtbl* lpVtbl;
};
#endif

/* ---- exports beside the object ----------------------------------------------- */
typedef void (*SupplyLinkEventSink)(void* context, int32_t dispid, uint16_t* key);
typedef void (*SupplyLinkMessageHook)(void* context, const char* utf8_text);

/* Creates a control; *out holds one reference (free it with Release). */
SUPPLYLINK_API HRESULT SupplyLinkX_Create(ISupplyLinkX** out);
/* Connects the one event sink (NULL disconnects). */
SUPPLYLINK_API HRESULT SupplyLinkX_SetEventSink(ISupplyLinkX* obj, SupplyLinkEventSink sink,
                                                void* context);
/* Readable while the control has work; -1 for a NULL object. The control's
 * timers (the reply watch, the port search) make it readable when they fall
 * due, so a host that waits on it alone, with no time-out of its own, misses no
 * tick: an idle control wakes its host only for them. */
SUPPLYLINK_API int SupplyLinkX_EventFd(ISupplyLinkX* obj);
/* Does the pending work; raises events synchronously. Never blocks. */
SUPPLYLINK_API HRESULT SupplyLinkX_Dispatch(ISupplyLinkX* obj);
/* Whether the control holds an open port and whether its port search runs, as
 * SUPPLYLINK_STATE_* flags. A port goes away by itself when the device hangs up
 * (an unplugged adapter) or an open fails; a host that wants the supply back
 * restarts the search (SetPowerIsSingle(2), SetPowerAddress) when neither flag
 * is set and the supply has been silent for a while. */
#define SUPPLYLINK_STATE_PORT_OPEN 1
#define SUPPLYLINK_STATE_SEARCHING 2
SUPPLYLINK_API HRESULT SupplyLinkX_GetLinkState(ISupplyLinkX* obj, int32_t* state);
/* Where the control's own messages for the user go (NULL: standard error). */
SUPPLYLINK_API HRESULT SupplyLinkX_SetMessageHook(ISupplyLinkX* obj, SupplyLinkMessageHook show,
                                                  void* context);
/* Hands over the text of the last failure on the calling thread and clears it:
 * S_OK with *description set, or S_FALSE with *description = NULL. */
SUPPLYLINK_API HRESULT SupplyLink_GetErrorInfo(BSTR* description);
/* The kind (SUPPLYLINK_ERROR_*) and the system's errno (0 when the system was
 * not asked) of the last failure on the calling thread, the one whose text
 * SupplyLink_GetErrorInfo hands over. Unlike the text they stay until the next
 * failure, so they may be read before or after the text; SUPPLYLINK_ERROR_NONE
 * and 0 before the thread's first failure. Either pointer may be NULL. */
SUPPLYLINK_API HRESULT SupplyLink_GetErrorKind(int32_t* kind, int32_t* system_errno);

/* The same messages as SupplyLinkX_SetMessageHook's, with their kind
 * (SUPPLYLINK_ERROR_*) and errno beside the text. The control has one message
 * hook: setting either kind of hook replaces the other (NULL: standard error). */
typedef void (*SupplyLinkMessageKindHook)(void* context, const char* utf8_text, int32_t kind,
                                          int32_t system_errno);
SUPPLYLINK_API HRESULT SupplyLinkX_SetMessageKindHook(ISupplyLinkX* obj,
                                                      SupplyLinkMessageKindHook show,
                                                      void* context);

/* The decoded state in one call, for hosts that poll: what GetPowerDatas,
 * GetPowerNewDataFlag and GetPowerCtrlResult hand out one value at a time.
 * Set Size to sizeof(SupplyLinkStatus) before the call; fields are only ever
 * added at the end, and a library fills no more than Size bytes, so a client
 * built with an older header keeps working. */
typedef struct SupplyLinkStatus {
    uint32_t Size;
    int32_t NewDataFlag;  /* GetPowerNewDataFlag: SUPPLYLINK_REPLY_* */
    double Current;       /* amperes, measured */
    double CurrentPreset; /* amperes, set-point */
    double Voltage;       /* volts, measured */
    double VoltagePreset; /* volts, set-point */
    double VoltageMax;    /* volts, upper limit of the voltage set-point */
    int32_t OutState;     /* 1 output on, 0 off */
    int32_t CtrlModel;    /* 1 under PC control, 0 under panel control */
    int32_t HighTemp;     /* 1 over temperature */
    int32_t LocalKey;     /* 0-255 as GetPowerLocalKey (GetPowerDatas: signed) */
    int32_t RegModel;     /* SUPPLYLINK_REGULATION_* */
    int32_t CtrlResult;   /* GetPowerCtrlResult: SUPPLYLINK_RESULT_* */
} SupplyLinkStatus;
/* E_INVALIDARG when Size is smaller than the fields up to CtrlResult. */
SUPPLYLINK_API HRESULT SupplyLinkX_GetStatus(ISupplyLinkX* obj, SupplyLinkStatus* status);

/* ---- port findings ------------------------------------------------------------ */
/* Why a port search found no supply, port by port: what the control found on each
 * port the last search (SetPowerAddress with SetPowerIsSingle(2)) or the last
 * SetCommPort tried, in the order tried. Kind is SUPPLYLINK_ERROR_NONE for a port
 * that opened and on which the supply answered, SUPPLYLINK_ERROR_NO_DEVICE for one
 * that opened but on which nothing answered, otherwise the port's failure
 * (SUPPLYLINK_ERROR_PORT_NOT_FOUND, _PORT_BUSY, _PORT_ACCESS_DENIED, ...). Device
 * is the device the port maps to ("" when none), cut to fit. */
typedef struct SupplyLinkPortFinding {
    int32_t Port;        /* 1-255, as COM<n> */
    int32_t Kind;        /* SUPPLYLINK_ERROR_* */
    int32_t SystemErrno; /* 0 when the system was not asked */
    char Device[116];    /* UTF-8, NUL-terminated */
} SupplyLinkPortFinding;
/* Copies up to capacity findings and sets *count to the number there are (which
 * may be more than capacity; findings may be NULL with capacity 0). A search in
 * progress has found what it has so far. */
SUPPLYLINK_API HRESULT SupplyLinkX_GetPortFindings(ISupplyLinkX* obj,
                                                   SupplyLinkPortFinding* findings,
                                                   int32_t capacity, int32_t* count);

/* SupplyLinkX_Dispatch for hosts that would rather not be called back (an
 * interpreter pays for every call into it): does the pending work until a
 * piece of it raised an event, and hands that event over instead of passing it
 * to the sink. S_OK with the event in *event; S_FALSE and Dispid 0 when the
 * work ran out without one. The rest of the piece that raised the event runs
 * first (a search that gives up shows its message before this returns). More
 * is 1 while work is left for another call; the descriptor stays readable for
 * it too, so a host may as well go back to waiting on it. Set Size to
 * sizeof(SupplyLinkEvent) first; fields are only ever added at the end. */
typedef struct SupplyLinkEvent {
    uint32_t Size;
    int32_t Dispid;      /* DISPID_SupplyLinkX_On*, 0 for none */
    int32_t NewDataFlag; /* GetPowerNewDataFlag as the event was raised */
    int32_t More;        /* 1 when more work waits */
} SupplyLinkEvent;
/* E_INVALIDARG when Size is smaller than the fields up to NewDataFlag. */
SUPPLYLINK_API HRESULT SupplyLinkX_DispatchEvent(ISupplyLinkX* obj, SupplyLinkEvent* event);

/* ---- trace ------------------------------------------------------------------- */
/* With SUPPLYLINK_DEBUG=1 in the environment when the library is loaded, every
 * control writes one line per event to standard error: a monotonic time stamp
 * in milliseconds, then what happened:
 *   12345.678 open /dev/ttyUSB0 9600 baud parity 0
 *   12345.702 tx AA 00 26 00 ... 00 D0        (a frame queued for sending)
 *   12345.911 rx AA 00 26 ...                 (a received block, as delivered)
 *   12346.004 reply time-out
 *   12346.250 search COM3 /dev/ttyUSB1: open
 *   12346.251 open /dev/ttyUSB1 failed: Error opening serial port: Device or resource busy (errno
 * 16) 12347.000 line errors 0x0004 12348.000 close /dev/ttyUSB0 Bytes are upper-case hex pairs. A
 * handler installed here receives the same lines (without the newline) instead, from every control
 * in the process, on the thread that drives the control the line is about; lines of several threads
 * are handed over one at a time. NULL goes back to what the environment asked for. The handler must
 * not call SupplyLink_SetTraceHandler itself. Off, the trace costs one flag test per event. */
typedef void (*SupplyLinkTraceHandler)(void* context, const char* line);
SUPPLYLINK_API HRESULT SupplyLink_SetTraceHandler(SupplyLinkTraceHandler handler, void* context);

/* JSON description of the interfaces; static storage, do not free. */
SUPPLYLINK_API const char* SupplyLink_InterfaceDescription(void);
/* SUPPLYLINK_FILE_VERSION of the library that was loaded, which may be newer than
 * the header a client was built with. */
SUPPLYLINK_API const char* SupplyLink_Version(void);

/* The in-process server entry points. */
SUPPLYLINK_API HRESULT DllGetClassObject(const SupplyLinkGUID* clsid, const SupplyLinkGUID* iid,
                                         void** out);
SUPPLYLINK_API HRESULT DllCanUnloadNow(void);
SUPPLYLINK_API HRESULT DllRegisterServer(void);
SUPPLYLINK_API HRESULT DllUnregisterServer(void);

#ifdef __cplusplus
} /* extern "C" */

/* The same layout seen from C++: virtual functions in slot order, no destructor. */
struct ISupplyLinkX {
    virtual HRESULT QueryInterface(const SupplyLinkGUID* iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT GetTypeInfoCount(uint32_t* count) = 0;
    virtual HRESULT GetTypeInfo(uint32_t index, uint32_t locale, void** info) = 0;
    virtual HRESULT GetIDsOfNames(const char* name, int32_t* dispid) = 0;
    virtual HRESULT Invoke(int32_t dispid, SupplyLinkArg* args, uint32_t argc,
                           SupplyLinkArg* result) = 0;
    virtual HRESULT SetCommPort(int32_t Value) = 0;
    virtual HRESULT SetCommBaudRate(int32_t Value) = 0;
    virtual HRESULT SetCommStart() = 0;
    virtual HRESULT SetCommStop() = 0;
    virtual HRESULT SetPowerCtrlMode(int32_t Index, int32_t Value) = 0;
    virtual HRESULT SetPowerCurrentPreset(int32_t Index, double Value) = 0;
    virtual HRESULT SetPowerOutputState(int32_t Index, int32_t Value) = 0;
    virtual HRESULT SetPowerReadType(int32_t Index) = 0;
    virtual HRESULT SetPowerVoltageMax(int32_t Index, double Value) = 0;
    virtual HRESULT SetPowerVoltagePreset(int32_t Index, double Value) = 0;
    virtual HRESULT SetPowerReadData(int32_t Index) = 0;
    virtual HRESULT SetPowerAddress(int32_t Value) = 0;
    virtual HRESULT GetPowerDatas(double* Current, double* CurrentPreset, double* Voltage,
                                  double* VoltagePreset, double* VoltageMax, int32_t* OutState,
                                  int32_t* OutModel, int32_t* CtrlModel, int32_t* HighTemp,
                                  int32_t* LocalKey, int32_t* RegModel) = 0;
    virtual HRESULT SetPowerLocalKey(int32_t Index, int32_t State) = 0;
    virtual HRESULT SetPowerStepCount(int32_t Count) = 0;
    virtual HRESULT SetPowerRunSteps(int32_t Index) = 0;
    virtual HRESULT SetPowerReadOutputData() = 0;
    virtual HRESULT SetCommParity(int32_t Value) = 0;
    virtual HRESULT GetPowerCurrent(double* Value) = 0;
    virtual HRESULT GetPowerCurrentPreset(double* Value) = 0;
    virtual HRESULT GetPowerVoltage(double* Value) = 0;
    virtual HRESULT GetPowerVoltagePreset(double* Value) = 0;
    virtual HRESULT GetPowerVoltageMax(double* Value) = 0;
    virtual HRESULT GetPowerNewDataFlag(int32_t* Value) = 0;
    virtual HRESULT GetPowerOutputState(int32_t* Value) = 0;
    virtual HRESULT GetPowerLocalKey(int32_t* Value) = 0;
    virtual HRESULT GetPowerCtrlMode(int32_t* Value) = 0;
    virtual HRESULT GetPowerCtrlResult(int32_t* Value) = 0;
    virtual HRESULT GetPowerModel(BSTR* Value) = 0;
    virtual HRESULT GetPowerVersion(BSTR* Value) = 0;
    virtual HRESULT GetPowerBarCode(BSTR* Value) = 0;
    virtual HRESULT SetPowerIsSingle(int32_t Value) = 0;
    virtual HRESULT GetPowerAddress(int32_t* Address) = 0;

    /* The slot table, for code that wants to call a slot by number. */
    const ISupplyLinkXVtbl* Vtbl() const {
        return *reinterpret_cast<const ISupplyLinkXVtbl* const*>(this);
    }

protected:
    ~ISupplyLinkX() = default;
};

struct ISupplyLinkClassFactory {
    virtual HRESULT QueryInterface(const SupplyLinkGUID* iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT CreateInstance(void* outer, const SupplyLinkGUID* iid, void** out) = 0;
    virtual HRESULT LockServer(int32_t lock) = 0;

protected:
    ~ISupplyLinkClassFactory() = default;
};
#endif /* __cplusplus */

#endif /* SUPPLYLINKPROJ_SUPPLYLINK_H */
