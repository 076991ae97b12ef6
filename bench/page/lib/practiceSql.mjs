// The SQL that fills an empty practice with `clients` clients and `sessions` sessions in a
// few set-based statements. Fixed seed: the same sizes give the same names, places and texts.

const FIRST_NAMES = [
  'Anna', 'Hannah', 'Joanna', 'Annika', 'Susanna', 'Marianne', 'Carla', 'Carmen', 'Carlos', 'Caroline',
  'Oscar', 'Ricardo', 'Maria', 'Mark', 'Marta', 'Omar', 'Mario', 'Kathleen', 'Colleen', 'Daniel',
  'Elena', 'Emily', 'Isabel', 'Sofia', 'Lucas', 'Liam', 'Noah', 'Olivia', 'Emma', 'Ava',
  'Mia', 'Zoe', 'Chloe', 'Leila', 'Yusuf', 'Aisha', 'Fatima', 'Hiroshi', 'Yuki', 'Mei',
  'Wei', 'Priya', 'Arjun', 'Ravi', 'Ingrid', 'Sven', 'Astrid', 'Bjorn', 'Pierre', 'Camille',
  'Julien', 'Giulia', 'Matteo', 'Luca', 'Chiara', 'Diego', 'Lucia', 'Pablo', 'Alejandro', 'Beatriz',
  'Tomas', 'Nadia', 'Olga', 'Dmitri', 'Katya', 'Grace', 'Henry', 'Jack', 'James', 'Sarah',
  'Rebecca', 'David', 'Michael', 'Laura', 'Nina', 'Victor', 'Helen', 'Paul', 'Ruth', 'Simon',
  'Tara', 'Ethan', 'Iris', 'Felix', 'Greta', 'Hugo', 'Ivy', 'Jonas', 'Kira', 'Leon',
  'Maya', 'Nora', 'Otto', 'Petra', 'Quinn', 'Rosa', 'Selin', 'Theo', 'Ursula', 'Vera',
];

const SURNAMES = [
  'Carter', 'McCarthy', 'Carvalho', 'Johnson', 'Wilson', 'Anderson', 'Thompson', 'Jackson', 'Nilsson', 'Larsson',
  'Madison', 'Allison', 'Lee', 'Smith', 'Brown', 'Taylor', 'Martin', 'Marino', 'Moreau', 'Dubois',
  'Lefebvre', 'Rossi', 'Bianchi', 'Romano', 'Garcia', 'Martinez', 'Lopez', 'Sanchez', 'Fernandez', 'Gonzalez',
  'Silva', 'Santos', 'Oliveira', 'Costa', 'Novak', 'Kowalski', 'Ivanova', 'Petrov', 'Schmidt', 'Muller',
  'Schneider', 'Fischer', 'Weber', 'Becker', 'Hoffmann', 'Yilmaz', 'Kaya', 'Demir', 'Sato', 'Suzuki',
  'Takahashi', 'Tanaka', 'Wang', 'Li', 'Zhang', 'Chen', 'Liu', 'Kumar', 'Sharma', 'Patel',
  'Singh', 'Khan', 'Ahmed', 'Hassan', 'Cohen', 'Levi', 'Murphy', 'Kelly', 'Walsh', 'OBrien',
  'Evans', 'Hughes', 'Clarke', 'Wright', 'Walker', 'Hall', 'Young', 'King', 'Scott', 'Green',
  'Baker', 'Adams', 'Nelson', 'Hill', 'Campbell', 'Mitchell', 'Roberts', 'Phillips', 'Turner', 'Parker',
  'Collins', 'Edwards', 'Stewart', 'Morris', 'Rogers', 'Reed', 'Cook', 'Morgan', 'Bell', 'Bailey',
];

