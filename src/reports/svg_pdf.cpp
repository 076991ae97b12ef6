/*
 * Draws each SVG page with librsvg onto one cairo PDF surface, whose output bytes accumulate in a
 * std::string through appendBytes. The 1240 x 1754 drawing units are scaled to A4 points. Each
 * page gets a paper-coloured background before it is drawn and shown. The first page that fails to
 * parse or render stops the loop, and the call then throws. pdfFileName separately turns free text
 * into an ASCII file name.
 */
#include "reports/svg_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cctype>
#include <stdexcept>

namespace orbisk::reports {

namespace {

constexpr double PAGE_W = 1240, PAGE_H = 1754;
constexpr double A4_W = 595.28, A4_H = 841.89;  // points

// The closure is the std::string given at surface creation; every chunk is appended and success is
// always reported.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string svgToPdf(const std::vector<std::string>& pages) {
  std::string pdf;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendBytes, &pdf, A4_W, A4_H);
  cairo_t* cr = cairo_create(surface);
  // One scale serves all pages: 595.28 / 1240 and 841.89 / 1754 are both about 0.48.
  cairo_scale(cr, A4_W / PAGE_W, A4_H / PAGE_H);
  bool drawn = true;
  for (const std::string& svg : pages) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    if (handle) {
      // Painting first makes any transparent part of the drawing show the paper colour.
      cairo_set_source_rgb(cr, 0xFA / 255.0, 0xF8 / 255.0, 0xF5 / 255.0);
      cairo_paint(cr);
      const RsvgRectangle viewport{0, 0, PAGE_W, PAGE_H};
      drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
      g_object_unref(handle);
      cairo_show_page(cr);
    } else {
      drawn = false;
    }
    if (error) g_error_free(error);
    if (!drawn) break;
  }
  // The context is destroyed, then finishing the surface flushes the last bytes into pdf, and its
  // status is read before the surface is destroyed.
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (!drawn || status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("svg rasterize failed");
  return pdf;
}

std::string pdfFileName(const std::string& prefix, const std::string& text, const std::string& fallback) {
  std::string name;
  bool inRun = false;
  for (unsigned char c : text) {
    // The c < 0x80 test keeps only ASCII, whatever isalnum accepts for high bytes in the current
    // locale.
    if ((std::isalnum(c) && c < 0x80) || c == '_') {
      name += static_cast<char>(c);
      inRun = false;
    } else if (!inRun) {
      name += '_';
      inRun = true;
    }
  }
  const auto first = name.find_first_not_of('_');
  // Leading and trailing "_" are trimmed: "  Natal chart!" gives "_Natal_chart_" and then
  // "Natal_chart".
  name = first == std::string::npos ? "" : name.substr(first, name.find_last_not_of('_') - first + 1);
  // File systems take names of 255 bytes; the name part is ASCII, one byte a character.
  constexpr std::size_t MOST = 200;
  if (name.size() > MOST) name.resize(MOST);
  return prefix + (name.empty() ? fallback : name) + ".pdf";
}

}  // namespace orbisk::reports
