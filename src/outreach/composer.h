// The e-mail composer's texts: the offer list of a language, the subject and body built
// from a template with the client's name, the transit and profection sentences, the offer
// and the signature, a model draft split into subject and body, and the P.S. line of an
// attached chart report.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "i18n/email_tables.h"

namespace orbisk::outreach {

// The language's 8 offers, then one chart offer per chart kind (14 in all); the index
// after the last stands for the custom offer.
std::vector<i18n::EmailOffer> buildOfferList(const std::string& language);

struct TransitContext {
  std::string name;
  std::string date;  // year-month-day
};

struct ProfectionContext {
  int house = 1;         // 1..12
  int sign = 0;          // 0 = Aries
  std::string timeLord;  // body key
};

struct ComposerInput {
  std::string language = "en";
  std::string clientName;
  int templateIndex = 0;
  int offerIndex = 0;
  std::string customOffer;
  std::string astrologerName;
  std::optional<TransitContext> transit;
  std::optional<ProfectionContext> profection;
};

struct EmailText {
  std::string subject, body;
};

// Subject and body. Only the template's own markers are replaced: a name or offer that
// holds "{name}", "[OFFER]" or "[SIGN]" is inserted as written.
EmailText composeEmail(const ComposerInput& input);

// A model answer applied to the draft: "SUBJECT: ..." on its first line gives the subject
// and the rest the body; otherwise the whole answer is the body and the subject stays.
EmailText applyModelDraft(const std::string& answer, const std::string& currentSubject);

// The body with the chart report's P.S. line, added once.
std::string withAttachLine(const std::string& body, const std::string& language);

}  // namespace orbisk::outreach
