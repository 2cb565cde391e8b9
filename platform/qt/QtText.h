// Text between the model (bytes) and Qt (UTF-16).
#pragma once

#include <QString>
#include <string>

namespace platform::qt {

// Model text as Qt shows it: UTF-8 when the bytes are valid UTF-8, else
// ISO 8859-9 (the definitions' one non-ASCII byte, DDh, is its capital I with dot).
QString FromModel(const std::string& s);
// Text the user entered, as UTF-8 bytes for the model.
std::string ToModel(const QString& s);
// Positions in a model text and in the QString FromModel makes of it: a
// byte offset as UTF-16 units and back. One unit per byte unless the text is
// UTF-8 with characters beyond ASCII; out-of-range positions are clamped.
int QtIndex(const std::string& s, int bytePos);
int ModelIndex(const std::string& s, int qtPos);
// Message text: CR LF, CR and LF all end a line.
QString LinesFromModel(const std::string& s);

}  // namespace platform::qt
