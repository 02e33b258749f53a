"""Python client of libSupplyLinkProj.so, the LN4300 supply link library.

Only the standard library (ctypes) is used. The control's methods are reached
through the library's vtable, with the slots, names and parameter types read
from the library's own interface description, and carry Pythonic names:

    with supplylink.SupplyLink() as link:
        link.on_receive_data = lambda: print(link.get_power_new_data_flag())
        link.set_power_is_single(2)
        link.set_power_address(0)          # searches COM1..COM10 for the supply
        link.run(until=lambda: link.get_power_new_data_flag() == supplylink.REPLY_MODEL,
                 timeout=15)
        print(link.get_power_model())

A method whose parameters are all "in" returns None; a getter returns its
result; GetPowerDatas returns a PowerDatas tuple, and get_status() the whole
decoded state (and the last reply code) in one call, as a Status tuple. A
failing call raises SupplyLinkError carrying the control's text, the HRESULT,
the kind of failure (an ERROR_ name) and the system's errno. invoke() calls a
method by name through the late-bound interface instead.

run() sleeps until the control has work or the caller's time is up; the
control's own timers wake it, so an idle control costs nothing between them.

Events arrive while dispatch() or run() runs, on the calling thread: assign
on_receive_data (and, if ever needed, on_destroy and the other event names)
to a callable without arguments; on_key_press gets the key code and may return
a replacement.

The supply's codes carry the C header's names without their SUPPLYLINK_ prefix:
get_power_new_data_flag() returns a REPLY_ code, get_power_ctrl_result() a
RESULT_ code, and describe_result() says what a result means, for example
"refused: value out of range (0xA0)". A failure's kind is an ERROR_ code and its
HRESULT an E_ code:

    try:
        link.set_comm_start()
    except supplylink.SupplyLinkError as error:
        if error.kind == supplylink.ERROR_PORT_BUSY:
            ...  # another program holds the port

set_trace_handler() receives the library's trace lines (what SUPPLYLINK_DEBUG=1
writes to standard error).

Supply is a small layer over all this for scripts: each call sends, waits for
the supply's answer and raises SupplyError when the supply refuses or does not
answer:

    with supplylink.Supply().connect() as supply:
        supply.remote(True); supply.set(voltage=5, current=0.5); supply.output(True)
        for _ in range(10):
            print(supply.read())
"""

import collections
import ctypes
import ctypes.util
import json
import math
import os
import re
import select
import struct
import sysconfig
import time

__all__ = ["Supply", "SupplyError", "Reading", "SupplyLink", "SupplyLinkError", "PowerDatas", "find_library", "registration_file",
           "describe_result", "RESULT_MEANINGS",
           "REPLY_TIMEOUT", "REPLY_NONE", "REPLY_CTRL_RESULT", "REPLY_STATUS", "REPLY_MODEL",
           "RESULT_OPERATION_CORRECT", "RESULT_CHECK_ERROR", "RESULT_ERROR_PARAM",
           "RESULT_ERROR_COMMAND", "RESULT_ERROR_INEFFICACY_COMMAND",
           "REGULATION_CV", "REGULATION_CC", "REGULATION_UNREGULATED",
           "STATE_PORT_OPEN", "STATE_SEARCHING", "LINK_LOST_SECONDS", "Status",
           "set_trace_handler", "ERROR_NAMES",
           "ERROR_NONE", "ERROR_FAILED", "ERROR_PORT_NOT_FOUND", "ERROR_PORT_IS_DIRECTORY",
           "ERROR_PORT_BUSY", "ERROR_PORT_ACCESS_DENIED", "ERROR_PORT_NOT_SERIAL",
           "ERROR_PORT_OPEN_FAILED", "ERROR_PORT_SETTINGS", "ERROR_PORT_NOT_OPEN",
           "ERROR_WRITE_QUEUE_FULL", "ERROR_WRITE_FAILED", "ERROR_NO_RESOURCES", "ERROR_RANGE",
           "ERROR_NO_DEVICE", "E_FAIL", "E_RANGE", "E_PORT_NOT_FOUND", "E_PORT_IS_DIRECTORY",
           "E_PORT_BUSY", "E_PORT_ACCESS_DENIED", "E_PORT_NOT_SERIAL", "E_PORT_OPEN_FAILED",
           "E_PORT_SETTINGS", "E_PORT_NOT_OPEN", "E_WRITE_QUEUE_FULL", "E_WRITE_FAILED",
           "E_NO_RESOURCES"]

LIBRARY_NAME = "libSupplyLinkProj.so.1"

S_OK = 0
S_FALSE = 1
VT_EMPTY, VT_I4, VT_R8, VT_BSTR, VT_UI2, VT_BYREF = 0, 3, 5, 8, 18, 0x4000

# What get_power_new_data_flag() returns. The library lists the same codes in its
# interface description (enums SupplyLinkReply and SupplyLinkResult); the tests
# hold these names to it.
REPLY_TIMEOUT = -1        # reply time-out, or a port search that found nothing
REPLY_NONE = 0            # the last block held no valid frame
REPLY_CTRL_RESULT = 0x12  # command result: read get_power_ctrl_result()
REPLY_STATUS = 0x26       # status and measurements: read get_power_datas()
REPLY_MODEL = 0x31        # model and version: read get_power_model(), get_power_version()

