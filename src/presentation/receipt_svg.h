// The receipt's A4 page (1240 x 1754 units) as a drawing, from its texts: the amounts are
// written and the taxes worked out before they reach the page.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orbisk::presentation {

struct ReceiptPageItem {
  std::string description, amount;
};

struct ReceiptPageTotal {
  std::string label, amount;
  bool strong = false;     // the total: larger and bold
  bool secondary = false;  // in the secondary text colour
  bool ruleAbove = false;  // a short rule between the lines above and this one
};

struct ReceiptPage {
  std::string businessName;
  std::optional<std::string> businessAddress;  // lines separated by "\n"; empty lines are skipped
  std::optional<std::string> taxNumberLine;
  std::string title, numberLine, dateLine, billedTo, clientName, descriptionHead, amountHead, footer;
  std::vector<ReceiptPageItem> items;
  std::vector<ReceiptPageTotal> totals;
};

std::string receiptPageSvg(const ReceiptPage& page);

}  // namespace orbisk::presentation
