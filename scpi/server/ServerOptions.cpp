#include "server/ServerOptions.h"

#include "process/OptionReader.h"
#include "server/ListenAddress.h"

namespace ln::scpi {

ServerOptions ParseServerOptions(int argc, char** argv) {
    ServerOptions options;
    OptionReader reader(argc, argv);
    while (!reader.Done()) {
        const std::string option = reader.Next();
        if (option == "--help" || option == "-h") {
            options.help = true;
        } else if (option == "--version") {
            options.version = true;
        } else if (option == "--listen") {
            options.listen = reader.Value(option);
            std::string host, port;
            if (!SplitHostPort(options.listen, host, port))
                throw UsageError("--listen wants ADDR:PORT, for example 127.0.0.1:5025, not \"" +
                                 options.listen + "\"");
        } else if (option == "--port") {
            options.controller.port = reader.Integer(option, 1, 255);
        } else if (option == "--address") {
            options.controller.address = reader.Integer(option, 0, 255);
        } else if (option == "--baud") {
            options.controller.baudRate = reader.Integer(option, 50, 4000000);
        } else if (option == "--poll-interval") {
            options.controller.pollInterval =
                std::chrono::milliseconds(reader.Integer(option, 200, 60000));
        } else if (option == "--max-clients") {
            options.limits.maxClients = static_cast<std::size_t>(reader.Integer(option, 1, 1000));
        } else if (option == "--idle-timeout") {
            options.limits.idleTimeout = std::chrono::seconds(reader.Integer(option, 0, 86400));
        } else if (option == "--manufacturer") {
            options.identity.manufacturer = reader.Value(option);
        } else {
            throw UsageError("unknown option " + option + " (see --help)");
        }
    }
    return options;
}

const char* ServerHelpText() {
    return R"(Usage: ln4300-scpi [options]

Serves one LN4300 supply to SCPI clients over a raw TCP socket: one command per
line ("\n" or "\r\n"), every answer one line ending in "\n".

Options:
  --listen ADDR:PORT   where to listen (default 127.0.0.1:5025; port 0 picks a free
                       one). The protocol has no authentication: an address other
                       than a loopback one lets anyone who reaches it drive the supply.
  --port N             use COMN only; without it COM1..COM10 are searched as the
                       desktop program does
  --address N          the supply's address, 0-255 (default 0)
  --baud N             baud rate (default 9600)
  --poll-interval MS   background status poll, 200-60000 ms (default 200, 5 Hz)
  --max-clients N      clients served at once, 1-1000 (default 32); one more is
                       told -310 "System error;already N clients" and closed
  --idle-timeout S     close a client that has sent nothing for S seconds
                       (default 300; 0: never)
  --manufacturer TEXT  first field of *IDN? (default LN4300)
  --version            print the program's version and exit
  -h, --help           this text

Ports map to devices as for the desktop program: SUPPLYLINK_COM<n>=/dev/... names
port n; otherwise port n is the n-th serial device present.

Commands (case-insensitive, short or long form, [optional] nodes):
  *IDN?  *RST  *CLS  *OPC  *OPC?  *WAI
  SYSTem:ERRor[:NEXT]?  SYSTem:VERSion?  SYSTem:REMote  SYSTem:LOCal
  [SOURce:]VOLTage[:LEVel][:IMMediate] <v>|MIN|MAX|DEF    and ? [MIN|MAX|DEF]
  [SOURce:]CURRent[:LEVel][:IMMediate] <a>|MIN|MAX|DEF    and ? [MIN|MAX|DEF]
  [SOURce:]VOLTage:PROTection[:LEVel] <v>|MIN|MAX|DEF     and ? [MIN|MAX|DEF]
  OUTPut[:STATe] ON|OFF|1|0                               and ?
  MEASure[:SCALar]:VOLTage[:DC]?   MEASure[:SCALar]:CURRent[:DC]?
  STATus:QUEStionable:CONDition?   bit 0 constant voltage, bit 1 constant current,
                                   bit 2 unregulated, bit 4 over-temperature
Numbers take V, mV, A or mA. Settings need PC control: send SYSTem:REMote first.

Settings are sent to the supply and wait for its answer, so "VOLT 5;*OPC?" answers
once the supply has the new voltage. Values are rounded to the supply's 1 mV / 1 mA
(VOLT 1e-5 sets 0 V). While the last status says the supply is under panel control,
settings are refused with -221 and nothing is sent. Readings (MEASure, the set-point
and output queries, STATus) are answered at once from the background status poll and
cost no serial exchange; the first reading after a setting of the same client waits
for a status taken after it. A reading older than two poll intervals is not given: the
answer is 9.91E+37 with -230 "Data corrupt or stale", or -240 "Hardware error" once
the supply counts as lost.

Each client's lines run in order; clients take turns, one line each, so settings
queued by one client do not hold up another's readings. Only a few dozen lines of a
client wait; then it is not read until they ran. Lines that ask nothing, from a client that
has closed its connection, are dropped.

Errors (SYSTem:ERRor?, at most 20 per connection): -222 value refused by the supply
as out of range, -221 supply not under PC control, -200 other refusal, -230 reading
stale, -240 no answer or no supply, -113 unknown command, -104/-131 bad number or
unit, -108/-109 parameter too many or missing, -101/-102/-112 invalid character,
syntax error, mnemonic too long, -224 a state other than ON, OFF, 1 or 0, -363 line
longer than 4 kB, -350 queue overflow, -310 too many clients (then closed).

SIGINT or SIGTERM end the server; the port and the sockets are closed.
)";
}

} // namespace ln::scpi