# What get_power_ctrl_result() returns after a setting command.
RESULT_OPERATION_CORRECT = 0x80
RESULT_CHECK_ERROR = 0x90
RESULT_ERROR_PARAM = 0xA0
RESULT_ERROR_COMMAND = 0xB0
RESULT_ERROR_INEFFICACY_COMMAND = 0xC0

# get_power_datas().reg_model: how the output regulates (anything else, 0 while
# the output is off, is none of these).
REGULATION_CV = 4             # constant voltage
REGULATION_CC = 8             # constant current
REGULATION_UNREGULATED = 12   # neither holds

RESULT_MEANINGS = {
    RESULT_OPERATION_CORRECT: "done",
    RESULT_CHECK_ERROR: "not carried out: the supply saw a wrong checksum, send it again",
    RESULT_ERROR_PARAM: "refused: value out of range",
    RESULT_ERROR_COMMAND: "refused: unknown command",
    RESULT_ERROR_INEFFICACY_COMMAND: "refused: the supply is under panel control",
}


# SupplyLinkError.kind and the kind handed to a message kind hook: what went
# wrong, to decide by (the texts are for the user).
ERROR_NONE = 0
ERROR_FAILED = 1              # no kind of its own
ERROR_PORT_NOT_FOUND = 2      # no such device
ERROR_PORT_IS_DIRECTORY = 3   # the path is a folder
ERROR_PORT_BUSY = 4           # held by this or another program
ERROR_PORT_ACCESS_DENIED = 5  # this user may not open it (see the dialout hint)
ERROR_PORT_NOT_SERIAL = 6     # opens, but is no serial line
ERROR_PORT_OPEN_FAILED = 7    # opening failed otherwise: see errno
ERROR_PORT_SETTINGS = 8       # the line refuses a setting
ERROR_PORT_NOT_OPEN = 9       # a send while no port is open
ERROR_WRITE_QUEUE_FULL = 10   # a send while the line does not drain
ERROR_WRITE_FAILED = 11       # an earlier write failed: see errno
ERROR_NO_RESOURCES = 12       # no thread or descriptor could be made
ERROR_RANGE = 13              # a value out of range
ERROR_NO_DEVICE = 14          # a port search found no supply (messages only)
ERROR_NAMES = {value: name for name, value in globals().items() if name.startswith("ERROR_")}

# SupplyLinkError.hresult of the kinds that have a code of their own (any other
# failure is E_FAIL).
E_FAIL = 0x80004005
E_RANGE = 0x8000000B
E_PORT_NOT_FOUND = 0x80040302
E_PORT_IS_DIRECTORY = 0x80040303
E_PORT_BUSY = 0x80040304
E_PORT_ACCESS_DENIED = 0x80040305
E_PORT_NOT_SERIAL = 0x80040306
E_PORT_OPEN_FAILED = 0x80040307
E_PORT_SETTINGS = 0x80040308
E_PORT_NOT_OPEN = 0x80040309
E_WRITE_QUEUE_FULL = 0x8004030A
E_WRITE_FAILED = 0x8004030B
E_NO_RESOURCES = 0x8004030C


def describe_result(result):
    """What a command result means, with its code: 'refused: value out of
    range (0xA0)'."""
    return "%s (0x%02X)" % (RESULT_MEANINGS.get(result, "unknown result"), result & 0xFF)

# SupplyLinkX_GetLinkState flags.
STATE_PORT_OPEN = 1
STATE_SEARCHING = 2
# Silence after which run(reconnect=True) looks for a supply whose port is gone:
# the desktop program's rule (eleven 200 ms poll ticks without a good reply).
LINK_LOST_SECONDS = 2.2
_ON_RECEIVE_DATA = 209

HRESULT = ctypes.c_int32
BSTR = ctypes.c_void_p  # char16_t*, freed with SupplyLink_FreeString


class SupplyLinkError(Exception):
    """A failing call: str() is the control's text, hresult the code, kind an
    ERROR_ code and errno the system's error number (0 when the system was not
    asked; os.strerror() tells it in words)."""

    def __init__(self, text, hresult, kind=ERROR_FAILED, errno=0):
        super().__init__(text)
        self.hresult = hresult & 0xFFFFFFFF
        self.kind = kind
        self.errno = errno


class _Value(ctypes.Union):
    _fields_ = [
        ("i4", ctypes.c_int32),
        ("r8", ctypes.c_double),
        ("bstr", BSTR),
        ("ui2", ctypes.c_uint16),
        ("pointer", ctypes.c_void_p),
    ]


class _Arg(ctypes.Structure):
    _anonymous_ = ("value",)
    _fields_ = [("vt", ctypes.c_uint16), ("value", _Value)]


_EVENT_SINK = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_int32,
                               ctypes.POINTER(ctypes.c_uint16))
_MESSAGE_HOOK = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_char_p)
_MESSAGE_KIND_HOOK = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int32,
                                      ctypes.c_int32)
