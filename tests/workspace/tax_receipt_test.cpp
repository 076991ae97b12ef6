// Tax arithmetic, receipt numbers and file names, and the receipt page as a PDF.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "workspace/receipts.h"
#include "workspace/tax.h"

namespace orbisk::workspace {
namespace {

using Json = nlohmann::json;

// A tax setting that is switched on, with the given mode and list of rates.
Json config(const std::string& mode, Json components) {
  return {{"enabled", true}, {"mode", mode}, {"components", components}};
}
// compound marks a rate charged on the base plus the tax lines before it.
Json rate(const std::string& label, Json r, bool compound = false) {
  return {{"label", label}, {"rate", r}, {"compound", compound}};
}

TEST(TaxBreakdown, ExclusiveAndInclusiveExamples) {
  struct Case {
    const char* name;
    double gross;
    Json config;
    double subtotal;
    std::vector<double> lines;
    double totalTax, total;
  };
  // Worked examples, by case. Compound PST: 10% of 120 + 6.00 = 12.60. Inclusive VAT: 100 / 1.2 =
  // 83.333, rounded to 83.33, and the tax is the rest, 16.67. Remainder case: 100 / 1.14975 rounds
  // to 86.98, GST 4.349 rounds to 4.35, and the last line takes 100 − 86.98 − 4.35 = 8.67 instead
  // of its own 8.68. Two 7% on 2: 2 / 1.14 rounds to 1.75, A is 0.12, and B gets 0.13. A zero rate
  // yields no line, but a non-zero rate on a zero base keeps a 0 line.
  const Case cases[] = {
      {"exclusive GST+QST",
       120,
       config("exclusive", {rate("GST", 5), rate("QST", 9.975)}),
       120,
       {6.00, 11.97},
       17.97,
       137.97},
      {"exclusive compound PST",
       120,
       config("exclusive", {rate("GST", 5), rate("PST", 10, true)}),
       120,
       {6.00, 12.60},
       18.60,
       138.60},
      {"inclusive VAT", 100, config("inclusive", {rate("VAT", 20)}), 83.33, {16.67}, 16.67, 100},
      {"inclusive remainder moves last line",
       100,
       config("inclusive", {rate("GST", 5), rate("QST", 9.975)}),
       86.98,
       {4.35, 8.67},
       13.02,
       100},
      {"inclusive compound",
       100,
       config("inclusive", {rate("GST", 5), rate("PST", 10, true)}),
       86.58,
       {4.33, 9.09},
       13.42,
       100},
      {"inclusive two 7% on 2", 2, config("inclusive", {rate("A", 7), rate("B", 7)}), 1.75, {0.12, 0.13}, 0.25, 2},
      {"all rates 0", 120, config("exclusive", {rate("Zero", 0)}), 120, {}, 0, 120},
      {"disabled",
       120,
       Json{{"enabled", false}, {"mode", "exclusive"}, {"components", {rate("GST", 5)}}},
       120,
       {},
       0,
       120},
      {"negative gross counts as 0", -50, config("exclusive", {rate("GST", 5)}), 0, {0}, 0, 0},
      {"0.1 + 0.2", 0.1 + 0.2, config("exclusive", {}), 0.3, {}, 0, 0.3},
      {"19.999 rounds up", 19.999, config("exclusive", {rate("VAT", 10)}), 20, {2}, 2, 22},
      {"1e9 inclusive", 1e9, config("inclusive", {rate("VAT", 19)}), 840336134.45, {159663865.55}, 159663865.55, 1e9},
      {"rate above 100 is clamped", 10, config("exclusive", {rate("X", 250)}), 10, {10}, 10, 20},
      {"rate as text, label trimmed", 10, config("exclusive", {rate("  T  ", "10")}), 10, {1}, 1, 11},
      {"rate not a number", 10, config("exclusive", {rate("X", "abc")}), 10, {}, 0, 10},
      {"components not a list", 10, Json{{"enabled", true}, {"components", "GST"}}, 10, {}, 0, 10},
  };
  for (const auto& c : cases) {
    const TaxBreakdown b = computeTaxBreakdown(c.gross, c.config);
    EXPECT_DOUBLE_EQ(b.subtotal, c.subtotal) << c.name;
    ASSERT_EQ(b.taxLines.size(), c.lines.size()) << c.name;
    for (std::size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_DOUBLE_EQ(b.taxLines[i].amount, c.lines[i]) << c.name << " line " << i;
    EXPECT_DOUBLE_EQ(b.totalTax, c.totalTax) << c.name;
    EXPECT_DOUBLE_EQ(b.total, c.total) << c.name;
    // What the receipt prints always adds up.
    long long cents = std::llround(b.subtotal * 100);
    for (const auto& l : b.taxLines) cents += std::llround(l.amount * 100);
    EXPECT_EQ(cents, std::llround(b.total * 100)) << c.name;
  }
  // Labels are trimmed before they are printed.
  EXPECT_EQ(computeTaxBreakdown(120, config("exclusive", {rate(" GST ", 5)})).taxLines[0].label, "GST");
}

TEST(TaxLines, CompoundAppliesToBasePlusEarlierRoundedAmounts) {
  const TaxLines lines = computeTaxLines(99.99, {{"A", 5, false}, {"B", 10, true}, {"C", 1, false}});
  ASSERT_EQ(lines.lines.size(), 3u);
  // 99.99 × 5% = 4.9995, rounded to 5.00 before B uses it; B is 10% of 104.99, which is 10.499,
  // rounded to 10.50.
  EXPECT_DOUBLE_EQ(lines.lines[0].amount, 5.00);   // 4.9995
  EXPECT_DOUBLE_EQ(lines.lines[1].amount, 10.50);  // (99.99 + 5.00) * 10%
  EXPECT_DOUBLE_EQ(lines.lines[2].amount, 1.00);   // 0.9999
  EXPECT_DOUBLE_EQ(lines.sum, 16.50);
  // Rates print with no trailing zeros.
  EXPECT_EQ(rateText(9.975), "9.975");
  EXPECT_EQ(rateText(5), "5");
}

TEST(ReceiptNames, NumberAndFileName) {
  // "R-", the date's digits, then the first four characters of the id once hyphens are gone.
  EXPECT_EQ(receiptNumber("3f2a9c1e-0000-4000-8000-000000000001", "2026-12-16"), "R-20261216-3f2a");
  EXPECT_EQ(receiptNumber("3f-2a9c1e", "2026-12-16"), "R-20261216-3f2a");  // hyphens removed first
  // Same row, same day: same number; another day differs only in the digits.
  EXPECT_EQ(receiptNumber("abcd-ef", "2027-01-02"), "R-20270102-abcd");
  // As these cases show, characters outside plain ASCII don't survive in the client part. When
  // nothing of the name is left, the client part is omitted.
  const std::pair<const char*, const char*> names[] = {
      {"Jane Smith", "Receipt_R_20261216_3f2a_Jane_Smith.pdf"},
      {"Şule Çelik", "Receipt_R_20261216_3f2a__ule_elik.pdf"},
      {"  --  ", "Receipt_R_20261216_3f2a.pdf"},
      {"a__b", "Receipt_R_20261216_3f2a_a__b.pdf"},
  };
  for (const auto& [client, file] : names) EXPECT_EQ(receiptFileName("R-20261216-3f2a", client), file) << client;
  // With no number and no usable name, a fixed fallback name is used.
  EXPECT_EQ(receiptFileName("", "東京"), "Receipt_Orbisk.pdf");
  EXPECT_EQ(receiptMoney("$", 137.97), "$137.97");
  EXPECT_EQ(receiptMoney("€", 1e9), "€1000000000.00");
}

// Returns the command's whole standard output, or empty text if the pipe can't be opened; the exit
// status is ignored.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  pclose(pipe);
  return out;
}

TEST(Receipt, OnePagePdfWithTheFigures) {
  ReceiptInput in;
  in.businessName = "Stella <Astro> & Co";
  in.businessAddress = "1 Main St\n\nSpringfield";
  in.clientName = "Jane Smith";
  in.number = "R-20261216-3f2a";
  in.dateStr = "16 December 2026";
  in.lineItems = {{"Natal reading", 120}};
  in.taxConfig = config("exclusive", {rate("GST", 5), rate("QST", 9.975)});
  in.taxConfig["taxNumber"] = "TX-42";
  const std::string svg = receiptSvg(in);
  // Markup characters in the business name must reach the SVG escaped.
  EXPECT_NE(svg.find("Stella &lt;Astro&gt; &amp; Co"), std::string::npos);
  EXPECT_NE(svg.find("viewBox=\"0 0 1240 1754\""), std::string::npos);

  const Receipt r = buildReceipt(in);
  EXPECT_EQ(r.fileName, "Receipt_R_20261216_3f2a_Jane_Smith.pdf");
  ASSERT_EQ(r.pdf.substr(0, 4), "%PDF");
  // The process id in the file name keeps parallel runs from writing the same file.
  const auto path = std::filesystem::temp_directory_path() / ("receipt_test_" + std::to_string(getpid()) + ".pdf");
  std::ofstream(path, std::ios::binary) << r.pdf;
  const std::string text = run("pdftotext -layout '" + path.string() + "' -");
  const std::string pages = run("pdfinfo '" + path.string() + "' | grep Pages");
  std::filesystem::remove(path);
  // Empty text means pdftotext did not run, which fails with the reason instead of with every
  // search below.
  ASSERT_FALSE(text.empty()) << "pdftotext (poppler-utils) is needed";
  // This only checks that the Pages line contains a 1 somewhere.
  EXPECT_NE(pages.find("1"), std::string::npos);
  for (const char* expected : {"RECEIPT", "Jane Smith", "Natal reading", "$120.00", "GST (5%)", "$6.00", "QST (9.975%)",
                               "$11.97", "$137.97", "TX-42", "Springfield", "R-20261216-3f2a"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

  // The same input again, now with a tax-inclusive price, so the page must show the tax as
  // included in 100 rather than added to it.
  in.taxConfig = config("inclusive", {rate("VAT", 20)});
  in.lineItems = {{"Package", 100}};
  const auto path2 = path.string() + "2";
  std::ofstream(path2, std::ios::binary) << buildReceipt(in).pdf;
  const std::string inclusive = run("pdftotext -layout '" + path2 + "' -");
  std::filesystem::remove(path2);
  for (const char* expected : {"Includes VAT (20%)", "$16.67", "Subtotal", "$83.33", "$100.00"})
    EXPECT_NE(inclusive.find(expected), std::string::npos) << expected << "\n" << inclusive;
}

}  // namespace
}  // namespace orbisk::workspace
