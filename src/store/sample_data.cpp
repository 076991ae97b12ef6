/*
 * Builds the demonstration practice from a fixed table of three clients, each with their sessions,
 * and writes it into the clients and sessions tables. The free texts are held as English and
 * Turkish pairs, and one language flag picks a side for every one of them. Inside a single
 * db.transaction call, loadSampleData first wipes the practice. It then inserts each client, takes
 * the id that the insert returns, and inserts that client's sessions against it.
 */
#include "store/sample_data.h"

#include <array>
#include <vector>

#include "store/backup.h"
#include "store/database.h"

namespace orbisk::store {

namespace {

// A text in English and in Turkish.
struct Both {
  const char* en;
  const char* tr;
  // Both pointers are string literals held in the static table, so the returned text stays valid
  // after the call.
  const char* in(bool turkish) const { return turkish ? tr : en; }
};

// One demo session: date is YYYY-MM-DD text, and fee is a whole amount in currency.
struct SampleSession {
  const char* date;
  Both topic, notes, nextFocus;
  int fee;
  const char* currency;
};

// One demo client: only the referral and the tags are translated. status holds 'active' or
// 'passive', the only values the clients table's check accepts.
struct SampleClient {
  const char* name;
  const char* email;
  const char* birthDate;
  const char* birthTime;
  const char* birthPlace;
  const char* phone;
  Both referral, tags;
  const char* status;
  std::vector<SampleSession> sessions;
};

// A function-local static, built on the first call, so the table is made only when demo data is
// first loaded.
const std::array<SampleClient, 3>& sampleClients() {
  // Giulia's session is in euros while the other sessions are in dollars, so the demo revenue sums
  // two currencies.
  static const std::array<SampleClient, 3> clients{{
      {"Linnea Holloway",
       "linnea.holloway@example.com",
       "1988-03-21",
       "14:20",
       "London, United Kingdom",
       "+1-415-555-0182",
       {"Instagram", "Instagram"},
       {"VIP, Career", "VIP, Kariyer"},
       "active",
       {{"2026-04-28",
         {"Saturn Square & Building Resilience", "Satürn Karesi & Dayanıklılık"},
         {"Worked through the transiting Saturn square to her natal Sun. Linnea feels the pressure at work but is "
          "learning to set firmer boundaries. Grounded and motivated.",
          "Transit Satürn'ün natal Güneş'ine karesi üzerine çalışıldı. Linnea işte baskı hissetse de daha net "
          "sınırlar koymayı öğreniyor. Topraklanmış ve motive."},
         {"Prepare for the Jupiter trine to her natal Venus in late summer — a window for growth.",
          "Yaz sonundaki Jüpiter'in natal Venüs'üne üçgenine hazırlan — büyüme penceresi."},
         160,
         "$"},
        {"2026-02-10",
         {"Natal Chart Foundations", "Doğum Haritası Temelleri"},
         {"First full natal reading. Mapped her Aries Sun, Cancer Moon and 10th-house Saturn. Strong drive paired "
          "with a need for emotional security.",
          "İlk tam doğum haritası okuması. Koç Güneş, Yengeç Ay ve 10. ev Satürn haritalandı. Güçlü itki ile "
          "duygusal güvenlik ihtiyacı bir arada."},
         {"Track the upcoming Saturn transit and how it tests her career structure.",
          "Yaklaşan Satürn transitini ve kariyer yapısını nasıl sınadığını takip et."},
         140,
         "$"}}},
      {"Tobias Lindqvist",
       "tobias.lindqvist@example.com",
       "1979-11-08",
       "07:45",
       "San Francisco, United States",
       "+1-415-555-0143",
       {"Referred by a client", "Danışan Tavsiyesi"},
       {"Career, VIP", "Kariyer, VIP"},
       "active",
       {{"2026-01-12",
         {"Career Crossroads & Midheaven", "Kariyer Kavşağı & Tepe Noktası"},
         {"Tobias is weighing a major job offer. We examined the Pluto square to his natal Sun — a deep, multi-year "
          "transformation of identity and ambition. He left with more clarity.",
          "Tobias büyük bir iş teklifini değerlendiriyor. Plüton'un natal Güneş'ine karesini inceledik — kimlik ve "
          "hırsta derin, çok yıllı bir dönüşüm. Daha net bir zihinle ayrıldı."},
         {"Follow the exact Pluto square dates and revisit the job decision before the next station.",
          "Plüton karesinin kesin tarihlerini izle ve bir sonraki duraklamadan önce iş kararını tekrar gözden "
          "geçir."},
         180,
         "$"}}},
      {"Giulia Ferrante",
       "giulia.ferrante@example.com",
       "1992-06-15",
       "22:10",
       "Rome, Italy",
       "+39-06-555-0177",
       {"Workshop attendee", "Atölye Katılımcısı"},
       {"Relationship, Workshop", "İlişki, Atölye"},
       "passive",
       {{"2025-12-05",
         {"Relationship Astrology & Composite", "İlişki Astrolojisi & Birleşik Harita"},
         {"Reviewed Giulia's composite chart with her partner ahead of their engagement. Venus–Mars harmony is "
          "strong; we discussed timing for the next chapter.",
          "Nişan öncesi Giulia'nın partneriyle birleşik haritası incelendi. Venüs–Mars uyumu güçlü; bir sonraki "
          "dönemin zamanlamasını konuştuk."},
         {"Revisit her Venus return before the wedding to choose an auspicious date.",
          "Düğün öncesi Venüs dönüşünü tekrar ele alıp uğurlu bir tarih seç."},
         130,
         "€"}}},
  }};
  return clients;
}

}  // namespace

void loadSampleData(Database& db, const std::string& language) {
  // Only the exact code "tr" selects Turkish; any other value, including "tr-TR", gives English.
  const bool turkish = language == "tr";
  db.transaction([&] {
    // Wiping first makes the demo clients replace the existing practice instead of joining it.
    wipePractice(db);
    for (const SampleClient& c : sampleClients()) {
      // RETURNING id yields one row; its "id" value is passed unchanged as client_id for this
      // client's sessions.
      const Json id = db.query(
          "INSERT INTO clients (name, birth_date, birth_time, birth_place, email, phone, referral_source, status, "
          "tags) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) RETURNING id",
          {c.name, c.birthDate, c.birthTime, c.birthPlace, c.email, c.phone, c.referral.in(turkish), c.status,
           c.tags.in(turkish)})[0]["id"];
      // The sessions are given no package_id or appt_status, so each is a pay-as-you-go session
      // with no appointment state.
      for (const SampleSession& s : c.sessions)
        db.query(
            "INSERT INTO sessions (client_id, session_date, topic, notes, next_session_focus, fee, currency) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7)",
            {id, s.date, s.topic.in(turkish), s.notes.in(turkish), s.nextFocus.in(turkish), s.fee, s.currency});
    }
  });
}

}  // namespace orbisk::store
