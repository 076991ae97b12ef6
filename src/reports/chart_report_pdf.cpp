// The report page as one vector A4 page.
#include "reports/chart_report.h"
#include "reports/svg_pdf.h"

namespace orbisk::reports {

ChartReport renderChartReport(const ChartReportInput& input, const std::string& today) {
  ChartReport report;
  report.pdf = svgToPdf(renderChartReportSvg(input, today));
  report.fileName = chartReportFileName(input.title);
  return report;
}

}  // namespace orbisk::reports
