#include "workspace/receipts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "presentation/page_style.h"
#include "presentation/svg_text.h"
#include "reports/svg_pdf.h"
#include "store/revenue_text.h"
#include "workspace/tax.h"

namespace orbisk::workspace {

namespace {

using presentation::svgEscape;
using presentation::svgNumber;

using namespace presentation::page_style;
constexpr double LEFT = 90, RIGHT = 1150;

struct Page {
  std::string out;

  void text(double x, double y, const std::string& s, double size, const char* fill, bool bold = false,
            bool serif = false, bool right = false) {
    out += "<text x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y) + "\" font-family=\"" + (serif ? SERIF : SANS) +
           "\" font-size=\"" + svgNumber(size) + "\" fill=\"" + fill + "\"";
    if (bold) out += " font-weight=\"700\"";
    if (right) out += " text-anchor=\"end\"";
    out += '>';
    out += svgEscape(s);
    out += "</text>\n";
  }
  void rule(double x1, double x2, double y, double width) {
    out += "<line x1=\"" + svgNumber(x1) + "\" y1=\"" + svgNumber(y) + "\" x2=\"" + svgNumber(x2) + "\" y2=\"" +
           svgNumber(y) + "\" stroke=\"" + RULE + "\" stroke-width=\"" + svgNumber(width) + "\"/>\n";
  }
};

std::string configText(const nlohmann::json& config, const char* key) {
  if (!config.is_object()) return "";
  const auto it = config.find(key);
  return it != config.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

std::string receiptNumber(const std::string& rowId, const std::string& todayYmd) {
  std::string digits;
  for (char c : todayYmd)
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  std::string id;
  for (char c : rowId)
    if (c != '-') id += c;
  return "R-" + digits + "-" + id.substr(0, 4);
}

std::string receiptFileName(const std::string& number, const std::string& clientName) {
  return reports::pdfFileName("Receipt_", number + "_" + clientName, "Orbisk");
}

std::string receiptMoney(const std::string& currency, double amount) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", store::roundToCents(amount));
  return currency + buf;
}

std::string receiptSvg(const ReceiptInput& in) {
  const ReceiptLabels& L = in.labels;
  Page p;
  p.out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1240\" height=\"1754\" viewBox=\"0 0 1240 1754\">\n"
          "<rect x=\"0\" y=\"0\" width=\"1240\" height=\"1754\" fill=\"#FAF8F5\"/>\n";
  double y = 130;
  p.text(LEFT, y, in.businessName.value_or("Orbisk"), 34, INK, true, true);
  p.text(RIGHT, y, L.receiptTitle, 34, WARM, true, true, true);
  const double r = 160;
  y = r;
  if (in.businessAddress) {
    std::size_t start = 0;
    const std::string& a = *in.businessAddress;
    while (start <= a.size()) {
      const auto end = std::min(a.find('\n', start), a.size());
      std::string line = a.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) {
        p.text(LEFT, y, line, 16, SECONDARY);
        y += 22;
      }
      start = end + 1;
    }
  }
  const std::string taxNumber = configText(in.taxConfig, "taxNumber");
  if (!taxNumber.empty()) {
    p.text(LEFT, y, L.taxNumber + ": " + taxNumber, 16, SECONDARY);
    y += 22;
  }
  p.text(RIGHT, r + 4, L.receiptNumber + ": " + in.number, 16, SECONDARY, false, false, true);
  p.text(RIGHT, r + 28, L.date + ": " + in.dateStr, 16, SECONDARY, false, false, true);
  y = std::max(y, r + 48) + 24;
  p.rule(LEFT, RIGHT, y, 1.5);
  y += 40;
  p.text(LEFT, y, L.billedTo + ":", 15, SECONDARY, true);
  y += 26;
  p.text(LEFT, y, in.clientName, 22, INK, true, true);
  y += 46;
  p.text(LEFT, y, L.description, 15, ACCENT, true);
  p.text(RIGHT, y, L.amount, 15, ACCENT, true, false, true);
  y += 12;
  p.rule(LEFT, RIGHT, y, 1);
  y += 30;
  double sum = 0;
  for (const auto& item : in.lineItems) {
    p.text(LEFT, y, item.description, 19, INK);
    p.text(RIGHT, y, receiptMoney(in.currency, item.amount), 19, INK, false, false, true);
    sum += item.amount;
    y += 34;
  }
  y += 6;
  p.rule(620, RIGHT, y, 1);
  y += 30;
  const TaxBreakdown b = computeTaxBreakdown(store::roundToCents(sum), in.taxConfig);
  const auto row = [&](const std::string& label, double value, bool strong, const char* colour = INK) {
    p.text(660, y, label, strong ? 18 : 16, colour, strong);
    p.text(RIGHT, y, receiptMoney(in.currency, value), strong ? 18 : 16, colour, strong, false, true);
    y += strong ? 36 : 28;
  };
  if (!b.taxLines.empty() && in.taxConfig.value("mode", nlohmann::json("")) == "inclusive") {
    row(L.total, b.total, true);
    for (const auto& line : b.taxLines)
      row(L.includesTax + " " + line.label + " (" + rateText(line.rate) + "%)", line.amount, false, SECONDARY);
    row(L.subtotal, b.subtotal, false, SECONDARY);
  } else if (!b.taxLines.empty()) {
    row(L.subtotal, b.subtotal, false);
    for (const auto& line : b.taxLines) row(line.label + " (" + rateText(line.rate) + "%)", line.amount, false);
    p.rule(660, RIGHT, y - 12, 1);
    row(L.total, b.total, true);
  } else {
    row(L.total, b.total, true);
  }
  p.rule(LEFT, RIGHT, 1676, 1);
  p.text(LEFT, 1694, L.generatedBy + " · " + in.dateStr, 14, SECONDARY);
  p.out += "</svg>\n";
  return p.out;
}

Receipt buildReceipt(const ReceiptInput& input) {
  return {reports::svgToPdf(receiptSvg(input)), receiptFileName(input.number, input.clientName)};
}

}  // namespace orbisk::workspace
