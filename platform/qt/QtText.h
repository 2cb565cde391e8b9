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
// Message text: CR LF, CR and LF all end a line.
QString LinesFromModel(const std::string& s);

}  // namespace platform::qt
