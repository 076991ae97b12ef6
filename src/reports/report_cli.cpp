/*
 * Runs the report subcommand. It parses the birth options against SYNTAX, computes the natal chart
 * and, when asked, the sky at a transit instant. It then prints the report pages' SVG to stdout or
 * writes the PDF to the --out file. Chart errors and a bad --transits value return through
 * commandFailure with the usage; other runtime errors print one line and return 1.
 */
#include "reports/report_cli.h"

#include <fstream>
#include <iostream>
#include <stdexcept>

#include "base/clock.h"
#include "chart/birth_args.h"
#include "chart/chart_error.h"
#include "chart/positions.h"
#include "i18n/strings.h"
#include "presentation/house_notes.h"
#include "reports/chart_report.h"

namespace orbisk::reports {

namespace {

const chart::CommandSyntax SYNTAX = {
    "report",
    "usage: orbisk report --date YYYY-MM-DD [--time HH:MM[:SS]] [--tz ZONE] --lat DEGREES --lon DEGREES\n"
    "                     [--system NAME] [--title TEXT] [--subtitle TEXT] [--astrologer NAME]\n"
    "                     [--transits YYYY-MM-DDTHH:MM:SSZ] (--out FILE.pdf | --svg)\n",
    {"--out", "--title", "--subtitle", "--astrologer", "--transits"},
    {"--svg"}};

}  // namespace

int runReportCommand(const std::vector<std::string>& args) {
  const auto parsed = chart::parseBirthArgs(args, SYNTAX);
  // The parser has already reported the failure; only its exit code is passed on.
  if (!parsed.args) return parsed.exitCode;
  const auto& birth = *parsed.args;
  const auto value = [&](const char* key) -> std::optional<std::string> {
    const auto it = birth.values.find(key);
    return it == birth.values.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  const bool svgOnly = birth.switches.count("--svg") > 0;
  // --out is needed only for the PDF; with --svg it may be left out.
  if (!svgOnly && !value("--out")) return chart::commandFailure(SYNTAX, "--out FILE.pdf is required");
  try {
    ChartReportInput input;
    input.chart = chart::computeChart(birth.instant, birth.latitude, birth.longitude, birth.system);
    input.title = value("--title").value_or("Natal chart");
    input.subtitle = value("--subtitle");
    input.astrologerName = value("--astrologer");
    // The house-system label always comes from the English table, whatever the UI language.
    input.houseSystemValue = i18n::text("en", presentation::houseSystemLabelKey(input.chart.houseSystem));
    if (const auto t = value("--transits")) {
      std::string text = *t;
      // A 20-character "...SSZ" gets milliseconds added, so "2025-06-01T12:00:00Z" becomes
      // "2025-06-01T12:00:00.000Z"; other lengths pass unchanged.
      if (text.size() == 20 && text.back() == 'Z') text = text.substr(0, 19) + ".000Z";
      const auto at = chart::parseIsoUtc(text);
      if (!at) return chart::commandFailure(SYNTAX, "invalid --transits " + *t + " (expected YYYY-MM-DDTHH:MM:SSZ)");
      const auto sky = chart::computePlanets(*at);
      input.transits.emplace(sky.begin(), sky.end());
    }
    const auto now = base::nowMs();
    // The report is dated with today's UTC day, YYYY-MM-DD.
    const std::string today = chart::isoUtc(now).substr(0, 10);
    if (svgOnly) {
      for (const std::string& page : renderChartReportPages(input, today)) std::cout << page << "\n";
      return 0;
    }
    const ChartReport report = renderChartReport(input, today);
    std::ofstream file(*value("--out"), std::ios::binary);
    file.write(report.pdf.data(), static_cast<std::streamsize>(report.pdf.size()));
    // Checking good() after the write covers both a file that failed to open and a failed write.
    if (!file.good()) return chart::commandFailure(SYNTAX, "cannot write " + *value("--out"));
    return 0;
  } catch (const chart::ChartError& e) {
    return chart::commandFailure(SYNTAX, e.what());
  } catch (const std::runtime_error& e) {
    std::cerr << "orbisk report: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace orbisk::reports
