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

std::string groupedNumber(double value, const std::string& localeTag) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(localeTag, status);
  status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> fmt(icu::NumberFormat::createInstance(locale, status));
  if (U_FAILURE(status) || !fmt) return std::to_string(std::llround(value));
  fmt->setMaximumFractionDigits(0);
  icu::UnicodeString out;
  fmt->format(static_cast<double>(std::llround(value)), out);
  std::string text;
  out.toUTF8String(text);
  return text;
}

// "· house 5 ♌︎ · Lord of the Year ☉︎"
std::string profectionLine(const chart::Profection& p, const std::string& language) {
  const std::string sign = p.sign >= 0 && p.sign < 12 ? chart::SIGN_GLYPHS[p.sign] : "";
  return "· " + i18n::text(language, "profectionHouse") + " " + std::to_string(p.house) + " " + sign +
         TEXT_PRESENTATION + " · " + i18n::text(language, "profectionLord") + " " + bodyGlyph(p.timeLord) +
         TEXT_PRESENTATION;
}

Json rowJson(const Opportunity& o, bool past, std::int64_t now, const PanelSettings& s) {
  const std::string& lang = s.language;
  Json row = {{"key", o.key},         {"kind", o.kind},   {"clientId", o.clientId}, {"title", o.title},
              {"daysRef", o.daysRef}, {"tier", o.tier},   {"templateIndex", o.templateIndex},
              {"past", past},         {"score", o.score}};
  row["canEmail"] = o.client && !o.client->email.empty();
  if (o.kind == "transit") {
    const bool birthday = o.title == "Solar Return";
    row["alertId"] = o.alertId;
    row["status"] = o.status;
    row["targetDate"] = o.targetDate;
    row["solarReturn"] = birthday;
    row["dateLine"] = i18n::text(lang, birthday ? "birthdayDateLabel" : "exactDateLabel") + " " +
                      formatDay(std::string(o.targetDate), "yMMMMd", lang);
    row["countdown"] = countdownText(std::string(o.targetDate), now, lang);
    if (o.profection) {
      row["profection"] = {{"house", o.profection->house}, {"sign", o.profection->sign}, {"timeLord", o.profection->timeLord}};
      row["profectionLine"] = profectionLine(*o.profection, lang);
    }
  } else {
    const std::string n = std::to_string(o.daysRef);
    row["dateLine"] = i18n::substitute(i18n::text(lang, o.kind == "dormant" ? "dormantSub" : "followupSub"), {{"n", n}});
  }
  if (o.client) {
    if (auto link = whatsAppLink(o.client->phone, o.client->name, o.title, s.astrologerName, lang)) row["whatsApp"] = *link;
  }
  return row;
}

}  // namespace

Json panelJson(std::span<const OpportunityGroup> groups, std::span<const std::string> currencies, std::int64_t now,
               const PanelSettings& settings) {
  Json out = Json::array();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const OpportunityGroup& g = groups[i];
    Json group = {{"clientId", g.clientId}, {"name", g.client ? g.client->name : ""},
                  {"email", g.client ? g.client->email : ""}, {"score", g.score}, {"ltv", g.ltv}};
    group["dotTier"] = g.ups.empty() ? "" : g.ups.front().tier;
    group["valueText"] = "";
    if (g.ltv > 0) {
      group["valueText"] = i18n::text(settings.language, "valueLabel") + " ~" + currencies[i] +
                           groupedNumber(g.ltv, settings.numberLocale);
    }
    Json ups = Json::array(), pasts = Json::array();
    for (const Opportunity& o : g.ups) ups.push_back(rowJson(o, false, now, settings));
    for (const Opportunity& o : g.pasts) pasts.push_back(rowJson(o, true, now, settings));
    group["ups"] = std::move(ups);
    group["pasts"] = std::move(pasts);
    out.push_back(std::move(group));
  }
  return out;
}

}  // namespace orbisk::outreach
