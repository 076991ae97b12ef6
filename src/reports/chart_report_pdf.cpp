// The report pages as vector A4 pages.
#include "reports/chart_report.h"
#include "reports/svg_pdf.h"

namespace orbisk::reports {

ChartReport renderChartReport(const ChartReportInput& input, const std::string& today) {
  ChartReport report;
  report.pdf = svgToPdf(renderChartReportPages(input, today));
  report.fileName = chartReportFileName(input.title);
  return report;
}

}  // namespace orbisk::reports
