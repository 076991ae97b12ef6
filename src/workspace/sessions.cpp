/*
 * Writes sessions to the database and keeps the in-memory practice in step, and builds a client's
 * session history. Each write holds syncMutex_, runs its database change in runWrite, and then
 * passes the written or removed rows to applyWritten. logSession also picks the package a new
 * session draws from. sessionHistory turns each session into JSON. For rows with notes, it adds
 * each non-empty model text parsed into blocks, in ALL_KINDS order.
 */
#include "workspace/sessions.h"

#include "base/civil_date.h"
#include "base/text_limits.h"
#include "store/database.h"
#include "store/package_repository.h"
#include "store/session_repository.h"
#include "workspace/light_markup.h"
#include "workspace/packages.h"
#include "workspace/practice.h"
#include "workspace/refusal.h"

namespace orbisk::workspace {

namespace {

// This order is the order of model texts in the history and the search order of aiTextKindNamed.
constexpr AiTextKind ALL_KINDS[] = {AiTextKind::Summary, AiTextKind::Suggestions, AiTextKind::Comments};

std::string textOf(const Json& row, const char* column) {
  const auto it = row.find(column);
  return (it != row.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

}  // namespace

store::Session Practice::logSession(const RowId& clientId, const SessionForm& form) {
  // Missing fields are checked before any refusal, so an empty form gives MissingSessionFields.
  if (form.sessionDate.empty() || form.topic.empty() || form.fee.empty()) throw MissingSessionFields();
  if (!base::CivilDate::parse(form.sessionDate)) throw Refusal("dateInvalid");
  // A fee below zero is a slip: it would lower the revenue and print as a negative receipt.
  const std::optional<long long> fee = parseBaseTenInteger(form.fee);
  // A fee that neither parses nor is out of range is stored as 0 through value_or below.
  if (integerOutOfRange(form.fee) || (fee && *fee < 0)) throw Refusal("sessionFeeOutOfRange");
  store::SessionValues values;
  values.clientId = clientId;
  values.sessionDate = form.sessionDate;
  values.topic = form.topic;
  values.notes = form.notes;
  values.nextSessionFocus = form.nextSessionFocus;
  values.fee = fee.value_or(0);
  values.currency = form.currency.empty() ? "$" : form.currency;
  std::lock_guard writing(syncMutex_);
  std::optional<store::Session> written;
  // Reading what is left and linking the session is one step, under the client's package
  // locks: two sessions logged at once (by any program) would otherwise both take a
  // package's last session. What is left is read from the database, where another
  // program's draw-down is already counted.
  runWrite([&] {
    store::PackageRepository packages(db_);
    packages.lockForClient(clientId);
    ClientPackages left;
    for (const auto& [package, used] : packages.forClientWithUse(clientId)) {
      left.packages.push_back(package.toJson());
      left.usedCounts[rowIdText(package.id)] = used;
    }
    // With no package to draw from, packageId stays unset and the session is paid on its own.
    if (const std::optional<std::string> package = packageToDrawFrom(left)) values.packageId = rowIdOf(*package);
    written = store::SessionRepository(db_).insert(values);
  });
  // The in-memory practice is updated only after the database write returned, still under
  // syncMutex_.
  applyWritten({}, {}, {*written}, {}, {}, {});
  return *written;
}

void Practice::deleteSession(const RowId& id) {
  std::lock_guard writing(syncMutex_);
  runWrite([&] { store::SessionRepository(db_).remove(id); });
  applyWritten({}, {}, {}, {id}, {}, {});
}

void Practice::setSessionText(const RowId& id, store::SessionText kind, const std::optional<std::string>& text) {
  if (text && text->size() > base::MAX_MODEL_ANSWER_BYTES)
    throw Refusal("modelAnswerTooLong", {{"n", std::to_string(base::MAX_MODEL_ANSWER_BYTES / 1024)}});
  std::lock_guard writing(syncMutex_);
  runWrite([&] { store::SessionRepository(db_).setText(id, kind, text); });
  // The in-memory row is copied so that only the one text changes before it is applied.
  std::optional<store::Session> changed = read([&](const PracticeData& data) {
    const store::Session* s = data.session(id);
    return s ? std::optional<store::Session>(*s) : std::nullopt;
  });
  if (!changed) return;  // no such session: nothing was written
  changed->text(kind) = text;
  applyWritten({}, {}, {*changed}, {}, {}, {});
}

std::optional<AiTextKind> aiTextKindNamed(std::string_view name) {
  for (AiTextKind kind : ALL_KINDS)
    if (name == aiTextColumn(kind)) return kind;
  return std::nullopt;
}

const char* aiTextColumn(AiTextKind kind) {
  switch (kind) {
    case AiTextKind::Summary: return "summary";
    case AiTextKind::Suggestions: return "suggestions";
    case AiTextKind::Comments: return "comments";
  }
  // Reached only for a value outside the three kinds.
  return "summary";
}

Json sessionHistory(const PracticeData& practice, const RowId& clientId) {
  Json rows = Json::array();
  for (const store::Session* s : practice.sessionsOf(clientId)) rows.push_back(s->toJson());
  for (auto& row : rows) {
    // Model texts are offered only for sessions with notes. A session without notes gets an empty
    // list even if texts are stored.
    const bool hasNotes = !textOf(row, "notes").empty();
    row["showModelTexts"] = hasNotes;
    Json texts = Json::array();
    if (hasNotes) {
      for (AiTextKind kind : ALL_KINDS) {
        const std::string text = textOf(row, aiTextColumn(kind));
        if (!text.empty()) texts.push_back({{"kind", aiTextColumn(kind)}, {"blocks", parseLightMarkup(text)}});
      }
    }
    row["modelTexts"] = texts;
  }
  return rows;
}

}  // namespace orbisk::workspace
