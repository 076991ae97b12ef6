// Reads a drawing back as XML, so tests check its elements and attributes rather than its
// text. A drawing that is not well-formed XML fails the test at parse.
#pragma once

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <map>
#include <string>
#include <vector>

namespace orbisk::testing {

struct SvgNode {
  std::string name;
  std::map<std::string, std::string> attrs;
  std::string text;  // all text inside, entities resolved
  double num(const std::string& attr) const { return std::stod(attrs.at(attr)); }
  bool has(const std::string& attr) const { return attrs.count(attr) > 0; }
};

class SvgDoc {
 public:
  explicit SvgDoc(const std::string& text) {
    doc_ = xmlReadMemory(text.data(), static_cast<int>(text.size()), "drawing.svg", "UTF-8", XML_PARSE_NONET);
    if (doc_) {
      ctx_ = xmlXPathNewContext(doc_);
      xmlXPathRegisterNs(ctx_, BAD_CAST "s", BAD_CAST "http://www.w3.org/2000/svg");
    }
  }
  ~SvgDoc() {
    if (ctx_) xmlXPathFreeContext(ctx_);
    if (doc_) xmlFreeDoc(doc_);
  }
  SvgDoc(const SvgDoc&) = delete;
  SvgDoc& operator=(const SvgDoc&) = delete;

  bool ok() const { return doc_ != nullptr; }

  // Elements in document order; the SVG namespace is "s" (//s:g[@class='cw-body']).
  std::vector<SvgNode> all(const std::string& xpath) const {
    std::vector<SvgNode> out;
    if (!ctx_) return out;
    xmlXPathObjectPtr res = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), ctx_);
    if (!res) {
      ADD_FAILURE() << "bad xpath " << xpath;
      return out;
    }
    if (res->nodesetval) {
      for (int i = 0; i < res->nodesetval->nodeNr; ++i) out.push_back(read(res->nodesetval->nodeTab[i]));
    }
    xmlXPathFreeObject(res);
    return out;
  }

  SvgNode one(const std::string& xpath) const {
    const auto nodes = all(xpath);
    EXPECT_EQ(nodes.size(), 1u) << xpath;
    return nodes.empty() ? SvgNode{} : nodes.front();
  }

 private:
  static SvgNode read(xmlNodePtr n) {
    SvgNode node;
    node.name = reinterpret_cast<const char*>(n->name);
    for (xmlAttrPtr a = n->properties; a; a = a->next) {
      xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
      node.attrs[reinterpret_cast<const char*>(a->name)] = v ? reinterpret_cast<const char*>(v) : "";
      xmlFree(v);
    }
    if (xmlChar* t = xmlNodeGetContent(n)) {
      node.text = reinterpret_cast<const char*>(t);
      xmlFree(t);
    }
    return node;
  }

  xmlDocPtr doc_ = nullptr;
  xmlXPathContextPtr ctx_ = nullptr;
};

}  // namespace orbisk::testing
