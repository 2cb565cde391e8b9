#include "platform/qt/QtText.h"

#include <algorithm>

namespace platform::qt {

namespace {

bool IsUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t follow = 0;
    if (c < 0x80)
      follow = 0;
    else if (c >= 0xC2 && c <= 0xDF)
      follow = 1;
    else if (c >= 0xE0 && c <= 0xEF)
      follow = 2;
    else if (c >= 0xF0 && c <= 0xF4)
      follow = 3;
    else
      return false;
    for (size_t k = 1; k <= follow; ++k) {
      if (i + k >= s.size()) return false;
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += follow + 1;
  }
  return true;
}

// ISO 8859-9 differs from Latin-1 in six places.
char16_t Latin5(unsigned char c) {
  switch (c) {
    case 0xD0:
      return u'\u011E';
    case 0xDD:
      return u'\u0130';
    case 0xDE:
      return u'\u015E';
    case 0xF0:
      return u'\u011F';
    case 0xFD:
      return u'\u0131';
    case 0xFE:
      return u'\u015F';
    default:
      return c;
  }
}

}  // namespace

QString FromModel(const std::string& s) {
  bool ascii = true;
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
  if (IsUtf8(s)) return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  QString out;
  out.reserve(static_cast<qsizetype>(s.size()));
  for (char c : s) out.append(QChar(Latin5(static_cast<unsigned char>(c))));
  return out;
}

std::string ToModel(const QString& s) { return s.toUtf8().toStdString(); }

namespace {
bool AsciiOnly(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Bytes of the UTF-8 character that starts with `lead`, and its UTF-16 units.
size_t SequenceBytes(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }
int SequenceUnits(unsigned char lead) { return lead >= 0xF0 ? 2 : 1; }
}  // namespace

int QtIndex(const std::string& s, int bytePos) {
  const int len = static_cast<int>(s.size());
  bytePos = std::clamp(bytePos, 0, len);
  if (AsciiOnly(s) || !IsUtf8(s)) return bytePos;
  int units = 0;
  for (size_t i = 0; i < static_cast<size_t>(bytePos);) {
    const auto lead = static_cast<unsigned char>(s[i]);
    units += SequenceUnits(lead);
    i += SequenceBytes(lead);
  }
  return units;
}

int ModelIndex(const std::string& s, int qtPos) {
  if (AsciiOnly(s) || !IsUtf8(s)) return std::clamp(qtPos, 0, static_cast<int>(s.size()));
  size_t i = 0;
  for (int units = 0; i < s.size() && units < qtPos;) {
    const auto lead = static_cast<unsigned char>(s[i]);
    units += SequenceUnits(lead);
    i += SequenceBytes(lead);
  }
  return static_cast<int>(i);
}

QString LinesFromModel(const std::string& s) {
  QString t = FromModel(s);
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}

}  // namespace platform::qt
