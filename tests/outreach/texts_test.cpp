// The texts the pipeline and the composer write: countdown chips, the composed e-mail in
// three languages, model drafts, links with hostile characters decoded back, the snooze
// day around daylight-saving changes, and the once-per-day notifications.
#include <gtest/gtest.h>

#include <set>

#include "i18n/email_tables.h"
#include "i18n/strings.h"
#include "outreach/calendar_days.h"
#include "outreach/composer.h"
#include "outreach/links.h"
#include "outreach/outreach_state.h"
#include "outreach/outreach_texts.h"

namespace orbisk::outreach {
namespace {

// A row of the visible list as the program reads it: its kind read from its name.
OutreachAlert listed(std::string id, std::string clientId, std::string name, std::string date, std::string status,
                     std::string contactedAt) {
  // The kind is read before the braced list moves the name into the alert, so it is never computed
  // from a moved-from string; the rows then carry the same kind the program derives from the event
  // name.
  const store::AlertKind kind = store::alertKindOf(name);
  return {
      std::move(id), std::move(clientId), std::move(name), std::move(date), std::move(status), std::move(contactedAt),
      kind};
}

// The fixed "now" for countdowns, dismissals and notifications: the start of 2026-12-16 plus
// twelve hours, in milliseconds.
const std::int64_t NOON = *dayStart("2026-12-16") + 12 * 3'600'000;

// The UTC date a whole number of days from 2026-12-16; for example, dayOffset(12) is 2026-12-28,
// which the "(Dec 28)" cases expect.
std::string dayOffset(int days) { return utcDate(*dayStart("2026-12-16") + days * DAY_MS); }

// The cases cover today, the 30, 7 and 3 day texts, past days and the generic "days from now" form
// in each language, plus a language that falls back to the English text.
TEST(Countdown, TextsInEnglishTurkishAndGerman) {
  struct Case {
    int days;
    const char* language;
    const char* expected;
  };
  const Case cases[] = {
      {0, "en", "Happening today!"},
      {30, "en", "⚠️ 1 Month Left (Plan Session)"},
      {7, "en", "🚨 1 Week Left (Outreach Time)"},
      {3, "en", "🔥 3 Days Left (Critical Prep)"},
      {-5, "en", "5 days ago"},
      {12, "en", "12 days from now (Dec 28)"},
      {0, "tr", "Bugün gerçekleşiyor!"},
      {30, "tr", "⚠️ 1 Ay Kaldı (Seans Teklifi)"},
      {7, "tr", "🚨 1 Hafta Kaldı (Erişim Zamanı)"},
      {3, "tr", "🔥 Son 3 Gün (Kritik Hazırlık)"},
      {-1, "tr", "1 gün önce"},
      {12, "tr", "12 gün sonra (28 Ara)"},
      {0, "de", "Heute!"},
      {30, "de", "⚠️ 1 Monat übrig (Sitzung planen)"},
      {7, "de", "🚨 1 Woche übrig (Kontaktaufnahme)"},
      {3, "de", "🔥 3 Tage übrig (Kritische Vorb.)"},
      {-40, "de", "40 Tage her"},
      {12, "de", "12 Tage ab heute (28. Dez.)"},
      {7, "ja", "🚨 1 Week Left (Outreach Time)"},  // languages without their own fixed text
  };
  // Each date's start lies a half day off a whole count from NOON, so the ceiling lands on c.days:
  // 12 days out is 11.5 days away and rounds up to 12, and five days back is −5.5 and rounds up to
  // −5, giving "5 days ago".
  for (const Case& c : cases)
    EXPECT_EQ(countdownText(dayOffset(c.days), NOON, c.language), c.expected) << c.days << c.language;
}

TEST(Countdown, TheDayCountIsTheCeilingOfTheRemainingTime) {
  // 23:59 on 2026-12-16: the next day starts one minute later, and the ceiling of one minute in
  // days is 1. Today's start is 23h59 behind, and the ceiling of −0.999 is 0, so it still counts
  // as today.
  const std::int64_t lateEvening = *dayStart("2026-12-16") + 23 * 3'600'000 + 59 * 60'000;
  EXPECT_EQ(countdownText("2026-12-17", lateEvening, "en"), "1 days from now (Dec 17)");
  EXPECT_EQ(countdownText("2026-12-16", lateEvening, "en"), "Happening today!");
  // Exactly one day back gives −1 with no rounding, and the past form uses the singular "day".
  EXPECT_EQ(countdownText("2026-12-15", *dayStart("2026-12-16"), "en"), "1 day ago");
}

// Fills every template of each language's table with the default input and checks that the
// client's name is in place, that no marker is left, that the first offer's text is present and
// that the padded astrologer name ends the body trimmed.
TEST(Composer, EveryTemplateFilledInThreeLanguages) {
  for (const char* language : {"en", "tr", "de"}) {
    const auto& table = i18n::emailTableFor(language);
    for (int index = 0; index < static_cast<int>(table.templates.size()); ++index) {
      ComposerInput in;
      in.language = language;
      in.clientName = "Ada";
      in.templateIndex = index;
      in.astrologerName = "  Mira  ";
      const EmailText mail = composeEmail(in);
      // Labels any failure inside this iteration with its language and template index.
      SCOPED_TRACE(std::string(language) + " " + std::to_string(index));
      EXPECT_NE(mail.subject.find("Ada"), std::string::npos);
      EXPECT_NE(mail.body.find("Ada"), std::string::npos);
      for (const char* marker : {"{name}", "[OFFER]", "[SIGN]"}) {
        EXPECT_EQ(mail.subject.find(marker), std::string::npos) << marker;
        EXPECT_EQ(mail.body.find(marker), std::string::npos) << marker;
      }
      EXPECT_NE(mail.body.find(buildOfferList(language)[0].text), std::string::npos);
      // The last five characters are a newline and "Mira", so the signature is trimmed of its
      // padding and closes the body.
      EXPECT_EQ(mail.body.substr(mail.body.size() - 5), "\nMira");
    }
  }
}

// English is the default language here; the transit and profection contexts each add a paragraph,
// the transit date is written out in words, and an unset astrologer name leaves the "[Your Name]"
// placeholder.
TEST(Composer, WorkedExampleWithTransitAndProfection) {
  ComposerInput in;
  in.clientName = "Jane Doe";
  in.transit = TransitContext{"Saturn Return", "2026-12-14"};
  in.profection = ProfectionContext{5, 4, "Sun"};
  const EmailText mail = composeEmail(in);
  EXPECT_EQ(mail.subject, "Cosmic Restructuring: Your Saturn Return is Approaching, Jane Doe 🪐");
  const std::string expectedTail =
      "I would love to explore your updated chart.\n\n"
      "The timing is precise: Saturn Return becomes exact on December 14, 2026 — an ideal window for this work.\n\n"
      "You're also entering a new annual profection year — House 5 (♌\uFE0E), with ☉\uFE0E as your Lord of the Year — "
      "a meaningful moment to revisit your chart together.\n\n"
      "Also, as a return client, you can use the code **COSMIC30** to receive a 30% discount on this re-engagement "
      "session.\n\nBest regards,\n[Your Name]";
  // Guards the substr below: a body shorter than the tail would make the subtraction wrap.
  ASSERT_GE(mail.body.size(), expectedTail.size());
  EXPECT_EQ(mail.body.substr(mail.body.size() - expectedTail.size()), expectedTail);
  // rfind with position 0 is a starts-with test.
  EXPECT_EQ(mail.body.rfind("Dear Jane Doe,\n\n", 0), 0u);
}

TEST(Composer, OffersMarkersAndRanges) {
  struct Case {
    std::string clientName;
    int templateIndex, offerIndex;
    std::string customOffer;
    std::string bodyContains;
  };
  // Offers 0 to 7 come from the table, 8 to 13 are the chart offers and 14 is the custom offer;
  // index 15 and template 99 lie out of range.
  const Case cases[] = {
      // A name holding markers is inserted as written.
      {"{name} [SIGN] [OFFER]", 0, 0, "", "Dear {name} [SIGN] [OFFER],"},
      // The custom offer, empty: an empty line where the offer was.
      {"Ada", 0, 14, "", "chart.\n\n\n\nBest regards,"},
      {"Ada", 0, 14, "Code [SIGN] {name}", "\n\nCode [SIGN] {name}\n\nBest regards,\n[Your Name]"},
      // The chart offers come after the table's eight.
      {"Ada", 0, 8, "", "As part of this, I would be glad to prepare your Solar Return reading."},
      {"Ada", 0, 13, "", "prepare your Composite reading."},
      // An index out of range: the first template, no offer.
      {"Ada", 99, 15, "", "Saturn Return"},
      {"Ada", 12, 4, "", "See you soon,\n[Your Name]"},
  };
  for (const Case& c : cases) {
    ComposerInput in;
    in.clientName = c.clientName;
    in.templateIndex = c.templateIndex;
    in.offerIndex = c.offerIndex;
    in.customOffer = c.customOffer;
    EXPECT_NE(composeEmail(in).body.find(c.bodyContains), std::string::npos) << c.bodyContains;
  }
  // Fourteen offers in English and in Turkish, and index 8, the first chart offer, is the Solar
  // Return.
  EXPECT_EQ(buildOfferList("en").size(), 14u);
  EXPECT_EQ(buildOfferList("en")[8].title, "🔮 Solar Return");
  EXPECT_EQ(buildOfferList("tr").size(), 14u);
}

// A model answer whose first line starts with "subject:", in any case and after any spaces,
// becomes the subject, trimmed, and the rest becomes the body, with the blank lines dropped.
// Without such a line, or with only that one line, the old subject stays and the whole answer is
// the body.
TEST(Composer, ModelDraftAndAttachLine) {
  struct Case {
    std::string answer, subject, body;
  };
  const Case cases[] = {
      {"SUBJECT: Hello Ada  \nDear Ada,\n\nText.", "Hello Ada", "Dear Ada,\n\nText."},
      {"  subject:Mixed\r\n\nBody", "Mixed", "Body"},
      {"Dear Ada, no subject here", "old", "Dear Ada, no subject here"},
      {"Subject: only one line", "old", "Subject: only one line"},
  };
  for (const Case& c : cases) {
    const EmailText t = applyModelDraft(c.answer, "old");
    EXPECT_EQ(t.subject, c.subject) << c.answer;
    EXPECT_EQ(t.body, c.body) << c.answer;
  }
  const std::string once = withAttachLine("Body", "en");
  EXPECT_EQ(once, "Body\n\nP.S. I have attached your personal chart report to this email.");
  // Applying the attach line twice leaves the text unchanged, so it is added only once.
  EXPECT_EQ(withAttachLine(once, "en"), once);
}

// decodeURIComponent, for reading the links back.
std::string decoded(const std::string& text) {
  // Each '%' with two characters after it becomes the byte they spell in hex, so multibyte UTF-8
  // comes back whole; '+' is kept as it is, as decodeURIComponent keeps it.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The value of one query key (no key appears twice in these links).
std::string queryValue(const std::string& link, const std::string& key) {
  // The search starts at '?' and then steps from '&' to '&', comparing "key=" right after each
  // separator. This works only because the encoded values carry their own '&' as %26.
  const std::size_t q = link.find('?');
  std::size_t at = q;
  while (at != std::string::npos) {
    const std::size_t start = at + 1;
    if (link.compare(start, key.size() + 1, key + "=") == 0) {
      const std::size_t end = link.find('&', start);
      return link.substr(start + key.size() + 1,
                         end == std::string::npos ? std::string::npos : end - start - key.size() - 1);
    }
    at = link.find('&', start);
  }
  // A sentinel instead of an empty string, so that a missing key fails the comparison rather than
  // matching an empty value.
  return "<missing>";
}

// Texts with quotes and ampersands, CR/LF line breaks and a header-like line, right-to-left
// scripts, emoji, percent and query characters, and the punctuation that encodeUriComponent leaves
// as it is.
const std::string HOSTILE[] = {
    "Plain",           "Ayşe \"Ace\" O'Brien & Co.",         "Line one\nLine two\r\nbcc: evil@example.com",
    "שלום עולם مرحبا", "🪐✨ 50% off + more #1 ?a=b&c=d", "a=b;c/d:e@f~!*'()-_.",
};

TEST(Links, HostileTextsRoundTrip) {
  // The unreserved characters pass through unchanged.
  EXPECT_EQ(encodeUriComponent("A-z_0.9!~*'()"), "A-z_0.9!~*'()");
  // Space, the separators and '%' itself become uppercase hex escapes.
  EXPECT_EQ(encodeUriComponent(" &=+?/#%\n"), "%20%26%3D%2B%3F%2F%23%25%0A");
  // Each UTF-8 byte is escaped on its own.
  EXPECT_EQ(encodeUriComponent("ş🪐"), "%C5%9F%F0%9F%AA%90");
  for (const std::string& text : HOSTILE) {
    const std::string web = webmailLink("a@b.c", text, text + "\n\nbody");
    // The webmail link escapes the '@' of the address as %40, while the mailto link below keeps it
    // raw.
    EXPECT_EQ(web.rfind("https://mail.google.com/mail/?view=cm&fs=1&to=a%40b.c&su=", 0), 0u);
    EXPECT_EQ(decoded(queryValue(web, "su")), text);
    EXPECT_EQ(decoded(queryValue(web, "body")), text + "\n\nbody");
    const std::string mail = mailtoLink("a@b.c", text, text);
    EXPECT_EQ(mail.rfind("mailto:a@b.c?subject=", 0), 0u);
    EXPECT_EQ(decoded(queryValue(mail, "subject")), text);
    EXPECT_EQ(decoded(queryValue(mail, "body")), text);
    // The raw mailto body holds none of the characters that would end the value or break the link.
    for (const char c : queryValue(mail, "body")) EXPECT_TRUE(c != '&' && c != '?' && c != '\n' && c != ' ');
    const auto chat = whatsAppLink("+1-415-555-0182", text, text, "", "en");
    ASSERT_TRUE(chat);
    EXPECT_EQ(decoded(queryValue(*chat, "text")),
              "Hi " + text + ", an important cycle is approaching in your chart: " + text +
                  ". Shall we schedule a session to navigate this transit together? — Your Astrologer");
  }
}

TEST(Links, AnAddressCannotAddHeaders) {
  const std::string link = mailtoLink("x@y.z?bcc=spy@evil.example&subject=Hi", "S", "B");
  // Only '?', '=' and '&' in the address are escaped, so they stay part of the address instead of
  // starting the query.
  EXPECT_EQ(link, "mailto:x@y.z%3Fbcc%3Dspy@evil.example%26subject%3DHi?subject=S&body=B");
  EXPECT_EQ(mailtoLink("", "S", "B"), "mailto:?subject=S&body=B");
  EXPECT_EQ(webmailLink("", "S", "B"), "https://mail.google.com/mail/?view=cm&fs=1&to=&su=S&body=B");
}

TEST(Links, WhatsAppNumberAndSignature) {
  struct Case {
    std::string phone, astrologer, language;
    std::optional<std::string> prefix;
  };
  // Only ASCII digits from the phone are kept, a leading zero included; a phone with none gives no
  // link.
  const Case cases[] = {
      {"+1-415-555-0182", "", "en", "https://wa.me/14155550182?text=Hi%20Ada"},
      {"(0532) 123 45 67", " Mira ", "tr", "https://wa.me/05321234567?text=Merhaba%20Ada"},
      {"no digits", "", "en", std::nullopt},
      {"", "", "en", std::nullopt},
      {"٠١٢", "", "en", std::nullopt},  // only ASCII digits count
  };
  for (const Case& c : cases) {
    const auto link = whatsAppLink(c.phone, "Ada", "Saturn Return", c.astrologer, c.language);
    ASSERT_EQ(link.has_value(), c.prefix.has_value()) << c.phone;
    if (link) {
      EXPECT_EQ(link->rfind(*c.prefix, 0), 0u) << *link;
    }
  }
  // The trimmed name follows the dash as the signature.
  EXPECT_NE(whatsAppLink("1", "Ada", "X", " Mira ", "tr")->find("%E2%80%94%20Mira"), std::string::npos);
  // An empty astrologer name in Turkish falls back to a default signature word.
  EXPECT_NE(whatsAppLink("1", "Ada", "X", "", "tr")->find("Astrologunuz"), std::string::npos);
}

// The UTC milliseconds of a date at hour:minute; the LL literal keeps the product in 64 bits.
std::int64_t utc(const char* date, int hour, int minute) { return *dayStart(date) + (hour * 60 + minute) * 60'000LL; }

// Each case adds calendar days at the same local clock time in the zone, then reports the UTC date
// of that instant, so a daylight-saving change shifts the result to a different date than adding a
// fixed number of hours would.
TEST(Snooze, SevenCalendarDaysAheadAsTheUtcDate) {
  struct Case {
    std::int64_t now;
    int days;
    const char* zone;
    const char* expected;
  };
  const Case cases[] = {
      {utc("2026-12-16", 12, 0), 7, "UTC", "2026-12-23"},
      // 23:30 in New York (04:30 UTC next day): seven days later it is again 04:30 UTC.
      {utc("2026-12-17", 4, 30), 7, "America/New_York", "2026-12-24"},
      // 19:30 local on 5 March (00:30 UTC on the 6th); a week later, after the spring
      // change, 19:30 local is 23:30 UTC of the 12th (adding 168 hours would give the 13th).
      {utc("2026-03-06", 0, 30), 7, "America/New_York", "2026-03-12"},
      // 00:30 local in Istanbul (east of UTC): the UTC date is the day before.
      {utc("2026-12-15", 21, 30), 7, "Europe/Istanbul", "2026-12-22"},
      // 01:30 local in Berlin before the autumn change (23:30 UTC); a week later 01:30
      // local is 00:30 UTC of the next day.
      {utc("2026-10-21", 23, 30), 7, "Europe/Berlin", "2026-10-29"},
  };
  for (const Case& c : cases) EXPECT_EQ(snoozeUntil(c.now, c.days, c.zone), c.expected) << c.zone;
}

TEST(DismissedMap, ParsesStoresAndAcceptsOnlyDerivedKeys) {
  // Any JSON value that is not an object, null included, gives an empty map.
  EXPECT_TRUE(parseDismissedMap(nlohmann::json("not an object")).empty());
  EXPECT_TRUE(parseDismissedMap(nlohmann::json()).empty());
  // Entries whose value is not a string, such as followup-b, are dropped.
  const auto map = parseDismissedMap(nlohmann::json{{"dormant-a", "2026-01-01"}, {"followup-b", 5}});
  EXPECT_EQ(map, (DismissedMap{{"dormant-a", "2026-01-01"}}));
  // withDismissal returns JSON with the new key mapped to the UTC date of now, and the existing
  // entries kept.
  EXPECT_EQ(withDismissal(map, "followup-c", NOON),
            (nlohmann::json{{"dormant-a", "2026-01-01"}, {"followup-c", "2026-12-16"}}));
  // Only the dormant- and followup- prefixes are accepted in these cases.
  EXPECT_TRUE(isDerivedKey("dormant-1"));
  EXPECT_TRUE(isDerivedKey("followup-1"));
  EXPECT_FALSE(isDerivedKey("transit-1"));
  EXPECT_FALSE(isDerivedKey("orbisk-lang"));
}

// An alert qualifies when it is due today through seven days ahead and not contacted; a snoozed
// one still counts. The results keep input order, and each tag is the alert id plus today's UTC
// date.
TEST(Notifications, DueWithinAWeekOncePerDay) {
  const std::vector<OutreachAlert> alerts = {
      listed("today", "a", "Saturn Return", dayOffset(0), "pending", ""),
      listed("week", "b", "Mars Return", dayOffset(7), "snoozed", ""),
      listed("eight", "a", "Jupiter Return", dayOffset(8), "pending", ""),
      listed("past", "a", "Nodal Return", dayOffset(-1), "pending", ""),
      listed("done", "a", "Solar Return", dayOffset(2), "contacted", "2026-12-01"),
  };
  const std::map<std::string, std::string> names = {{"a", "Ada"}};
  std::set<std::string> notified;
  const auto first = notifyNearOpportunities(alerts, names, NOON, "en", notified);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].tag, "today-2026-12-16");
  EXPECT_EQ(first[0].title, "Orbisk — Outreach Opportunity");
  EXPECT_EQ(first[0].body, "Ada · Saturn Return");
  // A client missing from the name map leaves the name empty before the separator.
  EXPECT_EQ(first[1].body, " · Mars Return");  // the client is not in the list
  // One hour later is the same UTC day, so every tag is already in the notified set and nothing
  // repeats.
  EXPECT_TRUE(notifyNearOpportunities(alerts, names, NOON + 3'600'000, "tr", notified).empty());
  // A day later the tags carry the new date, so alerts notified yesterday can return; "week" is
  // now six days away.
  const auto nextDay = notifyNearOpportunities(alerts, names, NOON + DAY_MS, "tr", notified);
  ASSERT_EQ(nextDay.size(), 2u);  // "eight" is now seven days away; "today" is past
  EXPECT_EQ(nextDay[0].title, "Orbisk — Erişim Fırsatı");
  EXPECT_EQ(nextDay[0].tag, "week-2026-12-17");
  EXPECT_EQ(nextDay[1].tag, "eight-2026-12-17");
}

}  // namespace
}  // namespace orbisk::outreach
