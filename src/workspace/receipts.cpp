/*
 * Builds a client's receipt as a PDF from a ReceiptInput. buildReceipt first refuses a business
 * address with too many lines. It then has receiptSvg lay out the page and converts that SVG to
 * PDF, and names the file from the receipt number and client name. receiptSvg takes its heading
 * texts from the input's labels and prints each line item through receiptMoney. It works out tax
 * on the rounded item sum with computeTaxBreakdown and orders the total rows by the tax config's
 * "mode".
 */
#include "workspace/receipts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/text_limits.h"
#include "presentation/receipt_svg.h"
#include "reports/svg_pdf.h"
#include "store/revenue_text.h"
#include "workspace/refusal.h"
#include "workspace/tax.h"

namespace orbisk::workspace {

namespace {

// Returns an empty text when the config is not an object or the key is missing or not a string, so
// callers test only for emptiness.
std::string configText(const nlohmann::json& config, const char* key) {
  if (!config.is_object()) return "";
  const auto it = config.find(key);
  return it != config.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

// Keeps only the digits of the date and drops the dashes from the row id, then takes the id's
// first four characters. For example, id "a1-b2c3" gives "R-" + digits + "-a1b2". An id shorter
// than four characters is used whole.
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
  // The amount is rounded to cents before it is printed with two decimals, and the currency is
  // joined on with no space: "$" and 7.5 give "$7.50".
  std::snprintf(buf, sizeof buf, "%.2f", store::roundToCents(amount));
  return currency + buf;
}

std::string receiptSvg(const ReceiptInput& in) {
  const ReceiptLabels& L = in.labels;
  presentation::ReceiptPage page;
  page.businessName = in.businessName.value_or("Orbisk");
  page.businessAddress = in.businessAddress;
  const std::string taxNumber = configText(in.taxConfig, "taxNumber");
  if (!taxNumber.empty()) page.taxNumberLine = L.taxNumber + ": " + taxNumber;
  page.title = L.receiptTitle;
  page.numberLine = L.receiptNumber + ": " + in.number;
  page.dateLine = L.date + ": " + in.dateStr;
  page.billedTo = L.billedTo + ":";
  page.clientName = in.clientName;
  page.descriptionHead = L.description;
  page.amountHead = L.amount;
  page.footer = L.generatedBy + " · " + in.dateStr;
  double sum = 0;
  for (const auto& item : in.lineItems) {
    page.items.push_back({item.description, receiptMoney(in.currency, item.amount)});
    sum += item.amount;
  }
  // Tax is worked out once on the rounded sum of all items, not item by item.
  const TaxBreakdown b = computeTaxBreakdown(store::roundToCents(sum), in.taxConfig);
  const auto row = [&](const std::string& label, double value, bool strong, bool secondary = false) {
    page.totals.push_back({label, receiptMoney(in.currency, value), strong, secondary});
  };
  // Inclusive mode shows the total first, then each tax as included in it, then the subtotal
  // beneath. Otherwise taxes are added on: subtotal, taxes, then a bold total with a rule above
  // it. With no tax lines, only the total is shown.
  if (!b.taxLines.empty() && in.taxConfig.value("mode", nlohmann::json("")) == "inclusive") {
    row(L.total, b.total, true);
    for (const auto& line : b.taxLines)
      row(L.includesTax + " " + line.label + " (" + rateText(line.rate) + "%)", line.amount, false, true);
    row(L.subtotal, b.subtotal, false, true);
  } else if (!b.taxLines.empty()) {
    row(L.subtotal, b.subtotal, false);
    for (const auto& line : b.taxLines) row(line.label + " (" + rateText(line.rate) + "%)", line.amount, false);
    row(L.total, b.total, true);
    page.totals.back().ruleAbove = true;
  } else {
    row(L.total, b.total, true);
  }
  return presentation::receiptPageSvg(page);
}

Receipt buildReceipt(const ReceiptInput& input) {
  if (input.businessAddress && base::lineCount(*input.businessAddress) > base::MAX_ADDRESS_LINES)
    throw Refusal("addressTooManyLines", {{"n", std::to_string(base::MAX_ADDRESS_LINES)}});
  return {reports::svgToPdf(receiptSvg(input)), receiptFileName(input.number, input.clientName)};
}

}  // namespace orbisk::workspace