_TRACE_HANDLER = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_char_p)


class _Status(ctypes.Structure):
    """SupplyLinkStatus of the C header."""
    _fields_ = [("Size", ctypes.c_uint32), ("NewDataFlag", ctypes.c_int32),
                ("Current", ctypes.c_double), ("CurrentPreset", ctypes.c_double),
                ("Voltage", ctypes.c_double), ("VoltagePreset", ctypes.c_double),
                ("VoltageMax", ctypes.c_double), ("OutState", ctypes.c_int32),
                ("CtrlModel", ctypes.c_int32), ("HighTemp", ctypes.c_int32),
                ("LocalKey", ctypes.c_int32), ("RegModel", ctypes.c_int32),
                ("CtrlResult", ctypes.c_int32)]

class _Event(ctypes.Structure):
    """SupplyLinkEvent of the C header."""
    _fields_ = [("Size", ctypes.c_uint32), ("Dispid", ctypes.c_int32),
                ("NewDataFlag", ctypes.c_int32), ("More", ctypes.c_int32)]


_IN_TYPES = {"int": ctypes.c_int32, "double": ctypes.c_double}
_OUT_TYPES = {"int": ctypes.c_int32, "double": ctypes.c_double, "text": BSTR}
_OUT_POINTER_TYPES = {name: ctypes.POINTER(cell) for name, cell in _OUT_TYPES.items()}

PowerDatas = collections.namedtuple(
    "PowerDatas",
    "current current_preset voltage voltage_preset voltage_max "
    "out_state out_model ctrl_model high_temp local_key reg_model")

# get_status(): new_data_flag is the last reply code (REPLY_), local_key is
# 0-255 (as get_power_local_key(); get_power_datas() hands it out signed),
# reg_model a REGULATION_ code, ctrl_result the last command result (RESULT_).
Status = collections.namedtuple(
    "Status",
    "new_data_flag current current_preset voltage voltage_preset voltage_max "
    "out_state ctrl_model high_temp local_key reg_model ctrl_result")
# The struct's bytes in one unpacking rather than a field read each.
_STATUS_LAYOUT = struct.Struct("=Ii5d6i")
assert _STATUS_LAYOUT.size == ctypes.sizeof(_Status)


# Texts the supply sends in fixed-width fields: a four-character model comes
# padded, so a script compares and prints them trimmed.
_PADDED_TEXTS = {"GetPowerModel", "GetPowerVersion", "GetPowerBarCode"}

_PYTHON_TYPES = {"int": "int", "double": "float", "text": "str"}


def _docstring(method):
    """A method's docstring, made from its entry in the interface description."""
    params = method["params"]
    inputs = [p for p in params if p["direction"] == "in"]
    outs = [p for p in params if p["direction"] != "in"]
    lines = ["%s(%s)" % (snake_case(method["name"]),
                         ", ".join(snake_case(p["name"]) for p in inputs))]
    if method.get("help"):
        lines += ["", method["help"]]
    if inputs:
        lines += ["", "Arguments: " + ", ".join(
            "%s (%s)" % (snake_case(p["name"]), _PYTHON_TYPES[p["type"]]) for p in inputs) + "."]
    if method["name"] == "GetPowerDatas":
        lines += ["", "Returns a PowerDatas tuple."]
    elif outs:
        lines += ["", "Returns %s%s." % (_PYTHON_TYPES[outs[0]["type"]],
                                         ", trimmed" if method["name"] in _PADDED_TEXTS else "")]
    lines += ["", "%s: DISPID %d, vtable slot %d. Raises SupplyLinkError on failure."
              % (method["name"], method["dispid"], method["slot"])]
    return "\n".join(lines)


def snake_case(name):
    """'SetPowerReadOutputData' -> 'set_power_read_output_data'."""
    return re.sub(r"(?<!^)(?=[A-Z])", "_", name).lower()


def registration_file():
    """Where DllRegisterServer records the library for other clients."""
    data = os.environ.get("XDG_DATA_HOME", "")
    if not data.startswith("/"):
        data = os.path.join(os.path.expanduser("~"), ".local", "share")
    return os.path.join(data, "SupplyLinkProj", "SupplyLinkX.reg")


def installed_library():
    """The library installed with this module, or None. An installed module lies
    three folders below the prefix (lib/python3/dist-packages in a package,
    share/SupplyLinkProj/python otherwise) and the library in the prefix's
    library folder, so a copy unpacked or installed anywhere loads its own
    library rather than another one the dynamic linker happens to know."""
    prefix = os.path.dirname(os.path.dirname(os.path.dirname(
        os.path.dirname(os.path.abspath(__file__)))))
    folders = ["lib"]
    multiarch = sysconfig.get_config_var("MULTIARCH")
    if multiarch:
        folders.insert(0, os.path.join("lib", multiarch))
    for folder in folders:
        candidate = os.path.join(prefix, folder, LIBRARY_NAME)
        if os.path.exists(candidate):
            return candidate
    return None


