/*
 * Turns a loosely typed JSON tax configuration into rate components and computes each line and the
 * totals of an amount. normalisedTaxComponents reads untyped fields through truthy and numberOf,
 * which follow JavaScript truthiness and number conversion. computeTaxLines applies the components
 * in order, with a compound one taxing the base plus earlier amounts. computeTaxBreakdown chooses
 * exclusive or inclusive mode; inclusive mode backs the net out of the gross first, then hands any
 * rounding cent to the last line. rateText formats a rate for display.
 */
#include "workspace/tax.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "store/preference_checks.h"
#include "store/revenue_text.h"

namespace orbisk::workspace {

namespace {

using store::roundToCents;

// False for false, 0, NaN, empty text and null; any object or array, even an empty one, counts as
// true.
bool truthy(const nlohmann::json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0 && !std::isnan(v.get<double>());
  if (v.is_string()) return !v.get<std::string>().empty();
  return v.is_object() || v.is_array();
}

// A number field's value: numbers as they are, numeric text read, anything else NaN.
double numberOf(const nlohmann::json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    const std::string s = store::trimmed(v.get<std::string>());
    // Blank text counts as 0 rather than NaN.
    if (s.empty()) return 0;
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    // Any trailing character gives NaN, so "5%" is NaN and ends up as rate 0.
    return (end && *end == '\0') ? d : std::nan("");
  }
  if (v.is_null()) return 0;
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  return std::nan("");
}

}  // namespace

std::vector<TaxComponent> normalisedTaxComponents(const nlohmann::json& config) {
  std::vector<TaxComponent> out;
  // A missing `enabled` defaults to false, so there is no tax unless it is switched on.
  if (!config.is_object() || !truthy(config.value("enabled", nlohmann::json(false)))) return out;
  const auto list = config.find("components");
  if (list == config.end() || !list->is_array()) return out;
  for (const auto& c : *list) {
    if (!c.is_object()) continue;
    TaxComponent t;
    const auto label = c.find("label");
    if (label != c.end() && label->is_string())
      t.label = store::trimmed(label->get<std::string>());
    else if (label != c.end() && label->is_number())
      t.label = label->dump();
    const double rate = c.contains("rate") ? numberOf(c["rate"]) : 0;
    // "150" becomes 100, "-3" becomes 0 and NaN becomes 0; zero rates are then dropped below.
    t.rate = std::isfinite(rate) ? std::clamp(rate, 0.0, 100.0) : 0;
    t.compound = c.contains("compound") && truthy(c["compound"]);
    if (t.rate > 0) out.push_back(t);
  }
  return out;
}

TaxLines computeTaxLines(double base, const std::vector<TaxComponent>& components) {
  TaxLines result;
  double sum = 0;
  for (const auto& c : components) {
    // Base 100 with 5% then a compound 9.975%: 5.00, then 105 × 9.975 / 100 = 10.47375 → 10.47.
    const double amount = roundToCents((c.compound ? base + sum : base) * c.rate / 100);
    result.lines.push_back({c.label, c.rate, amount});
    sum += amount;
  }
  // The amounts are already rounded; rounding again clears floating-point residue from the
  // additions.
  result.sum = roundToCents(sum);
  return result;
}

TaxBreakdown computeTaxBreakdown(double gross, const nlohmann::json& config) {
  const double g = std::isfinite(gross) ? std::max(0.0, gross) : 0;
  const auto components = normalisedTaxComponents(config);
  TaxBreakdown b;
  if (components.empty()) {
    b.subtotal = b.total = roundToCents(g);
    return b;
  }
  // Any mode other than exactly "inclusive", including a missing one, is exclusive.
  const bool inclusive = config.value("mode", nlohmann::json("")) == "inclusive";
  if (!inclusive) {
    b.subtotal = roundToCents(g);
    const TaxLines lines = computeTaxLines(g, components);
    b.taxLines = lines.lines;
    b.totalTax = lines.sum;
    b.total = roundToCents(b.subtotal + b.totalTax);
    return b;
  }
  double t = 0;
  // Combined rate: a compound component applies to 1 + the rate so far; 5% then compound 9.975%
  // gives 0.05 + 1.05 × 0.09975 = 0.1547375.
  for (const auto& c : components) t += (c.compound ? 1 + t : 1) * c.rate / 100;
  const double factor = 1 + t;
  const double net = factor > 0 ? g / factor : g;
  b.subtotal = roundToCents(net);
  b.total = roundToCents(g);
  b.taxLines = computeTaxLines(net, components).lines;
  double linesSum = 0;
  for (const auto& l : b.taxLines) linesSum += l.amount;
  const double remainder = roundToCents(b.total - b.subtotal - roundToCents(linesSum));
  if (!b.taxLines.empty() && remainder != 0)
    b.taxLines.back().amount = roundToCents(b.taxLines.back().amount + remainder);
  // Taken from total minus subtotal, which after the adjustment equals the sum of the lines.
  b.totalTax = roundToCents(b.total - b.subtotal);
  return b;
}

std::string rateText(double rate) {
  char buf[32];
  // Six decimals, then trailing zeros and a bare point are removed: 5 → "5.000000" → "5"; 9.975 →
  // "9.975"; finer digits are rounded by printf.
  std::snprintf(buf, sizeof buf, "%.6f", rate);
  std::string s(buf);
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace orbisk::workspace
