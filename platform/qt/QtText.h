// Text between the model (bytes) and Qt (UTF-16).
#pragma once

#include <QString>
#include <string>

#include "platform/Utf8.h"

namespace platform::qt {

// Model text as Qt shows it, one character for each of the model's
// characters (CharBytes): a well-formed UTF-8 sequence as itself, every other
// byte as its ISO 8859-9 character (the definitions' one non-ASCII byte, DDh,
// is its capital I with dot), where Qt's own decoding would show U+FFFD.
QString FromModel(const std::string& s);
// Text the user entered, as UTF-8 bytes for the model.
std::string ToModel(const QString& s);
// Positions in a model text and in the QString FromModel makes of it: a
// character position as UTF-16 units and back (two units for a character
// beyond U+FFFF, one for every other). Out-of-range positions are clamped; a
// unit inside a character counts as the position after it.
int QtIndex(const std::string& s, int pos);
int ModelIndex(const std::string& s, int qtPos);
// Message text: CR LF, CR and LF all end a line.
QString LinesFromModel(const std::string& s);

}  // namespace platform::qt