def find_library(path=None):
    """The library to load: path, $SUPPLYLINK_LIBRARY, the one installed with this
    module, the registered one, or whatever the dynamic linker finds."""
    if path:
        return path
    if os.environ.get("SUPPLYLINK_LIBRARY"):
        return os.environ["SUPPLYLINK_LIBRARY"]
    installed = installed_library()
    if installed:
        return installed
    try:
        with open(registration_file(), encoding="utf-8") as registration:
            for line in registration:
                key, _, value = line.strip().partition("=")
                if key == "Library" and os.path.exists(value):
                    return value
    except OSError:
        pass
    return ctypes.util.find_library("SupplyLinkProj") or LIBRARY_NAME


class _Library:
    """The loaded library, its exports and its interface description."""

    _loaded = {}

    @classmethod
    def get(cls, path):
        path = find_library(path)
        if path not in cls._loaded:
            cls._loaded[path] = cls(path)
        return cls._loaded[path]

    def __init__(self, path):
        try:
            self.dll = ctypes.CDLL(path)
        except OSError as error:
            raise SupplyLinkError("The supply link library %s could not be loaded: %s"
                                  % (path, error), 0x80004005) from None
        self.path = path
        dll = self.dll
        for name, result, args in (
                ("SupplyLinkX_Create", HRESULT, [ctypes.POINTER(ctypes.c_void_p)]),
                ("SupplyLinkX_SetEventSink", HRESULT, [ctypes.c_void_p, _EVENT_SINK, ctypes.c_void_p]),
                ("SupplyLinkX_EventFd", ctypes.c_int, [ctypes.c_void_p]),
                ("SupplyLinkX_Dispatch", HRESULT, [ctypes.c_void_p]),
                ("SupplyLinkX_SetMessageHook", HRESULT, [ctypes.c_void_p, _MESSAGE_HOOK, ctypes.c_void_p]),
                ("SupplyLinkX_GetLinkState", HRESULT, [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int32)]),
                ("SupplyLink_GetErrorInfo", HRESULT, [ctypes.POINTER(BSTR)]),
                ("SupplyLink_AllocString", BSTR, [ctypes.c_void_p, ctypes.c_uint32]),
                ("SupplyLink_StringLen", ctypes.c_uint32, [BSTR]),
                ("SupplyLink_FreeString", None, [BSTR]),
                ("SupplyLink_InterfaceDescription", ctypes.c_char_p, []),
                ("DllRegisterServer", HRESULT, []),
                ("DllUnregisterServer", HRESULT, []),
                # Newer entry points; a library without them still serves the rest.
                ("SupplyLink_GetErrorKind", HRESULT,
                 [ctypes.POINTER(ctypes.c_int32), ctypes.POINTER(ctypes.c_int32)]),
                ("SupplyLinkX_SetMessageKindHook", HRESULT,
                 [ctypes.c_void_p, _MESSAGE_KIND_HOOK, ctypes.c_void_p]),
                ("SupplyLinkX_GetStatus", HRESULT, [ctypes.c_void_p, ctypes.POINTER(_Status)]),
                ("SupplyLinkX_DispatchEvent", HRESULT, [ctypes.c_void_p, ctypes.POINTER(_Event)]),
                ("SupplyLink_SetTraceHandler", HRESULT, [_TRACE_HANDLER, ctypes.c_void_p]),
        ):
            function = getattr(dll, name, None)
            if function is None:
                continue
            function.restype = result
            function.argtypes = args
        self.get_error_kind = getattr(dll, "SupplyLink_GetErrorKind", None)
        self.description = json.loads(dll.SupplyLink_InterfaceDescription().decode("utf-8"))
        interface = self.description["interfaces"][0]
        self.methods = {}
        for method in interface["methods"]:
            self.methods[snake_case(method["name"])] = method
            self.methods[method["name"]] = method
        self.events = {event["dispid"]: snake_case(event["name"])
                       for event in self.description["interfaces"][1]["events"]}
        # Slots 5 and 6: GetIDsOfNames and Invoke.
        self.get_ids_of_names = ctypes.CFUNCTYPE(
            HRESULT, ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_int32))
        self.invoke = ctypes.CFUNCTYPE(
            HRESULT, ctypes.c_void_p, ctypes.c_int32, ctypes.POINTER(_Arg), ctypes.c_uint32,
            ctypes.POINTER(_Arg))
        self.release = ctypes.CFUNCTYPE(ctypes.c_uint32, ctypes.c_void_p)
        # Each slot's prototype, made once: building one per call is what made
        # a poll cost more than the exchange on the line.
        for method in interface["methods"]:
            types = [(_IN_TYPES if p["direction"] == "in" else _OUT_POINTER_TYPES)[p["type"]]
                     for p in method["params"]]
            method["prototype"] = ctypes.CFUNCTYPE(HRESULT, ctypes.c_void_p, *types)
            method["doc"] = _docstring(method)
        self.method_names = sorted(snake_case(m["name"]) for m in interface["methods"])

    def take_text(self, bstr):
        """A BSTR's characters as str (NULs kept), freeing the BSTR."""
        if not bstr:
            return ""
        length = self.dll.SupplyLink_StringLen(bstr)
        text = ctypes.string_at(bstr, 2 * length).decode("utf-16-le")
        self.dll.SupplyLink_FreeString(bstr)
        return text

    def check(self, hresult, what):
        if hresult >= 0:
            return hresult
        description = BSTR()
        text = ""
        if self.dll.SupplyLink_GetErrorInfo(ctypes.byref(description)) == S_OK:
            text = self.take_text(description.value)
        kind, errno = ctypes.c_int32(ERROR_FAILED), ctypes.c_int32(0)
        if self.get_error_kind:
            self.get_error_kind(ctypes.byref(kind), ctypes.byref(errno))
        raise SupplyLinkError(text or "%s failed (0x%08X)" % (what, hresult & 0xFFFFFFFF), hresult,
                              kind.value, errno.value)