// label, latitude, longitude, time zone, country
const PLACES = [
  ['London, England, United Kingdom', 51.50853, -0.12574, 'Europe/London', 'United Kingdom'],
  ['Manchester, England, United Kingdom', 53.48095, -2.23743, 'Europe/London', 'United Kingdom'],
  ['Dublin, Leinster, Ireland', 53.33306, -6.24889, 'Europe/Dublin', 'Ireland'],
  ['Paris, Ile-de-France, France', 48.85341, 2.3488, 'Europe/Paris', 'France'],
  ['Lyon, Auvergne-Rhone-Alpes, France', 45.74846, 4.84671, 'Europe/Paris', 'France'],
  ['Berlin, Land Berlin, Germany', 52.52437, 13.41053, 'Europe/Berlin', 'Germany'],
  ['Munich, Bavaria, Germany', 48.13743, 11.57549, 'Europe/Berlin', 'Germany'],
  ['Madrid, Madrid, Spain', 40.4165, -3.70256, 'Europe/Madrid', 'Spain'],
  ['Barcelona, Catalonia, Spain', 41.38879, 2.15899, 'Europe/Madrid', 'Spain'],
  ['Rome, Lazio, Italy', 41.89193, 12.51133, 'Europe/Rome', 'Italy'],
  ['Milan, Lombardy, Italy', 45.46427, 9.18951, 'Europe/Rome', 'Italy'],
  ['Lisbon, Lisbon, Portugal', 38.71667, -9.13333, 'Europe/Lisbon', 'Portugal'],
  ['Amsterdam, North Holland, Netherlands', 52.37403, 4.88969, 'Europe/Amsterdam', 'Netherlands'],
  ['Stockholm, Stockholm, Sweden', 59.32938, 18.06871, 'Europe/Stockholm', 'Sweden'],
  ['Oslo, Oslo, Norway', 59.91273, 10.74609, 'Europe/Oslo', 'Norway'],
  ['Warsaw, Masovia, Poland', 52.22977, 21.01178, 'Europe/Warsaw', 'Poland'],
  ['Istanbul, Istanbul, Turkey', 41.01384, 28.94966, 'Europe/Istanbul', 'Turkey'],
  ['Athens, Attica, Greece', 37.98376, 23.72784, 'Europe/Athens', 'Greece'],
  ['Moscow, Moscow, Russia', 55.75222, 37.61556, 'Europe/Moscow', 'Russia'],
  ['New York, New York, United States', 40.71427, -74.00597, 'America/New_York', 'United States'],
  ['Chicago, Illinois, United States', 41.85003, -87.65005, 'America/Chicago', 'United States'],
  ['Los Angeles, California, United States', 34.05223, -118.24368, 'America/Los_Angeles', 'United States'],
  ['Denver, Colorado, United States', 39.73915, -104.9847, 'America/Denver', 'United States'],
  ['Toronto, Ontario, Canada', 43.70011, -79.4163, 'America/Toronto', 'Canada'],
  ['Vancouver, British Columbia, Canada', 49.24966, -123.11934, 'America/Vancouver', 'Canada'],
  ['Mexico City, Mexico City, Mexico', 19.42847, -99.12766, 'America/Mexico_City', 'Mexico'],
  ['Sao Paulo, Sao Paulo, Brazil', -23.5475, -46.63611, 'America/Sao_Paulo', 'Brazil'],
  ['Buenos Aires, Buenos Aires F.D., Argentina', -34.61315, -58.37723, 'America/Argentina/Buenos_Aires', 'Argentina'],
  ['Bogota, Bogota D.C., Colombia', 4.60971, -74.08175, 'America/Bogota', 'Colombia'],
  ['Cairo, Cairo, Egypt', 30.06263, 31.24967, 'Africa/Cairo', 'Egypt'],
  ['Lagos, Lagos, Nigeria', 6.45407, 3.39467, 'Africa/Lagos', 'Nigeria'],
  ['Nairobi, Nairobi County, Kenya', -1.28333, 36.81667, 'Africa/Nairobi', 'Kenya'],
  ['Cape Town, Western Cape, South Africa', -33.92584, 18.42322, 'Africa/Johannesburg', 'South Africa'],
  ['Dubai, Dubai, United Arab Emirates', 25.07725, 55.30927, 'Asia/Dubai', 'United Arab Emirates'],
  ['Mumbai, Maharashtra, India', 19.07283, 72.88261, 'Asia/Kolkata', 'India'],
  ['Delhi, Delhi, India', 28.65195, 77.23149, 'Asia/Kolkata', 'India'],
  ['Bangkok, Bangkok, Thailand', 13.75398, 100.50144, 'Asia/Bangkok', 'Thailand'],
  ['Singapore, Singapore, Singapore', 1.28967, 103.85007, 'Asia/Singapore', 'Singapore'],
  ['Jakarta, Jakarta, Indonesia', -6.21462, 106.84513, 'Asia/Jakarta', 'Indonesia'],
  ['Shanghai, Shanghai, China', 31.22222, 121.45806, 'Asia/Shanghai', 'China'],
  ['Tokyo, Tokyo, Japan', 35.6895, 139.69171, 'Asia/Tokyo', 'Japan'],
  ['Seoul, Seoul, South Korea', 37.566, 126.9784, 'Asia/Seoul', 'South Korea'],
  ['Sydney, New South Wales, Australia', -33.86785, 151.20732, 'Australia/Sydney', 'Australia'],
  ['Auckland, Auckland, New Zealand', -36.84853, 174.76349, 'Pacific/Auckland', 'New Zealand'],
];

