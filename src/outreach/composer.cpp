/*
 * Builds an e-mail's subject and body from a language's template table, plus two helpers for the
 * text after it. composeEmail resolves the template, the offer and the signature, writes the
 * transit and profection sentences, and splices them into the template around its markers;
 * buildOfferList supplies the offers it indexes. applyModelDraft and withAttachLine then work on
 * an already composed body.
 */
#include "outreach/composer.h"

#include <cctype>

#include "chart/zodiac.h"
#include "i18n/strings.h"
#include "outreach/outreach_texts.h"
#include "outreach/plain_text.h"

namespace orbisk::outreach {

namespace {

// Each pair is the text key of a chart kind's button and of its title; the button text names the
// chart inside the offer sentence.
const char* CHART_OFFERS[][2] = {
    {"solarReturnBtn", "solarReturnTitle"}, {"lunarReturnBtn", "lunarReturnTitle"},
    {"progressedBtn", "progressedTitle"},   {"solarArcBtn", "solarArcTitle"},
    {"synastryBtn", "synastryTitle"},       {"compositeBtn", "compositeTitle"},
};

}  // namespace

std::vector<i18n::EmailOffer> buildOfferList(const std::string& language) {
  std::vector<i18n::EmailOffer> offers = i18n::emailTableFor(language).offers;
  // The chart offers come after the table's own offers, so an offerIndex below the table's count
  // always picks a table offer.
  for (const auto& [button, title] : CHART_OFFERS) {
    const std::string chart = i18n::text(language, button);
    offers.push_back({"🔮 " + chart, i18n::text(language, title),
                      i18n::substitute(i18n::text(language, "emailChartOffer"), {{"chart", chart}})});
  }
  return offers;
}

EmailText composeEmail(const ComposerInput& input) {
  const i18n::EmailTable& table = i18n::emailTableFor(input.language);
  // An index out of range falls back to the first template, so the table must hold at least one.
  const i18n::EmailTemplate& tmpl =
      input.templateIndex >= 0 && static_cast<std::size_t>(input.templateIndex) < table.templates.size()
          ? table.templates[input.templateIndex]
          : table.templates.front();
  const std::vector<i18n::EmailOffer> offers = buildOfferList(input.language);
  std::string offer;
  // Equal to the list size means the custom offer; any other out-of-range index leaves the offer
  // empty.
  if (input.offerIndex == static_cast<int>(offers.size()))
    offer = input.customOffer;
  else if (input.offerIndex >= 0 && input.offerIndex < static_cast<int>(offers.size()))
    offer = offers[input.offerIndex].text;
  const std::string name = trimmed(input.astrologerName);
  const std::string signature = name.empty() ? table.signFallback : name;

  // The sentences that go before the offer, each followed by an empty line.
  std::string beforeOffer;
  if (input.transit) {
    beforeOffer += i18n::substitute(i18n::text(input.language, "emailTransitContext"),
                                    {{"transit", input.transit->name},
                                     {"date", formatDay(input.transit->date, "yMMMMd", input.language)}}) +
                   "\n\n";
  }
  if (input.profection) {
    const ProfectionContext& p = *input.profection;
    // A sign outside 0..11 gives no glyph but still keeps the presentation selector.
    const std::string sign =
        (p.sign >= 0 && p.sign < 12 ? std::string(chart::SIGN_GLYPHS[p.sign]) : "") + TEXT_PRESENTATION;
    beforeOffer +=
        i18n::substitute(
            i18n::text(input.language, "emailProfectionContext"),
            {{"house", std::to_string(p.house)}, {"sign", sign}, {"lord", bodyGlyph(p.timeLord) + TEXT_PRESENTATION}}) +
        "\n\n";
  }

  // The template is cut at its own markers first, so values inserted later are never
  // taken for markers.
  const auto fill = [&](const std::string& part) { return i18n::substituteEvery(part, "name", input.clientName); };
  const std::string& body = tmpl.body;
  const std::size_t offerAt = body.find("[OFFER]");
  // [SIGN] is searched only after [OFFER]; a [SIGN] that comes before it, or one in a body without
  // [OFFER], stays as written and the signature is not added.
  const std::size_t signAt = body.find("[SIGN]", offerAt == std::string::npos ? 0 : offerAt + 7);
  std::string out;
  if (offerAt == std::string::npos) {
    out = fill(body);
  } else {
    // The lengths 7 and 6 are those of the markers. For "Hi {name}[OFFER] bye[SIGN]", offerAt is 9
    // and signAt is 20, so the middle part is substr(16, 4), " bye".
    out = fill(body.substr(0, offerAt)) + beforeOffer + offer;
    if (signAt == std::string::npos) {
      out += fill(body.substr(offerAt + 7));
    } else {
      out += fill(body.substr(offerAt + 7, signAt - offerAt - 7)) + signature + fill(body.substr(signAt + 6));
    }
  }
  return {fill(tmpl.subject), out};
}

EmailText applyModelDraft(const std::string& answer, const std::string& currentSubject) {
  // Parsed by hand: a long answer would exhaust std::regex's recursion.
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  std::size_t i = 0;
  while (i < answer.size() && isSpace(answer[i])) ++i;
  static const std::string word = "subject:";
  // Here i is at most answer.size(), so the subtraction cannot wrap.
  bool match = answer.size() - i >= word.size();
  for (std::size_t k = 0; match && k < word.size(); ++k)
    match = std::tolower(static_cast<unsigned char>(answer[i + k])) == word[k];
  if (match) {
    i += word.size();
    while (i < answer.size() && isSpace(answer[i]) && answer[i] != '\n') ++i;
    const std::size_t lineEnd = answer.find('\n', i);
    // An answer whose "Subject:" line has no newline after it falls through and is kept whole as
    // the body.
    if (lineEnd != std::string::npos)
      return {trimmed(answer.substr(i, lineEnd - i)), trimmed(answer.substr(lineEnd + 1))};
  }
  return {currentSubject, answer};
}

std::string withAttachLine(const std::string& body, const std::string& language) {
  const std::string line = i18n::text(language, "emailAttachLine");
  // The line found anywhere in the body counts as present, so repeated calls add it once.
  if (body.find(line) != std::string::npos) return body;
  return body + "\n\n" + line;
}

}  // namespace orbisk::outreach