class SupplyLink:
    """One SupplyLinkX control."""

    def __init__(self, library=None):
        self._lib = _Library.get(library)
        self._object = ctypes.c_void_p()
        self._lib.check(self._lib.dll.SupplyLinkX_Create(ctypes.byref(self._object)),
                        "SupplyLinkX_Create")
        vtable = ctypes.cast(self._object, ctypes.POINTER(ctypes.POINTER(ctypes.c_void_p)))[0]
        self._slots = [vtable[i] for i in range(40)]
        self._pending_error = None
        self._status = None
        self._poller = None
        self._sink = _EVENT_SINK(self._on_event)
        self._lib.dll.SupplyLinkX_SetEventSink(self._object, self._sink, None)
        # Events handed over by the dispatch call itself, with the reply code
        # beside them, cost no call back into the interpreter and no second
        # call for the code; a library without it calls the sink.
        self._dispatch_event = getattr(self._lib.dll, "SupplyLinkX_DispatchEvent", None)
        self._event = _Event(Size=ctypes.sizeof(_Event))
        self._event_ref = ctypes.byref(self._event)
        self._hook = None
        self._last_heard = time.monotonic()  # the last good reply, or the last search restart
        for name in self._lib.events.values():
            setattr(self, name, None)  # on_receive_data, on_destroy, ...

    # -- life ---------------------------------------------------------------
    def close(self):
        """Closes the port and frees the control."""
        if self._object:
            for name in [n for n in self.__dict__ if n in self._lib.methods]:
                del self.__dict__[name]  # bound to the object that goes now
            self._lib.dll.SupplyLinkX_SetEventSink(self._object, _EVENT_SINK(), None)
            self._lib.dll.SupplyLinkX_SetMessageHook(self._object, _MESSAGE_HOOK(), None)
            self._lib.release(self._slots[2])(self._object)
            self._object = ctypes.c_void_p()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:  # interpreter shutdown
            pass

    @property
    def library_path(self):
        return self._lib.path

    # -- methods --------------------------------------------------------------
    def __getattr__(self, name):
        method = self.__dict__.get("_lib") and self._lib.methods.get(name)
        if not method:
            raise AttributeError(name)
        bound = self._bind(method)
        bound.__name__ = snake_case(method["name"])
        bound.__doc__ = method["doc"]
        # Found here once; later calls find it in the instance and skip this.
        self.__dict__[name] = bound
        return bound

    def __dir__(self):
        names = set(super().__dir__())
        if "_lib" in self.__dict__:
            names.update(self._lib.method_names)
        return sorted(names)

    def _bind(self, method):
        """A callable for one method, with its C function and its out cells made
        once, so that a call costs one crossing into the library."""
        lib, obj = self._lib, self._object
        if not obj:
            raise SupplyLinkError("%s: the control is closed" % method["name"], E_FAIL)
        function = method["prototype"](self._slots[method["slot"]])
        name = method["name"]
        params = method["params"]
        inputs = sum(1 for p in params if p["direction"] == "in")
        outs = [(p["type"], _OUT_TYPES[p["type"]]()) for p in params if p["direction"] != "in"]

        def check_count(args):
            if len(args) != inputs:
                raise TypeError("%s takes %d arguments, not %d" % (name, inputs, len(args)))

        if not outs:
            def call(*args):
                check_count(args)
                hresult = function(obj, *args)
                if hresult < 0:
                    lib.check(hresult, name)
            return call

        refs = [ctypes.byref(cell) for _, cell in outs]
        if len(outs) == 1 and params[-1]["direction"] == "result":
            kind, cell = outs[0]
            ref = refs[0]
            if name in _PADDED_TEXTS:
                def get_text(*args):
                    check_count(args)
                    hresult = function(obj, *(args + (ref,)))
                    if hresult < 0:
                        lib.check(hresult, name)
                    return lib.take_text(cell.value).strip(" \0")
                return get_text

            def get(*args):
                check_count(args)
                hresult = function(obj, *(args + (ref,)))
                if hresult < 0:
                    lib.check(hresult, name)
                return lib.take_text(cell.value) if kind == "text" else cell.value
            return get

        # GetPowerDatas: in parameters never come after out parameters.
        cells = [cell for _, cell in outs]
        make = PowerDatas if name == "GetPowerDatas" else lambda *values: tuple(values)

        def get_all(*args):
            check_count(args)
            hresult = function(obj, *(args + tuple(refs)))
            if hresult < 0:
                lib.check(hresult, name)
            return make(*[cell.value for cell in cells])
        return get_all

    def get_status(self):
        """The decoded state and the last reply code in one call, as a Status."""
        if self._status is None:
            if not hasattr(self._lib.dll, "SupplyLinkX_GetStatus"):
                raise SupplyLinkError("The supply link library %s has no SupplyLinkX_GetStatus"
                                      % self._lib.path, E_FAIL)
            self._status = _Status(Size=ctypes.sizeof(_Status))
            self._status_ref = ctypes.byref(self._status)
        hresult = self._lib.dll.SupplyLinkX_GetStatus(self._object, self._status_ref)
        if hresult < 0:
            self._lib.check(hresult, "SupplyLinkX_GetStatus")
        return Status._make(_STATUS_LAYOUT.unpack_from(self._status)[1:])

    def invoke(self, name, *args):
        """Calls a method late-bound: GetIDsOfNames, then Invoke. ints and
        floats are passed as automation integers and doubles."""
        dispid = ctypes.c_int32()
        self._lib.check(self._lib.get_ids_of_names(self._slots[5])(
            self._object, name.encode("utf-8"), ctypes.byref(dispid)), "GetIDsOfNames")
        arguments = (_Arg * max(1, len(args)))()
        for i, value in enumerate(args):
            if isinstance(value, int):
                arguments[i].vt, arguments[i].i4 = VT_I4, value
            elif isinstance(value, float):
                arguments[i].vt, arguments[i].r8 = VT_R8, value
            else:
                raise TypeError("only int and float arguments can be passed by name")
        result = _Arg()
        self._lib.check(self._lib.invoke(self._slots[6])(
            self._object, dispid.value, arguments, len(args), ctypes.byref(result)), name)
        if result.vt == VT_I4:
            return result.i4
        if result.vt == VT_R8:
            return result.r8
        if result.vt == VT_BSTR:
            return self._lib.take_text(result.bstr)
        return None

    # -- messages and events --------------------------------------------------------
    def set_message_hook(self, show):
        """show(text) receives the control's own messages ("No device was
        found!"); None sends them to standard error again."""
        self._hook = _MESSAGE_HOOK(lambda _context, text: show(text.decode("utf-8", "replace"))) \
            if show else _MESSAGE_HOOK()
        self._lib.dll.SupplyLinkX_SetMessageHook(self._object, self._hook, None)

    def set_message_kind_hook(self, show):
        """show(text, kind, errno) receives the control's own messages with
        their kind (an ERROR_ code, ERROR_NO_DEVICE for "No device was
        found!") and the system's errno; it replaces set_message_hook's hook.
        None sends the messages to standard error again."""
        if not hasattr(self._lib.dll, "SupplyLinkX_SetMessageKindHook"):
            raise SupplyLinkError("The supply link library %s has no message kinds"
                                  % self._lib.path, E_FAIL)
        self._hook = _MESSAGE_KIND_HOOK(
            lambda _context, text, kind, errno: show(text.decode("utf-8", "replace"), kind, errno)) \
            if show else _MESSAGE_KIND_HOOK()
        self._lib.dll.SupplyLinkX_SetMessageKindHook(self._object, self._hook, None)

    def _on_event(self, _context, dispid, key):
        self._raise(dispid, self.get_power_new_data_flag() if dispid == _ON_RECEIVE_DATA else 0,
                    key)

    def _raise(self, dispid, new_data_flag, key=None):
        if dispid == _ON_RECEIVE_DATA and new_data_flag > 0:
            self._last_heard = time.monotonic()
        name = self._lib.events.get(dispid)
        handler = getattr(self, name, None) if name else None
        if not handler:
            return
        try:
            if key:
                replacement = handler(key[0])
                if replacement is not None:
                    key[0] = replacement
            else:
                handler()
        except BaseException as error:  # re-raised from dispatch(): ctypes would swallow it
            if self._pending_error is None:
                self._pending_error = error

    def fileno(self):
        """The descriptor that is readable while the control has work."""
        return self._lib.dll.SupplyLinkX_EventFd(self._object)

    def dispatch(self):
        """Does the control's pending work; events are raised from here."""
        dispatch_event = self._dispatch_event
        if dispatch_event is None:
            self._lib.check(self._lib.dll.SupplyLinkX_Dispatch(self._object),
                            "SupplyLinkX_Dispatch")
        else:
            event, event_ref = self._event, self._event_ref
            while self._object:  # a handler may close the control
                hresult = dispatch_event(self._object, event_ref)
                if hresult < 0:
                    self._lib.check(hresult, "SupplyLinkX_DispatchEvent")
                dispid, new_data_flag, more = event.Dispid, event.NewDataFlag, event.More
                if dispid:
                    self._raise(dispid, new_data_flag)
                if not more:
                    break
        error, self._pending_error = self._pending_error, None
        if error is not None:
            raise error

    def link_state(self):
        """STATE_PORT_OPEN and STATE_SEARCHING flags: whether the control holds
        an open port (it loses it when the device hangs up, for instance an
        unplugged adapter) and whether its port search runs."""
        state = ctypes.c_int32()
        self._lib.check(self._lib.dll.SupplyLinkX_GetLinkState(self._object, ctypes.byref(state)),
                        "SupplyLinkX_GetLinkState")
        return state.value

    @property
    def port_open(self):
        return bool(self.link_state() & STATE_PORT_OPEN)

    @property
    def searching(self):
        return bool(self.link_state() & STATE_SEARCHING)

    def run(self, until=None, timeout=None, reconnect=False):
        """Runs the control's loop until until() is true (checked after every
        dispatch) or timeout seconds pass; returns whether until() held.

        With reconnect=True the loop brings a supply back by itself, as the
        desktop program does: when no good reply has come for LINK_LOST_SECONDS
        and the control has neither an open port nor a running search (the
        adapter was unplugged, the supply switched off or not yet on), it starts
        the port search again with the control's address. While the supply stays
        away this repeats every few seconds; "No device was found!" reaches the
        message hook once per outage."""
        # No tick of its own: the descriptor becomes readable for received data
        # and for every timer of the control, so only the caller's time-out and
        # the reconnect rule's deadline need a wake-up here.
        if self._poller is None:
            self._poller = select.poll()
            self._poller.register(self.fileno(), select.POLLIN)
        poll, dispatch = self._poller.poll, self.dispatch
        deadline = None if timeout is None else time.monotonic() + timeout
        while not (until and until()):
            if reconnect:
                self._search_again_if_lost()
            now = time.monotonic()
            if deadline is not None and deadline <= now:
                return False
            wake = deadline
            if reconnect:
                wake = min(math.inf if wake is None else wake,
                           self._last_heard + LINK_LOST_SECONDS)
            # Rounded up, so that a wake-up never comes early and spins on a
            # deadline a fraction of a millisecond away.
            ready = poll() if wake is None else poll(max(0, math.ceil((wake - now) * 1000)))
            if ready:
                dispatch()
        return True

    def _search_again_if_lost(self):
        now = time.monotonic()
        if now - self._last_heard < LINK_LOST_SECONDS:
            return
        self._last_heard = now  # the rule fires once per silent period, like the panel's
        if self.link_state() == 0:
            self.set_power_is_single(2)
            self.set_power_address(self.get_power_address())

    # -- trace ----------------------------------------------------------------
    @staticmethod
    def set_trace_handler(handler, library=None):
        """See set_trace_handler()."""
        set_trace_handler(handler, library)

    # -- registration -------------------------------------------------------
    @staticmethod
    def register(library=None):
        """Runs the library's registration entry point."""
        lib = _Library.get(library)
        lib.check(lib.dll.DllRegisterServer(), "DllRegisterServer")

    @staticmethod
    def unregister(library=None):
        lib = _Library.get(library)
        lib.check(lib.dll.DllUnregisterServer(), "DllUnregisterServer")


