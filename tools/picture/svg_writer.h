#pragma once
// An SVG document built element by element, for pictures a browser and rsvg-convert show:
// shapes and text only, no script. Text and attribute values stay UTF-8 (a name may be in any
// script) with XML's specials escaped; numbers are written the same in every locale.
#include <string>
#include <utility>
#include <vector>

namespace tools::picture {

// UTF-8 text safe inside an element or an attribute's quotes: & < > " escaped, the C0 controls
// (which XML 1.0 does not allow) dropped.
std::string XmlText(const std::string& utf8);
// At most two decimals, no trailing zeros, '.' as the point: "12", "0.5", "-3.25".
std::string Number(double value);

struct Attribute {
  Attribute(const char* n, std::string v) : name(n), value(std::move(v)) {}
  Attribute(const char* n, const char* v) : name(n), value(v) {}
  Attribute(const char* n, double v) : name(n), value(Number(v)) {}
  const char* name;
  std::string value;
};
using Attributes = std::vector<Attribute>;

class SvgWriter {
 public:
  SvgWriter(double width, double height);

  // An element without content: rect, line, polyline, path.
  void Add(const char* element, const Attributes& attributes);
  void AddText(const Attributes& attributes, const std::string& text);
  // An element that holds others (g, defs, pattern) until its Close.
  void Open(const char* element, const Attributes& attributes);
  void Close();
  // The whole document, every element still open closed.
  std::string Document();

 private:
  void Start(const char* element, const Attributes& attributes);

  std::string body_;
  std::vector<std::string> open_;
};

}  // namespace tools::picture