const TAGS = ['VIP', 'Career', 'Love, Family', 'Returning', 'Health', 'Career, VIP', 'Relocation', 'Referral, Love'];

const TOPICS = [
  'Natal chart reading', 'Career direction', 'Relationship synastry', 'Solar return', 'Saturn return',
  'Transits for the coming year', 'Relocation chart', 'Family dynamics', 'Lunar nodes and purpose',
  'Health and routines', 'Business timing', 'Composite chart', 'Progressions review', 'Eclipse season',
  'Jupiter transit', 'Follow-up questions', 'Child chart', 'Electional timing', 'Mercury retrograde plans',
  'Venus return',
];

const SENTENCES = [
  'We looked at the Saturn transit over the natal Moon and what it asks of her routines.',
  'The client wants clarity about a job offer that would mean moving abroad next spring.',
  'Venus in the seventh house came up again when we talked about the new relationship.',
  'He noticed the pattern of starting projects under the waxing Moon and dropping them later.',
  'Mars crossing the Midheaven lines up with the promotion talks she mentioned last time.',
  'We compared the solar return Ascendant with the natal chart and discussed the themes.',
  'Her mother is ill and the fourth house transits frame much of what she is feeling.',
  'Jupiter entering the second house may ease the money worries; we set modest goals.',
  'The North Node in Taurus keeps pointing to slower, steadier choices in her work.',
  'We reviewed the eclipse on the natal Sun and how it matches the changes at home.',
  'Mercury retrograde in the third house: paperwork delays, sibling misunderstandings.',
  'He asked about the best dates for signing the lease; we picked two windows in May.',
  'The progressed Moon moving into the twelfth house fits her wish to withdraw and rest.',
  'Pluto square the natal Venus describes the power struggle she described with her partner.',
  'We spent most of the hour on the composite chart and the shared Moon in Cancer.',
  'She journals every new Moon now and says it helps her notice the emotional cycles.',
  'Uranus opposite the natal Sun: restlessness, sudden urges to quit, a need for freedom.',
  'Neptune on the Descendant blurs how she sees the people she is drawn to at the moment.',
  'The client brought questions from the last session about timing a career change.',
  'We talked through the Chiron return and the old hurts it brings back into view.',
  'A strong fifth house emphasis this year; creative work and children are central themes.',
  'Saturn leaving the tenth house should lift some of the pressure from his manager.',
  'Her partner joined for the second half and we looked at both charts side by side.',
  'Follow up on the sleep problems; the Moon-Neptune contact may be part of the story.',
];

const FEES = [80, 100, 120, 120, 150, 150, 180, 200, 250];
const PACKAGES = [['5-Session Package', 5, 500], ['10-Session Package', 10, 950], ['Annual Guidance', 12, 1200]];

const text = (s) => `'${String(s).replace(/'/g, "''")}'`;
const textArray = (items) => `ARRAY[${items.map(text).join(', ')}]::text[]`;
const pick = (array, size) => `(${array})[1 + floor(random() * ${size})::int]`;