_trace_handlers = {}  # the library's handler must live as long as it is installed


def set_trace_handler(handler, library=None):
    """handler(line) receives the library's trace lines (as str, without the
    newline) from every control in the process, instead of standard error;
    None goes back to what SUPPLYLINK_DEBUG asked for."""
    lib = _Library.get(library)
    callback = _TRACE_HANDLER(lambda _context, line: handler(line.decode("utf-8", "replace"))) \
        if handler else _TRACE_HANDLER()
    lib.check(lib.dll.SupplyLink_SetTraceHandler(callback, None), "SupplyLink_SetTraceHandler")
    _trace_handlers[lib.path] = callback


# -- the convenience layer ------------------------------------------------------

_REGULATION_NAMES = {REGULATION_CV: "CV", REGULATION_CC: "CC", REGULATION_UNREGULATED: "UNREG"}


class SupplyError(SupplyLinkError):
    """The supply refused a command (result holds its RESULT_ code) or did not
    answer (result is None). A SupplyLinkError, so one except clause catches
    both this and the library's own failures (a busy port, for instance)."""

    def __init__(self, text, result=None):
        super().__init__(text, E_FAIL)
        self.result = result


class Reading(collections.namedtuple(
        "Reading", "voltage current regulation output_on pc_control over_temperature "
                   "voltage_preset current_preset voltage_max")):
    """One status of the supply; str() gives '5.000 V  0.100 A  CV  output on'."""
    __slots__ = ()

    def __str__(self):
        return "%.3f V  %.3f A  %s  output %s" % (
            self.voltage, self.current, _REGULATION_NAMES.get(self.regulation, "-"),
            "on" if self.output_on else "off")


