/*
 * Turns the grouped opportunities into the JSON array the panel draws. panelJson builds one
 * Formats per call and hands it to rowJson for every upcoming and past row, so the ICU formatters
 * are made once rather than per row. Each group carries its client fields, score, value text and
 * the tier of its first upcoming row. Transit rows add their date, countdown and profection
 * fields, and the other rows get a dormant or follow-up subtitle.
 */
#include "outreach/panel.h"

#include <unicode/locid.h>
#include <unicode/numfmt.h>

#include <cmath>
#include <memory>

#include "chart/zodiac.h"
#include "i18n/strings.h"
#include "outreach/links.h"
#include "outreach/outreach_texts.h"
#include "outreach/plain_text.h"

namespace orbisk::outreach {

namespace {

using Json = nlohmann::json;

// The formatters a page of the panel shares: making one costs far more than using it.
struct Formats {
  explicit Formats(const PanelSettings& s) : longDay("yMMMMd", s.language), shortDay("dMMM", s.language) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(s.numberLocale, status);
    // The status is reset so that a bad number-locale tag still lets createInstance run.
    status = U_ZERO_ERROR;
    number.reset(icu::NumberFormat::createInstance(locale, status));
    if (U_FAILURE(status)) number.reset();
    if (number) number->setMaximumFractionDigits(0);
  }
  std::string groupedNumber(double value) const {
    // Without a formatter the value falls back to plain digits, e.g. 1234.6 gives "1235" with no
    // grouping separator.
    if (!number) return std::to_string(std::llround(value));
    icu::UnicodeString out;
    // llround rounds half away from zero before formatting, e.g. 2.5 becomes 3, so both paths show
    // the same whole number.
    number->format(static_cast<double>(std::llround(value)), out);
    std::string text;
    out.toUTF8String(text);
    return text;
  }
  DayFormatter longDay, shortDay;
  std::unique_ptr<icu::NumberFormat> number;
};

// "· house 5 ♌︎ · Lord of the Year ☉︎"
std::string profectionLine(const chart::Profection& p, const std::string& language) {
  // A sign index outside 0..11 gives no glyph rather than reading past the glyph table.
  const std::string sign = p.sign >= 0 && p.sign < 12 ? chart::SIGN_GLYPHS[p.sign] : "";
  return "· " + i18n::text(language, "profectionHouse") + " " + std::to_string(p.house) + " " + sign +
         TEXT_PRESENTATION + " · " + i18n::text(language, "profectionLord") + " " + bodyGlyph(p.timeLord) +
         TEXT_PRESENTATION;
}

Json rowJson(const Opportunity& o, bool past, std::int64_t now, const PanelSettings& s, const Formats& formats) {
  const std::string& lang = s.language;
  Json row = {{"key", o.key()},       {"kind", o.kind()}, {"clientId", o.clientId()},         {"title", o.title()},
              {"daysRef", o.daysRef}, {"tier", o.tier()}, {"templateIndex", o.templateIndex}, {"past", past},
              {"score", o.score}};
  row["canEmail"] = o.client && !o.client->email.empty();
  if (o.isTransit()) {
    const bool birthday = o.alert->kind == store::AlertKind::SolarReturn;
    row["alertId"] = o.alertId();
    row["status"] = o.status();
    row["targetDate"] = o.targetDate();
    row["solarReturn"] = birthday;
    row["dateLine"] = i18n::text(lang, birthday ? "birthdayDateLabel" : "exactDateLabel") + " " +
                      formats.longDay(std::string(o.targetDate()));
    const std::string target(o.targetDate());
    // A target date that daysUntil cannot count gives an empty chip, so transit rows always have
    // the countdown field.
    if (const auto days = daysUntil(target, now))
      row["countdown"] = countdownText(*days, target, lang, formats.shortDay);
    else
      row["countdown"] = "";
    if (o.profection) {
      row["profection"] = {
          {"house", o.profection->house}, {"sign", o.profection->sign}, {"timeLord", o.profection->timeLord}};
      row["profectionLine"] = profectionLine(*o.profection, lang);
    }
  } else {
    const std::string n = std::to_string(o.daysRef);
    row["dateLine"] = i18n::substitute(
        i18n::text(lang, o.type == Opportunity::Kind::Dormant ? "dormantSub" : "followupSub"), {{"n", n}});
  }
  if (o.client) {
    // The whatsApp field is set only when whatsAppLink returns a link; rows without one lack the
    // key entirely.
    if (auto link = whatsAppLink(o.client->phone, o.client->name, std::string(o.title()), s.astrologerName, lang))
      row["whatsApp"] = *link;
  }
  return row;
}

}  // namespace

Json panelJson(std::span<const OpportunityGroup> groups, std::span<const std::string> currencies, std::int64_t now,
               const PanelSettings& settings) {
  const Formats formats(settings);
  Json out = Json::array();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const OpportunityGroup& g = groups[i];
    Json group = {{"clientId", g.clientId},
                  {"name", g.client ? g.client->name : ""},
                  {"email", g.client ? g.client->email : ""},
                  {"score", g.score},
                  {"ltv", g.ltv}};
    // A group with only past rows gets an empty dot tier.
    group["dotTier"] = g.ups.empty() ? "" : g.ups.front().tier();
    group["valueText"] = "";
    // currencies is read at the same index as groups, so it must be at least as long. A zero or
    // negative value leaves valueText empty, while e.g. ltv 1500 with "$" in an en-US locale gives
    // valueLabel followed by "~$1,500".
    if (g.ltv > 0) {
      group["valueText"] =
          i18n::text(settings.language, "valueLabel") + " ~" + currencies[i] + formats.groupedNumber(g.ltv);
    }
    Json ups = Json::array(), pasts = Json::array();
    for (const Opportunity& o : g.ups) ups.push_back(rowJson(o, false, now, settings, formats));
    for (const Opportunity& o : g.pasts) pasts.push_back(rowJson(o, true, now, settings, formats));
    group["ups"] = std::move(ups);
    group["pasts"] = std::move(pasts);
    out.push_back(std::move(group));
  }
  return out;
}

}  // namespace orbisk::outreach
