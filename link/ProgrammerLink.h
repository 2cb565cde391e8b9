// ProgrammerLink: the serial port to the programmer and its register commands.
// One write or read call per byte; nothing buffered, flushed or retried.
// Every operation reports success as its result; none shows a message.
#pragma once

#include <cstdint>
#include <string>

namespace ProgrammerLink {

// Port state shared with the rest of the program (all zero/empty at start).
extern std::string PortName;  // device path, at most 255 bytes of whole characters (PortPath)
extern bool PortReady;        // user-level "port initialised"; never touched here
extern int32_t PortHandle;    // open exactly when > 0; -1 after a failed open or a close

// The path PortOpen opens for `text`: its longest start of at most 255 bytes
// that ends on a whole character (platform/Utf8.h), so no character is split.
// Whatever keeps or shows the port's path keeps this, so it names what is opened.
std::string PortPath(const std::string& text);

// Closes any open descriptor, opens and configures PortPath(path) (9600 8N1,
// raw, VMIN 0 / VTIME 2), keeping the line's settings as it found them. True
// once open() succeeded on a terminal; attribute failures are ignored. A path
// that is no terminal (regular file, folder, /dev/null) is opened, found no
// terminal and closed again unwritten: false, -1. The port is held alone (flock
// LOCK_EX, then TIOCEXCL): a line already in exclusive mode (TIOCGEXCL),
// whoever runs the program, or one that another program or descriptor holds is
// refused the same way, its mode left as it was; PortClose lets our own go
// again. A path holding a NUL is refused (false, -1).
bool PortOpen(const std::string& path);
// True and the descriptor closed when open, the line's settings put back as
// PortOpen found them and its exclusive mode lifted first (TIOCNXCL); false and
// nothing done otherwise. Opening another port lets the first one go the same way.
bool PortClose();

// The signals that end a program started from a terminal: Ctrl-C, kill or a logout,
// the terminal closed. PortOpen and PortClose hold them back in the calling thread
// while the port is half held.
extern const int EndSignals[3];  // SIGINT, SIGTERM, SIGHUP
// For a signal handler that then ends the program: lets the open port go as
// PortClose does, once, and touches nothing else. Async-signal-safe.
void PortLetGoOnSignal();
// One write() of one byte; false when closed or not exactly one byte went out.
bool PortWriteByte(uint8_t b);
// One read() of one byte, waiting at most 0.2 s [one VTIME]; false on time-out,
// error or closed port, and `b` is then untouched. A read cut short by a signal
// is repeated while less than 0.2 s have passed since the call (so the wait
// stays under about 0.4 s).
bool PortReadByte(uint8_t& b);

// Register commands: frame, check digit, command byte, then one 06h acknowledgement.
bool RegRead(uint8_t reg, uint8_t& value);  // value written only on success
bool RegWrite(uint8_t reg, uint8_t value);
bool RegOr(uint8_t reg, uint8_t value);
bool RegAnd(uint8_t reg, uint8_t value);

// Two hexadecimal digits (either case), high first; `b` written only on success.
// A missing first digit ends it without waiting for the second [0.2 s each].
bool ReadHexByte(uint8_t& b);
// Two upper-case digits, LOW digit first; the second is not sent if the first fails.
bool SendHexByteLowFirst(uint8_t b);
// One upper-case digit of `b`: the high one when `high`, else the low one.
bool SendHexDigit(uint8_t b, bool high);

// Login name of the effective user, at most 255 characters. The settings path is
// built from it, so it is never empty, "." or "..", and never holds a "/".
std::string GetLoginName();
// The choice behind GetLoginName: the user database's name `dbName` (nullptr when
// the database has no entry) cut to 255 characters, or the decimal `euid` when
// that name is missing or would not be a single path component.
std::string LoginNameFor(const char* dbName, uint32_t euid);

}  // namespace ProgrammerLink
