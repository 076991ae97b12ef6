// Tax on receipts: the configured rates normalised, and the lines and totals of an
// amount, exclusive (tax added on top) or inclusive (tax contained in the amount).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orbisk::workspace {

struct TaxComponent {
  std::string label;
  double rate = 0;  // percent, 0..100
  bool compound = false;
};

struct TaxLine {
  std::string label;
  double rate = 0;
  double amount = 0;
};

struct TaxLines {
  std::vector<TaxLine> lines;
  double sum = 0;  // rounded to cents
};

struct TaxBreakdown {
  double subtotal = 0;
  std::vector<TaxLine> taxLines;
  double totalTax = 0;
  double total = 0;
};

// The components that apply: none unless `enabled` is true and `components` a list; each
// label trimmed, each rate clamped to 0..100 (not a number: 0), `compound` only when
// truthy; rates of 0 dropped.
std::vector<TaxComponent> normalisedTaxComponents(const nlohmann::json& config);

// Each component's amount on `base` (a compound one on the base plus the earlier rounded
// amounts), rounded to cents, and their rounded sum.
TaxLines computeTaxLines(double base, const std::vector<TaxComponent>& components);

// The breakdown of `gross` (negative or not finite counts as 0) under the configuration
// {enabled, mode, components}. Inclusive: the last line takes the cent left over, so the
// subtotal and the lines add up to the total exactly.
TaxBreakdown computeTaxBreakdown(double gross, const nlohmann::json& config);

// A rate as a plain decimal number: 5, 9.975.
std::string rateText(double rate);

}  // namespace orbisk::workspace
