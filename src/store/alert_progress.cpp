/*
 * Counts contacted and booked alerts with one aggregate query whose single result row fills both
 * counts.
 */
#include "store/alert_progress.h"

#include "store/database.h"
#include "store/row_cells.h"

namespace orbisk::store {

AlertProgress countAlertProgress(Database& db) {
  AlertProgress out;
  // One table scan yields both counts through FILTER.
  db.forEachRow(
      "SELECT COUNT(*) FILTER (WHERE status IN ('contacted', 'booked') OR contacted_at IS NOT NULL), "
      "COUNT(*) FILTER (WHERE status = 'booked') FROM transit_alerts",
      Json::array(), [&](const RowView& row) {
        // A NULL cell counts as zero.
        out.contacted = cells::optionalInteger(row, 0).value_or(0);
        out.booked = cells::optionalInteger(row, 1).value_or(0);
      });
  return out;
}

}  // namespace orbisk::store