class Supply:
    """One supply for a script: every call sends, waits for the supply's answer
    and raises SupplyError when the supply refuses or does not answer in
    timeout seconds. connect() searches COM1 to COM10 unless a port is given.

        with supplylink.Supply().connect() as supply:
            supply.remote(True); supply.set(voltage=5, current=0.5); supply.output(True)
            print(supply.read())

    The link underneath is supply.link, a SupplyLink, for everything else."""

    def __init__(self, port=None, address=0, baud_rate=9600, timeout=3.0, library=None):
        self.port = port
        self.address = address
        self.baud_rate = baud_rate
        self.timeout = timeout
        self.model = None
        self.version = None
        self.link = None
        self._library = library
        self._replies = []
        self._messages = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def connect(self, port=None):
        """Finds the supply (on port, or the port given to the constructor, or by
        searching COM1 to COM10), reads its model and version into model and
        version and returns self. Raises SupplyError saying why no supply
        answered, with the library's reasons for the ports it could not use."""
        if port is not None:
            self.port = port
        try:
            self._connect()
        except BaseException:
            self.close()
            raise
        return self

    def _connect(self):
        if self.link is None:
            self.link = SupplyLink(self._library)
            self.link.on_receive_data = self._received
            self.link.set_message_kind_hook(lambda text, kind, errno: self._messages.append(text))
        link = self.link
        self._messages.clear()
        link.set_comm_baud_rate(self.baud_rate)
        if self.port is None:
            where = "COM1 to COM10"
            link.set_power_is_single(2)
            self._replies.clear()
            link.set_power_address(self.address)  # the supply that answers sends its model
            # The search says by REPLY_TIMEOUT that it went through every port in vain.
            link.run(until=lambda: REPLY_MODEL in self._replies or REPLY_TIMEOUT in self._replies,
                     timeout=max(self.timeout, 30.0))
            found = REPLY_MODEL in self._replies
        else:
            where = "COM%d" % self.port
            link.set_power_is_single(1)
            link.set_power_address(self.address)
            link.set_comm_port(self.port)
            link.set_comm_start()
            if not link.port_open:
                raise SupplyError("%s cannot be used: %s" % (
                    where, "; ".join(self._messages)
                    or "it is missing, held by another program or may not be opened"))
            link.set_power_step_count(1)
            link.set_power_read_type(0)
            found = self._exchange(lambda: link.set_power_run_steps(0), REPLY_MODEL)
        if not found:
            reasons = " (%s)" % "; ".join(self._messages) if self._messages else ""
            raise SupplyError("No supply answered at address %d on %s%s"
                              % (self.address, where, reasons))
        self.model = link.get_power_model()
        self.version = link.get_power_version()

    def set(self, voltage=None, current=None):
        """Sets the voltage (V) and/or the current (A) set-point. The supply
        must be under PC control (remote(True))."""
        steps = []
        if voltage is not None:
            steps.append(("the voltage %.3f V" % voltage,
                          lambda i: self.link.set_power_voltage_preset(i, float(voltage))))
        if current is not None:
            steps.append(("the current %.3f A" % current,
                          lambda i: self.link.set_power_current_preset(i, float(current))))
        if not steps:
            raise ValueError("set() needs a voltage or a current")
        self._run_steps(steps)

    def output(self, on):
        """Switches the output on or off (needs PC control)."""
        self._run_steps([("output %s" % ("on" if on else "off"),
                          lambda i: self.link.set_power_output_state(i, 1 if on else 0))])

    def remote(self, on):
        """PC control on (True: the supply takes this script's settings) or back
        to the supply's own panel (False)."""
        self._run_steps([("PC control %s" % ("on" if on else "off"),
                          lambda i: self.link.set_power_ctrl_mode(i, 1 if on else 0))])

    def read(self):
        """Asks for the supply's status and returns it as a Reading once it has
        come: a status taken after every setting made before."""
        link = self._connected()
        if not self._exchange(link.set_power_read_output_data, REPLY_STATUS):
            raise SupplyError("The supply did not send its status within %g s" % self.timeout)
        status = link.get_status()
        return Reading(status.voltage, status.current, status.reg_model, bool(status.out_state),
                       status.ctrl_model == 1, bool(status.high_temp), status.voltage_preset,
                       status.current_preset, status.voltage_max)

    def close(self):
        """Closes the port and frees the link; the Supply can connect() again."""
        if self.link is not None:
            link, self.link = self.link, None
            try:
                link.set_comm_stop()
            finally:
                link.close()

    # -- the exchanges ----------------------------------------------------------
    def _connected(self):
        if self.link is None:
            raise SupplyError("Not connected: call connect() first")
        return self.link

    def _received(self):
        self._replies.append(self.link.get_power_new_data_flag())

    def _exchange(self, send, code):
        """Sends and waits for a reply of the given kind; whether it came."""
        self._replies.clear()
        send()
        return self.link.run(until=lambda: code in self._replies, timeout=self.timeout)

    def _run_steps(self, steps):
        """Prepares the steps and sends them one at a time, each after the
        supply has answered the one before. A frame the supply saw damaged
        (RESULT_CHECK_ERROR) is sent again."""
        link = self._connected()
        link.set_power_step_count(len(steps))
        for index, (_, prepare) in enumerate(steps):
            prepare(index)
        for index, (what, _) in enumerate(steps):
            for _attempt in range(3):
                if not self._exchange(lambda: link.set_power_run_steps(index), REPLY_CTRL_RESULT):
                    raise SupplyError("The supply did not answer %s within %g s"
                                      % (what, self.timeout))
                result = link.get_power_ctrl_result()
                if result != RESULT_CHECK_ERROR:
                    break
            if result != RESULT_OPERATION_CORRECT:
                raise SupplyError("The supply refused %s: %s" % (what, describe_result(result)),
                                  result)
