/*
 * Builds the document as one growing string. The constructor writes the svg start tag; elements
 * are then appended through Start, which escapes attribute values, while Open pushes the element's
 * name for Close to write the matching end tag. The depth of that stack sets the indent. Element
 * and attribute names go in as given, so callers must pass valid ones.
 */
#include "tools/picture/svg_writer.h"

#include <cmath>
#include <cstdint>

namespace tools::picture {

std::string XmlText(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Compared as unsigned, since UTF-8 bytes above 0x7F can be negative as char and would be
        // dropped.
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
  }
  return out;
}

// Hundredths as an integer, so no locale's decimal point or grouping can come in.
std::string Number(double value) {
  if (!std::isfinite(value)) return "0";
  const long long hundredths = std::llround(value * 100);
  // Negated as unsigned, so the lowest long long does not overflow. -3.25 becomes -325, then
  // magnitude 325, then "-3" and ".25".
  const unsigned long long magnitude =
      hundredths < 0 ? 0ULL - static_cast<unsigned long long>(hundredths) : static_cast<unsigned long long>(hundredths);
  // The sign comes from the rounded value: -0.001 gives "0", while -0.25 keeps its minus.
  std::string text = (hundredths < 0 ? "-" : "") + std::to_string(magnitude / 100);
  const unsigned long long fraction = magnitude % 100;
  if (fraction == 0) return text;
  text += '.';
  text += static_cast<char>('0' + fraction / 10);
  if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
  return text;
}

SvgWriter::SvgWriter(double width, double height) {
  body_ = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(width) + "\" height=\"" + Number(height) +
          "\" viewBox=\"0 0 " + Number(width) + " " + Number(height) + "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n";
}

void SvgWriter::Start(const char* element, const Attributes& attributes) {
  body_ += std::string(open_.size() + 1, ' ') + "<" + element;
  for (const Attribute& a : attributes) body_ += std::string(" ") + a.name + "=\"" + XmlText(a.value) + "\"";
}

void SvgWriter::Add(const char* element, const Attributes& attributes) {
  Start(element, attributes);
  body_ += "/>\n";
}

void SvgWriter::AddText(const Attributes& attributes, const std::string& text) {
  Start("text", attributes);
  body_ += ">" + XmlText(text) + "</text>\n";
}

void SvgWriter::Open(const char* element, const Attributes& attributes) {
  Start(element, attributes);
  body_ += ">\n";
  open_.push_back(element);
}

void SvgWriter::Close() {
  if (open_.empty()) return;
  body_ += std::string(open_.size(), ' ') + "</" + open_.back() + ">\n";
  open_.pop_back();
}

std::string SvgWriter::Document() {
  while (!open_.empty()) Close();
  // The end tag goes only into the returned text, so body_ can still take elements afterwards.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body_ + "</svg>\n";
}

}  // namespace tools::picture
