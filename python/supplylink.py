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
result; GetPowerDatas returns a PowerDatas tuple. A failing call raises
SupplyLinkError carrying the control's text and the HRESULT. invoke() calls a
method by name through the late-bound interface instead.

Events arrive while dispatch() or run() runs, on the calling thread: assign
on_receive_data (and, if ever needed, on_destroy and the other event names)
to a callable without arguments; on_key_press gets the key code and may return
a replacement.

The supply's codes carry the C header's names without their SUPPLYLINK_ prefix:
get_power_new_data_flag() returns a REPLY_ code, get_power_ctrl_result() a
RESULT_ code, and describe_result() says what a result means, for example
"refused: value out of range (0xA0)".
"""

import collections
import ctypes
import ctypes.util
import json
import os
import re
import select
import time

__all__ = ["SupplyLink", "SupplyLinkError", "PowerDatas", "find_library", "registration_file",
           "describe_result", "RESULT_MEANINGS",
           "REPLY_TIMEOUT", "REPLY_NONE", "REPLY_CTRL_RESULT", "REPLY_STATUS", "REPLY_MODEL",
           "RESULT_OPERATION_CORRECT", "RESULT_CHECK_ERROR", "RESULT_ERROR_PARAM",
           "RESULT_ERROR_COMMAND", "RESULT_ERROR_INEFFICACY_COMMAND",
           "REGULATION_CV", "REGULATION_CC", "REGULATION_UNREGULATED",
           "STATE_PORT_OPEN", "STATE_SEARCHING", "LINK_LOST_SECONDS"]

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
    """A failing call: str() is the control's text, hresult the code."""

    def __init__(self, text, hresult):
        super().__init__(text)
        self.hresult = hresult & 0xFFFFFFFF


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

_IN_TYPES = {"int": ctypes.c_int32, "double": ctypes.c_double}
_OUT_TYPES = {"int": ctypes.c_int32, "double": ctypes.c_double, "text": BSTR}

PowerDatas = collections.namedtuple(
    "PowerDatas",
    "current current_preset voltage voltage_preset voltage_max "
    "out_state out_model ctrl_model high_temp local_key reg_model")


def snake_case(name):
    """'SetPowerReadOutputData' -> 'set_power_read_output_data'."""
    return re.sub(r"(?<!^)(?=[A-Z])", "_", name).lower()


def registration_file():
    """Where DllRegisterServer records the library for other clients."""
    data = os.environ.get("XDG_DATA_HOME", "")
    if not data.startswith("/"):
        data = os.path.join(os.path.expanduser("~"), ".local", "share")
    return os.path.join(data, "SupplyLinkProj", "SupplyLinkX.reg")


def find_library(path=None):
    """The library to load: path, $SUPPLYLINK_LIBRARY, the registered one, or
    whatever the dynamic linker finds."""
    if path:
        return path
    if os.environ.get("SUPPLYLINK_LIBRARY"):
        return os.environ["SUPPLYLINK_LIBRARY"]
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
        ):
            function = getattr(dll, name)
            function.restype = result
            function.argtypes = args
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
        raise SupplyLinkError(text or "%s failed (0x%08X)" % (what, hresult & 0xFFFFFFFF), hresult)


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
        self._sink = _EVENT_SINK(self._on_event)
        self._lib.dll.SupplyLinkX_SetEventSink(self._object, self._sink, None)
        self._hook = None
        self._last_heard = time.monotonic()  # the last good reply, or the last search restart
        for name in self._lib.events.values():
            setattr(self, name, None)  # on_receive_data, on_destroy, ...

    # -- life ---------------------------------------------------------------
    def close(self):
        """Closes the port and frees the control."""
        if self._object:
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
        return lambda *args: self._call(method, args)

    def _call(self, method, args):
        params = method["params"]
        inputs = [p for p in params if p["direction"] == "in"]
        if len(args) != len(inputs):
            raise TypeError("%s takes %d arguments, not %d" % (method["name"], len(inputs), len(args)))
        types, values, outs = [], [], []
        for param in params:
            if param["direction"] == "in":
                types.append(_IN_TYPES[param["type"]])
                values.append(args[len(values) - len(outs)])
            else:
                cell = _OUT_TYPES[param["type"]]()
                types.append(ctypes.POINTER(type(cell)))
                values.append(ctypes.byref(cell))
                outs.append((param, cell))
        prototype = ctypes.CFUNCTYPE(HRESULT, ctypes.c_void_p, *types)
        function = prototype(self._slots[method["slot"]])
        self._lib.check(function(self._object, *values), method["name"])
        results = [self._lib.take_text(cell.value) if param["type"] == "text" else cell.value
                   for param, cell in outs]
        if not outs:
            return None
        if len(outs) == 1 and outs[0][0]["direction"] == "result":
            return results[0]
        return PowerDatas(*results) if method["name"] == "GetPowerDatas" else tuple(results)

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

    def _on_event(self, _context, dispid, key):
        if dispid == _ON_RECEIVE_DATA and self.get_power_new_data_flag() > 0:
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
        self._lib.check(self._lib.dll.SupplyLinkX_Dispatch(self._object), "SupplyLinkX_Dispatch")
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
        deadline = None if timeout is None else time.monotonic() + timeout
        while not (until and until()):
            if reconnect:
                self._search_again_if_lost()
            left = None if deadline is None else deadline - time.monotonic()
            if left is not None and left <= 0:
                return False
            readable, _, _ = select.select([self], [], [], 0.1 if left is None else min(left, 0.1))
            if readable:
                self.dispatch()
        return True

    def _search_again_if_lost(self):
        now = time.monotonic()
        if now - self._last_heard < LINK_LOST_SECONDS:
            return
        self._last_heard = now  # the rule fires once per silent period, like the panel's
        if self.link_state() == 0:
            self.set_power_is_single(2)
            self.set_power_address(self.get_power_address())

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
