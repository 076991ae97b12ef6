// The report page as one vector A4 page: librsvg draws the page drawing onto a cairo PDF
// surface, so text stays text and the fonts used are embedded as subsets.
#include <cairo-pdf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <stdexcept>

#include "reports/chart_report.h"

namespace orbisk::reports {

namespace {

constexpr double PAGE_W = 1240, PAGE_H = 1754;
constexpr double A4_W = 595.28, A4_H = 841.89;  // points

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

ChartReport renderChartReport(const ChartReportInput& input, const std::string& today) {
  const std::string svg = renderChartReportSvg(input, today);
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (!handle) {
    if (error) g_error_free(error);
    throw std::runtime_error("svg rasterize failed");
  }
  ChartReport report;
  report.fileName = chartReportFileName(input.title);
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendBytes, &report.pdf, A4_W, A4_H);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, A4_W / PAGE_W, A4_H / PAGE_H);
  cairo_set_source_rgb(cr, 0xFA / 255.0, 0xF8 / 255.0, 0xF5 / 255.0);
  cairo_paint(cr);
  const RsvgRectangle viewport{0, 0, PAGE_W, PAGE_H};
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  if (error) g_error_free(error);
  if (!drawn || status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("svg rasterize failed");
  return report;
}

}  // namespace orbisk::reports