export function practiceSql({ clients, sessions }) {
  const places = PLACES.map(([label, lat, lon, tz, country], i) => `(${i + 1}, ${text(label)}, ${lat}, ${lon}, ${text(tz)}, ${text(country)})`);
  return `
-- Row triggers stay quiet: a running orbisk would otherwise be told of every row one by
-- one. The generator restarts orbisk afterwards, which reads the practice afresh.
SET session_replication_role = replica;
BEGIN;
SELECT setseed(0.5);

CREATE TEMP TABLE bench_places (n int, label text, latitude float8, longitude float8, timezone text, country text) ON COMMIT DROP;
INSERT INTO bench_places VALUES
  ${places.join(',\n  ')};

-- One row per client with every random choice made once, so the joins below stay stable.
CREATE TEMP TABLE bench_clients ON COMMIT DROP AS
SELECT n,
  gen_random_uuid() AS id,
  ${pick(textArray(FIRST_NAMES), FIRST_NAMES.length)} AS first_name,
  ${pick(textArray(SURNAMES), SURNAMES.length)} AS surname,
  1 + floor(random() * ${PLACES.length})::int AS place,
  DATE '1945-01-01' + floor(random() * 21900)::int AS birth_date,
  make_time(floor(random() * 24)::int, floor(random() * 60)::int, 0) AS birth_time,
  random() < 0.34 AS has_email,
  random() < 0.6 AS has_phone,
  CASE WHEN random() < 0.5 THEN ${pick(textArray(TAGS), TAGS.length)} END AS tags,
  CASE WHEN random() < 0.25 THEN 'passive' ELSE 'active' END AS status,
  CASE WHEN random() < 0.2 THEN ${pick(textArray(['Instagram', 'A friend', 'Podcast', 'Google', 'Workshop']), 5)} END AS referral,
  now() - make_interval(days => 1826 + floor(random() * 400)::int) AS created_at
FROM generate_series(1, ${clients}) AS n;

INSERT INTO clients (id, name, birth_date, birth_time, birth_place, email, phone, referral_source, status, created_at,
                     latitude, longitude, timezone, country, tags)
SELECT c.id, c.first_name || ' ' || c.surname, c.birth_date, c.birth_time, p.label,
  CASE WHEN c.has_email THEN lower(c.first_name) || '.' || lower(c.surname) || c.n || '@inbox.test' END,
  CASE WHEN c.has_phone THEN '+1 555 ' || lpad((c.n % 10000)::text, 4, '0') END,
  c.referral, c.status, c.created_at, p.latitude, p.longitude, p.timezone, p.country, c.tags
FROM bench_clients c JOIN bench_places p ON p.n = c.place;

-- Sessions over the last five years; some clients come often, some rarely.
INSERT INTO sessions (client_id, session_date, session_time, topic, notes, next_session_focus, fee, currency, created_at)
SELECT c.id, s.session_date, s.session_time, s.topic, s.notes, s.focus, s.fee, s.currency, s.session_date + time '12:00'
FROM (
  SELECT 1 + floor(power(random(), 1.5) * ${clients})::int AS client_n,
    CURRENT_DATE - floor(random() * 1826)::int AS session_date,
    CASE WHEN random() < 0.7 THEN lpad((9 + floor(random() * 10))::text, 2, '0') || ':' || ${pick(textArray(['00', '15', '30', '45']), 4)} END AS session_time,
    ${pick(textArray(TOPICS), TOPICS.length)} AS topic,
    left(array_to_string(ARRAY(SELECT ${pick(textArray(SENTENCES), SENTENCES.length)}
                               FROM generate_series(1, 3 + (g % 5))), ' '), 600) AS notes,
    CASE WHEN random() < 0.4 THEN 'Revisit: ' || ${pick(textArray(TOPICS), TOPICS.length)} END AS focus,
    ${pick(`ARRAY[${FEES.join(', ')}]`, FEES.length)} AS fee,
    CASE WHEN random() < 0.85 THEN '$' ELSE '€' END AS currency
  FROM generate_series(1, ${sessions}) AS g
) s JOIN bench_clients c ON c.n = s.client_n;

-- About one client in ten bought a package; their sessions after the purchase draw from it.
CREATE TEMP TABLE bench_packages ON COMMIT DROP AS
SELECT gen_random_uuid() AS id, c.id AS client_id, 1 + floor(random() * ${PACKAGES.length})::int AS kind,
  CURRENT_DATE - floor(random() * 1500)::int AS purchased_at,
  CASE WHEN random() < 0.85 THEN '$' ELSE '€' END AS currency
FROM bench_clients c WHERE random() < 0.1;

INSERT INTO packages (id, client_id, name, total_sessions, price, currency, purchased_at, created_at)
SELECT p.id, p.client_id, (${textArray(PACKAGES.map((k) => k[0]))})[p.kind], (ARRAY[${PACKAGES.map((k) => k[1]).join(', ')}])[p.kind],
  (ARRAY[${PACKAGES.map((k) => k[2]).join(', ')}])[p.kind], p.currency, p.purchased_at, p.purchased_at + time '10:00'
FROM bench_packages p;

UPDATE sessions s SET package_id = linked.package_id
FROM (
  SELECT s.id, p.id AS package_id,
    row_number() OVER (PARTITION BY p.id ORDER BY s.session_date) AS nth, p.total_sessions
  FROM packages p JOIN sessions s ON s.client_id = p.client_id AND s.session_date >= p.purchased_at
) linked
WHERE s.id = linked.id AND linked.nth <= linked.total_sessions;

COMMIT;
ANALYZE;
`;
}
